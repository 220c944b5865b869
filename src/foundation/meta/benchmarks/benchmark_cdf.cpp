/*
 * Times two ways of picking an item of a discrete distribution: the search in CDF::sample(), for
 * 10 to 1000000 items, and a linear search over a plain array, for 1 to 50. Both fixtures get
 * random weights through make_cdf() in their constructors, outside the measured code. The
 * generator that drew the weights then supplies the sample positions and runs on from call to
 * call.
 */
#include "foundation/math/cdf.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xorshift32.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

namespace benchmark_cdf_impl
{
    typedef CDF<std::uint64_t, double> CDFType;

    // N items with weights in [0, 1] drawn from rng, prepared.
    void make_cdf(Xorshift32& rng, const std::size_t N, CDFType& cdf)
    {
        for (std::size_t i = 0; i < N; ++i)
            cdf.insert(i, rand_double1(rng));

        // Has to follow the last insertion and precede any sampling, as it turns the raw weights
        // into cumulative probabilities.
        cdf.prepare();
    }
}

// Binary search of a prepared distribution.
BENCHMARK_SUITE(Foundation_Math_CDF)
{
    template <std::size_t N>
    struct Fixture
    {
        benchmark_cdf_impl::CDFType     m_cdf;
        Xorshift32                      m_rng;
        // Collects something from each sample, so that the searches have a result that is used.
        double                          m_sum;

        Fixture()
          : m_sum(0.0)
        {
            benchmark_cdf_impl::make_cdf(m_rng, N, m_cdf);
        }

        void sample()
        {
            for (std::size_t i = 0; i < 100; ++i)
                m_sum += m_cdf.sample(rand_double2(m_rng)).second;
        }
    };

    BENCHMARK_CASE_F(DoublePrecisionSampling_10Elements, Fixture<10>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_30Elements, Fixture<30>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_1000Elements, Fixture<1000>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_1000000Elements, Fixture<1000000>)
    {
        sample();
    }
}

// Linear search of a few cumulative values kept inline.
BENCHMARK_SUITE(Foundation_Math_CDF_Linear_Search)
{
    template <std::size_t N>
    struct Fixture
    {
        // Entry i is the probability of picking an item up to and including i, so the values never
        // decrease.
        double      m_cdf[N];
        Xorshift32  m_rng;
        double      m_sum;

        Fixture()
          : m_sum(0.0)
        {
            // Needed only during construction, as the source of the normalized probabilities.
            benchmark_cdf_impl::CDFType cdf;
            benchmark_cdf_impl::make_cdf(m_rng, N, cdf);

            // The running sums of the probabilities, as prepare() computes them.
            double sum = 0.0;
            for (std::size_t i = 0; i < N; ++i)
            {
                // Weights 1, 1 and 2 have the probabilities 0.25, 0.25 and 0.5, which gives the
                // entries 0.25, 0.5 and 1.
                sum += cdf[i].second;
                m_cdf[i] = sum;
            }
            // Rounding can leave the total slightly below 1. Setting the last entry to exactly 1
            // makes sure that a sample below 1 finds an entry above it.
            m_cdf[N - 1] = 1.0;
        }

        void sample()
        {
            for (std::size_t i = 0; i < 100; ++i)
                m_sum += static_cast<double>(sample_cdf_linear_search(m_cdf, rand_double2(m_rng)));
        }
    };

    // With one item the array is just 1.0 and the search picks item 0, so this case shows the cost
    // of the loop and the generator.
    BENCHMARK_CASE_F(DoublePrecisionSampling_1Elements, Fixture<1>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_3Elements, Fixture<3>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_5Elements, Fixture<5>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_10Elements, Fixture<10>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_15Elements, Fixture<15>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_20Elements, Fixture<20>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_30Elements, Fixture<30>)
    {
        sample();
    }

    BENCHMARK_CASE_F(DoublePrecisionSampling_50Elements, Fixture<50>)
    {
        sample();
    }
}
