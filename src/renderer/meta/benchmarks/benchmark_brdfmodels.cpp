/*
 * Times single sample and evaluate calls on BRDF models, with one case for each model and
 * operation. Calls holds the shading frame, the random directions and a running sum. FixtureBase
 * adds a standalone BSDF with prepared inputs, while CompositeFixtureBase adds a blend or a mix
 * that lives in a scene together with the two BRDFs it refers to. The fixture constructors do all
 * the setup, so a case's body covers one BSDF call and a little bookkeeping, and successive calls
 * step through the stored directions.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/searchpaths.h"

#include <cstddef>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Modeling_BSDF_BRDFModels)
{
    // One call of sample or evaluate, through the wrapper and with the cosine factor, as
    // lighting engines make it, for the next of a few outgoing (and incoming) directions
    // above the tilted shading normal of the harness.
    struct Calls
    {
        // Directions are drawn ahead of time so that a call sees varied input without paying for
        // its generation.
        static const std::size_t DirectionCount = 16;

        bsdf_test::Frame                    m_frame;
        Xoroshiro128plus                    m_rng;
        Vector3f                            m_outgoing[DirectionCount];
        Vector3f                            m_incoming[DirectionCount];
        std::size_t                         m_next;
        // Takes in a result from each call, which gives the compiler a reason to keep the work
        // being timed.
        float                               m_sum;

        // The frame is initialized before the body runs, as the directions are drawn around its
        // shading basis.
        Calls()
          : m_frame(bsdf_test::test_frames()[1])
          , m_next(0)
          , m_sum(0.0f)
        {
            for (std::size_t i = 0; i < DirectionCount; ++i)
            {
                m_outgoing[i] = bsdf_test::random_upper_direction(m_rng, m_frame.m_shading_basis);
                m_incoming[i] = bsdf_test::random_upper_direction(m_rng, m_frame.m_shading_basis);
            }
        }

        // The sampling context and the BSDFSample are built anew for each call, so their
        // construction is part of the measured time.
        void sample(const BSDF& bsdf, const void* data)
        {
            SamplingContext sampling_context(m_rng, SamplingContext::RNGMode, 0, 1);
            // There is no shading point here: the geometry is given by the normal and the basis
            // alone. A Dual made from just a value carries no ray differentials.
            BSDFSample sample(nullptr, m_frame.m_geometric_normal, m_frame.m_shading_basis, Dual<Vector3f>(m_outgoing[m_next]));
            // evaluate() passes the same false, true and 15, so both operations are timed under
            // the same settings.
            bsdf.sample(sampling_context, data, false, true, 15, sample);
            m_sum += sample.m_probability;
            advance();
        }

        void evaluate(const BSDF& bsdf, const void* data)
        {
            DirectShadingComponents value;
            // Outgoing and incoming directions are paired by index, so 16 pairs are evaluated, not
            // the 256 possible combinations.
            m_sum +=
                bsdf.evaluate(
                    data, false, true, m_frame.m_geometric_normal, m_frame.m_shading_basis,
                    m_outgoing[m_next], m_incoming[m_next], 15, value);
            advance();
        }

        // Has to follow each use of m_next, or every call would time the same direction. After 15
        // comes (15 + 1) % 16 = 0, so the index stays within the arrays.
        void advance()
        {
            m_next = (m_next + 1) % DirectionCount;
        }
    };

    struct FixtureBase
      : public Calls
    {
        // Must be declared before m_data, which is constructed from *m_bsdf. Members are destroyed
        // in reverse order, so the BSDF also outlives its inputs.
        auto_release_ptr<BSDF>              m_bsdf;
        brdf_model_test::PreparedInputs     m_data;

        FixtureBase(const char* model, const brdf_model_test::ScalarInputs& inputs)
          : m_bsdf(brdf_model_test::create_bsdf(model, inputs))
          , m_data(*m_bsdf)
        {
        }

        // This overload hides the two-argument one of Calls, hence the qualified call; an
        // unqualified sample(bsdf, data) would not compile here. evaluate() below follows the same
        // pattern.
        void sample()
        {
            Calls::sample(*m_bsdf, m_data.data());
        }

        void evaluate()
        {
            Calls::evaluate(*m_bsdf, m_data.data());
        }
    };

    // A composite over a Lambertian BRDF "diffuse" and a glossy BRDF "glossy" of
    // roughness 0.5, in a begun scene.
    struct CompositeFixtureBase
      : public Calls
    {
        // Not owned: the assembly in the scene holds the BSDF. It must stay declared before
        // m_scene, whose constructor runs the callback that sets it; declared later, its null
        // initializer would wipe out the pointer.
        BSDF*                               m_composite;
        shading_context_test::BegunScene    m_scene;
        ShadingPoint                        m_shading_point;
        // Computed once, after the scene has begun and m_composite is set, then reused by every
        // call. Its initializer reads the three members above, so it has to come last.
        const void*                         m_data;

        CompositeFixtureBase(const char* model, const ParamArray& params)
          : m_composite(nullptr)
          , m_scene(
                [&](TestSceneBase& base)
                {
                    const BSDFFactoryRegistrar registrar{SearchPaths()};
                    auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
                    // The names "diffuse" and "glossy" are what BlendFixture and MixFixture refer
                    // to in their parameters. The reflectance of 0.8 is also that of
                    // LambertianFixture, which makes the Lambertian cases a baseline for the
                    // composite ones.
                    assembly->bsdfs().insert(
                        registrar.lookup("lambertian_brdf")->create("diffuse", ParamArray().insert("reflectance", "0.8")));
                    assembly->bsdfs().insert(
                        registrar.lookup("glossy_brdf")->create("glossy", ParamArray().insert("reflectance", "0.9").insert("roughness", "0.5")));

                    auto_release_ptr<BSDF> composite = registrar.lookup(model)->create("composite", params);
                    // Taken before the insertion, which moves ownership to the assembly and leaves
                    // the auto_release_ptr empty.
                    m_composite = composite.get();
                    assembly->bsdfs().insert(composite);

                    base.m_scene.assemblies().insert(assembly);
                    // The instance refers to the assembly by name, so the last argument must match
                    // the name given at its creation.
                    base.m_scene.assembly_instances().insert(
                        AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly"));
                })
          , m_data(m_composite->evaluate_inputs(m_scene.shading_context(), m_shading_point))
        {
        }

        void sample()
        {
            Calls::sample(*m_composite, m_data);
        }

        void evaluate()
        {
            Calls::evaluate(*m_composite, m_data);
        }
    };

    struct LambertianFixture : FixtureBase
    {
        LambertianFixture()
          : FixtureBase("lambertian_brdf", { { "reflectance", 0.8f } })
        {
        }
    };

    struct BlendFixture : CompositeFixtureBase
    {
        BlendFixture()
          : CompositeFixtureBase(
                "bsdf_blend", ParamArray().insert("bsdf0", "diffuse").insert("bsdf1", "glossy").insert("weight", "0.25"))
        {
        }
    };

    // The weights do not add up to 1: as shares of their sum of 8 they are 2 / 8 = 0.25 and 6 / 8
    // = 0.75.
    struct MixFixture : CompositeFixtureBase
    {
        MixFixture()
          : CompositeFixtureBase(
                "bsdf_mix",
                ParamArray().insert("bsdf0", "diffuse").insert("weight0", "2.0").insert("bsdf1", "glossy").insert("weight1", "6.0"))
        {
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

    // Unequal shininess along u and v gives an anisotropic highlight, so the timing is not that of
    // the simpler isotropic case.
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

    // The case derives from its fixture, so this is the fixture's sample() with the BSDF and its
    // data already filled in. The other cases work the same way.
    BENCHMARK_CASE_F(LambertianBRDF_Sample, LambertianFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(LambertianBRDF_Evaluate, LambertianFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(BSDFBlend_Sample, BlendFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(BSDFBlend_Evaluate, BlendFixture)
    {
        evaluate();
    }

    BENCHMARK_CASE_F(BSDFMix_Sample, MixFixture)
    {
        sample();
    }

    BENCHMARK_CASE_F(BSDFMix_Evaluate, MixFixture)
    {
        evaluate();
    }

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
