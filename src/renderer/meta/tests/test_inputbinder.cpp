/*
 * Builds small scenes in memory, runs the input binder over them and compares the bound sources,
 * entity pointers, error counts and log text with the expected ones. Constructing a binder
 * collects the names found in the scene and its assemblies; bind() then resolves parameter texts
 * and instance names against them, from the innermost assembly outwards to the scene. Fixture
 * supplies a scene with two nested assemblies and helpers to fill it; entities must be added
 * before its bind() is called, since that makes the binder. Messages are compared word for word,
 * so new wording in the binder must be matched here.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/symboltable.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/math/aabb.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Input_SymbolTable)
{
    TEST_CASE(Insert_GivenNameOfAnyKindAlreadyPresent_ThrowsAndKeepsTheFirst)
    {
        SymbolTable symbols;
        symbols.insert("red", SymbolTable::SymbolColor);

        bool thrown = false;
        try
        {
            // Another kind does not help: a name can stand once in a table, whatever it names.
            symbols.insert("red", SymbolTable::SymbolTexture);
        }
        catch (const SymbolTable::ExceptionDuplicateSymbol& e)
        {
            thrown = true;
            EXPECT_EQ("duplicate symbol: red", std::string(e.what()));
            EXPECT_EQ("red", std::string(e.get_string()));
        }

        // Without the flag, an insertion that did not throw would skip the checks in the handler
        // unnoticed.
        EXPECT_TRUE(thrown);

        // The refused insertion must not have changed the kind stored under the name.
        EXPECT_EQ(SymbolTable::SymbolColor, symbols.lookup("red"));
        EXPECT_EQ(SymbolTable::SymbolNotFound, symbols.lookup("green"));
    }
}

TEST_SUITE(Renderer_Modeling_Input_InputBinder)
{
    using global_log_test::CapturedGlobalLog;

    // A BSDF with one input of each requirement and format that binding tells apart.
    class BindingBSDF
      : public scene_test::InertBSDF
    {
      public:
        BindingBSDF(const char* name, const ParamArray& params)
          : InertBSDF(name, Reflective, ScatteringMode::Diffuse, params)
        {
            // Declared without a default, so leaving it out is an error. The three inputs below
            // have defaults and may be left out.
            get_inputs().declare("reflectance", InputFormatReflectance);
            get_inputs().declare("multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("optional", InputFormatScalar, "");
            get_inputs().declare("bsdf", InputFormatEntityReference, "");
        }

        void release() override
        {
            // The object deletes itself on release, so it must be created with new.
            delete this;
        }

        const char* get_model() const override
        {
            return "binding_bsdf";
        }
    };

    // A texture whose sources are uniform 0.75; it notes the scope of each source it
    // makes, and can refuse to make them.
    class SourceTexture
      : public Texture
    {
      public:
        // In order of creation, one entry per source made.
        std::vector<std::uint64_t>  m_scope_uids;
        // Set by a test before binding; it makes create_source() throw.
        bool                        m_fails;

        explicit SourceTexture(const char* name)
          : Texture(name, ParamArray())
          , m_fails(false)
          , m_props(1, 1, 1, 1, 4, PixelFormatFloat)
        {
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return "source_test_texture";
        }

        ColorSpace get_color_space() const override
        {
            return ColorSpaceLinearRGB;
        }

        const CanvasProperties& properties() override
        {
            return m_props;
        }

        Source* create_source(const std::uint64_t scope_uid, const TextureInstance& texture_instance) override
        {
            // Throwing before the scope is noted keeps refused sources out of m_scope_uids.
            if (m_fails)
                throw std::runtime_error("cannot read texture.exr");

            m_scope_uids.push_back(scope_uid);
            // The texture keeps no pointer to the source; the input it gets bound to owns it.
            return new ScalarSource(0.75f);
        }

        Tile* load_tile(const std::size_t, const std::size_t) override
        {
            // There are no pixels behind this texture, so there is no tile to hand out, and
            // unload_tile() has nothing to undo.
            return nullptr;
        }

        void unload_tile(const std::size_t, const std::size_t, const Tile*) override
        {
        }

      private:
        const CanvasProperties m_props;
    };

    // A camera with a required input.
    class BindingCamera
      : public scene_test::PinholeCamera
    {
      public:
        explicit BindingCamera(const char* name)
          : PinholeCamera(name, ParamArray())
        {
            // No default is given, so a camera made with empty parameters fails to bind.
            get_inputs().declare("film_color", InputFormatReflectance);
        }
    };

    // A scene with an assembly "outer" holding an assembly "inner", and no instances.
    struct Fixture
      : public TestSceneBase
    {
        // Must stay declared before m_inner: members are initialized in declaration order, and
        // m_inner is inserted into m_outer.
        Assembly& m_outer;
        Assembly& m_inner;

        Fixture()
          : m_outer(add_assembly(m_scene, "outer"))
          , m_inner(add_assembly(m_outer, "inner"))
        {
        }

        static Assembly& add_assembly(BaseGroup& parent, const char* name)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create(name, ParamArray());
            // The reference is taken before insert() takes the assembly over from the smart
            // pointer; it stays valid while the parent holds the assembly.
            Assembly& result = *assembly;
            parent.assemblies().insert(assembly);
            return result;
        }

        static BindingBSDF& add_bsdf(Assembly& assembly, const char* name, const ParamArray& params)
        {
            // Kept as a plain pointer of the derived type, since the container takes a BSDF. The
            // container owns the object.
            BindingBSDF* bsdf = new BindingBSDF(name, params);
            assembly.bsdfs().insert(auto_release_ptr<BSDF>(bsdf));
            return *bsdf;
        }

        static void add_color(BaseGroup& group, const char* name, const float value)
        {
            // The three channels get the same value, so reading the red one back is enough to
            // recognize a colour.
            FloatArray values;
            values.push_back(value);
            values.push_back(value);
            values.push_back(value);
            group.colors().insert(
                ColorEntityFactory::create(name, ParamArray().insert("color_space", "linear_rgb"), values));
        }

        static SourceTexture& add_texture(BaseGroup& group, const char* name)
        {
            // The typed pointer lets a test set m_fails or read m_scope_uids after the container
            // has taken ownership.
            SourceTexture* texture = new SourceTexture(name);
            group.textures().insert(auto_release_ptr<Texture>(texture));
            return *texture;
        }

        static void add_texture_instance(BaseGroup& group, const char* name, const char* texture_name)
        {
            // The texture is given by name only. Nothing looks it up at this point, so a test can
            // name one that does not exist.
            group.texture_instances().insert(
                TextureInstanceFactory::create(name, ParamArray(), texture_name, Transformf::make_identity()));
        }

        // Binds the scene with a new binder; returns the error count and keeps the log.
        std::size_t bind(std::string& log_text)
        {
            // The capture must start before the binder is constructed, because the constructor
            // already reports duplicate names.
            const CapturedGlobalLog log;
            InputBinder binder(m_scene);
            binder.bind();
            log_text = log.text();
            // The count covers errors from construction as well as from binding.
            return binder.get_error_count();
        }

        std::size_t bind()
        {
            std::string log_text;
            return bind(log_text);
        }
    };

    float uniform_scalar(const Source* source)
    {
        // The start value of -1 would show through if the source wrote nothing. The source must
        // not be null.
        float value = -1.0f;
        source->evaluate_uniform(value);
        return value;
    }

    float uniform_red(const Source* source)
    {
        // Used for colour sources; -1 again marks a value that was not written.
        Color3f value(-1.0f);
        source->evaluate_uniform(value);
        return value[0];
    }

    TEST_CASE_F(Bind_GivenColourOfSeveralScopes_BindsTheInnermostOne, Fixture)
    {
        struct Row
        {
            bool    m_in_inner;
            bool    m_in_outer;
            bool    m_in_scene;
            float   m_expected;
        };

        // The last row leaves a gap in "outer", to show that the inner colour wins whether or not
        // the scope around it has one too.
        const Row rows[] =
        {
            { true, true, true, 0.1f },
            { false, true, true, 0.2f },
            { false, false, true, 0.3f },
            { true, false, true, 0.1f }
        };

        for (const Row& row : rows)
        {
            // Each row needs a scene of its own, or the colours added for one row would still be
            // there for the next.
            Fixture fixture;

            if (row.m_in_inner)
                add_color(fixture.m_inner, "color", 0.1f);
            if (row.m_in_outer)
                add_color(fixture.m_outer, "color", 0.2f);
            if (row.m_in_scene)
                add_color(fixture.m_scene, "color", 0.3f);

            BindingBSDF& bsdf = add_bsdf(fixture.m_inner, "bsdf", ParamArray().insert("reflectance", "color"));

            EXPECT_EQ(0, fixture.bind());

            // Stops here on a null source, which the next line would dereference.
            ASSERT_TRUE(bsdf.get_inputs().source("reflectance") != nullptr);
            EXPECT_FEQ(row.m_expected, uniform_red(bsdf.get_inputs().source("reflectance")));
        }
    }

    TEST_CASE_F(Bind_GivenNameOfAnotherKindInInnerScope_BindsTheColourOfAnOuterScope, Fixture)
    {
        // A BSDF that shares the colour's name. Its own reflectance is set to "0" because that
        // input is required, and leaving it out would add an error.
        add_bsdf(m_inner, "color", ParamArray().insert("reflectance", "0"));
        add_color(m_scene, "color", 0.3f);
        BindingBSDF& bsdf = add_bsdf(m_inner, "bsdf", ParamArray().insert("reflectance", "color"));

        // The BSDF is nearer but of a kind that a reflectance does not take, so the search goes on
        // outwards to the scene's colour instead of failing.
        EXPECT_EQ(0, bind());
        EXPECT_FEQ(0.3f, uniform_red(bsdf.get_inputs().source("reflectance")));
    }

    TEST_CASE_F(Bind_GivenValueTexts_BindsWholeNumbersOnly, Fixture)
    {
        struct Row
        {
            const char* m_value;
            bool        m_binds;
        };

        // The text must be a number from its first character to its last: "0.5 " and "0.5x" start
        // with one but are refused, rather than read as 0.5.
        const Row rows[] =
        {
            { "0.5", true },
            { "-2", true },
            { "0.5 ", false },
            { "0.5x", false },
            { "nothing", false },
            { "", false }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            // Reflectance gets a valid number, so an error can come from the multiplier alone.
            BindingBSDF& bsdf =
                add_bsdf(
                    fixture.m_outer,
                    "bsdf",
                    ParamArray()
                        .insert("reflectance", "0.25")
                        .insert("multiplier", row.m_value));

            std::string log;
            const std::size_t error_count = fixture.bind(log);

            // Checked for each row: a multiplier that cannot be bound does not keep the other
            // input from being bound.
            EXPECT_FEQ(0.25f, uniform_scalar(bsdf.get_inputs().source("reflectance")));

            if (row.m_binds)
            {
                EXPECT_EQ(0, error_count);
                EXPECT_FEQ(from_string<float>(row.m_value), uniform_scalar(bsdf.get_inputs().source("multiplier")));
            }
            else
            {
                EXPECT_EQ(1, error_count);
                // The message lists the scopes that were searched. The BSDF sits in "outer", so
                // "inner" is not among them.
                EXPECT_EQ(
                    "error: while binding inputs of bsdf \"/scene/outer/bsdf\": cannot bind \"" +
                        std::string(row.m_value) + "\" to parameter \"multiplier\": it is not a number, and no color "
                        "or texture instance of that name is in assembly \"/scene/outer\" or the scene.\n",
                    log);
                // The default of "1.0" does not step in for a value that is present but cannot be
                // bound.
                EXPECT_TRUE(bsdf.get_inputs().source("multiplier") == nullptr);
            }
        }
    }

    TEST_CASE_F(Bind_GivenMissingParameters_ReportsRequiredInputsAndBindsDefaults, Fixture)
    {
        BindingBSDF& bsdf = add_bsdf(m_outer, "bsdf", ParamArray());

        std::string log;
        // Out of four missing parameters, the required one alone counts as an error.
        EXPECT_EQ(1, bind(log));

        EXPECT_EQ(
            "error: while binding inputs of bsdf \"/scene/outer/bsdf\": required parameter \"reflectance\" missing.\n",
            log);
        EXPECT_TRUE(bsdf.get_inputs().source("reflectance") == nullptr);
        // Bound from the declared default text "1.0".
        EXPECT_FEQ(1.0f, uniform_scalar(bsdf.get_inputs().source("multiplier")));
        EXPECT_TRUE(bsdf.get_inputs().source("optional") == nullptr);
        // A missing entity reference that has a default is left unbound without a message.
        EXPECT_TRUE(bsdf.get_inputs().get_entity("bsdf") == nullptr);
    }

    TEST_CASE_F(Bind_GivenEntityReferenceInput_BindsEntitiesOfResolvedKindsOrNumbers, Fixture)
    {
        struct Row
        {
            const char* m_value;
            const char* m_expected_entity;      // null: no entity
            bool        m_scalar_source;
            std::size_t m_error_count;
            const char* m_reason;               // of the error, where there is one
        };

        // The rows go from the nearest scope outwards, then to names that cannot be bound. The two
        // failures differ in the message: "outer" is found but is of an unsuitable kind, while
        // "missing" is not found in any scope, and the scopes are listed.
        const Row rows[] =
        {
            { "target", "target", false, 0, "" },           // a BSDF of the same assembly
            { "outer_bsdf", "outer_bsdf", false, 0, "" },   // a BSDF of an enclosing assembly
            { "scene_color", "scene_color", false, 0, "" }, // a colour of the scene
            { "outer", nullptr, false, 1,                   // an assembly: never resolved
              "it names the assembly of the scene, which this parameter does not take" },
            { "missing", nullptr, false, 1,
              "no entity of that name is in assembly \"/scene/outer/inner\", assembly \"/scene/outer\" or the scene" },
            { "0", nullptr, true, 0, "" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            add_bsdf(fixture.m_inner, "target", ParamArray().insert("reflectance", "0"));
            add_bsdf(fixture.m_outer, "outer_bsdf", ParamArray().insert("reflectance", "0"));
            add_color(fixture.m_scene, "scene_color", 0.5f);
            // Placed in the inner assembly, so that its lookups pass through "inner", "outer" and
            // the scene.
            BindingBSDF& bsdf =
                add_bsdf(
                    fixture.m_inner,
                    "bsdf",
                    ParamArray()
                        .insert("reflectance", "0")
                        .insert("bsdf", row.m_value));

            std::string log;
            EXPECT_EQ(row.m_error_count, fixture.bind(log));

            const Entity* entity = bsdf.get_inputs().get_entity("bsdf");
            if (row.m_expected_entity != nullptr)
            {
                // Guards the call to get_name() on the next line.
                ASSERT_TRUE(entity != nullptr);
                EXPECT_EQ(row.m_expected_entity, std::string(entity->get_name()));
            }
            else EXPECT_TRUE(entity == nullptr);

            // A number given to an entity reference is bound as a scalar source and leaves the
            // entity null; a name does the opposite.
            EXPECT_EQ(row.m_scalar_source, bsdf.get_inputs().source("bsdf") != nullptr);

            if (row.m_error_count > 0)
            {
                EXPECT_EQ(
                    "error: while binding inputs of bsdf \"/scene/outer/inner/bsdf\": cannot bind \"" +
                        std::string(row.m_value) + "\" to parameter \"bsdf\": " + row.m_reason + ".\n",
                    log);
            }
        }
    }

    TEST_CASE_F(Bind_GivenBSDFNameForSpectrumInput_CannotBindIt, Fixture)
    {
        // Same scope and a name that exists, so the kind is the only thing wrong with the
        // reference.
        add_bsdf(m_outer, "other", ParamArray().insert("reflectance", "0"));
        BindingBSDF& bsdf = add_bsdf(m_outer, "bsdf", ParamArray().insert("reflectance", "other"));

        std::string log;
        // With no suitable entity further out, the error describes the one that was found, instead
        // of saying that the name is unknown.
        EXPECT_EQ(1, bind(log));
        EXPECT_EQ(
            "error: while binding inputs of bsdf \"/scene/outer/bsdf\": cannot bind \"other\" to parameter \"reflectance\": "
            "it names the bsdf of assembly \"/scene/outer\", which this parameter does not take.\n",
            log);
        EXPECT_TRUE(bsdf.get_inputs().source("reflectance") == nullptr);
    }

    TEST_CASE_F(Construction_GivenDuplicateNameInOneScope_LeavesTheRestOfThatScopeUnnamed, Fixture)
    {
        // Names are shared between kinds, so a colour and a texture of one assembly clash.
        add_color(m_outer, "twin", 0.5f);
        add_texture(m_outer, "twin");
        // This name is unique, yet it gets lost: the clash ends the naming of this scope before
        // its BSDFs are reached.
        add_bsdf(m_outer, "target", ParamArray().insert("reflectance", "0"));
        BindingBSDF& bsdf =
            add_bsdf(
                m_outer,
                "bsdf",
                ParamArray()
                    .insert("reflectance", "0")
                    .insert("bsdf", "target"));

        // The same names in another scope are no duplicates.
        add_color(m_inner, "twin", 0.5f);

        std::string log;
        // One error from the constructor, for "twin", and one from bind(), which can no longer
        // find "target". The constructor's error does not stop binding.
        EXPECT_EQ(2, bind(log));
        EXPECT_EQ(
            "error: duplicate entity \"twin\".\n"
            "error: while binding inputs of bsdf \"/scene/outer/bsdf\": cannot bind \"target\" to parameter \"bsdf\": "
            "no entity of that name is in assembly \"/scene/outer\" or the scene.\n",
            log);
        EXPECT_TRUE(bsdf.get_inputs().get_entity("bsdf") == nullptr);
    }

    TEST_CASE_F(Construction_GivenCameraAndColourOfTheSameName_CountsADuplicate, Fixture)
    {
        m_scene.cameras().insert(auto_release_ptr<Camera>(new scene_test::PinholeCamera("shared", ParamArray())));
        add_color(m_scene, "shared", 0.5f);

        // Captures the log itself instead of calling the fixture's bind(), because the constructor
        // alone is tested here.
        const CapturedGlobalLog log;
        const InputBinder binder(m_scene);

        // The count is already 1 although bind() was never called.
        EXPECT_EQ(1, binder.get_error_count());
        EXPECT_EQ("error: duplicate entity \"shared\".\n", log.text());
    }

    TEST_CASE_F(Bind_GivenTextureInstances_BindsTheSourcesOfTheirTexturesWithTheirScope, Fixture)
    {
        // The reference stays usable after binding, when the test reads which scopes the texture
        // was asked to make sources for.
        SourceTexture& scene_texture = add_texture(m_scene, "scene_texture");
        add_texture_instance(m_scene, "scene_ti", "scene_texture");
        // Bound with the texture of the scene, the innermost scope holding the name.
        add_texture_instance(m_inner, "inner_ti", "scene_texture");

        // The reflectance uses the instance placed in the scene, the multiplier the one in
        // "inner"; both end at the same texture.
        BindingBSDF& bsdf =
            add_bsdf(
                m_inner,
                "bsdf",
                ParamArray()
                    .insert("reflectance", "scene_ti")
                    .insert("multiplier", "inner_ti"));

        EXPECT_EQ(0, bind());

        // One source per bound input, in the order the inputs are declared: reflectance first,
        // then multiplier.
        ASSERT_EQ(2, scene_texture.m_scope_uids.size());
        // An instance that lies in the scene is passed with all bits set as its scope.
        EXPECT_EQ(~std::uint64_t(0), scene_texture.m_scope_uids[0]);
        // The scope is that of the instance, not of the texture: "inner_ti" lies in "inner"
        // although its texture belongs to the scene.
        EXPECT_EQ(m_inner.get_uid(), scene_texture.m_scope_uids[1]);
        EXPECT_FEQ(0.75f, uniform_scalar(bsdf.get_inputs().source("reflectance")));
        EXPECT_FEQ(0.75f, uniform_scalar(bsdf.get_inputs().source("multiplier")));
        // Binding also stores the texture that was found in the instance.
        EXPECT_TRUE(m_inner.texture_instances().get_by_name("inner_ti")->get_texture() == &scene_texture);
    }

    TEST_CASE_F(Bind_GivenTextureThatRefusesToMakeASource_ReportsItAndGoesOn, Fixture)
    {
        // From here on create_source() throws a std::runtime_error.
        add_texture(m_outer, "texture").m_fails = true;
        add_texture_instance(m_outer, "ti", "texture");
        BindingBSDF& bsdf =
            add_bsdf(
                m_outer,
                "bsdf",
                ParamArray()
                    .insert("reflectance", "ti")
                    .insert("multiplier", "0.5"));

        std::string log;
        // The exception is caught inside bind() and counted as one error.
        EXPECT_EQ(1, bind(log));

        // The text in parentheses is the what() of the exception.
        EXPECT_EQ(
            "error: while binding inputs of bsdf \"/scene/outer/bsdf\", failed to bind \"ti\" to input \"reflectance\" "
            "(cannot read texture.exr).\n",
            log);
        EXPECT_TRUE(bsdf.get_inputs().source("reflectance") == nullptr);
        // The multiplier is declared after the failing input, so this shows that the remaining
        // inputs are still handled.
        EXPECT_FEQ(0.5f, uniform_scalar(bsdf.get_inputs().source("multiplier")));
    }

    TEST_CASE_F(Bind_GivenInstanceOfMissingEntity_ReportsItAndStops, Fixture)
    {
        struct Row
        {
            const char* m_missing;          // what the instance names
            const char* m_expected_log;
        };

        // Each row makes one reference wrong and leaves the others valid, so the expected log
        // holds one message. The first three instances lie in "outer", the last in the scene.
        const Row rows[] =
        {
            { "texture", "error: while binding inputs of \"/scene/outer/ti\": could not locate entity \"no_texture\".\n" },
            { "object", "error: while binding inputs of \"/scene/outer/oi\": could not locate entity \"no_object\".\n" },
            { "material", "error: while binding inputs of \"/scene/outer/oi\": could not locate entity \"no_material\".\n" },
            { "assembly", "error: while binding inputs of \"/scene/ai\": could not locate entity \"no_assembly\".\n" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            // Copied to a std::string so that the comparisons below compare text and not pointers.
            const std::string missing = row.m_missing;

            fixture.m_outer.objects().insert(
                auto_release_ptr<Object>(new BoundingBoxObject("object", AABB3f(Vector3f(0.0f), Vector3f(1.0f)))));
            fixture.m_outer.materials().insert(auto_release_ptr<Material>(new scene_test::TestMaterial("material")));

            add_texture(fixture.m_outer, "texture");
            add_texture_instance(fixture.m_outer, "ti", missing == "texture" ? "no_texture" : "texture");

            // The instance maps the material slot "default" to a name; the object and the material
            // are looked up separately, so each can be the missing one.
            fixture.m_outer.object_instances().insert(
                scene_test::make_object_instance(
                    "oi",
                    missing == "object" ? "no_object" : "object",
                    StringDictionary().insert("default", missing == "material" ? "no_material" : "material")));

            fixture.m_scene.assembly_instances().insert(
                AssemblyInstanceFactory::create("ai", ParamArray(), missing == "assembly" ? "no_assembly" : "outer"));

            // Bound after the instances of its assembly, or not at all once one fails.
            BindingBSDF& bsdf = add_bsdf(fixture.m_inner, "bsdf", ParamArray().insert("reflectance", "0.5"));

            std::string log;
            // Unlike an input that cannot be bound, a missing instance target ends the binding, so
            // no second error follows.
            EXPECT_EQ(1, fixture.bind(log));
            EXPECT_EQ(row.m_expected_log, log);
            // "0.5" would have bound without trouble; a null source shows that binding stopped
            // before it got to this BSDF.
            EXPECT_TRUE(bsdf.get_inputs().source("reflectance") == nullptr);
        }
    }

    TEST_CASE_F(Bind_GivenObjectInstanceOfNestedAssembly_FindsObjectAndMaterialOutwards, Fixture)
    {
        m_outer.objects().insert(
            auto_release_ptr<Object>(new BoundingBoxObject("object", AABB3f(Vector3f(0.0f), Vector3f(1.0f)))));
        m_outer.materials().insert(auto_release_ptr<Material>(new scene_test::TestMaterial("material")));
        // The instance lies in "inner" while its object and material lie in "outer", so both must
        // be found one scope further out.
        m_inner.object_instances().insert(
            scene_test::make_object_instance("oi", "object", StringDictionary().insert("default", "material")));
        m_outer.assembly_instances().insert(AssemblyInstanceFactory::create("inner_inst", ParamArray(), "inner"));
        m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("outer_inst", ParamArray(), "outer"));

        EXPECT_EQ(0, bind());

        const ObjectInstance* oi = m_inner.object_instances().get_by_name("oi");
        // Comparing pointers shows that the instance refers to the very object held by "outer".
        EXPECT_TRUE(oi->get_object() == m_outer.objects().get_by_name("object"));
        // Ensures there is an element before the next line reads index 0.
        ASSERT_EQ(1, oi->get_front_materials().size());
        EXPECT_TRUE(oi->get_front_materials()[0] == m_outer.materials().get_by_name("material"));
        // Assembly instances are resolved in the same way, on both levels of nesting.
        EXPECT_TRUE(m_outer.assembly_instances().get_by_name("inner_inst")->get_assembly() == &m_inner);
        EXPECT_TRUE(m_scene.assembly_instances().get_by_name("outer_inst")->get_assembly() == &m_outer);
    }

    TEST_CASE_F(Bind_GivenAssemblyInstancesThatFormACycle_ReportsTheCycle, Fixture)
    {
        struct Row
        {
            const char* m_inner_instances;      // the assembly that "inner" instances
            bool        m_scene_instance;       // whether the scene instances "outer"
            const char* m_expected_log;
        };

        // In the first row "inner" instances itself. In the others "inner" instances "outer",
        // which instances "inner" through "inner_inst". The last row has no instance in the scene,
        // so the cycle must be found even in assemblies the scene does not use.
        const Row rows[] =
        {
            { "inner", true, "error: assembly \"/scene/outer/inner\" instances itself through assembly instance \"/scene/outer/inner/back\": "
                             "/scene/outer/inner -> /scene/outer/inner.\n" },
            { "outer", true, "error: assembly \"/scene/outer\" instances itself through assembly instance \"/scene/outer/inner/back\": "
                             "/scene/outer -> /scene/outer/inner -> /scene/outer.\n" },
            { "outer", false, "error: assembly \"/scene/outer\" instances itself through assembly instance \"/scene/outer/inner/back\": "
                              "/scene/outer -> /scene/outer/inner -> /scene/outer.\n" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            fixture.m_inner.assembly_instances().insert(AssemblyInstanceFactory::create("back", ParamArray(), row.m_inner_instances));
            // Closes the loop for the rows in which "back" names "outer". When "back" names
            // "inner", this instance is harmless and does not appear in the reported path.
            fixture.m_outer.assembly_instances().insert(AssemblyInstanceFactory::create("inner_inst", ParamArray(), "inner"));
            if (row.m_scene_instance)
                fixture.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("outer_inst", ParamArray(), "outer"));

            std::string log;
            // A cycle is reported once, although it could be entered at either of its assemblies.
            EXPECT_EQ(1, fixture.bind(log));
            // The path begins and ends with the assembly that is reached again, and the message
            // names the instance that leads back to it.
            EXPECT_EQ(row.m_expected_log, log);
        }
    }

    TEST_CASE_F(Bind_GivenSceneEntities_NamesTheirKindInMessages, Fixture)
    {
        m_scene.cameras().insert(auto_release_ptr<Camera>(new BindingCamera("camera")));

        std::string log;
        // The camera lies directly in the scene, so its path in the message has no assembly part.
        EXPECT_EQ(1, bind(log));
        EXPECT_EQ(
            "error: while binding inputs of camera \"/scene/camera\": required parameter \"film_color\" missing.\n",
            log);
    }

    TEST_CASE_F(Bind_RunTwiceWithNewBinders_ReplacesTheSources, Fixture)
    {
        add_color(m_scene, "color", 0.3f);
        BindingBSDF& bsdf = add_bsdf(m_outer, "bsdf", ParamArray().insert("reflectance", "color"));

        // The first run binds the scene's colour of 0.3.
        EXPECT_EQ(0, bind());
        const Source* first = bsdf.get_inputs().source("reflectance");

        // The source bound earlier does not follow this change; the new text takes effect at the
        // next bind().
        bsdf.get_parameters().insert("reflectance", "0.5");
        // The helper makes a new binder, so names are collected again and the error count starts
        // from 0.
        EXPECT_EQ(0, bind());

        EXPECT_TRUE(bsdf.get_inputs().source("reflectance") != first);
        EXPECT_FEQ(0.5f, uniform_scalar(bsdf.get_inputs().source("reflectance")));
    }

    TEST_CASE_F(FindEntity_LooksFromTheParentOutwardsThenInTheScene, Fixture)
    {
        add_color(m_outer, "color", 0.2f);
        add_color(m_scene, "color", 0.3f);
        add_color(m_scene, "scene_only", 0.3f);
        BindingBSDF& bsdf =
            add_bsdf(
                m_inner,
                "bsdf",
                ParamArray()
                    .insert("reflectance", "color")
                    .insert("multiplier", "2.0"));

        // Never bound: the lookups below work as soon as the constructor has collected the names.
        const InputBinder binder(m_scene);

        // "inner" has no such colour, so the search goes on to "outer" and stops there, before it
        // gets to the scene's colour.
        const InputBinder::ReferencedEntity from_inner = binder.find_entity("color", &m_inner);
        EXPECT_TRUE(from_inner.m_entity == m_outer.colors().get_by_name("color"));
        // The result also tells which container holds the entity: a colour comes with its vector,
        // and the map pointer stays null.
        EXPECT_TRUE(from_inner.m_entity_vector == &m_outer.colors());
        EXPECT_TRUE(from_inner.m_entity_map == nullptr);

        // With a null parent the scene alone is searched, so the colour of "outer" is passed over
        // and the scene's 0.3 one is found.
        EXPECT_TRUE(binder.find_entity("color", nullptr).m_entity == m_scene.colors().get_by_name("color"));
        EXPECT_TRUE(binder.find_entity("scene_only", &m_inner).m_entity == m_scene.colors().get_by_name("scene_only"));
        // "outer" is the name of an assembly, a kind that this lookup does not resolve, so the
        // entity is null.
        EXPECT_TRUE(binder.find_entity("outer", &m_inner).m_entity == nullptr);

        InputArray& inputs = bsdf.get_inputs();
        // Takes the name from the BSDF's parameter and starts at the BSDF's own parent, so it
        // gives the same colour as the lookup from "inner".
        EXPECT_TRUE(binder.find_referenced_entity(bsdf, inputs.find("reflectance")).m_entity == from_inner.m_entity);
        // The parameter holds the number "2.0", which names no entity.
        EXPECT_TRUE(binder.find_referenced_entity(bsdf, inputs.find("multiplier")).m_entity == nullptr);
        // No parameter was given for this input, and the result is again a null entity rather than
        // an error.
        EXPECT_TRUE(binder.find_referenced_entity(bsdf, inputs.find("optional")).m_entity == nullptr);
    }
}
