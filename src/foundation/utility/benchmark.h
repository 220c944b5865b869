#pragma once

// Everything a built-in benchmark suite needs.
#include "foundation/utility/benchmark/benchmarklistenerbase.h"
#include "foundation/utility/benchmark/benchmarkresult.h"
#include "foundation/utility/benchmark/benchmarksuite.h"
#include "foundation/utility/benchmark/benchmarksuitedefinition.h"
#include "foundation/utility/benchmark/benchmarksuiterepository.h"
#include "foundation/utility/benchmark/ibenchmarkcase.h"
#include "foundation/utility/benchmark/ibenchmarkcasefactory.h"
#include "foundation/utility/benchmark/ibenchmarklistener.h"
#include "foundation/utility/benchmark/loggerbenchmarklistener.h"
#include "foundation/utility/benchmark/timingresult.h"
