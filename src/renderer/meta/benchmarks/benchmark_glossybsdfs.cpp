/*
 * Times single calls of sample() and evaluate() on the glossy and metal BRDFs, the metal also in
 * spectral mode. A base fixture creates the model from a list of scalar inputs, prepares its data
 * and fills a table of directions; small derived fixtures only choose the model, the inputs and
 * the mode. Each run takes the next directions from the table, so that the drawing of random
 * directions stays out of the measurement, and adds its results to a sum that gives them a use.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/reflectionbrdftestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Modeling_BSDF_GlossyBSDFs)
{
    // One model with rough anisotropic reflection and energy compensation, so that
    // every step of sample() and evaluate() runs, over directions of the upper
    // hemisphere drawn beforehand.
    struct Fixture
    {
        static constexpr std::size_t DirectionCount = 1024;

        // Declared first, so that the spectrum mode is set before the BSDF and its inputs are
        // created, and is left only after they are destroyed.
        const source_test::ScopedSpectrumMode       m_spectrum_mode;
        const auto_release_ptr<BSDF>                m_bsdf;
        // Made from the BSDF, so it has to stay below m_bsdf in the declarations. In the same way
        // m_basis follows m_normal, and m_sampling_context follows the generator it is given.
        reflection_brdf_test::PreparedInputs        m_data;
        // Normalized because the basis is built on it; the tilt gives the basis vectors general
        // components instead of zeros and ones.
        const Vector3f                              m_normal;
        const Basis3f                               m_basis;
        Xoroshiro128plus                            m_rng;
        SamplingContext                             m_sampling_context;
        Vector3f                                    m_directions[DirectionCount];
        std::size_t                                 m_next;
        float                                       m_sum;

        Fixture(
            const char*                                             model,
            std::initializer_list<std::pair<const char*, float>>    inputs,
            const DynamicSpectrumMode::Mode                         mode = DynamicSpectrumMode::RGB)
          : m_spectrum_mode(mode)
          , m_bsdf(reflection_brdf_test::create_bsdf(model, inputs))
          , m_data(*m_bsdf)
          , m_normal(normalize(Vector3f(0.3f, 0.9f, -0.2f)))
          , m_basis(m_normal)
          , m_sampling_context(m_rng, SamplingContext::RNGMode, 0, 1)
          , m_next(0)
          , m_sum(0.0f)
        {
            for (std::size_t i = 0; i < DirectionCount; ++i)
            {
                const Vector2f s(rand_float2(m_rng), rand_float2(m_rng));
                // The mapping yields directions around the local normal, and the basis turns them
                // around m_normal, so that they lie above the surface.
                m_directions[i] = m_basis.transform_to_parent(sample_hemisphere_cosine(s));
            }
        }

        const Vector3f& random_direction()
        {
            // Advances before reading and wraps around: from 0 the first call returns entry 1, and
            // after entry 1023 comes entry 0.
            m_next = (m_next + 1) % DirectionCount;
            return m_directions[m_next];
        }

        void sample()
        {
            BSDFSample sample(nullptr, m_normal, m_basis, Dual<Vector3f>(random_direction()));
            m_bsdf->sample(m_sampling_context, m_data.data(), false, true, ScatteringMode::All, sample);
            m_sum += sample.m_probability;
        }

        void evaluate()
        {
            // Two successive entries make a pair: 1 and 2, then 3 and 4, up to 1023 and 0. As the
            // table has an even number of entries, the same 512 pairs come back in a run of
            // evaluate() calls. Both references point into the table, so the second call leaves
            // the first direction intact.
            const Vector3f& outgoing = random_direction();
            const Vector3f& incoming = random_direction();

            DirectShadingComponents value;
            m_sum += m_bsdf->evaluate(
                m_data.data(), false, true, m_normal, m_basis, outgoing, incoming, ScatteringMode::All, value);
            // Reading one component gives the computed value a use, besides the returned number.
            m_sum += value.m_beauty[0];
        }
    };

    struct GlossyFixture
      : public Fixture
    {
        GlossyFixture()
          : Fixture(
                "glossy_brdf",
                {
                    { "reflectance", 0.8f }, { "roughness", 0.4f }, { "anisotropy", 0.5f }, { "ior", 1.5f },
                    { "fresnel_weight", 1.0f }, { "energy_compensation", 1.0f }
                })
        {
        }
    };

    struct MetalFixture
      : public Fixture
    {
        // The mode is a parameter so that the RGB and spectral cases share one set of inputs and
        // their times differ by the mode alone.
        explicit MetalFixture(const DynamicSpectrumMode::Mode mode = DynamicSpectrumMode::RGB)
          : Fixture(
                "metal_brdf",
                {
                    { "normal_reflectance", 0.92f }, { "edge_tint", 0.98f }, { "roughness", 0.4f },
                    { "anisotropy", 0.5f }, { "energy_compensation", 1.0f }
                },
                mode)
        {
        }
    };

    struct SpectralMetalFixture
      : public MetalFixture
    {
        SpectralMetalFixture()
          : MetalFixture(DynamicSpectrumMode::Spectral)
        {
        }
    };

    BENCHMARK_CASE_F(GlossyBRDF_Sample, GlossyFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(GlossyBRDF_Evaluate, GlossyFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(MetalBRDF_Sample, MetalFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(MetalBRDF_Evaluate, MetalFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(MetalBRDF_Evaluate_SpectralMode, SpectralMetalFixture)
    {
        evaluate();
    }
}
