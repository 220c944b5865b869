/*
 * Checks the helpers that build test scenes: creating colours and texture instances by name, and
 * binding a scene for the life of a TestSceneContext. The first two tests call a helper of
 * TestSceneBase and read the entity back from the scene. The last one uses a fixture whose probe
 * assembly writes its begin and end calls to a journal, which is compared while the context lives
 * and again after its destruction.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_TestScene)
{
    using scene_test::Journal;

    TEST_CASE_F(CreateColorEntity_GivenLinearRGBOrSpectrum_StoresItsValues, TestSceneBase)
    {
        create_color_entity("rgb", Color3f(0.1f, 0.2f, 0.3f));

        DynamicSpectrum31f spectrum;
        // Samples does not depend on the current spectrum mode, so all 31 values are filled.
        for (std::size_t i = 0; i < DynamicSpectrum31f::Samples; ++i)
            spectrum[i] = 0.01f * i;
        create_color_entity("spectrum", spectrum);

        const ColorEntity* rgb = m_scene.colors().get_by_name("rgb");
        ASSERT_TRUE(rgb != nullptr);
        EXPECT_EQ(ColorSpaceLinearRGB, rgb->get_color_space());
        ASSERT_EQ(3, rgb->get_values().size());
        EXPECT_EQ(0.2f, rgb->get_values()[1]);

        const ColorEntity* spectral = m_scene.colors().get_by_name("spectrum");
        ASSERT_TRUE(spectral != nullptr);
        EXPECT_EQ(ColorSpaceSpectral, spectral->get_color_space());
        ASSERT_EQ(31, spectral->get_values().size());
        // The same float expression as in the loop at i = 30, so exact equality holds.
        EXPECT_EQ(0.01f * 30, spectral->get_values()[30]);
        // 31 samples from 400 to 700 nm lie 10 nm apart.
        EXPECT_EQ(Vector2f(400.0f, 700.0f), spectral->get_wavelength_range());
    }

    TEST_CASE_F(CreateTextureInstance_ClampsAndFiltersBilinearlyUnderTheIdentity, TestSceneBase)
    {
        // No texture of that name is created: the instance records the name, and nothing in this
        // test resolves it.
        create_texture_instance("ti", "texture");

        const TextureInstance* texture_instance = m_scene.texture_instances().get_by_name("ti");
        ASSERT_TRUE(texture_instance != nullptr);
        EXPECT_EQ("texture", std::string(texture_instance->get_texture_name()));
        EXPECT_EQ(TextureAddressingClamp, texture_instance->get_addressing_mode());
        EXPECT_EQ(TextureFilteringBilinear, texture_instance->get_filtering_mode());
        EXPECT_EQ(Transformf::make_identity(), texture_instance->get_transform());
    }

    // A BSDF with a required reflectance.
    class ReflectanceBSDF
      : public scene_test::InertBSDF
    {
      public:
        ReflectanceBSDF(const char* name, const ParamArray& params)
          : InertBSDF(name, Reflective, ScatteringMode::Diffuse, params)
        {
            // Declared without a default, so binding must find an entity for it. The name has to
            // equal the parameter key that the fixture inserts.
            get_inputs().declare("reflectance", InputFormatReflectance);
        }

        // Instances are made with new and held by an auto_release_ptr, which ends their life
        // through this call.
        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return "reflectance_bsdf";
        }
    };

    // A scene whose parts refer to one another by name: the BSDF's reflectance to "red", box_inst
    // to "box" and assembly_inst to "assembly". Renaming one means changing its reference too.
    struct SceneFixture
      : public TestSceneBase
    {
        Journal m_journal;

        SceneFixture()
        {
            create_color_entity("red", Color3f(1.0f, 0.0f, 0.0f));

            auto_release_ptr<Assembly> assembly = scene_test::make_probe_assembly(m_journal, "assembly");
            assembly->bsdfs().insert(
                auto_release_ptr<BSDF>(new ReflectanceBSDF("bsdf", ParamArray().insert("reflectance", "red"))));
            assembly->objects().insert(
                auto_release_ptr<Object>(new BoundingBoxObject("box", AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))));
            assembly->object_instances().insert(scene_test::make_object_instance("box_inst", "box"));
            // The assembly is filled beforehand, because insert takes over the local pointer.
            m_scene.assemblies().insert(assembly);
            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
        }
    };

    TEST_CASE_F(TestSceneContext_BindsAndBeginsTheSceneForItsLifetime, SceneFixture)
    {
        Assembly& assembly = *m_scene.assemblies().get_by_name("assembly");

        {
            // The constructor binds the inputs and begins the scene. The inner block makes the
            // destructor run before the last check of the journal.
            const TestSceneContext context(*this);

            const Source* reflectance = assembly.bsdfs().get_by_name("bsdf")->get_inputs().source("reflectance");
            ASSERT_TRUE(reflectance != nullptr);
            Color3f value;
            reflectance->evaluate_uniform(value);
            // The colour belongs to the scene and the BSDF to the assembly, so this also shows
            // that names are resolved in the enclosing scope.
            EXPECT_EQ(Color3f(1.0f, 0.0f, 0.0f), value);

            // An object without material slots gets one empty entry per side.
            const ObjectInstance& box_inst = *assembly.object_instances().get_by_name("box_inst");
            ASSERT_EQ(1, box_inst.get_front_materials().size());
            ASSERT_EQ(1, box_inst.get_back_materials().size());
            EXPECT_TRUE(box_inst.get_front_materials()[0] == nullptr);
            EXPECT_TRUE(box_inst.get_back_materials()[0] == nullptr);

            // The extra parentheses keep the macro from splitting the braced list at its comma.
            EXPECT_EQ((std::vector<std::string>{ "render assembly", "frame assembly" }), m_journal.m_calls);
            // The instances leave the box in place, so the scene's bounds equal the box's own, -1
            // to 1 on each axis.
            EXPECT_EQ(AABB3f(Vector3f(-1.0f), Vector3f(1.0f)), m_scene.get_render_data().m_bbox);
        }

        // Destroying the context appends one ending call after the two entries made at the start.
        EXPECT_EQ(
            (std::vector<std::string>{ "render assembly", "frame assembly", "end render assembly" }),
            m_journal.m_calls);
    }
}
