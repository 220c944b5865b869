/*
 * Times the evaluation of reconstruction filters in one and two dimensions. A macro generates one
 * suite per filter, each with a fixture that constructs the filter outside the timed body and
 * stores the sum of its values at a small set of fixed points. The suites share those points, so
 * filters of the same dimension are compared on equal work.
 */
#include "foundation/math/filter.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;

namespace foundation_math_filter_benchmark
{
    // The integer points of the filters' support, borders included.
    const float Points[5] = { -2.0f, -1.0f, 0.0f, 1.0f, 2.0f };

    // Makes five evaluations per call and adds them up, so that each one contributes to the
    // returned value.
    template <typename Filter>
    float evaluate_1d(const Filter& filter)
    {
        float result = 0.0f;
        for (const float x : Points)
            result += filter.evaluate(x);
        return result;
    }

    // Visits the 5 x 5 grid of points, 25 evaluations per call, so its times do not compare
    // directly with those of evaluate_1d().
    template <typename Filter>
    float evaluate_2d(const Filter& filter)
    {
        float result = 0.0f;
        for (const float y : Points)
        {
            for (const float x : Points)
                result += filter.evaluate(x, y);
        }
        return result;
    }
}

// The arguments after Function go unchanged to the filter's constructor; being variadic, they can
// differ in number from filter to filter. Each use opens a suite of its own, so the names Fixture
// and Evaluate do not clash.
#define FOUNDATION_FILTER_BENCHMARK(SuiteName, FilterType, Function, ...)   \
    BENCHMARK_SUITE(SuiteName)                                              \
    {                                                                       \
        using namespace foundation_math_filter_benchmark;                   \
                                                                            \
        struct Fixture                                                      \
        {                                                                   \
            const FilterType    m_filter;                                   \
            float               m_result;                                   \
                                                                            \
            Fixture() : m_filter(__VA_ARGS__), m_result(0.0f) {}            \
        };                                                                  \
                                                                            \
        BENCHMARK_CASE_F(Evaluate, Fixture)                                 \
        {                                                                   \
            m_result = foundation_math_filter_benchmark::Function(m_filter);                                  \
        }                                                                   \
    }

// Each filter starts with 2.0f, once per dimension, which matches the -2 to 2 span of Points.
// Changing one calls for changing the other, or the borders are no longer sampled.
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_BoxFilter1, BoxFilter1<float>, evaluate_1d, 2.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_GaussianFilter1, GaussianFilter1<float>, evaluate_1d, 2.0f, 8.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_BlackmanHarrisFilter1, BlackmanHarrisFilter1<float>, evaluate_1d, 2.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_BoxFilter2, BoxFilter2<float>, evaluate_2d, 2.0f, 2.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_GaussianFilter2, GaussianFilter2<float>, evaluate_2d, 2.0f, 2.0f, 8.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_FastGaussianFilter2, FastGaussianFilter2<float>, evaluate_2d, 2.0f, 2.0f, 8.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_MitchellFilter2, MitchellFilter2<float>, evaluate_2d, 2.0f, 2.0f, 1.0f / 3.0f, 1.0f / 3.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_BlackmanHarrisFilter2, BlackmanHarrisFilter2<float>, evaluate_2d, 2.0f, 2.0f)
FOUNDATION_FILTER_BENCHMARK(Foundation_Math_Filter_FastBlackmanHarrisFilter2, FastBlackmanHarrisFilter2<float>, evaluate_2d, 2.0f, 2.0f)

#undef FOUNDATION_FILTER_BENCHMARK
