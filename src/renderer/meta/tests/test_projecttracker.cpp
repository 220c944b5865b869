/*
 * Checks how ProjectTracker finds the references between entities of a project, prints them,
 * removes entities nothing refers to and renames entities. Each test fills a small scene through
 * Fixture, runs a tracker on it, and compares the captured global log and the sizes of the entity
 * containers with what it expects. A tracker gathers references when it is constructed, so the
 * scene has to be filled first. Expected text holds paths and unique ids read from live entities,
 * so it must be built before a removal destroys them.
 */
#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projecttracker.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/transform.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Project_ProjectTracker)
{
    using global_log_test::CapturedGlobalLog;

    // A BSDF whose two inputs may name other entities, as those of a mixing BSDF.
    class NamingBSDF
      : public scene_test::InertBSDF
    {
      public:
        NamingBSDF(const char* name, const ParamArray& params)
          : InertBSDF(name, Reflective, ScatteringMode::Diffuse, params)
        {
            // The last argument is a default value, which lets a test create the BSDF with neither
            // parameter set and still bind the scene without errors.
            get_inputs().declare("reflectance", InputFormatReflectance, "");
            get_inputs().declare("bsdf", InputFormatEntityReference, "");
        }

        void release() override
        {
            // The entity is created with new and held by auto_release_ptr, which disposes of it
            // through release() and not through delete.
            delete this;
        }

        const char* get_model() const override
        {
            return "naming_bsdf";
        }
    };

    // A material naming its BSDF.
    class NamingMaterial
      : public Material
    {
      public:
        NamingMaterial(const char* name, const char* bsdf_name)
          : Material(name, ParamArray().insert("bsdf", bsdf_name))
        {
            get_inputs().declare("bsdf", InputFormatEntityReference, "");
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return "naming_material";
        }
    };

    // A scene with one assembly, "assembly".
    struct Fixture
      : public TestSceneBase
    {
        // The removal tests read this reference after the tracker has run, mostly without any
        // assembly instance, so they rely on the tracker leaving an uninstanced assembly in the
        // scene.
        Assembly& m_assembly;

        // add_assembly() uses m_scene, which is ready because the base class is constructed before
        // this member.
        Fixture()
          : m_assembly(add_assembly())
        {
        }

        Assembly& add_assembly()
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            // The reference is taken before the insertion, since insert() takes ownership and
            // leaves the local pointer empty.
            Assembly& result = *assembly;
            m_scene.assemblies().insert(assembly);
            return result;
        }

        // Taking a BaseGroup lets one helper put colors in the scene or in the assembly, so tests
        // can cover names that resolve in either scope.
        void add_color(BaseGroup& group, const char* name)
        {
            FloatArray values;
            values.push_back(0.5f);
            group.colors().insert(
                ColorEntityFactory::create(name, ParamArray().insert("color_space", "linear_rgb"), values));
        }

        // A null argument leaves its parameter out altogether. The returned reference is valid
        // only as long as the BSDF stays in the assembly, so it must not be used once a tracker
        // has removed it.
        NamingBSDF& add_bsdf(const char* name, const char* reflectance = nullptr, const char* bsdf = nullptr)
        {
            ParamArray params;
            if (reflectance != nullptr)
                params.insert("reflectance", reflectance);
            if (bsdf != nullptr)
                params.insert("bsdf", bsdf);

            NamingBSDF* result = new NamingBSDF(name, params);
            m_assembly.bsdfs().insert(auto_release_ptr<BSDF>(result));
            return *result;
        }

        // The BSDF name is stored without a lookup, so the BSDF may be added later or not at all.
        void add_material(const char* name, const char* bsdf_name)
        {
            m_assembly.materials().insert(auto_release_ptr<Material>(new NamingMaterial(name, bsdf_name)));
        }

        // An object instance of a new object, with one front material.
        void add_object_instance(const char* name, const char* material_name)
        {
            // The object's name is derived from the instance's: "oi" gets the object "oi_object",
            // which tests look up under that name.
            const std::string object_name = std::string(name) + "_object";
            m_assembly.objects().insert(
                auto_release_ptr<Object>(
                    new BoundingBoxObject(object_name.c_str(), AABB3f(Vector3f(0.0f), Vector3f(1.0f)))));
            m_assembly.object_instances().insert(
                scene_test::make_object_instance(
                    name,
                    object_name.c_str(),
                    StringDictionary().insert("default", material_name)));
        }

        std::string remove_unused_entities()
        {
            // Capture starts before the tracker exists, so anything logged while it gathers
            // references is part of the result too. Each call builds a new tracker and so sees the
            // scene as it now stands.
            const CapturedGlobalLog log;
            ProjectTracker tracker(m_project);
            tracker.remove_unused_entities();
            return log.text();
        }

        std::string print_dependencies()
        {
            const ProjectTracker tracker(m_project);
            return print_dependencies(tracker);
        }

        // Prints what an existing tracker holds, which lets a test see whether its records
        // followed a rename. The overload without arguments would gather the references afresh and
        // hide that.
        std::string print_dependencies(const ProjectTracker& tracker)
        {
            const CapturedGlobalLog log;
            tracker.print_dependencies(global_logger());
            return log.text();
        }
    };

    // Gives an entity the way the log shows it, as a quoted path followed by its id, for example
    // "/scene/assembly/red" (#id). It reads the entity, so call it while the entity is still
    // alive.
    std::string ref(const Entity& entity)
    {
        return "\"" + std::string(entity.get_path().c_str()) + "\" (#" + std::to_string(entity.get_uid()) + ")";
    }

    // Holds the two log lines for an entity whose removal frees nothing else. In a cascade, the
    // lines of other entities come between these two, so such a test has to spell out its log.
    std::string removal(const Entity& entity)
    {
        return
            "debug: entity " + ref(entity) + " is not referenced and will be removed.\n" +
            "debug: removing entity " + ref(entity) + "...\n";
    }

    std::size_t count_of(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        // The search resumes one character after the last match, so overlapping matches would
        // count separately.
        for (std::size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1))
            ++count;
        return count;
    }

    TEST_CASE_F(PrintDependencies_GivenNoReference_PrintsTwoEmptyHeaders, Fixture)
    {
        // The headers use the singular for 0 and 1 and the plural from 2 on, as the next tests
        // show.
        EXPECT_EQ(
            "info: --- 0 incoming reference ---\n"
            "info: --- 0 outgoing reference ---\n",
            print_dependencies());
    }

    TEST_CASE_F(PrintDependencies_GivenInputReferences_ListsBothSidesSortedByPath, Fixture)
    {
        add_color(m_assembly, "red");
        const NamingBSDF& bsdf = add_bsdf("bsdf", "red");

        EXPECT_EQ(
            "info: --- 1 incoming reference ---\n"
            "info: " + ref(*m_assembly.colors().get_by_name("red")) + " is referenced by:\n"
            "info:     " + ref(bsdf) + " via its input \"reflectance\"\n"
            "info: --- 1 outgoing reference ---\n"
            "info: " + ref(bsdf) + " has references to:\n"
            "info:     " + ref(*m_assembly.colors().get_by_name("red")) + "\n",
            print_dependencies());

        // This color lives in the scene while the BSDF naming it lives in the assembly, so the
        // name has to be resolved in the enclosing scope.
        add_color(m_scene, "blue");
        const NamingBSDF& other = add_bsdf("another_bsdf", "blue", "bsdf");
        const std::string printed = print_dependencies();

        // Three entities are now referred to, "red", "blue" and "bsdf", but only two BSDFs refer
        // to something. The outgoing count is thus one of referring entities, not of single
        // references, of which there are three.
        EXPECT_TRUE(printed.find("info: --- 3 incoming references ---\n") == 0);
        EXPECT_TRUE(printed.find("info: --- 2 outgoing references ---\n") != std::string::npos);
        // "/scene/assembly/another_bsdf" before "/scene/assembly/bsdf".
        EXPECT_LT(
            printed.find(ref(bsdf) + " has references to:"),
            printed.find(ref(other) + " has references to:"));
        // The search text also fixes the order below the heading: "blue" comes first, although
        // "/scene/assembly/bsdf" would sort before "/scene/blue". Path order therefore doesn't
        // hold for these inner lines.
        EXPECT_TRUE(
            printed.find(
                ref(other) + " has references to:\n"
                "info:     " + ref(*m_scene.colors().get_by_name("blue")) + "\n"
                "info:     " + ref(bsdf) + "\n") != std::string::npos);
    }

    TEST_CASE_F(PrintDependencies_GivenInstances_ListsThemWithoutInputNames, Fixture)
    {
        // The instance is added before the material it names, which works because names are
        // resolved only when the tracker is built.
        add_object_instance("oi", "material");
        add_material("material", "");
        m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("ai", ParamArray(), "assembly"));

        const std::string printed = print_dependencies();

        const ObjectInstance& oi = *m_assembly.object_instances().get_by_name("oi");
        // The four are the material and the object named by "oi", the assembly named by "ai", and
        // "ai" itself, which the scene refers to.
        EXPECT_TRUE(printed.find("info: --- 4 incoming references ---\n") == 0);
        EXPECT_TRUE(
            printed.find(
                "info: " + ref(*m_assembly.materials().get_by_name("material")) + " is referenced by:\n"
                "info:     " + ref(oi) + "\n") != std::string::npos);
        EXPECT_TRUE(
            printed.find(
                "info: " + ref(oi) + " has references to:\n"
                "info:     " + ref(*m_assembly.materials().get_by_name("material")) + "\n"
                "info:     " + ref(*m_assembly.objects().get_by_name("oi_object")) + "\n") != std::string::npos);
        // The scene counts as the referrer of its assembly instances, although no input or
        // parameter names them.
        EXPECT_TRUE(
            printed.find(
                "info: " + ref(m_scene) + " has references to:\n"
                "info:     " + ref(*m_scene.assembly_instances().get_by_name("ai")) + "\n") != std::string::npos);
    }

    TEST_CASE_F(RemoveUnusedEntities_GivenColourNothingNames_RemovesIt, Fixture)
    {
        add_color(m_assembly, "unused");
        // Built before the call, because the color no longer exists afterwards.
        const std::string expected = removal(*m_assembly.colors().get_by_name("unused"));

        EXPECT_EQ(expected, remove_unused_entities());
        EXPECT_EQ(0, m_assembly.colors().size());
    }

    TEST_CASE_F(RemoveUnusedEntities_GivenUnusedMaterial_CascadesToWhatItAloneNamed, Fixture)
    {
        add_color(m_assembly, "red");
        add_bsdf("bsdf", "red");
        add_material("material", "bsdf");

        // All three texts are taken first, since the entities are gone by the time the log is
        // compared.
        const std::string material = ref(*m_assembly.materials().get_by_name("material"));
        const std::string bsdf = ref(*m_assembly.bsdfs().get_by_name("bsdf"));
        const std::string color = ref(*m_assembly.colors().get_by_name("red"));
        const std::string log = remove_unused_entities();

        // Removal goes depth first. Once the material is found unused, its reference to the BSDF
        // no longer counts, and then neither does the BSDF's reference to the color. The entities
        // are announced on the way down, material, BSDF, color, and removed on the way back in the
        // opposite order, so whatever an entity named goes before the entity itself.
        EXPECT_EQ(
            "debug: entity " + material + " is not referenced and will be removed.\n"
            "debug: entity " + bsdf + " is not referenced and will be removed.\n"
            "debug: entity " + color + " is not referenced and will be removed.\n"
            "debug: removing entity " + color + "...\n"
            "debug: removing entity " + bsdf + "...\n"
            "debug: removing entity " + material + "...\n",
            log);

        EXPECT_EQ(0, m_assembly.colors().size());
        EXPECT_EQ(0, m_assembly.bsdfs().size());
        EXPECT_EQ(0, m_assembly.materials().size());
    }

    TEST_CASE(RemoveUnusedEntities_GivenChainInOneContainer_RemovesEachOnceWhateverTheOrder)
    {
        // Both BSDFs share one container, so removing "user" also removes "target" from the
        // container being cleaned. Trying both insertion orders covers a target that lies after
        // its user and one that lies before it. Each pass needs a scene of its own, so the fixture
        // is a local variable here.
        for (const bool user_first : { true, false })
        {
            Fixture fixture;

            // The user names the target through both its inputs.
            if (user_first)
                fixture.add_bsdf("user", "target", "target");
            fixture.add_bsdf("target");
            if (!user_first)
                fixture.add_bsdf("user", "target", "target");

            const std::string log = fixture.remove_unused_entities();

            EXPECT_EQ(0, fixture.m_assembly.bsdfs().size());
            // The searched text starts with "removing entity", so the earlier "will be removed"
            // announcement isn't counted. Because "user" names "target" twice, a count of 1 also
            // shows that two references from one entity don't lead to two removals.
            EXPECT_EQ(1, count_of(log, "removing entity \"/scene/assembly/user\""));
            EXPECT_EQ(1, count_of(log, "removing entity \"/scene/assembly/target\""));
        }
    }

    TEST_CASE_F(RemoveUnusedEntities_KeepsWhatInstancesAndRemainingEntitiesName, Fixture)
    {
        // The color has two users and only one of them goes. It must survive through the chain
        // from "oi" to "material" to "used_bsdf" to "shared", so losing one reference is not
        // enough to remove an entity.
        add_color(m_assembly, "shared");
        add_bsdf("unused_bsdf", "shared");
        add_bsdf("used_bsdf", "shared");
        add_material("material", "used_bsdf");
        add_object_instance("oi", "material");
        m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("ai", ParamArray(), "assembly"));
        // Nothing names the camera, yet it is expected to stay: being unreferenced doesn't lead to
        // removal for every kind of entity.
        m_scene.cameras().insert(auto_release_ptr<Camera>(new scene_test::PinholeCamera("camera", ParamArray())));

        const std::string expected = removal(*m_assembly.bsdfs().get_by_name("unused_bsdf"));
        // The exact comparison also proves that no other entity was announced or removed.
        EXPECT_EQ(expected, remove_unused_entities());

        EXPECT_EQ(1, m_assembly.colors().size());
        EXPECT_EQ(1, m_assembly.bsdfs().size());
        EXPECT_EQ(1, m_assembly.materials().size());
        EXPECT_EQ(1, m_assembly.objects().size());
        EXPECT_EQ(1, m_assembly.object_instances().size());
        EXPECT_EQ(1, m_scene.assembly_instances().size());
        EXPECT_EQ(1, m_scene.assemblies().size());
        EXPECT_EQ(1, m_scene.cameras().size());

        // What is left is all referenced.
        EXPECT_EQ("", remove_unused_entities());
    }

    TEST_CASE_F(RemoveUnusedEntities_GivenSecondCallOnOneTracker_FindsNothingMore, Fixture)
    {
        add_color(m_scene, "red");
        add_bsdf("bsdf", "red");

        ProjectTracker tracker(m_project);
        tracker.remove_unused_entities();

        // Capture starts after the first removal, so its messages stay out of the log. Keeping the
        // same tracker checks that its own records were updated along with the scene; stale ones
        // could make it handle destroyed entities again.
        const CapturedGlobalLog log;
        tracker.remove_unused_entities();

        EXPECT_EQ("", log.text());
        EXPECT_EQ(0, m_scene.colors().size());
        EXPECT_EQ(0, m_assembly.bsdfs().size());
    }

    TEST_CASE_F(Rename_GivenColourNamedThroughAnInput_RewritesTheInputAndKeepsTheColourFindable, Fixture)
    {
        add_color(m_assembly, "red");
        const NamingBSDF& bsdf = add_bsdf("bsdf", "red");
        ColorEntity& color = *m_assembly.colors().get_by_name("red");

        ProjectTracker tracker(m_project);
        tracker.rename(color, "crimson");

        EXPECT_EQ("crimson", std::string(color.get_name()));
        EXPECT_EQ("crimson", std::string(bsdf.get_parameters().strings().get("reflectance")));
        // Comparing addresses shows that the same object was renamed, not replaced. The lookups by
        // the new and the old name show that the container's index followed the change.
        EXPECT_TRUE(m_assembly.colors().get_by_name("crimson") == &color);
        EXPECT_TRUE(m_assembly.colors().get_by_name("red") == nullptr);

        // The scene binds as before.
        InputBinder binder(m_scene);
        // Binding resolves the names in the inputs again, so an input still holding "red" would
        // show up here as an error or as a missing source.
        binder.bind();
        EXPECT_EQ(0, binder.get_error_count());
        EXPECT_TRUE(bsdf.get_inputs().source("reflectance") != nullptr);
    }

    TEST_CASE_F(Rename_GivenTextureOrUnreferencedEntity_RenamesItAlone, Fixture)
    {
        m_scene.textures().insert(
            texture_test::make_texture(
                "texture",
                texture_test::make_canvas(1, 1, 1, 1),
                [](std::size_t, std::size_t) { return Color4f(1.0f); }));
        create_texture_instance("ti", "texture");
        add_color(m_assembly, "unused");

        ProjectTracker tracker(m_project);

        tracker.rename(*m_scene.textures().get_by_name("texture"), "renamed_texture");
        tracker.rename(*m_assembly.colors().get_by_name("unused"), "renamed_color");

        // The texture instance refers to its texture by a name of its own and not through an
        // input, and the rename leaves that name as it was.
        EXPECT_EQ("texture", std::string(m_scene.texture_instances().get_by_name("ti")->get_texture_name()));
        EXPECT_TRUE(m_scene.textures().get_by_name("renamed_texture") != nullptr);
        EXPECT_TRUE(m_assembly.colors().get_by_name("renamed_color") != nullptr);

        // Only the texture instance's reference, under the texture's new path.
        const std::string after = print_dependencies(tracker);
        // The color has no reference on either side, so it appears in neither section of the
        // printout, under its old name or its new one.
        EXPECT_EQ(std::string::npos, after.find("renamed_color"));
        // Position 0 ties the header and the first heading to the start of the text, so the
        // texture is the one entity with incoming references.
        EXPECT_TRUE(after.find("info: --- 1 incoming reference ---\ninfo: \"/scene/renamed_texture\"") == 0);
    }

    TEST_CASE_F(Construction_GivenDuplicateNames_LogsThemOnceAndSeesTheRestAsUnreferenced, Fixture)
    {
        add_color(m_assembly, "twin");
        add_color(m_assembly, "twin");
        // The order of insertion matters: "late" has to come after the second "twin" to be among
        // the names that get no symbol.
        add_color(m_assembly, "late");
        add_bsdf("bsdf", "late");
        add_object_instance("oi", "material");
        add_material("material", "bsdf");

        const CapturedGlobalLog log;
        ProjectTracker tracker(m_project);
        // Checked before the removal, because the log is still being captured and would gain the
        // removal messages. Construction reports the duplicate and still yields a tracker that can
        // be used.
        EXPECT_EQ("error: duplicate entity \"twin\".\n", log.text());

        // The names after the duplicate got no symbol: what the object instance and the
        // entities named by their names is not seen, and only the instance stays.
        tracker.remove_unused_entities();
        // This covers all three colors: both twins, and "late" even though "bsdf" names it.
        EXPECT_EQ(0, m_assembly.colors().size());
        EXPECT_EQ(0, m_assembly.bsdfs().size());
        EXPECT_EQ(0, m_assembly.materials().size());
        EXPECT_EQ(0, m_assembly.objects().size());
        EXPECT_EQ(1, m_assembly.object_instances().size());
    }
}
