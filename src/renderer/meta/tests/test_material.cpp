/*
 * Checks what generic and OSL materials hold in their render data once a frame has begun, and how
 * bump and normal mapping change a shading basis. The material tests put named entities into an
 * assembly, call begin(), and then read the render data of each material; names are resolved at
 * that step, so the entities have to be in place before it. Warnings and errors are compared as
 * whole sentences taken from the captured global log. OSL tests first build their shader groups
 * against a shading system. The basis tests need no material: they hand a synthetic source
 * straight to a modifier and inspect the basis it returns.
 */
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/material/bumpmappingmodifier.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/material/normalmappingmodifier.h"
#include "renderer/modeling/material/oslmaterial.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/math/basis.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace material_test
{
    using namespace foundation;
    using namespace renderer;

    // A scene with one assembly, into which a test puts the entities of its materials
    // before begin() binds the inputs and begins the scene for a frame.
    struct MaterialScene
      : public TestSceneBase
    {
        // Borrowed pointer: the scene owns the assembly from the constructor on, so this stays
        // usable as long as the scene does and must not be released here.
        Assembly*                           m_assembly;
        // Null until begin() is called. Render data is read by the tests while this context is
        // held.
        std::unique_ptr<TestSceneContext>   m_context;

        MaterialScene()
        {
            // The raw pointer is taken before the insertion, because inserting hands ownership to
            // the scene and the smart pointer can no longer be relied on afterwards.
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            m_assembly = assembly.get();
            m_scene.assemblies().insert(assembly);
        }

        ~MaterialScene()
        {
            // The destructor body runs before the members and the base class are destroyed, so the
            // context goes away while the scene it was made from is still whole.
            m_context.reset();
        }

        // Creates a material through the registrar, by model name, and gives it to the assembly.
        // The returned reference is for the test's convenience; the assembly is the owner.
        Material& add_material(const char* model, const char* name, const ParamArray& params)
        {
            // The registrar lives for this call, while the material it helps to make stays in the
            // assembly. The model has to be a registered one, as the result of lookup() is
            // dereferenced at once.
            const MaterialFactoryRegistrar registrar{SearchPaths()};
            auto_release_ptr<Material> material = registrar.lookup(model)->create(name, params);
            // Bound before the insertion for the same reason as the assembly pointer: ownership
            // leaves the smart pointer on the next statement.
            Material& result = *material;
            m_assembly->materials().insert(material);
            return result;
        }

        void add_bsdf(const char* name)
        {
            // The reflectance is a number written as text, so this BRDF needs no colour or texture
            // entity beside it in the assembly.
            m_assembly->bsdfs().insert(
                LambertianBRDFFactory().create(name, ParamArray().insert("reflectance", "0.5")));
        }

        void add_edf(const char* name)
        {
            // Gives a material something that emits light; a test binds it by passing the same
            // name as the "edf" parameter.
            m_assembly->edfs().insert(DiffuseEDFFactory().create(name, ParamArray().insert("radiance", "1.0")));
        }

        void begin()
        {
            // Has to come after the last entity is inserted. Calling it a second time would
            // construct the new context before the old one is destroyed, since the argument of
            // reset() is evaluated first.
            m_context.reset(new TestSceneContext(*this));
        }

        // What begin() logs.
        std::string begin_and_log()
        {
            // The lambda runs begin() inside the capture, so text logged while the test was adding
            // its entities is not part of the result.
            return global_log_test::logged([this]() { begin(); });
        }
    };

    // A linear RGB texture of constant colour, or one that says it is in sRGB.
    class ColorSpaceTexture
      : public texture_test::MemoryTexture
    {
      public:
        // The texels are 0.5 in all four channels whatever colour space is passed. Two textures
        // made here differ in name and in the space they report, which keeps a colour space test
        // free of other influences.
        ColorSpaceTexture(const char* name, const ColorSpace color_space)
          : texture_test::MemoryTexture(
                name,
                texture_test::make_canvas(4, 4, 4, 4),
                [](std::size_t, std::size_t) { return Color4f(0.5f); })
          , m_color_space(color_space)
        {
        }

        ColorSpace get_color_space() const override
        {
            // Reports the label given at construction; the texels are not converted to match it.
            return m_color_space;
        }

      private:
        const ColorSpace m_color_space;
    };

    // A source over the texture coordinates: its scalar is height(u, v) and its colour is
    // fixed; it reports the resolution given.
    class FunctionSource
      : public Source
    {
      public:
        // Defaults suit the bump tests: the colour is black unless a normal map test supplies a
        // texel, and a resolution of 8 makes one texel 1/8 = 0.125 wide in texture coordinates.
        FunctionSource(
            const std::function<float (float, float)>&  height,
            const Color3f&                              color = Color3f(0.0f),
            const std::size_t                           resolution = 8)
          : Source(false)
          , m_height(height)
          , m_color(color)
          , m_resolution(resolution)
        {
        }

        // A constant, so two sources with different functions or colours have equal signatures.
        // Tests must not tell sources apart by it.
        std::uint64_t compute_signature() const override { return 0; }

        // The map is square: the same number serves as width and as height. Bump mapping turns its
        // offset from texels into texture coordinates with this.
        Hints get_hints() const override { return Hints{ m_resolution, m_resolution }; }

        void evaluate(TextureCache&, const SourceInputs& inputs, float& scalar) const override
        {
            // Computed afresh at each call from the coordinates, without the texture cache, so
            // there is no filtering or interpolation between texels and a step in the function
            // stays sharp.
            scalar = m_height(inputs.m_u, inputs.m_v);
        }

        void evaluate(TextureCache&, const SourceInputs&, Color3f& linear_rgb) const override
        {
            // Independent of the coordinates: a normal map test sees the same texel wherever the
            // hit is.
            linear_rgb = m_color;
        }

      private:
        // Held by value, so a lambda passed as a temporary remains callable after the constructor
        // returns.
        const std::function<float (float, float)>   m_height;
        const Color3f                               m_color;
        const std::size_t                           m_resolution;
    };

}

TEST_SUITE(Renderer_Modeling_Material_GenericMaterial)
{
    using namespace foundation;
    using namespace renderer;
    using namespace material_test;

    // Binds three entities by name to one material and none to a second, then compares the
    // pointers in the render data with the assembly's own entities.
    TEST_CASE_F(FrameBegin_ResolvesTheBoundEntitiesIntoTheRenderDataUntilFrameEnd, MaterialScene)
    {
        add_bsdf("bsdf");
        add_edf("edf");
        m_assembly->surface_shaders().insert(
            ConstantSurfaceShaderFactory().create("constant", ParamArray().insert("color", "0.5")));
        // The parameters are plain names at this point. They can be matched with entities when the
        // frame begins, which is why the three entities above were inserted first.
        Material& material =
            add_material(
                "generic_material", "material",
                ParamArray().insert("bsdf", "bsdf").insert("edf", "edf").insert("surface_shader", "constant"));
        Material& bare = add_material("generic_material", "bare", ParamArray().insert("bsdf", ""));

        begin();

        // Taken after begin(), since that is what fills the render data.
        const Material::RenderData& data = material.get_render_data();
        // Compares addresses, not models or names: the render data has to refer to the very entity
        // in the assembly, not to an equal one.
        EXPECT_TRUE(data.m_bsdf == m_assembly->bsdfs().get_by_name("bsdf"));
        EXPECT_TRUE(data.m_edf == m_assembly->edfs().get_by_name("edf"));
        EXPECT_TRUE(data.m_surface_shader == m_assembly->surface_shaders().get_by_name("constant"));
        // Slots that were given no parameter stay null, so a renderer can test the pointer to
        // learn whether the feature is present.
        EXPECT_TRUE(data.m_bssrdf == nullptr);
        EXPECT_TRUE(data.m_volume == nullptr);
        EXPECT_TRUE(data.m_alpha_map == nullptr);
        EXPECT_TRUE(data.m_shader_group == nullptr);
        EXPECT_TRUE(data.m_basis_modifier == nullptr);

        // Without a surface shader of its own, the scene's default; an empty name is none.
        EXPECT_TRUE(bare.get_render_data().m_surface_shader == &m_scene.get_default_surface_shader());
        EXPECT_TRUE(bare.get_render_data().m_bsdf == nullptr);
        EXPECT_TRUE(bare.get_bsdf_name() == nullptr);
        // The two materials differ here by the bound EDF: one has it and emits, the other has no
        // "edf" parameter.
        EXPECT_TRUE(material.has_emission());
        EXPECT_FALSE(bare.has_emission());
    }

    // A light-emitting material that also has an alpha map is accepted, with a warning. The alpha
    // of 0.5 is a constant, so no texture is involved.
    TEST_CASE_F(FrameBegin_GivenEmissionAndAlphaMap_WarnsOncePerFrameBegin, MaterialScene)
    {
        add_edf("edf");
        Material& material =
            add_material("generic_material", "material", ParamArray().insert("edf", "edf").insert("alpha_map", "0.5"));

        const std::string log = begin_and_log();

        // The full path of the material is part of the text, which ties the message to this
        // material and not to some other in the scene.
        const std::string warning =
            "warning: while preparing material \"/scene/assembly/material\" for rendering a frame: "
            "material is emitting light but may be partially or entirely transparent; "
            "this may lead to unexpected or unphysical results.\n";
        EXPECT_TRUE(log.find(warning) != std::string::npos);
        // The first and the last occurrence coincide when the text is there once. If it were
        // absent both searches would give npos and also agree, so the check above is needed too.
        EXPECT_EQ(log.find(warning), log.rfind(warning));
        // The warning takes nothing away: both the alpha map and the EDF are still in the render
        // data.
        EXPECT_TRUE(material.get_render_data().m_alpha_map != nullptr);
        EXPECT_TRUE(material.get_render_data().m_edf != nullptr);
    }

    // Runs a table of displacement parameters through a single frame begin. Invalid values are
    // replaced by a default and reported, and a modifier is made all the same.
    TEST_CASE_F(Displacement_MakesABumpOrNormalMappingModifierAndReportsInvalidParameters, MaterialScene)
    {
        struct Row
        {
            // Also the name of the material, and so the last part of the path by which its
            // messages are found in the shared log.
            const char*     m_name;
            ParamArray      m_params;
            // True when the modifier must be a bump mapping one, false when it must be a normal
            // mapping one.
            bool            m_bump;
            const char*     m_message;      // null: nothing is said of the material
        };

        // In the rows with an invalid value the message quotes both the rejected value and its
        // replacement. A bump offset of 0, for instance, is rejected and 0.5 is used.
        const Row Rows[] =
        {
            // The method has a documented default: leaving it out is no error.
            { "missing", ParamArray(), true, nullptr },
            { "invalid", ParamArray().insert("displacement_method", "parallax"), true,
              "error: while preparing material \"/scene/assembly/invalid\" for rendering a frame: invalid value "
              "\"parallax\" for parameter \"displacement_method\"; continuing using value \"bump\".\n" },
            { "zero_offset", ParamArray().insert("displacement_method", "bump").insert("bump_offset", "0"), true,
              "error: while preparing material \"/scene/assembly/zero_offset\" for rendering a frame: invalid value "
              "\"0\" for parameter \"bump_offset\"; continuing using value \"0.5\".\n" },
            { "normal", ParamArray().insert("displacement_method", "normal"), false, "" },
            { "normal_up", ParamArray().insert("displacement_method", "normal").insert("normal_map_up", "x"), false,
              "error: while preparing material \"/scene/assembly/normal_up\" for rendering a frame: invalid value "
              "\"x\" for parameter \"normal_map_up\"; continuing using value \"z\".\n" }
        };

        // One texture and one instance serve all rows. The texture reports linear RGB, so no
        // colour space warning gets mixed in with the messages under test.
        m_assembly->textures().insert(
            auto_release_ptr<Texture>(new ColorSpaceTexture("linear", ColorSpaceLinearRGB)));
        m_assembly->texture_instances().insert(
            TextureInstanceFactory::create("linear_inst", ParamArray(), "linear", Transformf::make_identity()));

        // The row is const and insert() changes the array it is called on, so the parameters are
        // copied before the map is added.
        for (const Row& row : Rows)
            add_material("generic_material", row.m_name, ParamArray(row.m_params).insert("displacement_map", "linear_inst"));

        // All materials are prepared in one go and share this log; the path inside each message
        // tells them apart.
        const std::string log = begin_and_log();

        for (const Row& row : Rows)
        {
            // The render data owns the modifier, so the raw pointer is good while the frame lasts.
            const IBasisModifier* modifier =
                m_assembly->materials().get_by_name(row.m_name)->get_render_data().m_basis_modifier.get();

            ASSERT_TRUE(modifier != nullptr);
            // Both casts are checked, so a modifier of some third class would fail as surely as
            // the wrong one of the two.
            EXPECT_EQ(row.m_bump, dynamic_cast<const BumpMappingModifier*>(modifier) != nullptr);
            EXPECT_EQ(!row.m_bump, dynamic_cast<const NormalMappingModifier*>(modifier) != nullptr);
            // In the null case the search text ends with the closing quote of the path, so a
            // material whose name merely starts with the same letters would not count as a match.
            if (row.m_message != nullptr)
                EXPECT_TRUE(log.find(row.m_message) != std::string::npos);
            else EXPECT_EQ(std::string::npos, log.find("/scene/assembly/" + std::string(row.m_name) + "\""));
        }
    }

    // A colour space that does not fit is a matter for a warning, not a reason to drop the
    // displacement.
    TEST_CASE_F(Displacement_GivenMapNotInLinearRGB_WarnsAndStillMakesTheModifier, MaterialScene)
    {
        m_assembly->textures().insert(
            auto_release_ptr<Texture>(new ColorSpaceTexture("srgb", ColorSpaceSRGB)));
        m_assembly->texture_instances().insert(
            TextureInstanceFactory::create("srgb_inst", ParamArray(), "srgb", Transformf::make_identity()));
        Material& material =
            add_material(
                "generic_material", "material",
                ParamArray().insert("displacement_map", "srgb_inst").insert("displacement_method", "bump"));

        const std::string log = begin_and_log();

        // The message names the texture "srgb", although the material was given the instance
        // "srgb_inst": the colour space belongs to the texture behind the instance.
        EXPECT_TRUE(log.find(
            "warning: while preparing material \"/scene/assembly/material\" for rendering a frame: color space for "
            "displacement map \"/scene/assembly/srgb\" should be \"linear_rgb\" but is \"srgb\" instead; expect "
            "artifacts and/or slowdowns.\n") != std::string::npos);
        EXPECT_TRUE(material.get_render_data().m_basis_modifier != nullptr);
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputsInOrder)
    {
        const GenericMaterialFactory factory;

        EXPECT_EQ(std::string("generic_material"), factory.get_model());
        EXPECT_EQ(std::string("Generic Material"), factory.get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory.get_input_metadata();
        // Order matters to the checks below, which use positions: 1 is "bsdf", 5 "alpha_map", 7
        // "displacement_method" and 9 "bump_offset". An input inserted in the middle shifts them.
        EXPECT_EQ(
            std::vector<std::string>({
                "surface_shader", "bsdf", "bssrdf", "edf", "volume", "alpha_map",
                "displacement_map", "displacement_method", "bump_amplitude", "bump_offset", "normal_map_up" }),
            metadata_test::names_of(metadata));

        EXPECT_EQ(std::string("BSDF"), metadata[1].dictionaries().get("entity_types").strings().get("bsdf"));
        EXPECT_EQ(std::string("required"), metadata[7].strings().get("use"));
        // The label shown to the user is the key and the parameter value is what it maps to, so
        // "Normal Mapping" yields the "normal" used in the tests above.
        EXPECT_EQ(std::string("normal"), metadata[7].dictionaries().get("items").strings().get("Normal Mapping"));
        // Ties the bump offset to one displacement method: the condition holds the name of the
        // other input and the value it must have.
        EXPECT_EQ(std::string("bump"), metadata[9].dictionaries().get("visible_if").strings().get("displacement_method"));
        EXPECT_EQ(std::string("hard"), metadata[5].dictionaries().get("max").strings().get("type"));
    }
}

TEST_SUITE(Renderer_Modeling_Material_OSLMaterial)
{
    using namespace foundation;
    using namespace renderer;
    using namespace material_test;

    // Adds OSL shader groups to the material scene, each made from a line of shader source and
    // built against one shading system shared by the test.
    struct Fixture
      : public MaterialScene
    {
        shading_test::TestOSLShadingSystem m_shading_system;

        // An OSL material over a group whose shader runs that body, built unless said otherwise.
        Material& add_osl_material(const char* name, const char* body, const bool build = true)
        {
            // Derived from the material's name, so several materials in a test get groups of their
            // own without clashing.
            const std::string group_name = std::string(name) + "_group";
            auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create(group_name.c_str());
            // The shader takes the material's name and sits in a single layer, so whatever
            // closures the group has come from the body passed in.
            group->add_source_shader(
                "surface", name, "layer",
                shading_test::shader_source(body).c_str(),
                ParamArray());
            if (build)
            {
                const auto_release_ptr<ShaderCompiler> compiler = shading_test::make_shader_compiler();
                // Done while this function still holds the group, ahead of the insertion that
                // gives it to the assembly. Skipping it leaves a group that exists and can be
                // found by name but has not been built.
                group->create_optimized_osl_shader_group(*m_shading_system, compiler.get());
            }
            m_assembly->shader_groups().insert(group);

            // The material refers to the group by name; it is at frame begin that the link is
            // followed.
            return add_material("osl_material", name, ParamArray().insert("osl_surface", group_name));
        }
    };

    TEST_CASE_F(FrameBegin_StandsForTheGroupWithAProxyOfEveryKindOfClosureItHas, Fixture)
    {
        // The three bodies cover emission alone, scattering with subsurface, and no closure at
        // all. Each kind of closure found in a group should bring one proxy into the render data.
        Material& emitter = add_osl_material("emitter", "Ci = emission();");
        Material& surface = add_osl_material("surface", "Ci = diffuse(N) + lw_subsurface(\"gaussian\", N, 0.5, 1, 1.3);");
        Material& nothing = add_osl_material("nothing", "Ci = 0;");

        begin();

        const Material::RenderData& e = emitter.get_render_data();
        // An assertion, not an expectation, because the next line dereferences the pointer.
        ASSERT_TRUE(e.m_edf != nullptr);
        EXPECT_EQ(std::string("osl_edf"), e.m_edf->get_model());
        EXPECT_TRUE(e.m_bsdf == nullptr);
        EXPECT_TRUE(e.m_bssrdf == nullptr);
        // The proxy stands beside the group, not in place of it: the render data holds the
        // assembly's own group too.
        EXPECT_TRUE(e.m_shader_group == m_assembly->shader_groups().get_by_name("emitter_group"));
        EXPECT_TRUE(emitter.has_emission());

        const Material::RenderData& s = surface.get_render_data();
        ASSERT_TRUE(s.m_bsdf != nullptr);
        ASSERT_TRUE(s.m_bssrdf != nullptr);
        EXPECT_EQ(std::string("osl_bsdf"), s.m_bsdf->get_model());
        EXPECT_EQ(std::string("osl_bssrdf"), s.m_bssrdf->get_model());
        EXPECT_TRUE(s.m_edf == nullptr);
        EXPECT_FALSE(surface.has_emission());

        const Material::RenderData& n = nothing.get_render_data();
        // A group whose output is 0 has no closure and so gets no proxy, yet the group itself is
        // still kept, as the next check shows.
        EXPECT_TRUE(n.m_bsdf == nullptr && n.m_bssrdf == nullptr && n.m_edf == nullptr);
        EXPECT_TRUE(n.m_shader_group != nullptr);
        EXPECT_TRUE(n.m_basis_modifier == nullptr);
        EXPECT_TRUE(n.m_volume == nullptr);
    }

    TEST_CASE_F(FrameBegin_GivenGroupThatDidNotBuild_ActsAsIfItHadNone, Fixture)
    {
        // The source would give both an EDF and a BSDF if it were built, so the null pointers
        // below come from the skipped build and not from an empty shader.
        Material& material = add_osl_material("material", "Ci = emission() + diffuse(N);", false);

        begin();

        EXPECT_TRUE(material.get_uncached_osl_surface() == nullptr);
        EXPECT_FALSE(material.has_emission());
        EXPECT_TRUE(material.get_render_data().m_shader_group == nullptr);
        EXPECT_TRUE(material.get_render_data().m_edf == nullptr);
        EXPECT_TRUE(material.get_render_data().m_bsdf == nullptr);
    }

    TEST_CASE_F(Render_GivenGroupWithAShaderOSLCannotFind_FailsNamingTheShaderOnce, Fixture)
    {
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("marble_group");
        // Refers to a shader by name instead of supplying source. Adding it succeeds here; the
        // failure appears when the scene builds its groups.
        group->add_shader("surface", "lw_no_such_shader", "marble_layer", ParamArray());
        m_assembly->shader_groups().insert(group);
        Material& material = add_material("osl_material", "marble", ParamArray().insert("osl_surface", "marble_group"));

        const global_log_test::CapturedGlobalLog log;
        // The failure of one group makes the whole call return false.
        EXPECT_FALSE(m_scene.create_optimized_osl_shader_groups(*m_shading_system));

        // Copied before begin() is called, so anything logged later in the test cannot affect the
        // count of the error.
        const std::string text = log.text();
        const std::string error = "error: error adding shader \"lw_no_such_shader\" for layer \"marble_layer\".\n";
        EXPECT_TRUE(text.find(error) != std::string::npos);
        EXPECT_EQ(text.find(error), text.rfind(error));

        begin();
        // After the failed build the scene can still begin a frame, and the material behaves as
        // one without a group.
        EXPECT_TRUE(material.get_render_data().m_shader_group == nullptr);
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputsInOrder)
    {
        const OSLMaterialFactory factory;

        EXPECT_EQ(std::string("osl_material"), factory.get_model());
        EXPECT_EQ(std::string("OSL Material"), factory.get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory.get_input_metadata();
        // The exact list fixes position 1 as "osl_surface", the entry read next.
        EXPECT_EQ(std::vector<std::string>({ "surface_shader", "osl_surface", "alpha_map" }), metadata_test::names_of(metadata));
        EXPECT_EQ(
            std::string("Shader Groups"),
            metadata[1].dictionaries().get("entity_types").strings().get("shader_group"));
    }
}

TEST_SUITE(Renderer_Modeling_Material_BasisModifiers)
{
    using namespace foundation;
    using namespace renderer;
    using namespace material_test;

    // Hits of the triangle, whose surface derivatives are (1, 0, 0) and (0, 1, 0).
    struct Fixture
      : public shading_test::TriangleScene
    {
        Fixture()
        {
            // Prepares the scene once per test, ahead of the calls to services() and make_hit() in
            // the helpers.
            prepare();
        }

        // Returns the basis after bump mapping at the hit (0.25, 0.5), with a fixed offset of half
        // a texel. At the default resolution of 8 that is 0.5 / 8 = 0.0625 in texture coordinates.
        Basis3d bump(const std::function<float (float, float)>& height, const float amplitude, const Basis3d& basis)
        {
            const FunctionSource map(height);
            // The modifier gets the address of the map, so the map is a named local that outlives
            // the call; the basis is returned by value.
            const BumpMappingModifier modifier(&map, 0.5f, amplitude);
            return modifier.modify(services().get_texture_cache(), basis, make_hit(0.25f, 0.5f));
        }

        Basis3d normal_map(const Color3f& texel, const NormalMappingModifier::UpVector up, const Basis3d& basis)
        {
            // A normal map is read as a colour, so the height function is a placeholder and the
            // texel carries the data.
            const FunctionSource map([](float, float) { return 0.0f; }, texel);
            const NormalMappingModifier modifier(&map, up);
            return modifier.modify(services().get_texture_cache(), basis, make_hit(0.25f, 0.5f));
        }
    };

    // Tests that the three vectors have unit length and that the normal is perpendicular to each
    // tangent, to within 1e-9. The tight bound works because the basis is in double precision.
    bool is_orthonormal(const Basis3d& basis)
    {
        return
            std::abs(norm(basis.get_normal()) - 1.0) < 1.0e-9 &&
            std::abs(norm(basis.get_tangent_u()) - 1.0) < 1.0e-9 &&
            std::abs(norm(basis.get_tangent_v()) - 1.0) < 1.0e-9 &&
            std::abs(dot(basis.get_normal(), basis.get_tangent_u())) < 1.0e-9 &&
            std::abs(dot(basis.get_normal(), basis.get_tangent_v())) < 1.0e-9;
    }

    TEST_CASE_F(Bump_GivenUniformHeightOrNoAmplitude_BuildsTheBasisFromTheUnperturbedDerivatives, Fixture)
    {
        // A given normal tilted off the surface, and one facing down.
        const Basis3d up(normalize(Vector3d(0.2, 0.0, 1.0)));
        // Opposite in z to the other basis and equally tilted, so it shows what the given normal
        // is used for: choosing the side.
        const Basis3d down(normalize(Vector3d(0.2, 0.0, -1.0)));

        // Equal heights leave the derivatives at (1, 0, 0) and (0, 1, 0), whose cross product is
        // (0, 0, 1). The 0.2 tilt of the given normal is lost.
        const Basis3d uniform = bump([](float, float) { return 0.7f; }, 1.0f, up);
        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), uniform.get_normal());
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), uniform.get_tangent_u());

        // Here the map does slope, by 3 along u, but an amplitude of 0 cancels it, so the result
        // must match the uniform case.
        const Basis3d flat = bump([](float u, float) { return 3.0f * u; }, 0.0f, up);
        EXPECT_FEQ(uniform.get_normal(), flat.get_normal());
        EXPECT_FEQ(uniform.get_tangent_u(), flat.get_tangent_u());

        // The cross product is still (0, 0, 1), but it points away from the given normal and is
        // therefore turned to (0, 0, -1).
        EXPECT_FEQ(Vector3d(0.0, 0.0, -1.0), bump([](float, float) { return 0.7f; }, 1.0f, down).get_normal());
    }

    TEST_CASE_F(Bump_GivenHeightRamp_TiltsTheNormalAgainstTheSlope, Fixture)
    {
        // h = 0.4 u: dp/du becomes (1, 0, 0.8) with amplitude 2; the normal (-0.8, 0, 1).
        const Basis3d basis = bump([](float u, float) { return 0.4f * u; }, 2.0f, Basis3d(Vector3d(0.0, 0.0, 1.0)));

        // The slope 0.4 times the amplitude 2 is 0.8. Crossing (1, 0, 0.8) with (0, 1, 0) gives
        // (-0.8, 0, 1). The tolerance is wider than in other checks because heights are single
        // precision.
        EXPECT_FEQ_EPS(normalize(Vector3d(-0.8, 0.0, 1.0)), basis.get_normal(), 1.0e-6);
        EXPECT_FEQ_EPS(normalize(Vector3d(1.0, 0.0, 0.8)), basis.get_tangent_u(), 1.0e-6);
        EXPECT_TRUE(is_orthonormal(basis));
    }

    TEST_CASE_F(Bump_OffsetIsInTexelsOfTheMapsResolution, Fixture)
    {
        // Over half a texel of an 8-texel map, a step at u = 0.27 is seen from u = 0.25.
        const FunctionSource map([](float u, float) { return u > 0.27f ? 1.0f : 0.0f; }, Color3f(0.0f), 8);
        // An offset of 0.1 texel is 0.1 / 8 = 0.0125, which reaches u = 0.2625, short of the step
        // at 0.27.
        const BumpMappingModifier near(&map, 0.1f, 1.0f);
        // Half a texel is 0.0625 and reaches u = 0.3125, beyond the step.
        const BumpMappingModifier far(&map, 0.5f, 1.0f);
        const Basis3d basis(Vector3d(0.0, 0.0, 1.0));

        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), near.modify(services().get_texture_cache(), basis, make_hit(0.25f, 0.5f)).get_normal());
        // The height rises by 1 over 0.0625, a slope of 16, so the normal is (-16, 0, 1)
        // normalised, with an x of about -0.998. The reference value is the first argument.
        EXPECT_GT(0.99, std::abs(far.modify(services().get_texture_cache(), basis, make_hit(0.25f, 0.5f)).get_normal()[0]));
        // Heights are read at exactly the coordinates passed, with no offset added: 0.3 lies past
        // the step.
        EXPECT_EQ(1.0, near.evaluate_height(services().get_texture_cache(), Vector2f(0.3f, 0.0f)));
    }

    TEST_CASE_F(NormalMap_ReadsTheNormalInTheTangentSpaceOfTheUpVector, Fixture)
    {
        // Tilted so that its normal and second tangent are not scene axes; a result left in
        // tangent space would then not match.
        const Basis3d basis(normalize(Vector3d(0.0, 0.3, 1.0)), Vector3d(1.0, 0.0, 0.0));

        // A channel c stands for 2c - 1, so this texel is (0, 0, 1). With z up, the third
        // component runs along the normal and the basis comes back as it was.
        const Basis3d z = normal_map(Color3f(0.5f, 0.5f, 1.0f), NormalMappingModifier::UpVectorZ, basis);
        EXPECT_FEQ(basis.get_normal(), z.get_normal());
        EXPECT_FEQ(basis.get_tangent_u(), z.get_tangent_u());

        // The same vector with y up: the second component now runs along the normal and the third
        // along the second tangent, which becomes the new normal.
        const Basis3d y = normal_map(Color3f(0.5f, 0.5f, 1.0f), NormalMappingModifier::UpVectorY, basis);
        EXPECT_FEQ(basis.get_tangent_v(), y.get_normal());
        EXPECT_TRUE(is_orthonormal(y));

        // Decodes to (1, 0, 1.732), of length 2, a normal leaning 30 degrees towards the first
        // tangent. The blue value is about 1.366, so clamping it to 1 would change the angle.
        const Basis3d tilted = normal_map(Color3f(1.0f, 0.5f, 0.5f + 0.5f * std::sqrt(3.0f)), NormalMappingModifier::UpVectorZ, basis);
        EXPECT_FEQ_EPS(normalize(basis.get_tangent_u() + std::sqrt(3.0) * basis.get_normal()), tilted.get_normal(), 1.0e-6);
    }

    TEST_CASE_F(NormalMap_DoesNotTurnANormalThatFacesAway, Fixture)
    {
        const Basis3d basis(Vector3d(0.0, 0.0, 1.0));
        // The texel decodes to (0, 0, -1). Bump mapping would turn such a normal to the side of
        // the given one; normal mapping takes the map at its word.
        EXPECT_FEQ(
            Vector3d(0.0, 0.0, -1.0),
            normal_map(Color3f(0.5f, 0.5f, 0.0f), NormalMappingModifier::UpVectorZ, basis).get_normal());
    }

    TEST_CASE_F(NormalMap_GivenTexelThatEncodesNoDirection_KeepsTheBasis, Fixture)
    {
        const Basis3d basis(normalize(Vector3d(0.1, 0.2, 1.0)));

        // All channels at 0.5 decode to the zero vector, which cannot be normalised, so the given
        // basis is returned. The comparisons are exact because nothing is recomputed.
        const Basis3d mapped = normal_map(Color3f(0.5f), NormalMappingModifier::UpVectorZ, basis);
        EXPECT_EQ(basis.get_normal(), mapped.get_normal());
        EXPECT_EQ(basis.get_tangent_v(), mapped.get_tangent_v());
    }
}
