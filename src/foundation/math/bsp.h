#pragma once

// Binary space partitioning trees, their builder and their ray walk.
#include "foundation/math/bsp/bspbuilder.h"
#include "foundation/math/bsp/bspintersector.h"
#include "foundation/math/bsp/bspnode.h"
#include "foundation/math/bsp/bsptree.h"
#include "foundation/math/split.h"
