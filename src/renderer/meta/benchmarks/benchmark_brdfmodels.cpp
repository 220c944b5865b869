#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Modeling_BSDF_BRDFModels)
{
    // One call of sample or evaluate, through the wrapper and with the cosine factor, as
    // lighting engines make it, for the next of a few outgoing (and incoming) directions
    // above the tilted shading normal of the harness.
    struct FixtureBase
    {
        static const std::size_t DirectionCount = 16;

        auto_release_ptr<BSDF>              m_bsdf;
        brdf_model_test::PreparedInputs     m_data;
        bsdf_test::Frame                    m_frame;
        Xoroshiro128plus                    m_rng;
        Vector3f                            m_outgoing[DirectionCount];
        Vector3f                            m_incoming[DirectionCount];
        std::size_t                         m_next;
        float                               m_sum;

        FixtureBase(const char* model, const brdf_model_test::ScalarInputs& inputs)
          : m_bsdf(brdf_model_test::create_bsdf(model, inputs))
          , m_data(*m_bsdf)
          , m_frame(bsdf_test::test_frames()[1])
          , m_next(0)
          , m_sum(0.0f)
        {
            for (std::size_t i = 0; i < DirectionCount; ++i)
            {
                m_outgoing[i] = bsdf_test::random_upper_direction(m_rng, m_frame.m_shading_basis);
                m_incoming[i] = bsdf_test::random_upper_direction(m_rng, m_frame.m_shading_basis);
            }
        }

        void sample()
        {
            SamplingContext sampling_context(m_rng, SamplingContext::RNGMode, 0, 1);
            BSDFSample sample(nullptr, m_frame.m_geometric_normal, m_frame.m_shading_basis, Dual<Vector3f>(m_outgoing[m_next]));
            m_bsdf->sample(sampling_context, m_data.data(), false, true, 15, sample);
            m_sum += sample.m_probability;
            advance();
        }

        void evaluate()
        {
            DirectShadingComponents value;
            m_sum +=
                m_bsdf->evaluate(
                    m_data.data(), false, true, m_frame.m_geometric_normal, m_frame.m_shading_basis,
                    m_outgoing[m_next], m_incoming[m_next], 15, value);
            advance();
        }

        void advance()
        {
            m_next = (m_next + 1) % DirectionCount;
        }
    };

    struct OrenNayarFixture : FixtureBase
    {
        OrenNayarFixture()
          : FixtureBase("orennayar_brdf", { { "reflectance", 0.8f }, { "roughness", 0.5f } })
        {
        }
    };

    struct SheenFixture : FixtureBase
    {
        SheenFixture()
          : FixtureBase("sheen_brdf", { { "reflectance", 0.8f } })
        {
        }
    };

    struct PlasticFixture : FixtureBase
    {
        PlasticFixture()
          : FixtureBase("plastic_brdf", { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f }, { "roughness", 0.3f } })
        {
        }
    };

    struct BlinnFixture : FixtureBase
    {
        BlinnFixture()
          : FixtureBase("blinn_brdf", { { "exponent", 20.0f } })
        {
        }
    };

    struct AshikhminFixture : FixtureBase
    {
        AshikhminFixture()
          : FixtureBase(
                "ashikhmin_brdf",
                {
                    { "diffuse_reflectance", 0.5f }, { "glossy_reflectance", 0.5f },
                    { "shininess_u", 100.0f }, { "shininess_v", 10.0f }
                })
        {
        }
    };

    BENCHMARK_CASE_F(OrenNayarBRDF_Sample, OrenNayarFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(OrenNayarBRDF_Evaluate, OrenNayarFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(SheenBRDF_Sample, SheenFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(SheenBRDF_Evaluate, SheenFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(PlasticBRDF_Sample, PlasticFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(PlasticBRDF_Evaluate, PlasticFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(BlinnBRDF_Sample, BlinnFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(BlinnBRDF_Evaluate, BlinnFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(AshikhminBRDF_Sample, AshikhminFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(AshikhminBRDF_Evaluate, AshikhminFixture)
    {
        evaluate();
    }
}
