#pragma once

// The factory registrars of the kinds the project tree creates, for lookups.
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"
