#pragma once

// Settings files.
#include "foundation/utility/settings/settingsfilereader.h"
#include "foundation/utility/settings/settingsfilewriter.h"
