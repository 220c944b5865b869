#include "foundation/math/fp.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/qmc.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_Microfacet)
{
    const std::size_t PositivityTestSampleCount = 256;

    // Direction i of the n Hammersley directions of the upper hemisphere.
    Vector3f hemisphere_direction(const std::size_t i, const std::size_t n)
    {
        static const std::size_t Bases[] = { 2 };
        const Vector2f s = hammersley_sequence<float, 2>(Bases, n, i);
        return sample_hemisphere_uniform(s);
    }

    template <typename MDF>
    bool is_positive(const MDF& mdf, const float alpha_x, const float alpha_y, const std::size_t sample_count)
    {
        for (std::size_t i = 0; i < sample_count; ++i)
        {
            if (mdf.D(hemisphere_direction(i, sample_count), alpha_x, alpha_y) < 0.0f)
                return false;
        }

        return true;
    }

    // The integral of D(h) cos(theta) over the hemisphere, for a D of cos(theta) alone.
    template <typename MDF>
    float integrate(const MDF& mdf, const float alpha)
    {
        const std::size_t SampleCount = 8192;

        float sum = 0.0f;

        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            const float theta = radical_inverse_base2<float>(i) * HalfPi<float>();
            const Vector3f h(0.0f, std::cos(theta), 0.0f);
            sum += mdf.D(h, alpha, alpha) * std::cos(theta) * std::sin(theta);
        }

        return sum * 0.0001917476f * 6.2831855f;
    }

    struct WeakWhiteFurnaceTestResult
    {
        float m_min_G1;
        float m_max_G1;
        float m_min_result;
        float m_max_result;
    };

    // Integrate D(h) G1(wo) / (4 |cos(theta_o)|) over the sphere of incoming directions,
    // for run_count outgoing directions.
    template <typename MDF>
    void weak_white_furnace_test(
        const MDF&                      mdf,
        const std::size_t               run_count,
        const float                     alpha_x,
        const float                     alpha_y,
        const float                     angle_step,
        WeakWhiteFurnaceTestResult&     result)
    {
        result.m_min_G1 = 3.4028235e38f;
        result.m_max_G1 = -3.4028235e38f;
        result.m_min_result = 3.4028235e38f;
        result.m_max_result = -3.4028235e38f;

        for (std::size_t i = 0; i < run_count; ++i)
        {
            const Vector3f wo = hemisphere_direction(i, run_count);
            const Vector3f m(0.0f, 1.0f, 0.0f);

            const float g = mdf.G1(wo, m, alpha_x, alpha_y);
            result.m_min_G1 = std::min(result.m_min_G1, g);
            result.m_max_G1 = std::max(result.m_max_G1, g);

            const float denom = std::abs(4.0f * wo.y);

            float sum = 0.0f;

            for (float theta = 0.0f; theta < Pi<float>(); theta += angle_step)
            {
                const float cos_theta = std::cos(theta);
                const float sin_theta = std::sin(theta);

                for (float phi = 0.0f; phi < TwoPi<float>(); phi += angle_step)
                {
                    const Vector3f wi(std::cos(phi) * sin_theta, cos_theta, std::sin(phi) * sin_theta);
                    const Vector3f h = normalize(wo + wi);

                    if (h.y > 0.0f)
                        sum += mdf.D(h, alpha_x, alpha_y) * sin_theta * g / denom;
                }
            }

            const float value = sum * angle_step * angle_step;
            result.m_min_result = std::min(result.m_min_result, value);
            result.m_max_result = std::max(result.m_max_result, value);
        }
    }

    // StdMDF through the interface of the other distributions.
    struct StdMDFAdapter
    {
        const float m_gamma;

        explicit StdMDFAdapter(const float gamma) : m_gamma(gamma) {}

        float D(const Vector3f& h, const float alpha_x, const float alpha_y) const
        {
            return StdMDF::D(h, alpha_x, alpha_y, m_gamma);
        }

        float G1(const Vector3f& wo, const Vector3f& m, const float alpha_x, const float alpha_y) const
        {
            return StdMDF::G1(wo, m, alpha_x, alpha_y, m_gamma);
        }
    };

#define EXPECT_WEAK_WHITE_FURNACE(result)                       \
    EXPECT_NEQ(result.m_min_G1, result.m_max_G1);               \
    EXPECT_FEQ_EPS(1.0f, result.m_min_result, 0.05f);           \
    EXPECT_FEQ_EPS(1.0f, result.m_max_result, 0.05f)

    TEST_CASE(BlinnMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const BlinnMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 10.0f, 10.0f, PositivityTestSampleCount));
    }

    TEST_CASE(BlinnMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const BlinnMDF mdf;
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 10.0f, 10.0f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(BlinnMDF_Integral_EqualsOne)
    {
        const BlinnMDF mdf;
        const float integral = integrate(mdf, 10.0f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(BeckmannMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const BeckmannMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(BeckmannMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const BeckmannMDF mdf;
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(BeckmannMDF_Integral_EqualsOne)
    {
        const BeckmannMDF mdf;
        const float integral = integrate(mdf, 0.5f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(BeckmannMDF_Isotropic_WeakWhiteFurnace)
    {
        const BeckmannMDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.6f, 0.6f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(BeckmannMDF_Anisotropic_WeakWhiteFurnace)
    {
        const BeckmannMDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.25f, 0.5f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(GGXMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const GGXMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(GGXMDF_Evaluate_GivenCosThetaIsZero_ReturnsLimitValue)
    {
        const GGXMDF mdf;
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f);
        EXPECT_FEQ(0.07957747f, limit);
    }

    TEST_CASE(GGXMDF_Integral_EqualsOne)
    {
        const GGXMDF mdf;
        const float integral = integrate(mdf, 0.5f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(GGXMDF_Isotropic_WeakWhiteFurnace)
    {
        const GGXMDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.35f, 0.35f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(GGXMDF_Anisotropic_WeakWhiteFurnace)
    {
        const GGXMDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.25f, 0.5f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(WardMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const WardMDF mdf;
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(WardMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const WardMDF mdf;
        const float limit = mdf.D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(GTR1MDF_Evaluate_ReturnsNonNegativeValues)
    {
        const GTR1MDF mdf;
        EXPECT_TRUE(is_positive(mdf, 10.0f, 10.0f, PositivityTestSampleCount));
    }

    TEST_CASE(GTR1MDF_Integral_EqualsOne)
    {
        const GTR1MDF mdf;
        const float integral = integrate(mdf, 10.0f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(GTR1MDF_Isotropic_WeakWhiteFurnace)
    {
        const GTR1MDF mdf;
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.21f, 0.21f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

    TEST_CASE(StdMDF_Evaluate_ReturnsNonNegativeValues)
    {
        const StdMDFAdapter mdf(2.0f);
        EXPECT_TRUE(is_positive(mdf, 0.5f, 0.5f, PositivityTestSampleCount));
    }

    TEST_CASE(StdMDF_Evaluate_GivenCosThetaIsZero_ReturnsZero)
    {
        const float limit = StdMDF::D(Vector3f(0.0f, 0.0f, 0.0f), 0.5f, 0.5f, 2.0f);
        EXPECT_FEQ(0.0f, limit);
    }

    TEST_CASE(StdMDF_Integral_EqualsOne)
    {
        const StdMDFAdapter mdf(2.0f);
        const float integral = integrate(mdf, 0.5f);
        EXPECT_FEQ_EPS(1.0f, integral, 1.0e-3f);
    }

    TEST_CASE(StdMDF_2_GGXMDF_G1_comparison)
    {
        const Vector3f m(0.0f, 1.0f, 0.0f);

        for (std::size_t i = 0; i < 128; ++i)
        {
            const Vector3f wo = hemisphere_direction(i, 128);
            const float std_G1 = StdMDF::G1(wo, m, 0.5f, 0.5f, 2.0f);
            const float ggx_G1 = GGXMDF::G1(wo, m, 0.5f, 0.5f);
            EXPECT_FEQ_EPS(std_G1, ggx_G1, 1.0e-2f);
        }
    }

    TEST_CASE(StdMDF_lambda_overflow)
    {
        const Vector3f m(0.0f, 1.0f, 0.0f);

        for (std::size_t g = 2; g <= 40; g += 2)
        {
            const float gamma = static_cast<float>(g);

            for (std::size_t i = 0; i < 128; ++i)
            {
                const Vector3f wo = hemisphere_direction(i, 128);
                const float std_G1 = StdMDF::G1(wo, m, 0.5f, 0.5f, gamma);
                EXPECT_TRUE(FP<float>::is_finite(std_G1));
            }
        }
    }

    TEST_CASE(StdMDF_D_overflow)
    {
        for (std::size_t g = 2; g <= 40; g += 2)
        {
            const float gamma = static_cast<float>(g);

            for (std::size_t i = 0; i < 128; ++i)
            {
                const Vector3f wo = hemisphere_direction(i, 128);
                const float std_D = StdMDF::D(wo, 0.5f, 0.5f, gamma);
                EXPECT_TRUE(FP<float>::is_finite(std_D));
            }
        }
    }

    TEST_CASE(StdMDF_Isotropic_WeakWhiteFurnace)
    {
        const StdMDFAdapter mdf(2.0f);
        WeakWhiteFurnaceTestResult result;
        weak_white_furnace_test(mdf, 128, 0.6f, 0.6f, 0.0125f, result);
        EXPECT_WEAK_WHITE_FURNACE(result);
    }

#undef EXPECT_WEAK_WHITE_FURNACE
}
