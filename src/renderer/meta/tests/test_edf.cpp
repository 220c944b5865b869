/*
 * Checks the diffuse and cone emission models: what they emit, with which density they sample, and
 * what they cache for the duration of a frame. A typical case creates a model through the factory
 * registrar, binds its inputs, begins a frame where cached data is needed, then evaluates or
 * samples from a block of input values. Such a block is either the one the model keeps for the
 * frame or one built by the test. Radiance is scaled by a multiplier and by two to the power of
 * the exposure, a product that many expected values follow. Evaluated spectra depend on the
 * current spectrum mode, so the cases that look at more than one component select it explicitly.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/edftestharness.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace edf_suite_test
{
    using project_test::begin_frame;

    // Every model made here is named "light", which is the name quoted in the expected warnings.
    // The result of the lookup is used at once, so the model name must be one that the registrar
    // knows.
    auto_release_ptr<EDF> create_edf(const char* model, const ParamArray& params = ParamArray())
    {
        const EDFFactoryRegistrar registrar{SearchPaths()};
        return registrar.lookup(model)->create("light", params);
    }

    // The uniform spectrum (0.2, 0.8, 0.4) in RGB mode.
    class UniformColorSource
      : public Source
    {
      public:
        UniformColorSource()
          : Source(true)
        {
        }

        // A constant is enough, because all instances have the same content.
        std::uint64_t compute_signature() const override { return 1; }
        Hints get_hints() const override { return Hints{ 1, 1 }; }

        // Clears the active components first, then writes three of them; in spectral mode the
        // other bands would remain 0. This override hides the other overloads of the base class,
        // hence the using-declaration that follows.
        void evaluate_uniform(DynamicSpectrum31f& spectrum) const override
        {
            spectrum.set(0.0f);
            spectrum[0] = 0.2f;
            spectrum[1] = 0.8f;
            spectrum[2] = 0.4f;
        }

        using Source::evaluate_uniform;
    };

    // Serves as the normal and, through the basis below, as the shading normal, so the two
    // coincide in these tests.
    const Vector3f Up(0.0f, 1.0f, 0.0f);
    const Basis3f UpBasis(Up);

    // The emitted value and the density in a local direction.
    struct Emission
    {
        float m_value;
        float m_probability;
        // Density from the function that computes nothing else; it must agree with the one
        // returned along with the value.
        float m_pdf;
        // Value from the overload that returns no density.
        float m_value_alone;
    };

    // Queries the three entry points for the same direction so that callers can compare them. Just
    // component 0 is kept, which is enough for inputs that are equal in all components.
    Emission evaluate(const EDF& edf, const void* data, const Vector3f& outgoing)
    {
        DynamicSpectrum31f value, value_alone;
        float probability;
        edf.evaluate(data, Up, UpBasis, outgoing, value, probability);
        edf.evaluate(data, Up, UpBasis, outgoing, value_alone);
        return Emission{ value[0], probability, edf.evaluate_pdf(data, Up, UpBasis, outgoing), value_alone[0] };
    }
}

TEST_SUITE(Renderer_Modeling_EDF_EDF)
{
    using namespace edf_suite_test;

    TEST_CASE(OnFrameBegin_RebuildsTheFlagsAndReadsTheLightNearStart)
    {
        // cast_indirect_light, light_near_start, flags and light near start after frame begin.
        struct Row { const char* m_cast; const char* m_near_start; std::uint32_t m_flags; double m_light_near_start; };
        const Row rows[] =
        {
            { nullptr, nullptr, EDF::CastIndirectLight, 0.0 },
            { "true", "2.5", EDF::CastIndirectLight, 2.5 },
            { "false", nullptr, 0, 0.0 }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<EDF> edf = create_edf("diffuse_edf");
            bsdf_test::bind_scalars(*edf, { { "radiance", 1.0f }, { "radiance_multiplier", 1.0f }, { "exposure", 0.0f } });

            // Parameters are changed after creation but before the frame begins, because the frame
            // start is where flags and near start are read from them.
            if (row.m_cast != nullptr)
                edf->get_parameters().insert("cast_indirect_light", row.m_cast);
            if (row.m_near_start != nullptr)
                edf->get_parameters().insert("light_near_start", row.m_near_start);

            // No flag is set before the first frame, not even the one that is on by default.
            EXPECT_EQ(0, edf->get_flags());
            EXPECT_TRUE(begin_frame(*edf));
            EXPECT_EQ(row.m_flags, edf->get_flags());
            EXPECT_EQ(row.m_light_near_start, edf->get_light_near_start());
            // The first getter returns the value stored at frame begin, the uncached one reads the
            // parameters; both must agree here.
            EXPECT_EQ(row.m_light_near_start, edf->get_uncached_light_near_start());
        }
    }

    TEST_CASE(OnFrameBegin_WarnsAboutNegativeNearStartAndNonPositiveImportance)
    {
        const std::string near_start_warning =
            "warning: edf \"/light\" has a negative light near start value; expect artifacts and/or slowdowns.\n";
        const std::string importance_warning =
            "warning: edf \"/light\" has negative or zero importance; expect artifacts and/or slowdowns.\n";

        // Parameter, value, expected log.
        const char* rows[][3] =
        {
            { "light_near_start", "-1", near_start_warning.c_str() },
            { "importance_multiplier", "0", importance_warning.c_str() },
            { "importance_multiplier", "-2", importance_warning.c_str() },
            { "importance_multiplier", "0.5", "" }
        };

        for (const auto& row : rows)
        {
            const auto_release_ptr<EDF> edf = create_edf("diffuse_edf", ParamArray().insert(row[0], row[1]));
            bsdf_test::bind_scalars(*edf, { { "radiance", 1.0f }, { "radiance_multiplier", 1.0f }, { "exposure", 0.0f } });

            // The helper returns the captured log, so the outcome of the frame start has to leave
            // the lambda through this variable. A warning does not make the frame start fail.
            bool result = false;
            EXPECT_EQ(std::string(row[2]), global_log_test::logged([&]() { result = begin_frame(*edf); }));
            EXPECT_TRUE(result);
        }

        // The uncached getter needs no frame and returns 0 as given; without the parameter the
        // multiplier is 1.
        const auto_release_ptr<EDF> edf = create_edf("diffuse_edf", ParamArray().insert("importance_multiplier", 0));
        EXPECT_EQ(0.0f, edf->get_uncached_importance_multiplier());
        EXPECT_EQ(1.0f, create_edf("diffuse_edf")->get_uncached_importance_multiplier());

        const auto_release_ptr<EDF> negative = create_edf("diffuse_edf", ParamArray().insert("light_near_start", -1));
        bsdf_test::bind_scalars(*negative, { { "radiance", 1.0f }, { "radiance_multiplier", 1.0f }, { "exposure", 0.0f } });
        global_log_test::logged([&]() { begin_frame(*negative); });
        // The warning does not alter the value: the frame keeps -1 rather than raising it to 0.
        EXPECT_EQ(-1.0, negative->get_light_near_start());
    }

    // The near start of a light seen by the camera counts from the camera: from its plane
    // for an orthographic camera, whose rays start behind it. The emitting square is 3
    // units away and the scene holds nothing else.
    TEST_CASE(Render_OfAnEmitterSeenByTheCamera_HidesItWithinTheLightNearStart)
    {
        struct Row
        {
            const char* m_pinhole_film;         // null for an orthographic camera
            const char* m_near_start;
            float       m_expected;
        };

        // With the square 3 units away, a near start of 2 leaves it visible and one of 4 hides it,
        // for either kind of camera.
        const Row rows[] =
        {
            { nullptr,   "2.0", 1.0f },
            { nullptr,   "4.0", 0.0f },
            { "0.1 0.1", "2.0", 1.0f },
            { "0.1 0.1", "4.0", 0.0f }
        };

        for (const Row& row : rows)
        {
            mesh_project_test::MeshProject project(2, 2, row.m_pinhole_film);
            Assembly& assembly = project.m_assembly;
            // The entities refer to each other by name: the material names "edf" and "shader", and
            // the square names "material".
            assembly.edfs().insert(
                DiffuseEDFFactory().create("edf", ParamArray().insert("radiance", "1.0").insert("light_near_start", row.m_near_start)));
            assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("shader", ParamArray()));
            assembly.materials().insert(
                GenericMaterialFactory().create("material", ParamArray().insert("edf", "edf").insert("surface_shader", "shader")));
            project.add_square("square", -3.0, true, Vector2f(0.0f), "material");

            const rendering_test::Render render = rendering_test::render(*project.m_project);
            // The pixels say nothing about the near start unless the render succeeded, so the case
            // stops here otherwise.
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

            // The same value is expected in each pixel, which requires the square to fill the view
            // when it is visible.
            for (const Color4f& pixel : render.m_pixels)
                EXPECT_FEQ_EPS(Color3f(row.m_expected), pixel.rgb(), 1.0e-6f);
        }
    }

    TEST_CASE(MaxContribution_IsTheLargestBandTimesTheMultiplierTimesTwoToTheExposure)
    {
        // The color source writes three components, so its largest one is meaningful in RGB mode.
        const source_test::ScopedSpectrumMode rgb(DynamicSpectrumMode::RGB);

        const auto_release_ptr<EDF> uniform = create_edf("diffuse_edf");
        uniform->get_inputs().find("radiance").bind(new UniformColorSource());
        bsdf_test::bind_scalars(*uniform, { { "radiance_multiplier", 2.0f }, { "exposure", 1.0f } });
        // The largest channel is 0.8, the multiplier 2 and the exposure 1: 0.8 * 2 * 2 = 3.2.
        EXPECT_FEQ(3.2f, uniform->get_uncached_max_contribution());

        const auto_release_ptr<EDF> textured = create_edf("cone_edf");
        textured->get_inputs().find("radiance").bind(new source_test::VaryingSource());
        bsdf_test::bind_scalars(*textured, { { "radiance_multiplier", 2.0f }, { "exposure", 1.0f } });
        // A radiance that varies over the surface has no known maximum, so the largest float
        // stands for "no bound".
        EXPECT_EQ(FLT_MAX, textured->get_uncached_max_contribution());

        const auto_release_ptr<EDF> varying_multiplier = create_edf("diffuse_edf");
        // A varying multiplier removes the bound just as well, even though the radiance is a
        // constant.
        varying_multiplier->get_inputs().find("radiance_multiplier").bind(new source_test::VaryingSource());
        bsdf_test::bind_scalars(*varying_multiplier, { { "radiance", 1.0f }, { "exposure", 0.0f } });
        EXPECT_EQ(FLT_MAX, varying_multiplier->get_uncached_max_contribution());

        // An unbound input gives no bound.
        const auto_release_ptr<EDF> unbound = create_edf("diffuse_edf");
        // Exposure is the input left unbound here.
        bsdf_test::bind_scalars(*unbound, { { "radiance", 1.0f }, { "radiance_multiplier", 1.0f } });
        EXPECT_EQ(FLT_MAX, unbound->get_uncached_max_contribution());
    }

    // The block read in place of a shading point's evaluation: only while a frame is
    // begun, only when no input varies, only in the spectrum mode it was made in.
    TEST_CASE(UniformInputs_AreTheFrameBlockOnlyWhileEveryInputIsUniform)
    {
        using project_test::end_frame;

        const source_test::ScopedSpectrumMode rgb(DynamicSpectrumMode::RGB);

        const auto_release_ptr<EDF> uniform = create_edf("diffuse_edf");
        uniform->get_inputs().find("radiance").bind(new UniformColorSource());
        bsdf_test::bind_scalars(*uniform, { { "radiance_multiplier", 2.0f }, { "exposure", 1.0f } });
        // The inputs are already uniform at this point; what is missing is a frame.
        EXPECT_TRUE(uniform->get_uniform_inputs() == nullptr);

        ASSERT_TRUE(begin_frame(*uniform));
        const void* data = uniform->get_uniform_inputs();
        ASSERT_TRUE(data != nullptr);
        DynamicSpectrum31f value;
        // Reads the frame's block directly. The multiplier and the exposure together scale each
        // channel by 2 * 2 = 4.
        uniform->evaluate(data, Up, UpBasis, Up, value);
        EXPECT_FEQ(0.2f * 4.0f, value[0]);
        EXPECT_FEQ(0.8f * 4.0f, value[1]);
        EXPECT_FEQ(0.4f * 4.0f, value[2]);

        {
            // The block was filled in RGB mode, with three components. Read in spectral mode it
            // would lack the other bands, so it must be withheld until the mode is restored.
            const source_test::ScopedSpectrumMode spectral(DynamicSpectrumMode::Spectral);
            EXPECT_TRUE(uniform->get_uniform_inputs() == nullptr);
        }

        end_frame(*uniform);
        EXPECT_TRUE(uniform->get_uniform_inputs() == nullptr);

        const char* varying_inputs[] = { "radiance", "radiance_multiplier", "exposure" };
        for (const char* varying_input : varying_inputs)
        {
            const auto_release_ptr<EDF> textured = create_edf("cone_edf");
            // Binds all three inputs to constants first; the next statement then replaces one of
            // them, so that each input is in turn the sole varying one.
            bsdf_test::bind_scalars(*textured, { { "radiance", 1.0f }, { "radiance_multiplier", 1.0f }, { "exposure", 0.0f } });
            textured->get_inputs().find(varying_input).bind(new source_test::VaryingSource());
            global_log_test::logged([&]() { begin_frame(*textured); });
            EXPECT_TRUE(textured->get_uniform_inputs() == nullptr);
        }
    }

    // The emitted value read from the uniform block is that of the frame's inputs, as an
    // evaluated copy of the block gives it, in either spectrum mode.
    TEST_CASE(UniformInputs_EmitTheValueOfEachFramesInputs)
    {
        using project_test::end_frame;

        struct Case
        {
            // The cone takes an input of its own, the angle, in addition to the three inputs both
            // models share.
            const char*                 m_model;
            const char*                 m_other_input;  // bound to 90 when not null
            DynamicSpectrumMode::Mode   m_mode;
        };

        const Case cases[] =
        {
            { "diffuse_edf", nullptr, DynamicSpectrumMode::RGB },
            { "diffuse_edf", nullptr, DynamicSpectrumMode::Spectral },
            { "cone_edf", "angle", DynamicSpectrumMode::RGB },
            { "cone_edf", "angle", DynamicSpectrumMode::Spectral }
        };

        // Radiance, multiplier and exposure of two frames.
        const float frames[2][3] = { { 0.5f, 3.0f, 1.0f }, { 2.0f, 0.25f, -2.0f } };

        // One model instance goes through both frames. The expected values are 0.5 * 3 * 2 = 3 and
        // 2 * 0.25 * 0.25 = 0.125, so a block left over from the first frame would be noticed in
        // the second.
        for (const Case& c : cases)
        {
            const source_test::ScopedSpectrumMode mode(c.m_mode);
            const auto_release_ptr<EDF> edf = create_edf(c.m_model);
            if (c.m_other_input != nullptr)
                bsdf_test::bind_scalars(*edf, { { c.m_other_input, 90.0f } });

            for (const float (&inputs)[3] : frames)
            {
                // The inputs are bound again between two frames, while no block is in use.
                bsdf_test::bind_scalars(*edf, { { "radiance", inputs[0] }, { "radiance_multiplier", inputs[1] }, { "exposure", inputs[2] } });
                ASSERT_TRUE(begin_frame(*edf));

                const void* data = edf->get_uniform_inputs();
                ASSERT_TRUE(data != nullptr);
                // 256 bytes, aligned for groups of four floats. The size check below must come
                // before the copy, which would otherwise write past the end if the inputs grew.
                alignas(16) float copy[64];
                ASSERT_TRUE(edf->get_inputs().compute_data_size() <= sizeof(copy));
                ASSERT_TRUE(edf->get_inputs().copy_uniform_values(copy));

                DynamicSpectrum31f value, copy_value;
                edf->evaluate(data, Up, UpBasis, Up, value);
                edf->evaluate(copy, Up, UpBasis, Up, copy_value);

                // Computed from the scalar inputs, independently of the model. The comparison with
                // it allows for rounding, while the two ways of evaluating must agree exactly.
                const float expected = inputs[0] * inputs[1] * std::exp2(inputs[2]);
                for (std::size_t i = 0, e = value.size(); i < e; ++i)
                {
                    EXPECT_FEQ(expected, value[i]);
                    EXPECT_EQ(copy_value[i], value[i]);
                }

                // Ends the frame before the next round changes the inputs.
                end_frame(*edf);
            }
        }
    }

    // The value read in place of evaluate(): offered by the diffuse model alone, for the
    // frame's uniform block alone, and what evaluate() emits wherever the direction is
    // above the shading normal, in either spectrum mode.
    TEST_CASE(UniformHemisphereRadiance_IsWhatEvaluateEmitsAboveTheShadingNormal)
    {
        using project_test::end_frame;

        struct Case
        {
            const char*                 m_model;
            const char*                 m_other_input;  // bound to 90 when not null
            DynamicSpectrumMode::Mode   m_mode;
            // Whether the model is expected to offer the shortcut; the cone is not, because it
            // emits in just a part of the hemisphere.
            bool                        m_offered;
        };

        const Case cases[] =
        {
            { "diffuse_edf", nullptr, DynamicSpectrumMode::RGB, true },
            { "diffuse_edf", nullptr, DynamicSpectrumMode::Spectral, true },
            { "cone_edf", "angle", DynamicSpectrumMode::RGB, false },
            { "cone_edf", "angle", DynamicSpectrumMode::Spectral, false }
        };

        // Along the normal, oblique, just above and below the tangent plane, in it, below.
        const Vector3f directions[] =
        {
            Up,
            normalize(Vector3f(1.0f, 1.0f, 0.0f)),
            normalize(Vector3f(1.0f, 1.0e-6f, 0.0f)),
            normalize(Vector3f(1.0f, -1.0e-6f, 0.0f)),
            Vector3f(0.0f, 0.0f, 1.0f),
            -Up
        };

        for (const Case& c : cases)
        {
            const source_test::ScopedSpectrumMode mode(c.m_mode);
            const auto_release_ptr<EDF> edf = create_edf(c.m_model);
            // The emitted value is 2 * 1.5 * 2 = 6 in each component.
            bsdf_test::bind_scalars(*edf, { { "radiance", 2.0f }, { "radiance_multiplier", 1.5f }, { "exposure", 1.0f } });
            if (c.m_other_input != nullptr)
                bsdf_test::bind_scalars(*edf, { { c.m_other_input, 90.0f } });
            ASSERT_TRUE(begin_frame(*edf));

            const void* data = edf->get_uniform_inputs();
            ASSERT_TRUE(data != nullptr);
            const DynamicSpectrum31f* radiance = edf->get_uniform_hemisphere_radiance(data);
            EXPECT_EQ(c.m_offered, radiance != nullptr);

            alignas(16) float copy[64];
            ASSERT_TRUE(edf->get_inputs().compute_data_size() <= sizeof(copy));
            ASSERT_TRUE(edf->get_inputs().copy_uniform_values(copy));
            // The copy holds the same values at another address. The shortcut must be refused for
            // it, so it is tied to the identity of the frame's block and not to its content.
            EXPECT_TRUE(edf->get_uniform_hemisphere_radiance(copy) == nullptr);
            EXPECT_TRUE(edf->get_uniform_hemisphere_radiance(nullptr) == nullptr);

            if (radiance != nullptr)
            {
                for (const Vector3f& d : directions)
                {
                    DynamicSpectrum31f value;
                    edf->evaluate(data, Up, UpBasis, d, value);
                    // The sign of the cosine decides, with no tolerance: a direction about one
                    // millionth above the plane emits the full value, while one in the plane or
                    // below emits nothing.
                    if (dot(d, Up) > 0.0f)
                        EXPECT_EQ(*radiance, value);
                    else EXPECT_EQ(DynamicSpectrum31f(0.0f), value);
                }
            }

            end_frame(*edf);
            // The address that qualified during the frame must be refused once the frame has
            // ended.
            EXPECT_TRUE(edf->get_uniform_hemisphere_radiance(data) == nullptr);
        }

        // Not for inputs that vary over the surface.
        const auto_release_ptr<EDF> textured = create_edf("diffuse_edf");
        bsdf_test::bind_scalars(*textured, { { "radiance_multiplier", 1.0f }, { "exposure", 0.0f } });
        textured->get_inputs().find("radiance").bind(new source_test::VaryingSource());
        // Begins a frame, so that the refusals below come from the varying radiance and not from
        // the lack of a frame.
        global_log_test::logged([&]() { begin_frame(*textured); });
        EXPECT_TRUE(textured->get_uniform_inputs() == nullptr);
        // The model has no uniform block here, so its block pointer is null. A plain comparison of
        // pointers would match the null argument, a case the function has to exclude.
        EXPECT_TRUE(textured->get_uniform_hemisphere_radiance(nullptr) == nullptr);
        alignas(16) float block[64] = {};
        // An arbitrary block must be refused too when the inputs vary.
        EXPECT_TRUE(textured->get_uniform_hemisphere_radiance(block) == nullptr);
    }

    TEST_CASE(Factories_DescribeTheModelsAndTheCommonInputs)
    {
        const EDFFactoryRegistrar registrar{SearchPaths()};

        const IEDFFactory* diffuse = registrar.lookup("diffuse_edf");
        const IEDFFactory* cone = registrar.lookup("cone_edf");
        // Both pointers are dereferenced below, so the case stops if a lookup fails.
        ASSERT_TRUE(diffuse != nullptr && cone != nullptr);

        EXPECT_EQ(std::string("Diffuse EDF"), diffuse->get_model_metadata().strings().get("label"));
        EXPECT_EQ(std::string("true"), diffuse->get_model_metadata().strings().get("default_model"));
        EXPECT_EQ(std::string("Cone EDF"), cone->get_model_metadata().strings().get("label"));
        EXPECT_FALSE(cone->get_model_metadata().strings().exist("default_model"));

        // The comparison covers order as well as names. The cone's angle comes after the three
        // shared inputs and before the shared parameters.
        EXPECT_EQ(
            (std::vector<std::string>{ "radiance", "radiance_multiplier", "exposure", "cast_indirect_light", "importance_multiplier", "light_near_start" }),
            metadata_test::names_of(diffuse->get_input_metadata()));
        EXPECT_EQ(
            (std::vector<std::string>{ "radiance", "radiance_multiplier", "exposure", "angle", "cast_indirect_light", "importance_multiplier", "light_near_start" }),
            metadata_test::names_of(cone->get_input_metadata()));

        // The entries are reached by position in the list checked just above: 2 is the exposure, 3
        // the angle, 4 cast_indirect_light and 5 importance_multiplier.
        const DictionaryArray metadata = cone->get_input_metadata();
        EXPECT_EQ(std::string("required"), metadata[3].strings().get("use"));
        EXPECT_EQ(std::string("180.0"), metadata[3].dictionaries().get("max").strings().get("value"));
        EXPECT_EQ(std::string("soft"), metadata[2].dictionaries().get("min").strings().get("type"));
        EXPECT_EQ(std::string("boolean"), metadata[4].strings().get("type"));
        EXPECT_EQ(std::string("hard"), metadata[5].dictionaries().get("min").strings().get("type"));

        const auto_release_ptr<EDF> edf = diffuse->create("lamp", ParamArray());
        EXPECT_EQ(std::string("lamp"), edf->get_name());
        EXPECT_EQ(EDF::get_class_uid(), edf->get_class_uid());
        // The size computed from the declared inputs must equal that of the structure; an input
        // added to one and not to the other shows up here.
        EXPECT_EQ(sizeof(DiffuseEDFInputValues), edf->get_inputs().compute_data_size());
    }
}

TEST_SUITE(Renderer_Modeling_EDF_DiffuseEDF)
{
    using namespace edf_suite_test;

    TEST_CASE(PassesTheEDFHarness)
    {
        const auto_release_ptr<EDF> edf = create_edf("diffuse_edf");
        // Inputs are bound before the input block is built from them.
        bsdf_test::bind_scalars(*edf, { { "radiance", 2.0f }, { "radiance_multiplier", 1.0f }, { "exposure", 0.0f } });
        edf_test::InputBlock data(*edf);

        // The harness reports problems as text, so an empty string means that it found none.
        EXPECT_EQ(std::string(), edf_test::run_edf_harness(*edf, data.data()));
    }

    TEST_CASE(Evaluate_EmitsAboveTheShadingSurfaceOnlyWithTheCosineDensity)
    {
        const auto_release_ptr<EDF> edf = create_edf("diffuse_edf");
        // Emits 2 * 1.5 * 2 = 6 at each angle above the surface. The density is the cosine over
        // pi, so at 60 degrees it is 0.5 / pi, about 0.159.
        bsdf_test::bind_scalars(*edf, { { "radiance", 2.0f }, { "radiance_multiplier", 1.5f }, { "exposure", 1.0f } });
        edf_test::InputBlock data(*edf);

        // Angle from the normal, emitted value, density.
        const float rows[][3] =
        {
            { 0.0f, 6.0f, RcpPi<float>() },
            { 60.0f, 6.0f, 0.5f * RcpPi<float>() },
            { 89.9f, 6.0f, std::cos(deg_to_rad(89.9f)) * RcpPi<float>() },
            { 90.0f, 0.0f, 0.0f },
            { 135.0f, 0.0f, 0.0f }
        };

        for (const auto& row : rows)
        {
            // Ninety degrees is written out as a vector: computed from the angle, the cosine would
            // probably be a tiny nonzero number, possibly on the emitting side of the plane.
            const Vector3f outgoing =
                row[0] == 90.0f ? Vector3f(1.0f, 0.0f, 0.0f) : direction_test::local_direction(row[0], 75.0f);
            const Emission e = evaluate(*edf, data.data(), outgoing);

            EXPECT_FEQ(row[1], e.m_value);
            EXPECT_FEQ(row[1], e.m_value_alone);
            EXPECT_FEQ_EPS(row[2], e.m_probability, 1.0e-5f);
            // Both ways of obtaining the density must give the same bits, whereas the reference
            // value above is met within a tolerance.
            EXPECT_EQ(e.m_probability, e.m_pdf);
        }
    }

    TEST_CASE(Sample_DrawsTheCosineWeightedDirectionOfTheGivenSample)
    {
        const auto_release_ptr<EDF> edf = create_edf("diffuse_edf");
        // An exposure of -1 halves the radiance, which gives the 0.5 expected at the end.
        bsdf_test::bind_scalars(*edf, { { "radiance", 1.0f }, { "radiance_multiplier", 1.0f }, { "exposure", -1.0f } });
        edf_test::InputBlock data(*edf);

        Xoroshiro128plus rng;
        // Required by the signature of sample(). The expected direction follows from the explicit
        // pair of numbers alone, so the generator has no influence on the outcome.
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

        Vector3f outgoing;
        DynamicSpectrum31f value;
        float probability;
        edf->sample(sampling_context, data.data(), Up, UpBasis, Vector2f(0.25f, 0.36f), outgoing, value, probability);

        // (cos(2 pi s0) sqrt(s1), sqrt(1 - s1), sin(2 pi s0) sqrt(s1)) in the basis.
        EXPECT_FEQ(UpBasis.transform_to_parent(Vector3f(0.0f, 0.8f, 0.6f)), outgoing);
        // The height is the cosine to the normal, so the density is 0.8 / pi, about 0.255.
        EXPECT_FEQ(0.8f * RcpPi<float>(), probability);
        EXPECT_FEQ(0.5f, value[0]);
    }
}

TEST_SUITE(Renderer_Modeling_EDF_ConeEDF)
{
    using namespace edf_suite_test;

    // Passes the angle as a parameter, or leaves it out when null.
    auto_release_ptr<EDF> create_cone(const char* angle)
    {
        ParamArray params;
        if (angle != nullptr)
            params.insert("angle", angle);

        auto_release_ptr<EDF> edf = create_edf("cone_edf", params);
        // The angle input is bound to 10 degrees on purpose, unlike any parameter used below: a
        // model that read the input would have a half-angle of 5 degrees and fail the cases that
        // follow.
        bsdf_test::bind_scalars(*edf, { { "radiance", 1.0f }, { "radiance_multiplier", 1.0f }, { "exposure", 0.0f }, { "angle", 10.0f } });
        return edf;
    }

    TEST_CASE(PassesTheEDFHarness)
    {
        for (const char* angle : { "90", "30", "180" })
        {
            const auto_release_ptr<EDF> edf = create_cone(angle);
            // The frame is begun before the input block is built and the model evaluated, here and
            // in the other cone cases.
            ASSERT_TRUE(begin_frame(*edf));
            edf_test::InputBlock data(*edf);

            EXPECT_EQ(std::string(), edf_test::run_edf_harness(*edf, data.data()));
        }
    }

    TEST_CASE(Evaluate_EmitsUniformlyStrictlyInsideTheConeOfTheAngleParameter)
    {
        // The angle is the full aperture, so 90 means 45 degrees on each side of the normal. A
        // uniform density is one over the solid angle, 2 pi (1 - cos 45), which gives about
        // 0.5434.
        const float density90 = 1.0f / (TwoPi<float>() * (1.0f - 0.70710677f));

        // Angle parameter, direction's angle from the normal, value, density.
        const float rows[][4] =
        {
            { 90.0f, 0.0f, 1.0f, density90 },
            { 90.0f, 44.0f, 1.0f, density90 },
            { 90.0f, 50.0f, 0.0f, 0.0f },
            { 180.0f, 80.0f, 1.0f, 1.0f / TwoPi<float>() },
            { 180.0f, 100.0f, 0.0f, 0.0f }
        };

        // The rows lie on either side of the boundary: 44 and 50 degrees around a half-angle of
        // 45, then 80 and 100 around one of 90, where the cone is the whole hemisphere.
        for (const auto& row : rows)
        {
            const std::string angle = std::to_string(row[0]);
            const auto_release_ptr<EDF> edf = create_cone(angle.c_str());
            ASSERT_TRUE(begin_frame(*edf));
            edf_test::InputBlock data(*edf);

            // The azimuth of 200 degrees is arbitrary, as the cone is symmetric around the normal.
            const Emission e = evaluate(*edf, data.data(), direction_test::local_direction(row[1], 200.0f));

            // The value is the plain radiance of 1, without a cosine factor, so it can be compared
            // exactly.
            EXPECT_EQ(row[2], e.m_value);
            EXPECT_EQ(row[2], e.m_value_alone);
            EXPECT_FEQ_EPS(row[3], e.m_probability, 1.0e-4f);
            EXPECT_EQ(e.m_probability, e.m_pdf);
        }

        // Ties the formula used for the reference to a number worked out separately.
        EXPECT_FEQ_EPS(0.5434f, density90, 1.0e-4f);
    }

    TEST_CASE(Evaluate_OnTheConeBoundary_EmitsNothing)
    {
        const auto_release_ptr<EDF> edf = create_cone("90");
        ASSERT_TRUE(begin_frame(*edf));
        edf_test::InputBlock data(*edf);

        // The direction whose cosine is the cone's, as the model computes it.
        const float c = std::cos(90.0f * 0.5f * 0.017453292f);
        // A unit vector whose height is exactly c. Since c must carry the same rounding as the
        // model's own cosine, the constant and the order of the factors matter: a difference in
        // the last bit could put the direction inside the cone.
        const Vector3f outgoing(std::sqrt(1.0f - c * c), c, 0.0f);
        // Checks the premise: if rounding raised the cosine above c, the direction would be inside
        // and the case would test something else.
        ASSERT_TRUE(dot(outgoing, Up) <= c);

        const Emission e = evaluate(*edf, data.data(), outgoing);
        EXPECT_EQ(0.0f, e.m_value);
        EXPECT_EQ(0.0f, e.m_pdf);
    }

    TEST_CASE(AngleParameter_WhenMissing_IsNinetyDegreesWithoutAMessage)
    {
        const auto_release_ptr<EDF> edf = create_cone(nullptr);

        // The frame start runs inside the capture, so a complaint about the missing parameter
        // would appear in the log.
        const std::string log = global_log_test::logged([&]() { EXPECT_TRUE(begin_frame(*edf)); });
        EXPECT_EQ("", global_log_test::problems(log));

        edf_test::InputBlock data(*edf);
        // Directions at 44 and 46 degrees enclose the half-angle of 45. The first also shows that
        // the input of 10 degrees is not used in place of the missing parameter.
        EXPECT_EQ(1.0f, evaluate(*edf, data.data(), direction_test::local_direction(44.0f, 0.0f)).m_value);
        EXPECT_EQ(0.0f, evaluate(*edf, data.data(), direction_test::local_direction(46.0f, 0.0f)).m_value);
    }

    TEST_CASE(Sample_IsUniformInTheConeAndOfNoDensityWithoutAperture)
    {
        // An ordinary cone, and one whose aperture is zero.
        for (const char* angle : { "60", "0" })
        {
            const auto_release_ptr<EDF> edf = create_cone(angle);
            ASSERT_TRUE(begin_frame(*edf));
            edf_test::InputBlock data(*edf);

            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

            Vector3f outgoing;
            DynamicSpectrum31f value;
            float probability;
            edf->sample(sampling_context, data.data(), Up, UpBasis, Vector2f(0.5f, 0.5f), outgoing, value, probability);

            // Half of 60 degrees gives a cosine of about 0.866, while an angle of 0 gives exactly
            // 1 and leads to the second branch below.
            const float cos_half_angle = std::cos(std::stof(angle) * 0.5f * 0.017453292f);
            // Uniform sampling of a cone spreads the cosine evenly between its boundary value and
            // 1, so a sample of 0.5 lands halfway: about 0.933 for 60 degrees and 1 for 0.
            EXPECT_FEQ(0.5f * cos_half_angle + 0.5f, outgoing.y);

            if (cos_half_angle < 1.0f)
            {
                // For 60 degrees this is 1 / (2 pi * 0.134), about 1.19.
                EXPECT_FEQ(1.0f / (TwoPi<float>() * (1.0f - cos_half_angle)), probability);
                EXPECT_EQ(1.0f, value[0]);
            }
            else
            {
                // Without aperture the solid angle is 0 and the formula would divide by zero. The
                // model must return a density and a value of 0 instead, and evaluation along the
                // axis itself must agree.
                EXPECT_EQ(0.0f, probability);
                EXPECT_EQ(0.0f, value[0]);
                EXPECT_EQ(0.0f, evaluate(*edf, data.data(), Up).m_pdf);
            }
        }
    }
}
