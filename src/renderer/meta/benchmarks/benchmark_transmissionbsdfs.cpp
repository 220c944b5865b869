/*
 * Times sampling and evaluation of four scattering models with constant inputs. The base fixture
 * owns the model, its evaluated inputs and a ring of directions, and has one loop for each
 * operation; the derived fixtures only choose a model and its parameters. Both loops draw from the
 * same ring through a shared cursor and add their results to a sum, which keeps the computed
 * values in use.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <memory>
#include <vector>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Modeling_BSDF_TransmissionBSDFs)
{
    // Each case makes this many calls: its time over 1000 is the time of one call.
    const std::size_t CallCount = 1000;
    const std::size_t DirectionCount = 64;

    // A model's inputs evaluated at a point seen from its front, and directions over
    // the whole sphere around the tilted frame of the harness.
    struct FixtureBase
    {
        // Declared before m_data because the input block is built from *m_bsdf: members are
        // initialised in declaration order and destroyed in reverse, so the model also outlives
        // its inputs.
        auto_release_ptr<BSDF>                      m_bsdf;
        std::unique_ptr<bsdf_test::InputBlock>      m_data;
        const bsdf_test::Frame                      m_frame;
        std::vector<Vector3f>                       m_directions;
        Xoroshiro128plus                            m_rng;
        std::size_t                                 m_next;
        float                                       m_sum;

        // Copying an auto_release_ptr transfers ownership and leaves the parameter empty, which is
        // why the next initialiser reads m_bsdf and not bsdf.
        explicit FixtureBase(auto_release_ptr<BSDF> bsdf)
          : m_bsdf(bsdf)
          , m_data(new bsdf_test::InputBlock(*m_bsdf, bsdf_test::make_hit_point(ObjectInstance::FrontSide)))
          , m_frame(bsdf_test::test_frames()[1])
          , m_next(0)
          , m_sum(0.0f)
        {
            // A local generator with a fixed seed makes the directions the same in every run and
            // leaves m_rng untouched for the sampling loop.
            Xoroshiro128plus rng(1, 2);

            for (std::size_t i = 0; i < DirectionCount; ++i)
                m_directions.push_back(sample_sphere_uniform(Vector2f(rand_float2(rng), rand_float2(rng))));
        }

        // Goes round the ring: after index 63 the cursor returns to 0. The reference stays valid
        // because the vector is not changed after construction, so evaluate() can hold two at
        // once.
        const Vector3f& next_direction()
        {
            const Vector3f& d = m_directions[m_next];
            m_next = m_next + 1 < DirectionCount ? m_next + 1 : 0;
            return d;
        }

        void sample()
        {
            for (std::size_t i = 0; i < CallCount; ++i)
            {
                // The context is new for each call but draws from m_rng, whose state carries on,
                // so successive calls get different random numbers.
                SamplingContext sampling_context(m_rng, SamplingContext::RNGMode, 0, 1);
                BSDFSample sample(nullptr, m_frame.m_geometric_normal, m_frame.m_shading_basis, Dual<Vector3f>(next_direction()));
                m_bsdf->sample(sampling_context, m_data->data(), false, true, 15, sample);
                m_sum += sample.m_value.m_beauty[0];
            }
        }

        void evaluate()
        {
            for (std::size_t i = 0; i < CallCount; ++i)
            {
                // Two directions are taken per call, 2000 in all: 31 rounds of the ring and 16
                // more. As 64 is even and the cursor starts at 0, the same 32 pairs recur; an odd
                // DirectionCount would shift the pairing on each round.
                const Vector3f& outgoing = next_direction();
                const Vector3f& incoming = next_direction();

                DirectShadingComponents value;
                // Both outputs, the returned number and the first channel of the value, go into
                // the sum.
                m_sum +=
                    m_bsdf->evaluate(
                        m_data->data(), false, true, m_frame.m_geometric_normal, m_frame.m_shading_basis,
                        outgoing, incoming, 15, value);
                m_sum += value.m_beauty[0];
            }
        }
    };

    // Shares the index of refraction 1.5 with SpecularBTDF but adds a roughness of 0.5 and an
    // anisotropy of 0.3, so the two show the cost of a rough interface against a smooth one.
    struct RoughGlass : FixtureBase
    {
        RoughGlass()
          : FixtureBase(
                bsdf_test::create_bsdf(
                    "glass_bsdf",
                    {
                        { "surface_transmittance", 0.9f }, { "surface_transmittance_multiplier", 1.0f },
                        { "reflection_tint", 1.0f }, { "refraction_tint", 1.0f },
                        { "roughness", 0.5f }, { "anisotropy", 0.3f }, { "ior", 1.5f }
                    }))
        {
        }
    };

    // By the Fresnel equations, an index of 1.5 against 1 reflects ((1.5 - 1) / (1.5 + 1))^2 = 4%
    // at normal incidence, so both reflection and transmission take part.
    struct SpecularBTDF : FixtureBase
    {
        SpecularBTDF()
          : FixtureBase(
                bsdf_test::create_bsdf(
                    "specular_btdf",
                    {
                        { "reflectance", 1.0f }, { "reflectance_multiplier", 1.0f },
                        { "transmittance", 0.9f }, { "transmittance_multiplier", 1.0f },
                        { "fresnel_multiplier", 1.0f }, { "ior", 1.5f }
                    }))
        {
        }
    };

    struct SpecularBRDF : FixtureBase
    {
        SpecularBRDF()
          : FixtureBase(bsdf_test::create_bsdf("specular_brdf", { { "reflectance", 0.9f }, { "reflectance_multiplier", 1.0f } }))
        {
        }
    };

    struct DiffuseBTDF : FixtureBase
    {
        DiffuseBTDF()
          : FixtureBase(bsdf_test::create_bsdf("diffuse_btdf", { { "transmittance", 0.9f }, { "transmittance_multiplier", 1.0f } }))
        {
        }
    };

    BENCHMARK_CASE_F(GlassBSDF_Sample_1000Calls, RoughGlass)
    {
        sample();
    }

    BENCHMARK_CASE_F(GlassBSDF_Evaluate_1000Calls, RoughGlass)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(SpecularBTDF_Sample_1000Calls, SpecularBTDF)
    {
        sample();
    }

    BENCHMARK_CASE_F(SpecularBTDF_Evaluate_1000Calls, SpecularBTDF)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(SpecularBRDF_Sample_1000Calls, SpecularBRDF)
    {
        sample();
    }

    BENCHMARK_CASE_F(SpecularBRDF_Evaluate_1000Calls, SpecularBRDF)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(DiffuseBTDF_Sample_1000Calls, DiffuseBTDF)
    {
        sample();
    }

    // The directions cover the whole sphere, so a pair may lie on one side of the surface or on
    // opposite sides; the time is a mean over both kinds.
    BENCHMARK_CASE_F(DiffuseBTDF_Evaluate_1000Calls, DiffuseBTDF)
    {
        evaluate();
    }
}
