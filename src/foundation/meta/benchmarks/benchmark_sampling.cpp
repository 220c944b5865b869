/*
 * Times drawing 2-D samples from sampling contexts, in random and in quasi-random mode, and
 * mapping such samples to disks and triangles. The context suites build a new context in each call
 * on a generator owned by the fixture, so construction is part of the time while the generator's
 * state moves on from call to call. The mapping suite uses no context and works on samples drawn
 * beforehand. Sums kept in the fixtures hold the results.
 */
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>

using namespace foundation;

namespace benchmark_sampling_impl
{
    // The generator of a trajectory and the sum of its samples, both kept from call to call.
    struct TrajectoryFixture
    {
        SimdMersenneTwister     m_rng;
        Vector2d                m_sum;

        TrajectoryFixture()
          : m_rng(5489)
          , m_sum(0.0)
        {
        }
    };
}

// The sampling context in random mode alone: two generator draws per 2-D sample.
BENCHMARK_SUITE(Foundation_Math_Sampling_RNGSamplingContext)
{
    typedef QMCSamplingContext<SimdMersenneTwister> SamplingContextType;

    BENCHMARK_CASE_F(BenchmarkTrajectory, benchmark_sampling_impl::TrajectoryFixture)
    {
        // The context is asked for 32 samples of 2 dimensions, which agrees with the loop below:
        // one next2() per sample.
        SamplingContextType context(m_rng, SamplingContextType::RNGMode, 2, 32);

        for (std::size_t i = 0; i < 32; ++i)
            m_sum += context.next2<double, 2>();
    }
}

BENCHMARK_SUITE(Foundation_Math_Sampling_QMCSamplingContext)
{
    typedef QMCSamplingContext<SimdMersenneTwister> QMCSamplingContextType;

    struct Fixture
      : public benchmark_sampling_impl::TrajectoryFixture
    {
        // Both modes share this body, so the mode is the only difference between the two cases.
        // Unlike the suite above, it also times one split per sample.
        void trajectory(const QMCSamplingContextType::Mode mode)
        {
            QMCSamplingContextType context(m_rng, mode, 1, 1234567, 1234567);

            for (std::size_t i = 0; i < 32; ++i)
            {
                // The split has to come before the draw, because it sets up the 2 dimensions and
                // the single sample that next2() then consumes. Each pass thus splits the context
                // left by the previous one, as successive bounces of a path would.
                context.split_in_place(2, 1);
                m_sum += context.next2<double, 2>();
            }
        }
    };

    BENCHMARK_CASE_F(BenchmarkTrajectory_RNGMode, Fixture)
    {
        trajectory(QMCSamplingContextType::RNGMode);
    }

    BENCHMARK_CASE_F(BenchmarkTrajectory_QMCMode, Fixture)
    {
        trajectory(QMCSamplingContextType::QMCMode);
    }
}

// The draws of the renderer's contexts, 64 per run: computed from instance 256 on,
// read from the precomputed table below.
BENCHMARK_SUITE(Foundation_Math_Sampling_QMCSamplingContext_Next2)
{
    typedef QMCSamplingContext<Xoroshiro128plus> QMCSamplingContextType;

    struct Fixture
    {
        Xoroshiro128plus    m_rng;
        // Separate sums let the single and double precision cases accumulate in their own type,
        // without a conversion in the timed loop.
        Vector2f            m_sum_float;
        Vector2d            m_sum_double;

        Fixture()
          : m_sum_float(0.0f)
          , m_sum_double(0.0)
        {
        }
    };

    BENCHMARK_CASE_F(Next2_SinglePrecision_ComputedInstances, Fixture)
    {
        // The last argument is the starting instance. At 100000 it lies well beyond 256, so all 64
        // samples are computed.
        QMCSamplingContextType context(m_rng, QMCSamplingContextType::QMCMode, 2, 1, 2, 64, 100000);

        for (std::size_t i = 0; i < 64; ++i)
            m_sum_float += context.next2<float, 2>();
    }

    BENCHMARK_CASE_F(Next2_DoublePrecision_ComputedInstances, Fixture)
    {
        QMCSamplingContextType context(m_rng, QMCSamplingContextType::QMCMode, 2, 1, 2, 64, 100000);

        for (std::size_t i = 0; i < 64; ++i)
            m_sum_double += context.next2<double, 2>();
    }

    BENCHMARK_CASE_F(Next2_SinglePrecision_PrecomputedInstances, Fixture)
    {
        // Starting from instance 0, the 64 draws stay at instances 0 to 63, below 256, so they
        // come from the table. The other arguments equal those of the computed case, which leaves
        // the lookup as the difference.
        QMCSamplingContextType context(m_rng, QMCSamplingContextType::QMCMode, 2, 1, 2, 64, 0);

        for (std::size_t i = 0; i < 64; ++i)
            m_sum_float += context.next2<float, 2>();
    }

    BENCHMARK_CASE_F(Next2_SinglePrecision_RNGMode, Fixture)
    {
        // Same number of draws as in the quasi-random cases, to give their times a reference.
        QMCSamplingContextType context(m_rng, QMCSamplingContextType::RNGMode, 2, 64, 0);

        for (std::size_t i = 0; i < 64; ++i)
            m_sum_float += context.next2<float, 2>();
    }
}

BENCHMARK_SUITE(Foundation_Math_Sampling_Mappings)
{
    struct Fixture
    {
        // Drawn once in the constructor, so that the timed loops contain the mapping and the sum
        // but no random number generation.
        Vector2d    m_samples[16];
        Vector2d    m_disk_sum;
        Vector3d    m_triangle_sum;

        Fixture()
          : m_disk_sum(0.0)
          , m_triangle_sum(0.0)
        {
            SimdMersenneTwister rng(5489);

            for (std::size_t i = 0; i < 16; ++i)
            {
                // Two statements fix the order of the draws. As arguments of one constructor call
                // they could be evaluated in either order, and x and y could swap between
                // compilers.
                const double x = rand_double2(rng);
                const double y = rand_double2(rng);
                m_samples[i] = Vector2d(x, y);
            }
        }
    };

    BENCHMARK_CASE_F(Benchmark_SampleDiskUniform, Fixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_disk_sum += sample_disk_uniform(m_samples[i]);
    }

    BENCHMARK_CASE_F(Benchmark_SampleDiskUniformAlt, Fixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_disk_sum += sample_disk_uniform_alt(m_samples[i]);
    }

    BENCHMARK_CASE_F(Benchmark_SampleTriangleUniform, Fixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_triangle_sum += sample_triangle_uniform(m_samples[i]);
    }

    BENCHMARK_CASE_F(Benchmark_SampleTriangleUniformHeitz, Fixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_triangle_sum += sample_triangle_uniform_heitz(m_samples[i]);
    }
}
