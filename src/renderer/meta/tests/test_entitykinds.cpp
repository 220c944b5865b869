/*
 * Covers what the base classes of materials, lights, cameras, environments, post-processing stages
 * and BSDFs do by themselves: reading parameters, answering questions about bound inputs, keeping
 * per-frame state and logging. Small concrete classes supply the functions that the bases leave
 * open, and bind_source and bind_entity fill inputs directly instead of resolving names in a
 * scene. Several answers change only when a frame begins, so those cases set up parameters and
 * bindings, begin a frame, and then read. Log text is compared in full, so rewording a message
 * means updating its row here.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <string>

using namespace foundation;
using namespace renderer;

namespace entitykinds_test
{
    using project_test::begin_frame;

    class TestMaterial
      : public Material
    {
      public:
        explicit TestMaterial(const ParamArray& params)
          : Material("material", params)
        {
            // Declares the inputs that the cases bind or query, since an input has to be declared
            // before bind_source or bind_entity can find it. "surface_shader" is left out, as its
            // name is read from the parameters without a declared input.
            get_inputs().declare("bsdf", InputFormatEntityReference, "");
            get_inputs().declare("edf", InputFormatEntityReference, "");
            get_inputs().declare("alpha_map", InputFormatScalar, "");
        }

        // An auto_release_ptr calls release() and does not use delete itself, so the object has to
        // free itself here.
        void release() override { delete this; }
        const char* get_model() const override { return "test_material"; }
    };

    class TestLight
      : public scene_test::InertLight
    {
      public:
        explicit TestLight(const ParamArray& params)
          : InertLight("light", params)
        {
        }

        void release() override { delete this; }
        const char* get_model() const override { return "test_light"; }
    };

    class TestEnvironmentEDF
      : public scene_test::InertEnvironmentEDF
    {
      public:
        TestEnvironmentEDF()
          : InertEnvironmentEDF("environment_edf", ParamArray())
        {
        }

        void release() override { delete this; }
        const char* get_model() const override { return "test_environment_edf"; }
    };

    class TestEnvironmentShader
      : public scene_test::InertEnvironmentShader
    {
      public:
        TestEnvironmentShader()
          : InertEnvironmentShader("environment_shader", ParamArray())
        {
        }

        void release() override { delete this; }
        const char* get_model() const override { return "test_environment_shader"; }
    };

    class TestPostProcessingStage
      : public PostProcessingStage
    {
      public:
        explicit TestPostProcessingStage(const ParamArray& params)
          : PostProcessingStage("stage", params)
        {
        }

        void release() override { delete this; }
        const char* get_model() const override { return "test_stage"; }
        // Does nothing, because the cases need a stage that can be constructed and asked for its
        // order, not one that changes a frame.
        void execute(const Frame& frame) const override {}
    };

    void bind_source(ConnectableEntity& entity, const char* input_name, Source* source)
    {
        // The input name must be one that the entity has declared, as the result of find() is used
        // without a check.
        entity.get_inputs().find(input_name).bind(source);
    }

    void bind_entity(ConnectableEntity& entity, const char* input_name, Entity* bound)
    {
        // Binding an entity makes a reference and no transfer of ownership: the cases bind
        // entities that live on the stack or in an auto_release_ptr of their own.
        entity.get_inputs().find(input_name).bind(bound);
    }
}

TEST_SUITE(Renderer_Modeling_Material_Material)
{
    using namespace entitykinds_test;

    TEST_CASE(NameLookups_GivenMissingOrEmptyParameters_ReturnNull)
    {
        ParamArray params;
        // Three situations side by side: "surface_shader" has a name, "bsdf" is present but empty,
        // and "edf" is absent. The last two must look the same to the caller, namely null.
        params.insert("surface_shader", "physical");
        params.insert("bsdf", "");

        const auto_release_ptr<Material> material(new TestMaterial(params));

        EXPECT_EQ(std::string("physical"), material->get_surface_shader_name());
        EXPECT_TRUE(material->get_bsdf_name() == nullptr);
        EXPECT_TRUE(material->get_edf_name() == nullptr);
        // A name by itself binds nothing. Although "surface_shader" is set to "physical", there is
        // no shader until an entity is bound to the input.
        EXPECT_TRUE(material->get_uncached_surface_shader() == nullptr);
        EXPECT_TRUE(material->get_uncached_osl_surface() == nullptr);
        EXPECT_FALSE(material->has_emission());
        EXPECT_FALSE(material->has_alpha_map());
    }

    TEST_CASE(AlphaMapQueries_GivenUniformSources_TellOpaqueFromTranslucent)
    {
        struct Row
        {
            float   m_alpha;
            bool    m_opaque;
        };

        // The value 0.999 shows that nearly opaque is not rounded up: among these rows, only
        // exactly 1 counts as opaque.
        const Row rows[] = { { 1.0f, true }, { 0.999f, false }, { 0.0f, false } };

        for (const Row& row : rows)
        {
            auto_release_ptr<Material> material(new TestMaterial(ParamArray()));
            bind_source(*material, "alpha_map", new ScalarSource(row.m_alpha));

            // Having an alpha map depends on a source being bound, not on its value, so this holds
            // even for a uniform 1 that changes nothing.
            EXPECT_TRUE(material->has_alpha_map());
            EXPECT_EQ(row.m_opaque, material->has_opaque_uniform_alpha_map());
        }
    }

    TEST_CASE(HasEmission_IsTrueOnlyWhenAnEntityIsBoundToEDF)
    {
        auto_release_ptr<Material> material(new TestMaterial(ParamArray()));
        // Not a real EDF. It is enough here, because has_emission() asks whether some entity is
        // bound to the input and not what kind it is.
        DummyEntity edf("edf");

        bind_entity(*material, "edf", &edf);

        EXPECT_TRUE(material->has_emission());
    }
}

TEST_SUITE(Renderer_Modeling_Light_Light)
{
    using namespace entitykinds_test;

    TEST_CASE(OnFrameBegin_SetsCastIndirectLightFromItsParameter)
    {
        auto_release_ptr<Light> light(new TestLight(ParamArray()));
        // The flags stay at zero after construction, although the parameter counts as true when it
        // is missing. They are worked out when a frame begins.
        EXPECT_EQ(0, light->get_flags());

        EXPECT_TRUE(begin_frame(*light));
        EXPECT_EQ(Light::CastIndirectLight, light->get_flags());

        // Parameters are read afresh at each frame begin, so an edit to an existing light takes
        // effect with the next one. Going from true to false and back shows that the flag is
        // cleared as well as set.
        light->get_parameters().insert("cast_indirect_light", "false");
        EXPECT_TRUE(begin_frame(*light));
        EXPECT_EQ(0, light->get_flags());

        light->get_parameters().insert("cast_indirect_light", "true");
        EXPECT_TRUE(begin_frame(*light));
        EXPECT_EQ(Light::CastIndirectLight, light->get_flags());
    }

    TEST_CASE(OnFrameBegin_GivenNoPositiveImportance_WarnsAndBegins)
    {
        // Each row holds the multiplier and the log text expected for it. Zero itself already
        // draws the warning, while 0.5 must leave the log empty.
        const char* rows[][2] =
        {
            { "0",      "warning: light \"/light\" has negative or zero importance; expect artifacts and/or slowdowns.\n" },
            { "-1",     "warning: light \"/light\" has negative or zero importance; expect artifacts and/or slowdowns.\n" },
            { "0.5",    "" }
        };

        for (const auto& row : rows)
        {
            auto_release_ptr<Light> light(new TestLight(ParamArray().insert("importance_multiplier", row[0])));

            bool result = false;
            // The result is carried out through the captured variable, so that the return value
            // and the log text come from one and the same call.
            const std::string log = global_log_test::logged([&]() { result = begin_frame(*light); });

            // The message is a warning and no failure: the frame begins even with an importance of
            // 0 or -1.
            EXPECT_TRUE(result);
            EXPECT_EQ(std::string(row[1]), log);
        }
    }

    TEST_CASE(SetTransform_StoresTheTransformAndBumpsTheVersion)
    {
        auto_release_ptr<Light> light(new TestLight(ParamArray()));
        EXPECT_EQ(Transformd::m_identity, light->get_transform());

        // Saved before the change, because set_transform() alters the version that the light
        // reports.
        const VersionID version = light->get_version_id();
        const Transformd transform = Transformd(Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0)));
        light->set_transform(transform);

        EXPECT_EQ(transform, light->get_transform());
        // The reference value stands first, as in the EXPECT_EQ calls: the version after the
        // change has to be greater than the saved one.
        EXPECT_GT(version, light->get_version_id());
    }
}

TEST_SUITE(Renderer_Modeling_Camera_Camera)
{
    using namespace entitykinds_test;

    TEST_CASE(ProjectPoint_CarriesTheWorldPointIntoCameraSpaceAtThatTime)
    {
        auto_release_ptr<Camera> camera(new scene_test::PinholeCamera("camera", ParamArray()));
        // The camera moves along x from 1 at time 0 to 3 at time 1, so halfway at time 0.5 it
        // stands at 2.
        camera->get_transform_sequence().set_transform(
            0.0f,
            Transformd(Matrix4d::make_translation(Vector3d(1.0, 0.0, 0.0))));
        camera->get_transform_sequence().set_transform(
            1.0f,
            Transformd(Matrix4d::make_translation(Vector3d(3.0, 0.0, 0.0))));

        EXPECT_TRUE(begin_frame(*camera));

        Vector2d ndc;
        // (2, 1, -2) in camera space.
        ASSERT_TRUE(camera->project_point(0.5f, Vector3d(4.0, 1.0, -2.0), ndc));
        // Dividing (2, 1) by the depth of 2 gives (1, 0.5). The expected values are 0.5 + 1 = 1.5
        // across and 0.5 - 0.5 = 0 down, so y is flipped. An x beyond 1 lies outside the image,
        // yet the projection succeeds because the point is in front of the camera.
        EXPECT_FEQ(Vector2d(1.5, 0.0), ndc);

        // At time 0 the camera stands at x = 1, which makes the point (-1, 0, 1) in camera space.
        // The camera looks along negative z, so a positive z is behind it and there is no
        // projection to report.
        EXPECT_FALSE(camera->project_point(0.0f, Vector3d(0.0, 0.0, 1.0), ndc));
    }
}

TEST_SUITE(Renderer_Modeling_Environment_Environment)
{
    using namespace entitykinds_test;

    TEST_CASE(OnFrameBegin_CachesTheBoundEntitiesUntilFrameEnd)
    {
        auto_release_ptr<Environment> environment = EnvironmentFactory::create("environment", ParamArray());
        TestEnvironmentEDF* edf = new TestEnvironmentEDF();
        TestEnvironmentShader* shader = new TestEnvironmentShader();
        // These two own the entities, as the environment merely refers to them. The raw pointers
        // above are kept for the comparisons.
        const auto_release_ptr<EnvironmentEDF> edf_owner(edf);
        const auto_release_ptr<EnvironmentShader> shader_owner(shader);

        EXPECT_EQ(std::string("generic_environment"), environment->get_model());
        EXPECT_TRUE(environment->get_uncached_environment_edf() == nullptr);

        bind_entity(*environment, "environment_edf", edf);
        bind_entity(*environment, "environment_shader", shader);

        // The plain getter reads what was cached at frame begin and is still null, while the
        // uncached one follows the binding at once. Code that runs outside a frame has to use the
        // latter.
        EXPECT_TRUE(environment->get_environment_edf() == nullptr);
        EXPECT_TRUE(environment->get_uncached_environment_edf() == edf);

        const auto_release_ptr<Project> project = ProjectFactory::create("project");
        OnFrameBeginRecorder recorder;
        EXPECT_TRUE(environment->on_frame_begin(*project, nullptr, recorder));
        EXPECT_TRUE(environment->get_environment_edf() == edf);
        EXPECT_TRUE(environment->get_environment_shader() == shader);

        // The end of the frame goes through the recorder, which passes it on to the environment
        // that was begun with it. The cached pointers are then cleared, so none outlives the frame
        // in which it was valid.
        recorder.on_frame_end(*project);
        EXPECT_TRUE(environment->get_environment_edf() == nullptr);
        EXPECT_TRUE(environment->get_environment_shader() == nullptr);
    }

    TEST_CASE(GetInputMetadata_DescribesTheTwoOptionalEntityInputs)
    {
        const DictionaryArray metadata = EnvironmentFactory::get_input_metadata();

        // Checked with an assertion because the lines below index both elements.
        ASSERT_EQ(2, metadata.size());
        EXPECT_EQ(std::string("environment_edf"), metadata[0].strings().get("name"));
        // The entity types form a nested dictionary that maps each accepted type to the label
        // shown for it.
        EXPECT_EQ(std::string("Environment EDFs"), metadata[0].dictionaries().get("entity_types").strings().get("environment_edf"));
        EXPECT_EQ(std::string("environment_shader"), metadata[1].strings().get("name"));
        EXPECT_EQ(std::string("optional"), metadata[1].strings().get("use"));
        EXPECT_EQ(std::string("entity"), metadata[1].strings().get("type"));
    }
}

TEST_SUITE(Renderer_Modeling_PostProcessingStage_PostProcessingStage)
{
    using namespace entitykinds_test;

    TEST_CASE(Constructor_ReadsTheOrder)
    {
        // Each row gives the parameter text, the resulting order as text, and the expected log. A
        // value that is not a number falls back to 0 with an error, whereas a missing one gives 0
        // silently.
        const char* rows[][3] =
        {
            { "3",      "3",    "" },
            { "-12",    "-12",  "" },
            // The documented default needs no message.
            { nullptr,  "0",    "" },
            { "first",  "0",    "error: while defining post-processing stage \"/stage\": invalid value \"first\" for parameter \"order\"; continuing using value \"0\".\n" }
        };

        for (const auto& row : rows)
        {
            ParamArray params;
            // A null row leaves the parameter out altogether, which is a different case from a
            // value that cannot be read.
            if (row[0] != nullptr)
                params.insert("order", row[0]);

            // Declared outside the function so that the stage, constructed while the log is being
            // captured, is still there for the checks.
            auto_release_ptr<PostProcessingStage> stage;
            const std::string log = global_log_test::logged([&]() { stage.reset(new TestPostProcessingStage(params)); });

            EXPECT_EQ(std::string(row[1]), std::to_string(stage->get_order()));
            EXPECT_EQ(std::string(row[2]), log);
        }
    }
}

TEST_SUITE(Renderer_Modeling_BSDF_BSDF)
{
    class TestBSDF
      : public scene_test::InertBSDF
    {
      public:
        // Combining two enumerators with | yields an integer, so the result has to be turned back
        // into Type.
        TestBSDF()
          : InertBSDF("glass", Type(BSDF::Reflective | BSDF::Transmissive), ScatteringModes, ParamArray())
        {
        }

        // Static, so the constructor can pass it to the base class before any member of the object
        // exists. The bits 2 and 4 make the 6 expected below.
        static constexpr int ScatteringModes = 2 | 4;

        void release() override { delete this; }
        const char* get_model() const override { return "test_bsdf"; }
    };

    TEST_CASE(Constructor_KeepsTypeModesNameAndClassUid)
    {
        const auto_release_ptr<BSDF> bsdf(new TestBSDF());

        // The reflective and transmissive bits together make 3. The type and the scattering modes
        // (6) are separate masks, and their different values would reveal a mix-up of the two.
        EXPECT_EQ(3, static_cast<int>(bsdf->get_type()));
        EXPECT_EQ(6, bsdf->get_modes());
        EXPECT_EQ(std::string("glass"), bsdf->get_name());
        EXPECT_EQ(BSDF::get_class_uid(), bsdf->get_class_uid());
        // A probability density is never negative, so -1 can mark a Dirac delta without being
        // mistaken for a real density. Since it is a marker, it is compared exactly.
        EXPECT_EQ(-1.0f, BSDF::DiracDelta);
    }
}
