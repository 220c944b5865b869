/*
 * Compares the foundation's fast math approximations with standard library references, in scalar
 * and 4-wide form. The first suite adapts every function to one of two pointer types, averages its
 * relative error over 1000 points of an interval and holds the result against a fixed bound; plot
 * cases sample the scalar functions into gnuplot files instead. The second suite pins exact
 * results at edge arguments, so a change in a formula shows up even when the average error barely
 * moves.
 */
#include "foundation/math/fastmath.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <xmmintrin.h>

using namespace foundation;

TEST_SUITE(Foundation_Math_FastMath)
{
    //
    // Reference and wrapper functions.
    //

    float scalar_std_pow2(const float x)
    {
        return std::exp2(x);
    }

    // The 4-wide references overwrite their input, as the approximations do, so that both fit
    // VectorFunc.
    void vector_std_pow2(float values[4])
    {
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = scalar_std_pow2(values[i]);
    }

    float scalar_std_log2(const float x)
    {
        // Change of base: dividing by ln 2 turns a natural logarithm into a base 2 one, so 0.5
        // gives -0.6931472 / 0.6931472 = -1.
        return std::log(x) / 0.6931472f;
    }

    void vector_std_log2(float values[4])
    {
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = scalar_std_log2(values[i]);
    }

    // Fixing the exponent turns a two-argument power into a ScalarFunc. Every power wrapper here
    // must use the same 2.4, or the error would compare different functions.
    float scalar_std_pow(const float x)
    {
        return std::pow(x, 2.4f);
    }

    float scalar_fast_pow(const float x)
    {
        return fast_pow(x, 2.4f);
    }

    float scalar_faster_pow(const float x)
    {
        return faster_pow(x, 2.4f);
    }

    void vector_std_pow(float values[4])
    {
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = scalar_std_pow(values[i]);
    }

    void vector_fast_pow(float values[4])
    {
        // The unaligned load and store are needed because a plain float[4] need not sit on a
        // 16-byte boundary. The exponent is copied into all four lanes.
        _mm_storeu_ps(values, fast_pow(_mm_loadu_ps(values), _mm_set1_ps(2.4f)));
    }

    void vector_faster_pow(float values[4])
    {
        _mm_storeu_ps(values, faster_pow(_mm_loadu_ps(values), _mm_set1_ps(2.4f)));
    }

    // Wrapping the overloaded std::log gives one plain function whose address can be passed as a
    // ScalarFunc.
    float scalar_std_log(const float x)
    {
        return std::log(x);
    }

    void vector_std_log(float values[4])
    {
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = std::log(values[i]);
    }

    float scalar_std_exp(const float x)
    {
        return std::exp(x);
    }

    void vector_std_exp(float values[4])
    {
        for (std::size_t i = 0; i < 4; ++i)
            values[i] = std::exp(values[i]);
    }

    float scalar_std_sqrt(const float x)
    {
        return std::sqrt(x);
    }

    // Reference for the reciprocal square roots. It is infinite at zero, which is why their
    // intervals start at 0.001.
    float rcp_sqrt(const float x)
    {
        return 1.0f / std::sqrt(x);
    }

    // One of the foundation's 4-wide functions applied in place.
    template <__m128 (*Function)(__m128)>
    void in_place(float values[4])
    {
        // Function is a template argument, so each instantiation is an ordinary function matching
        // VectorFunc. Its declared type also selects the __m128 overload of names such as
        // fast_pow2.
        _mm_storeu_ps(values, Function(_mm_loadu_ps(values)));
    }


    //
    // Accuracy measurements over 1000 points of [low, high].
    //

    float sample_point(const std::size_t i, const float low, const float high)
    {
        // Dividing by 999 rather than 1000 makes the last index, 999, give t = 1, so both ends of
        // the interval are sampled.
        const float t = static_cast<float>(i) / 999.0f;
        // This form returns exactly low at t = 0 and exactly high at t = 1, with no rounding drift
        // at the ends.
        return (1.0f - t) * low + t * high;
    }

    double error_of(const float reference, const float approximation)
    {
        // A zero reference would divide by zero, so the approximation itself then serves as the
        // error. At x = 1, for example, log2 is 0 and fast_log2 gives about -2.4e-6, which counts
        // as 2.4e-6.
        const float e = reference != 0.0f ? (reference - approximation) / reference : approximation;
        // Taking the magnitude keeps errors above and below the reference from cancelling in the
        // average.
        return static_cast<double>(std::abs(e));
    }

    using ScalarFunc = float (*)(float);
    using VectorFunc = void (*)(float[4]);

    // Argument order matters: the error is divided by the second function's value, so swapping the
    // two changes the result.
    float compute_average_relative_error(
        ScalarFunc      approximation,
        ScalarFunc      reference,
        const float     low,
        const float     high)
    {
        // Summing in double keeps 1000 tiny terms from being lost to float rounding.
        double sum = 0.0;

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const float x = sample_point(i, low, high);
            sum += error_of(reference(x), approximation(x));
        }

        return static_cast<float>(sum / 1000.0);
    }

    float compute_average_relative_error_vector(
        VectorFunc      approximation,
        VectorFunc      reference,
        const float     low,
        const float     high)
    {
        double sum = 0.0;

        // The step of 4 divides 1000 evenly, so the last block covers points 996 to 999 and no
        // lane goes past the interval.
        for (std::size_t i = 0; i < 1000; i += 4)
        {
            float r[4], a[4];
            // Both arrays need the same inputs before either call, since each function overwrites
            // its array.
            for (std::size_t j = 0; j < 4; ++j)
                r[j] = a[j] = sample_point(i + j, low, high);

            reference(r);
            approximation(a);

            for (std::size_t j = 0; j < 4; ++j)
                sum += error_of(r[j], a[j]);
        }

        // Each lane counts as one sample, so the average is directly comparable with the scalar
        // one.
        return static_cast<float>(sum / 1000.0);
    }


    //
    // Plots.
    //

    template <typename FuncType>
    struct FuncDef
    {
        // The plot tables fill this struct by position, so the order title, color, function must
        // be kept.
        std::string     m_title;
        std::string     m_color;
        FuncType        m_func;
    };

    // Samples each function at evenly spaced points from low to high, both included, and writes
    // all curves to one file. point_count must be at least 2, because a single point would make
    // the parameter 0 / 0.
    template <typename T, typename FuncType>
    void plot_functions(
        const std::string&          filepath,
        const FuncDef<FuncType>*    func_defs,
        const std::size_t           func_def_count,
        const T                     low,
        const T                     high,
        const std::size_t           point_count)
    {
        GnuplotFile plotfile;

        for (std::size_t i = 0; i < func_def_count; ++i)
        {
            const FuncDef<FuncType>& func_def = func_defs[i];

            std::vector<Vector2f> points(point_count);

            for (std::size_t j = 0; j < point_count; ++j)
            {
                const T t = static_cast<T>(j) / static_cast<T>(point_count - 1);
                const T x = (T(1.0) - t) * low + t * high;
                points[j] = Vector2f(x, func_def.m_func(x));
            }

            // Every function adds its own curve to the same plot file, which is written once after
            // the loop.
            plotfile
                .new_plot()
                .set_points(points)
                .set_title(func_def.m_title)
                .set_color(func_def.m_color);
        }

        plotfile.write(filepath);
    }

    // N is deduced from the table, so adding an entry to a plot needs no separate count.
    template <std::size_t N>
    void plot(const char* filepath, const FuncDef<ScalarFunc> (&func_defs)[N], const float low, const float high)
    {
        plot_functions(filepath, func_defs, N, low, high, 1000);
    }


    //
    // Cases.
    //

    TEST_CASE(ScalarFastPow2)
    {
        // fast_pow2 exists in float and __m128 forms; the ScalarFunc parameter type picks the
        // float one.
        const float error = compute_average_relative_error(fast_pow2, scalar_std_pow2, 0.0f, 1.0f);
        EXPECT_LT(2.35e-5f, error);
    }

    TEST_CASE(ScalarFasterPow2)
    {
        const float error = compute_average_relative_error(faster_pow2, scalar_std_pow2, 0.0f, 1.0f);
        EXPECT_LT(0.0154f, error);
    }

    TEST_CASE(VectorFastPow2)
    {
        const float error = compute_average_relative_error_vector(in_place<fast_pow2>, vector_std_pow2, 0.0f, 1.0f);
        EXPECT_LT(2.35e-5f, error);
    }

    TEST_CASE(VectorFasterPow2)
    {
        const float error = compute_average_relative_error_vector(in_place<faster_pow2>, vector_std_pow2, 0.0f, 1.0f);
        EXPECT_LT(0.0154f, error);
    }

    // Plot cases assert nothing; they only produce curves to compare by eye, with the reference in
    // black.
    TEST_CASE(PlotPow2Functions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "std::pow[2]", "black", scalar_std_pow2 },
            { "foundation::fast_pow2", "green", fast_pow2 },
            { "foundation::faster_pow2", "red", faster_pow2 }
        };

        plot("unit tests/outputs/test_fastmath_pow2.gnuplot", functions, 0.0f, 1.0f);
    }

    TEST_CASE(ScalarFastLog2)
    {
        // The interval stops short of zero, where the reference is minus infinity and the relative
        // error would become NaN, spoiling the whole average.
        const float error = compute_average_relative_error(fast_log2, scalar_std_log2, 0.01f, 1.0f);
        EXPECT_LT(2.62e-4f, error);
    }

    TEST_CASE(ScalarFasterLog2)
    {
        const float error = compute_average_relative_error(faster_log2, scalar_std_log2, 0.01f, 1.0f);
        EXPECT_LT(0.193f, error);
    }

    TEST_CASE(VectorFastLog2)
    {
        const float error = compute_average_relative_error_vector(in_place<fast_log2>, vector_std_log2, 0.01f, 1.0f);
        EXPECT_LT(2.62e-4f, error);
    }

    TEST_CASE(VectorFasterLog2)
    {
        const float error = compute_average_relative_error_vector(in_place<faster_log2>, vector_std_log2, 0.01f, 1.0f);
        EXPECT_LT(0.193f, error);
    }

    TEST_CASE(PlotLog2Functions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "std::log[2]", "black", scalar_std_log2 },
            { "foundation::fast_log2", "green", fast_log2 },
            { "foundation::faster_log2", "red", faster_log2 }
        };

        plot("unit tests/outputs/test_fastmath_log2.gnuplot", functions, 0.01f, 1.0f);
    }

    TEST_CASE(ScalarFastPow)
    {
        // Both wrappers raise to 2.4, so only the base varies across the interval.
        const float error = compute_average_relative_error(scalar_fast_pow, scalar_std_pow, 0.01f, 1.0f);
        EXPECT_LT(1.47e-4f, error);
    }

    TEST_CASE(ScalarFasterPow)
    {
        const float error = compute_average_relative_error(scalar_faster_pow, scalar_std_pow, 0.01f, 1.0f);
        EXPECT_LT(0.0376f, error);
    }

    TEST_CASE(VectorFastPow)
    {
        const float error = compute_average_relative_error_vector(vector_fast_pow, vector_std_pow, 0.01f, 1.0f);
        EXPECT_LT(1.47e-4f, error);
    }

    TEST_CASE(VectorFasterPow)
    {
        const float error = compute_average_relative_error_vector(vector_faster_pow, vector_std_pow, 0.01f, 1.0f);
        EXPECT_LT(0.0376f, error);
    }

    TEST_CASE(PlotPowFunctions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "std::pow", "black", scalar_std_pow },
            { "foundation::fast_pow", "green", scalar_fast_pow },
            { "foundation::faster_pow", "red", scalar_faster_pow }
        };

        plot("unit tests/outputs/test_fastmath_pow.gnuplot", functions, 0.01f, 1.0f);
    }

    TEST_CASE(ScalarFastLog)
    {
        const float error = compute_average_relative_error(fast_log, scalar_std_log, 0.01f, 1.0f);
        // The bound equals the one for fast_log2: natural and base 2 logarithms differ by a
        // constant factor, which cancels in a relative error.
        EXPECT_LT(2.62e-4f, error);
    }

    TEST_CASE(ScalarFasterLog)
    {
        const float error = compute_average_relative_error(faster_log, scalar_std_log, 0.01f, 1.0f);
        EXPECT_LT(0.193f, error);
    }

    TEST_CASE(VectorFastLog)
    {
        const float error = compute_average_relative_error_vector(in_place<fast_log>, vector_std_log, 0.01f, 1.0f);
        EXPECT_LT(2.62e-4f, error);
    }

    TEST_CASE(VectorFasterLog)
    {
        const float error = compute_average_relative_error_vector(in_place<faster_log>, vector_std_log, 0.01f, 1.0f);
        EXPECT_LT(0.193f, error);
    }

    TEST_CASE(PlotLogFunctions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "std::log", "black", scalar_std_log },
            { "foundation::fast_log", "green", fast_log },
            { "foundation::faster_log", "red", faster_log }
        };

        plot("unit tests/outputs/test_fastmath_log.gnuplot", functions, 0.01f, 1.0f);
    }

    TEST_CASE(ScalarFastExp)
    {
        // On this interval the reference runs from 1 to e, so the zero case of error_of does not
        // arise.
        const float error = compute_average_relative_error(fast_exp, scalar_std_exp, 0.0f, 1.0f);
        EXPECT_LT(2.53e-5f, error);
    }

    TEST_CASE(ScalarFasterExp)
    {
        const float error = compute_average_relative_error(faster_exp, scalar_std_exp, 0.0f, 1.0f);
        EXPECT_LT(0.0159f, error);
    }

    TEST_CASE(VectorFastExp)
    {
        const float error = compute_average_relative_error_vector(in_place<fast_exp>, vector_std_exp, 0.0f, 1.0f);
        EXPECT_LT(2.53e-5f, error);
    }

    TEST_CASE(VectorFasterExp)
    {
        const float error = compute_average_relative_error_vector(in_place<faster_exp>, vector_std_exp, 0.0f, 1.0f);
        EXPECT_LT(0.0159f, error);
    }

    TEST_CASE(PlotExpFunctions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "std::exp", "black", scalar_std_exp },
            { "foundation::fast_exp", "green", fast_exp },
            { "foundation::faster_exp", "red", faster_exp }
        };

        plot("unit tests/outputs/test_fastmath_exp.gnuplot", functions, 0.0f, 1.0f);
    }

    TEST_CASE(ScalarFastRcp)
    {
        // rcp is a template, so its float instance must be named to obtain a function pointer. The
        // interval starts above zero because the reciprocal grows without limit there.
        const float error = compute_average_relative_error(fast_rcp, rcp<float>, 0.001f, 1.0f);
        EXPECT_LT(1.0e-4f, error);
    }

    TEST_CASE(PlotRcpFunctions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "foundation::rcp", "black", rcp<float> },
            { "foundation::fast_rcp", "green", fast_rcp }
        };

        plot("unit tests/outputs/test_fastmath_rcp.gnuplot", functions, 0.001f, 1.0f);
    }

    TEST_CASE(ScalarFastSqrt)
    {
        // Zero is included here: the reference is then 0, and error_of takes the tiny value
        // returned by fast_sqrt as the error.
        const float error = compute_average_relative_error(fast_sqrt, scalar_std_sqrt, 0.0f, 1.0f);
        EXPECT_LT(0.02f, error);
    }

    TEST_CASE(PlotSqrtFunctions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "std::sqrt", "black", scalar_std_sqrt },
            { "foundation::fast_sqrt", "green", fast_sqrt }
        };

        plot("unit tests/outputs/test_fastmath_sqrt.gnuplot", functions, 0.0f, 1.0f);
    }

    TEST_CASE(ScalarFastRcpSqrt)
    {
        // A mismatch of one float step costs at least about 6e-8, so an average near 4e-8 requires
        // many samples to equal the reference exactly.
        const float error = compute_average_relative_error(fast_rcp_sqrt, rcp_sqrt, 0.001f, 1.0f);
        EXPECT_LT(4.0e-8f, error);
    }

    TEST_CASE(ScalarFasterRcpSqrt)
    {
        const float error = compute_average_relative_error(faster_rcp_sqrt, rcp_sqrt, 0.001f, 1.0f);
        EXPECT_LT(1.0e-4f, error);
    }

    TEST_CASE(PlotRcpSqrtFunctions)
    {
        const FuncDef<ScalarFunc> functions[] =
        {
            { "1.0/std::sqrt", "black", rcp_sqrt },
            { "foundation::fast_rcp_sqrt", "green", fast_rcp_sqrt },
            { "foundation::faster_rcp_sqrt", "red", faster_rcp_sqrt }
        };

        plot("unit tests/outputs/test_fastmath_rcpsqrt.gnuplot", functions, 0.001f, 1.0f);
    }
}

// Results that the formulas give bit for bit.
TEST_SUITE(Foundation_Math_FastMath_ExactValues)
{
    // Copies the representation with memcpy, which avoids the undefined behavior of reading a
    // float through an integer pointer. For example, 1.0f gives 0x3F800000.
    std::uint32_t bits(const float x)
    {
        std::uint32_t b;
        std::memcpy(&b, &x, sizeof(b));
        return b;
    }

    // Stores all four lanes and picks one, lane 0 being the lowest; i must be from 0 to 3.
    float lane(const __m128 v, const int i)
    {
        float values[4];
        _mm_storeu_ps(values, v);
        return values[i];
    }

    TEST_CASE(FastPow2_GivenEdgeArguments_ReturnsExpectedValues)
    {
        EXPECT_EQ(1.0f, fast_pow2(0.0f));
        EXPECT_EQ(2.0f, fast_pow2(1.0f));
        // Whole exponents are not all exact: -1 gives slightly more than 0.5, and 10 falls short
        // of 1024 by 0.0078125, a relative error of about 7.6e-6.
        EXPECT_EQ(0.50001144f, fast_pow2(-1.0f));
        EXPECT_EQ(1024.0f - 0.0078125f, fast_pow2(10.0f));
        EXPECT_EQ(1.1755178e-38f, fast_pow2(-126.0f));
        // Arguments below -126 give the same result as -126 itself, so very negative inputs level
        // off near the smallest normal float.
        EXPECT_EQ(fast_pow2(-126.0f), fast_pow2(-200.0f));
    }

    TEST_CASE(FasterPow2AndExp_GivenEdgeArguments_ReturnExpectedValues)
    {
        EXPECT_EQ(0.9713478f, faster_pow2(0.0f));
        // Exactly twice the value at 0: raising the argument by one doubles the result, and the
        // relative error of about 2.9 percent stays the same.
        EXPECT_EQ(1.9426956f, faster_pow2(1.0f));
        EXPECT_EQ(1.0f, fast_exp(0.0f));
        // Comparing bits states the expected float without depending on how a decimal literal
        // rounds.
        EXPECT_EQ(0x39AFE140u, bits(fast_exp(-8.0f)));
        EXPECT_EQ(0.018314838f, fast_exp(-4.0f));
    }

    TEST_CASE(Logarithms_GivenEdgeArguments_ReturnExpectedValues)
    {
        EXPECT_EQ(-2.3841858e-06f, fast_log2(1.0f));
        EXPECT_EQ(0.9999976f, fast_log2(2.0f));
        EXPECT_EQ(0.057304382f, faster_log2(1.0f));
        EXPECT_EQ(0.6931455f, fast_log(2.0f));
        // Zero yields a finite value instead of minus infinity. The natural form agrees with it:
        // -127 * 0.6931472 is about -88.0297.
        EXPECT_EQ(-127.0f, fast_log2(0.0f));
        EXPECT_EQ(-126.942696f, faster_log2(0.0f));
        EXPECT_EQ(-88.02969f, fast_log(0.0f));
        EXPECT_EQ(-87.98997f, faster_log(0.0f));
    }

    TEST_CASE(FastSqrt_GivenPowersOfTwoAndOthers_ReturnsExpectedValues)
    {
        EXPECT_EQ(2.0f, fast_sqrt(4.0f));
        EXPECT_EQ(0.5f, fast_sqrt(0.25f));
        // Even powers of two such as 4 and 0.25 come out exact, while 2 gives 1.5 instead of about
        // 1.4142, roughly 6 percent too high.
        EXPECT_EQ(1.5f, fast_sqrt(2.0f));
        EXPECT_EQ(10.25f, fast_sqrt(100.0f));
        EXPECT_EQ(8.131516e-20f, fast_sqrt(0.0f));
    }

    TEST_CASE(VectorFastPow2_GivenEdgeArguments_MatchesScalarForm)
    {
        // _mm_setr_ps places its first argument in lane 0, so lane numbers follow the order
        // written here; _mm_set_ps would reverse them.
        const __m128 result = fast_pow2(_mm_setr_ps(0.0f, 1.0f, -1.0f, 10.0f));

        EXPECT_EQ(fast_pow2(0.0f), lane(result, 0));
        EXPECT_EQ(fast_pow2(1.0f), lane(result, 1));
        EXPECT_EQ(fast_pow2(-1.0f), lane(result, 2));
        EXPECT_EQ(fast_pow2(10.0f), lane(result, 3));
    }
}
