/*
 * Measures sampling and evaluation of the Kelemen and Disney BSDFs and, for a layered Disney
 * material, the evaluation of its inputs. A common base draws its directions once and provides the
 * loops of calls; each derived fixture prepares one BSDF and its input data in its constructor, so
 * that the body of a case holds nothing but a loop. The loops add a number from each call to a
 * shared sum, which gives the results a use and keeps the calls from being optimized away.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"

#include <cstddef>
#include <vector>

using namespace foundation;
using namespace renderer;

// Every case makes 1000 calls: nanoseconds per call are the microseconds of a case.
BENCHMARK_SUITE(Renderer_Modeling_BSDF_DisneyBSDFs)
{
    const std::size_t CallCount = 1000;

    // Calls of one BSDF over fixed inputs, for outgoing and incoming directions drawn
    // beforehand above the surface.
    struct BSDFCalls
    {
        // The directions are drawn around the shading basis of this frame, and the calls receive
        // the same frame. With another frame in the calls, some directions could fall below the
        // surface.
        const bsdf_test::Frame      m_frame;
        std::vector<Vector3f>       m_outgoing;
        std::vector<Vector3f>       m_incoming;
        Xoroshiro128plus            m_rng;
        float                       m_sum;

        BSDFCalls()
          : m_frame(bsdf_test::test_frames()[0])
          , m_sum(0.0f)
        {
            for (std::size_t i = 0; i < CallCount; ++i)
            {
                m_outgoing.push_back(bsdf_test::random_upper_direction(m_rng, m_frame.m_shading_basis));
                // The two lists are filled in turn from one generator, which samples() then goes
                // on using: the directions repeat from run to run while the random numbers of the
                // samples move on.
                m_incoming.push_back(bsdf_test::random_upper_direction(m_rng, m_frame.m_shading_basis));
            }
        }

        void samples(const BSDF& bsdf, const void* data)
        {
            for (std::size_t i = 0; i < CallCount; ++i)
            {
                const BSDFSample sample =
                    bsdf_test::draw_sample(bsdf, data, m_frame, m_outgoing[i], false, true, ScatteringMode::All, m_rng);
                m_sum += sample.m_probability;
            }
        }

        void evaluations(const BSDF& bsdf, const void* data)
        {
            for (std::size_t i = 0; i < CallCount; ++i)
            {
                // A new value for each call, so its construction is part of the measured time.
                // What the sum takes is the number evaluate() returns; the components themselves
                // are not read.
                DirectShadingComponents value;
                m_sum +=
                    bsdf.evaluate(
                        data, false, true, m_frame.m_geometric_normal, m_frame.m_shading_basis,
                        m_outgoing[i], m_incoming[i], ScatteringMode::All, value);
            }
        }
    };

    struct KelemenFixture
      : public BSDFCalls
    {
        auto_release_ptr<Project>   m_project;
        OnFrameBeginRecorder        m_recorder;
        auto_release_ptr<BSDF>      m_bsdf;
        // Owned by the fixture: allocated at the end of the constructor, when the BSDF has its
        // inputs, and deleted in the destructor.
        bsdf_test::InputBlock*      m_data;

        KelemenFixture()
          : m_project(ProjectFactory::create("project"))
          , m_bsdf(BSDFFactoryRegistrar(SearchPaths()).lookup("kelemen_brdf")->create("bsdf", ParamArray()))
        {
            // The inputs are bound before on_frame_begin() and before the input block is made, so
            // that both work from the final values.
            bsdf_test::bind_scalars(
                *m_bsdf,
                {
                    { "matte_reflectance", 0.6f },
                    { "matte_reflectance_multiplier", 1.0f },
                    { "specular_reflectance", 0.5f },
                    { "specular_reflectance_multiplier", 1.0f },
                    { "roughness", 0.4f }
                });
            m_bsdf->on_frame_begin(*m_project, nullptr, m_recorder);
            m_data = new bsdf_test::InputBlock(*m_bsdf);
        }

        ~KelemenFixture()
        {
            // The block was made from the BSDF, so it goes first, while the BSDF still exists. The
            // frame is then ended through the recorder that on_frame_begin() was given.
            delete m_data;
            m_recorder.on_frame_end(*m_project);
        }
    };

    // Every lobe weighted, anisotropic.
    struct DisneyFixture
      : public BSDFCalls
    {
        auto_release_ptr<BSDF>      m_bsdf;
        // Filled by hand instead of being evaluated from the inputs of the BSDF, so this fixture
        // needs neither a project nor a scene.
        DisneyBRDFInputValues       m_values;

        DisneyFixture()
          : m_bsdf(BSDFFactoryRegistrar(SearchPaths()).lookup("disney_brdf")->create("bsdf", ParamArray()))
        {
            m_values.m_base_color = DynamicSpectrum31f(Color3f(0.6f, 0.5f, 0.4f));
            m_values.m_subsurface = 0.3f;
            m_values.m_metallic = 0.2f;
            m_values.m_specular = 0.5f;
            m_values.m_specular_tint = 0.5f;
            m_values.m_anisotropic = 0.4f;
            m_values.m_roughness = 0.5f;
            m_values.m_sheen = 0.5f;
            m_values.m_sheen_tint = 0.5f;
            m_values.m_clearcoat = 0.5f;
            m_values.m_clearcoat_gloss = 0.5f;

            Arena arena;
            // Comes after the assignments above, because it works on the block they fill. The
            // cases then pass the same prepared block to each call.
            m_bsdf->prepare_inputs(arena, ShadingPoint(), &m_values);
        }
    };

    // A Disney material of two layers, one of them masked by an expression of $u,
    // prepared on a triangle; its inputs evaluated once at a hit.
    struct LayeredFixture
      : public BSDFCalls
    {
        shading_test::TriangleScene m_scene;
        // Not owned: the assembly takes the material over in the constructor, and the pointer
        // stays usable as long as m_scene lives.
        DisneyMaterial*             m_material;
        ShadingPoint                m_hit;
        const void*                 m_data;

        LayeredFixture()
        {
            auto_release_ptr<Material> material = DisneyMaterialFactory().create("material", ParamArray());
            // Taken now because inserting the material into the assembly transfers its ownership
            // and leaves the local pointer empty.
            m_material = static_cast<DisneyMaterial*>(material.get());

            // Each layer starts from the full set of default values, so only the entries that
            // differ are replaced.
            Dictionary bottom = DisneyMaterialLayer::get_default_values();
            bottom.insert("specular", "0.5").insert("sheen", "0.5").insert("roughness", "0.5");
            m_material->add_layer(bottom);

            Dictionary top = DisneyMaterialLayer::get_default_values();
            // The mask follows $u at half its value, 0.2 at $u = 0.4 for instance, and the base
            // color takes its last component from $v, so neither can be folded into a constant.
            top.insert("mask", "$u * 0.5").insert("metallic", "1").insert("base_color", "[0.9, 0.6, $v]");
            m_material->add_layer(top);

            m_scene.m_assembly->materials().insert(material);
            // The material has to be in the assembly by now, since preparing the scene is what
            // makes its BSDF available to bsdf().
            global_log_test::logged([&]() { m_scene.prepare(); });

            m_hit = m_scene.make_hit(0.3f, 0.4f);
            // The evaluated block lives in the arena of the services and is valid until that arena
            // is cleared.
            m_data = bsdf().evaluate_inputs(m_scene.services().get(), m_hit);
        }

        const BSDF& bsdf() const
        {
            return *m_material->get_render_data().m_bsdf;
        }

        void input_evaluations()
        {
            for (std::size_t i = 0; i < CallCount; ++i)
            {
                // Without the clearing, each call would add another block to the arena, 1000 of
                // them per run. It also ends the life of the block m_data points to.
                m_scene.services().get_arena().clear();
                const void* data = bsdf().evaluate_inputs(m_scene.services().get(), m_hit);
                m_sum += static_cast<const DisneyBRDFInputValues*>(data)->m_roughness;
            }

            // Points m_data at a live block again, as the loop has cleared the arena under the
            // former one.
            m_data = bsdf().evaluate_inputs(m_scene.services().get(), m_hit);
        }
    };

    BENCHMARK_CASE_F(Kelemen_Sample_1000Calls, KelemenFixture)
    {
        samples(*m_bsdf, m_data->data());
    }

    BENCHMARK_CASE_F(Kelemen_Evaluate_1000Calls, KelemenFixture)
    {
        evaluations(*m_bsdf, m_data->data());
    }

    BENCHMARK_CASE_F(Disney_Sample_1000Calls, DisneyFixture)
    {
        samples(*m_bsdf, &m_values);
    }

    BENCHMARK_CASE_F(Disney_Evaluate_1000Calls, DisneyFixture)
    {
        evaluations(*m_bsdf, &m_values);
    }

    BENCHMARK_CASE_F(DisneyLayered_Sample_1000Calls, LayeredFixture)
    {
        samples(bsdf(), m_data);
    }

    BENCHMARK_CASE_F(DisneyLayered_Evaluate_1000Calls, LayeredFixture)
    {
        evaluations(bsdf(), m_data);
    }

    // The layer blending of every shading point: constants and one general expression.
    BENCHMARK_CASE_F(DisneyLayered_EvaluateInputs_1000Calls, LayeredFixture)
    {
        input_evaluations();
    }
}
