/*
 * Tests the registrars that map model names to factories: the listing order, exact lookup,
 * replacement by a plug-in, and the built-in models of each kind. TestBSDFFactory writes its model
 * name to a list when it is released, which shows when a registrar lets go of a factory. It refers
 * to that list, so the list must outlive the registrar. Plug-in entry points take no arguments, so
 * the factories they create record into the shared g_plugin_released, which a case clears before
 * relying on it.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Entity_EntityFactoryRegistrar)
{
    // A BSDF factory of any model name that records its release.
    class TestBSDFFactory
      : public IBSDFFactory
    {
      public:
        // The model name is copied, while the list is kept by reference and must still exist when
        // release() is called.
        TestBSDFFactory(const char* model, std::vector<std::string>& released)
          : m_model(model)
          , m_released(released)
        {
        }

        void release() override
        {
            // The name is recorded first, because m_model is gone once the object has deleted
            // itself.
            m_released.push_back(m_model);
            delete this;
        }

        const char* get_model() const override
        {
            // The pointer leads into m_model and is good until the factory is released, so callers
            // that need the name for longer copy it into a string.
            return m_model.c_str();
        }

        Dictionary get_model_metadata() const override
        {
            return Dictionary().insert("name", m_model).insert("label", m_model);
        }

        DictionaryArray get_input_metadata() const override
        {
            return DictionaryArray();
        }

        auto_release_ptr<BSDF> create(const char* name, const ParamArray& params) const override
        {
            // Returns an empty pointer whatever the arguments. The cases register, list and look
            // up this factory but do not create BSDFs with it.
            return auto_release_ptr<BSDF>();
        }

      private:
        const std::string           m_model;
        std::vector<std::string>&   m_released;
    };

    // What the plug-in entry points below hand out, and the releases of their factories.
    std::vector<std::string> g_plugin_released;

    IBSDFFactory* create_glossy_factory()
    {
        // Passes out a bare pointer. The registrar that receives it becomes the owner and releases
        // it, which adds the name to g_plugin_released.
        return new TestBSDFFactory("test_glossy_brdf", g_plugin_released);
    }

    IBSDFFactory* create_no_factory()
    {
        return nullptr;
    }

    void* entry_point(IBSDFFactory* (*function)())
    {
        // register_factory_plugin() takes the entry point as a void pointer, so the function's
        // type is lost here. The function must therefore keep exactly this signature: no
        // arguments, and an IBSDFFactory pointer as the result.
        return reinterpret_cast<void*>(function);
    }

    // Keeps the order of the array, so comparing two results checks the order as well as the
    // names. The names are copied and stay valid after the registrar and its factories are gone.
    std::vector<std::string> models_of(const BSDFFactoryArray& factories)
    {
        std::vector<std::string> models;

        for (std::size_t i = 0; i < factories.size(); ++i)
            models.push_back(factories[i]->get_model());

        return models;
    }

    TEST_CASE(GetFactories_ListsFactoriesInByteOrderOfModelName)
    {
        // Declared before the registrar so that it is destroyed after it. The registrar releases
        // its factories on destruction, and each of them still writes to this list.
        std::vector<std::string> released;
        // The braces matter: with parentheses, C++ would read this line as the declaration of a
        // function named registrar.
        BSDFFactoryRegistrar registrar{SearchPaths()};

        // The built-in models are listed among them.
        std::vector<std::string> expected = models_of(registrar.get_factories());
        // Makes sure that built-in models are present, so that the order is tested on a mixture of
        // both sorts.
        ASSERT_TRUE(std::find(expected.begin(), expected.end(), "lambertian_brdf") != expected.end());

        // Given out of order on purpose. "test_blend" and "test_blinn_brdf" agree up to "test_bl",
        // so their order hangs on the eighth character, where e comes before i.
        for (const char* model : { "test_glossy_brdf", "Zebra", "test_mix", "test_blinn_brdf", "test_blend" })
        {
            registrar.register_factory(auto_release_ptr<IBSDFFactory>(new TestBSDFFactory(model, released)));
            expected.push_back(model);
        }

        // Byte order: upper case before lower case.
        std::sort(expected.begin(), expected.end());
        // Z has code 90 and a has 97, so "Zebra" precedes even "ashikhmin_brdf". An order that
        // ignored case would put it last, after "test_mix".
        ASSERT_EQ(std::string("Zebra"), expected.front());
        EXPECT_EQ(expected, models_of(registrar.get_factories()));
    }

    TEST_CASE(Lookup_FindsOnlyTheExactModelName)
    {
        std::vector<std::string> released;
        BSDFFactoryRegistrar registrar{SearchPaths()};
        // "glossy_brdf" is a built-in model too, so this registration takes the place of the
        // built-in factory.
        registrar.register_factory(auto_release_ptr<IBSDFFactory>(new TestBSDFFactory("glossy_brdf", released)));

        ASSERT_TRUE(registrar.lookup("glossy_brdf") != nullptr);
        EXPECT_EQ(std::string("glossy_brdf"), registrar.lookup("glossy_brdf")->get_model());

        // Near misses: an empty name, another case, a mere prefix and a trailing space. Each must
        // yield null and not the closest match.
        for (const char* model : { "", "Glossy_brdf", "glossy", "glossy_brdf " })
            EXPECT_TRUE(registrar.lookup(model) == nullptr);
    }

    TEST_CASE(RegisterFactoryPlugin_GivenModelAlreadyRegistered_ReleasesEarlierFactoryAndLooksUpNewOne)
    {
        std::vector<std::string> released;
        // The list is shared by the whole suite and may hold releases from an earlier case.
        g_plugin_released.clear();

        {
            BSDFFactoryRegistrar registrar{SearchPaths()};
            // Counted before the registrations below, so that the later check does not depend on
            // how many models are built in.
            const std::size_t built_in_count = registrar.get_factories().size();

            // A new model, and one that replaces a built-in model.
            registrar.register_factory(auto_release_ptr<IBSDFFactory>(new TestBSDFFactory("test_glossy_brdf", released)));
            registrar.register_factory(auto_release_ptr<IBSDFFactory>(new TestBSDFFactory("lambertian_brdf", released)));

            // The entry point returns a factory whose model is already registered, so the earlier
            // one must be released during this call. The first argument, the plug-in itself, may
            // be null.
            registrar.register_factory_plugin(nullptr, entry_point(&create_glossy_factory));

            // One entry: the replaced factory. The "lambertian_brdf" factory is still registered
            // and must not appear yet.
            EXPECT_EQ(std::vector<std::string>{ "test_glossy_brdf" }, released);
            EXPECT_TRUE(g_plugin_released.empty());

            // Of the three registrations, one adds a name and two replace existing ones. With the
            // sixteen built-in BSDFs listed further down, that makes seventeen.
            EXPECT_EQ(built_in_count + 1, registrar.get_factories().size());
            EXPECT_TRUE(dynamic_cast<const TestBSDFFactory*>(registrar.lookup("test_glossy_brdf")) != nullptr);
        }

        // The registrar releases what it holds when it is destroyed; the plug-in's
        // factory is the one that was looked up.
        EXPECT_EQ((std::vector<std::string>{ "test_glossy_brdf", "lambertian_brdf" }), released);
        // A single entry shows that the plug-in's factory was released once, and not before the
        // registrar was destroyed, since the list was still empty inside the block.
        EXPECT_EQ(std::vector<std::string>{ "test_glossy_brdf" }, g_plugin_released);
    }

    TEST_CASE(RegisterFactoryPlugin_GivenEntryPointReturningNoFactory_LogsErrorAndRegistersNothing)
    {
        BSDFFactoryRegistrar registrar{SearchPaths()};
        // Copied as strings before the failing call, so that the comparison afterwards shows that
        // no name was added, lost or moved.
        const std::vector<std::string> built_in = models_of(registrar.get_factories());

        // logged() runs the function and returns the text that reached the global log meanwhile.
        // The whole text is compared, so an additional message would fail the case too.
        const std::string log =
            global_log_test::logged([&]()
            {
                registrar.register_factory_plugin(nullptr, entry_point(&create_no_factory));
            });

        EXPECT_EQ("error: plugin (unnamed) returned no factory; no model registered.\n", log);
        EXPECT_EQ(built_in, models_of(registrar.get_factories()));
    }

    TEST_CASE(FactoryArrays_CompareElementsInOrderAndResizeWithNullPointers)
    {
        std::vector<std::string> released;
        BSDFFactoryRegistrar registrar{SearchPaths()};
        registrar.register_factory(auto_release_ptr<IBSDFFactory>(new TestBSDFFactory("a", released)));
        registrar.register_factory(auto_release_ptr<IBSDFFactory>(new TestBSDFFactory("b", released)));

        const BSDFFactoryArray factories = registrar.get_factories();

        BSDFFactoryArray reversed;
        // The listing includes the built-in models: "a" is at 0, "ashikhmin_brdf" at 1 and "b" at
        // 2. The two elements swapped here are therefore "a" and "ashikhmin_brdf".
        reversed.push_back(factories[1]);
        reversed.push_back(factories[0]);

        const BSDFFactoryArray copy(factories);

        EXPECT_TRUE(copy == factories);
        EXPECT_TRUE(reversed != factories);

        BSDFFactoryArray resized;
        // Growing an empty array must fill the new places with null, since a caller may test them
        // before storing anything.
        resized.resize(3);

        ASSERT_EQ(3, resized.size());
        EXPECT_TRUE(resized[0] == nullptr && resized[1] == nullptr && resized[2] == nullptr);
    }

    // The model names that a fresh registrar of the kind lists.
    template <typename Registrar>
    std::vector<std::string> built_in_models()
    {
        // The registrar lives for this call alone and takes its factories with it, which is why
        // the names are returned as strings and not as pointers.
        const Registrar registrar{SearchPaths()};
        // Declared with auto because each kind of registrar returns an array type of its own.
        const auto factories = registrar.get_factories();

        std::vector<std::string> models;

        for (std::size_t i = 0; i < factories.size(); ++i)
            models.push_back(factories[i]->get_model());

        return models;
    }

    TEST_CASE(Constructors_RegisterTheBuiltInModelsThatExist)
    {
        const std::vector<std::string> none;

        // The lists are compared element by element with a sorted listing, so a new built-in model
        // has to be entered at its place in byte order, not at the end. The additional parentheses
        // around each vector keep the preprocessor from taking the commas between the names for
        // macro argument separators.
        EXPECT_EQ(
            (std::vector<std::string>{
                "albedo_aov", "cryptomatte_material_aov", "cryptomatte_object_aov", "depth_aov",
                "diffuse_aov", "direct_diffuse_aov", "direct_glossy_aov",
                "emission_aov", "glossy_aov", "indirect_diffuse_aov", "indirect_glossy_aov",
                "invalid_samples_aov", "normal_aov", "npr_contour_aov", "npr_shading_aov",
                "pixel_error_aov", "pixel_sample_count_aov", "pixel_time_aov", "pixel_variation_aov",
                "position_aov", "screen_space_velocity_aov", "uv_aov" }),
            built_in_models<AOVFactoryRegistrar>());
        // "bsdf_blend" stands after "blinn_brdf" because the second characters, s and l, decide.
        // What the model does plays no part in its place.
        EXPECT_EQ(
            (std::vector<std::string>{
                "ashikhmin_brdf", "blinn_brdf", "bsdf_blend", "bsdf_mix", "diffuse_btdf", "disney_brdf",
                "glass_bsdf", "glossy_brdf", "kelemen_brdf", "lambertian_brdf", "metal_brdf", "orennayar_brdf",
                "plastic_brdf", "sheen_brdf", "specular_brdf", "specular_btdf" }),
            built_in_models<BSDFFactoryRegistrar>());
        EXPECT_EQ(
            (std::vector<std::string>{
                "better_dipole_bssrdf", "directional_dipole_bssrdf", "gaussian_bssrdf",
                "normalized_diffusion_bssrdf", "randomwalk_bssrdf", "standard_dipole_bssrdf" }),
            built_in_models<BSSRDFFactoryRegistrar>());
        EXPECT_EQ(
            (std::vector<std::string>{ "fisheyelens_camera", "orthographic_camera", "pinhole_camera", "spherical_camera", "thinlens_camera" }),
            built_in_models<CameraFactoryRegistrar>());
        EXPECT_EQ((std::vector<std::string>{ "cone_edf", "diffuse_edf" }), built_in_models<EDFFactoryRegistrar>());
        // Both names beginning with "constant_" differ first at e against h, which puts the plain
        // environment before the hemisphere.
        EXPECT_EQ(
            (std::vector<std::string>{
                "constant_environment_edf", "constant_hemisphere_environment_edf", "gradient_environment_edf",
                "hosek_environment_edf", "latlong_map_environment_edf", "mirrorball_map_environment_edf",
                "osl_environment_edf", "preetham_environment_edf" }),
            built_in_models<EnvironmentEDFFactoryRegistrar>());
        EXPECT_EQ(
            (std::vector<std::string>{ "background_environment_shader", "edf_environment_shader" }),
            built_in_models<EnvironmentShaderFactoryRegistrar>());
        EXPECT_EQ(
            (std::vector<std::string>{ "directional_light", "max_omni_light", "max_spot_light", "point_light", "spot_light", "sun_light" }),
            built_in_models<LightFactoryRegistrar>());
        EXPECT_EQ((std::vector<std::string>{ "disney_material", "generic_material", "osl_material" }), built_in_models<MaterialFactoryRegistrar>());
        EXPECT_EQ(
            (std::vector<std::string>{ "color_map_post_processing_stage", "render_stamp_post_processing_stage" }),
            built_in_models<PostProcessingStageFactoryRegistrar>());
        EXPECT_EQ((std::vector<std::string>{ "ao_surface_shader", "constant_surface_shader", "diagnostic_surface_shader", "physical_surface_shader" }), built_in_models<SurfaceShaderFactoryRegistrar>());
        EXPECT_EQ((std::vector<std::string>{ "disk_texture_2d", "memory_texture_2d" }), built_in_models<TextureFactoryRegistrar>());
        EXPECT_EQ((std::vector<std::string>{ "generic_volume" }), built_in_models<VolumeFactoryRegistrar>());
    }

    TEST_CASE(Lookup_DoesNotFindTheModelsThatOSLMaterialsMakeForThemselves)
    {
        // The temporary registrar lasts until the end of the full expression, which is long enough
        // for a comparison with null. A factory pointer obtained this way could not be kept.
        EXPECT_TRUE(BSDFFactoryRegistrar{SearchPaths()}.lookup("osl_bsdf") == nullptr);
        EXPECT_TRUE(BSSRDFFactoryRegistrar{SearchPaths()}.lookup("osl_bssrdf") == nullptr);
        EXPECT_TRUE(EDFFactoryRegistrar{SearchPaths()}.lookup("osl_edf") == nullptr);
    }

    TEST_CASE(PhysicalSurfaceShaderFactory_CreatesNamedShaderOfItsModel)
    {
        // Owns the factory fetched below, so it has to stay alive until the last use of that
        // pointer at the end of the case.
        const SurfaceShaderFactoryRegistrar registrar{SearchPaths()};
        const ISurfaceShaderFactory* factory = registrar.lookup("physical_surface_shader");
        ASSERT_TRUE(factory != nullptr);

        const auto_release_ptr<SurfaceShader> shader =
            factory->create("default_surface_shader", ParamArray().insert("lighting_samples", 4));

        EXPECT_EQ(std::string("default_surface_shader"), shader->get_name());
        EXPECT_EQ(std::string("physical_surface_shader"), shader->get_model());
        EXPECT_EQ(SurfaceShader::get_class_uid(), shader->get_class_uid());
        // The parameter went in as the number 4 and comes back as text, because the dictionary
        // stores its values as strings.
        EXPECT_EQ(std::string("4"), shader->get_parameters().strings().get("lighting_samples"));

        EXPECT_EQ(std::string("true"), factory->get_model_metadata().strings().get("default_model"));
        // Asserted and not just expected, since the next line reads element 0.
        ASSERT_EQ(1, factory->get_input_metadata().size());
        EXPECT_EQ(std::string("lighting_samples"), factory->get_input_metadata()[0].strings().get("name"));
    }
}
