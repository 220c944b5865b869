/*
 * Times sampling and evaluation of four microfacet distributions. The fixture takes the
 * distribution as a template parameter and calls its static functions with fresh random numbers on
 * each run, adding the results to running sums. Random number generation, and the normalisation in
 * evaluate(), are therefore part of the times.
 */
#include "foundation/math/microfacet.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/lcg.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Microfacet)
{
    template <typename MDF>
    struct FixtureBase
    {
        LCG         m_rng;
        Vector3f    m_v;
        float       m_value_sum;
        Vector3f    m_sample_sum;

        FixtureBase()
          : m_v(normalize(Vector3f(1.0f, 2.0f, 3.0f)))
          , m_value_sum(0.0f)
          , m_sample_sum(0.0f)
        {
        }

        void sample(const float alpha_x, const float alpha_y)
        {
            // Two statements fix the order of the draws, which function arguments would leave
            // open.
            const float u1 = rand_float2(m_rng);
            const float u2 = rand_float2(m_rng);
            m_sample_sum += MDF::sample(m_v, Vector2f(u1, u2), alpha_x, alpha_y);
        }

        void evaluate(const float alpha_x, const float alpha_y)
        {
            const float u1 = rand_float2(m_rng);
            const float u2 = rand_float2(m_rng);
            // The constant 0.5 keeps the vector at least 0.5 long, so it can be normalised
            // whatever is drawn; two draws of 0 give (0, 1, 0).
            m_value_sum += MDF::D(normalize(Vector3f(u1, 0.5f, u2)), alpha_x, alpha_y);
        }
    };

    BENCHMARK_CASE_F(BlinnMDF_Sample, FixtureBase<BlinnMDF>)
    {
        // Blinn is run with 10 where the other distributions get 0.5.
        sample(10.0f, 10.0f);
    }

    BENCHMARK_CASE_F(BlinnMDF_Evaluate, FixtureBase<BlinnMDF>)
    {
        evaluate(10.0f, 10.0f);
    }

    BENCHMARK_CASE_F(BeckmannMDF_Sample, FixtureBase<BeckmannMDF>)
    {
        sample(0.5f, 0.5f);
    }

    BENCHMARK_CASE_F(BeckmannMDF_Evaluate, FixtureBase<BeckmannMDF>)
    {
        evaluate(0.5f, 0.5f);
    }

    BENCHMARK_CASE_F(WardMDF_Sample, FixtureBase<WardMDF>)
    {
        sample(0.5f, 0.5f);
    }

    BENCHMARK_CASE_F(WardMDF_Evaluate, FixtureBase<WardMDF>)
    {
        evaluate(0.5f, 0.5f);
    }

    BENCHMARK_CASE_F(GGXMDF_Sample, FixtureBase<GGXMDF>)
    {
        sample(0.5f, 0.5f);
    }

    BENCHMARK_CASE_F(GGXMDF_Evaluate, FixtureBase<GGXMDF>)
    {
        evaluate(0.5f, 0.5f);
    }
}
