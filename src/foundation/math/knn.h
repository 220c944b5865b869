#pragma once

// k-d trees over points and their k-nearest-neighbour queries.
#include "foundation/math/knn/knnanswer.h"
#include "foundation/math/knn/knnbuilder.h"
#include "foundation/math/knn/knnquery.h"
#include "foundation/math/knn/knntree.h"
#include "foundation/math/knn/knntreestatistics.h"
