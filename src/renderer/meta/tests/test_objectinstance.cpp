/*
 * Follows an object instance from construction through binding to rendering a frame. Helpers build
 * assemblies with objects of chosen material slots, then bind the instance to its object first and
 * to its materials second, since the slots come from the object. Most tests run tables of rows
 * over that sequence and compare names, flags or the exact log text. State that is valid only
 * during a frame is read between on_frame_begin() and the end of the frame on the same recorder.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_ObjectInstance)
{
    typedef std::vector<std::string> Names;

    // An object with the given material slots and, when given, an alpha map.
    class SlottedObject
      : public BoundingBoxObject
    {
      public:
        // Takes ownership of alpha_map, which may be null, and copies the slot names. Callers pass
        // a newly made source and must not delete it.
        SlottedObject(const char* name, const Names& slots, const Source* alpha_map = nullptr)
          : BoundingBoxObject(name, AABB3f(Vector3f(0.0f), Vector3f(1.0f)))
          , m_slots(slots)
          , m_alpha_map(alpha_map)
        {
        }

        std::size_t get_material_slot_count() const override { return m_slots.size(); }
        // The index has to be below the slot count, as the vector does not check it. The returned
        // text lives in m_slots, which is const, so it stays valid as long as the object does.
        const char* get_material_slot(const std::size_t index) const override { return m_slots[index].c_str(); }
        const Source* get_uncached_alpha_map() const override { return m_alpha_map.get(); }

      private:
        const Names                         m_slots;
        const std::unique_ptr<const Source> m_alpha_map;
    };

    // The order of the pairs does not carry over: the dictionary is walked in ascending order of
    // its keys, which matters where an object has no slots and the first name counts.
    StringDictionary mappings(const std::vector<std::pair<const char*, const char*>>& pairs)
    {
        StringDictionary result;
        for (const auto& p : pairs)
            result.insert(p.first, p.second);
        return result;
    }

    // Writes "-" for a null material, so that an empty slot shows up in a comparison by name.
    Names names_of(const MaterialArray& materials)
    {
        Names names;
        for (std::size_t i = 0; i < materials.size(); ++i)
            names.push_back(materials[i] != nullptr ? materials[i]->get_name() : "-");
        return names;
    }

    // The materials that get_material() gives for each slot of the side, and past the end.
    Names names_by_slot(const ObjectInstance& instance, const ObjectInstance::Side side)
    {
        Names names;
        // The bound is deliberately inclusive, to ask for one slot past the end as well: three
        // slots give four names. The front array sets the range for both sides, and the tests
        // expect both arrays to have the same length.
        for (std::size_t i = 0; i <= instance.get_front_materials().size(); ++i)
        {
            const Material* material = instance.get_material(i, side);
            names.push_back(material != nullptr ? material->get_name() : "-");
        }
        return names;
    }

    // Adds the "-" that names_by_slot() reports for the index past the end, so one expected list
    // serves both ways of reading the materials.
    Names with_end(Names names)
    {
        names.push_back("-");
        return names;
    }

    // Binds the instance's object and materials with the scopes from the innermost
    // outwards, then checks them; returns the name of the missing entity, or "".
    std::string bind(ObjectInstance& instance, const std::vector<const Assembly*>& scopes)
    {
        // Drops any earlier object first; otherwise an instance that is bound again would keep the
        // one from its last scope.
        instance.unbind_object();
        // Scopes are offered in order and the first one that knows the name wins, so the innermost
        // has to come first.
        for (const Assembly* scope : scopes)
            instance.bind_object(scope->objects());

        try
        {
            // Throws when no scope had the object. This has to come before the materials are
            // bound, because their slots are those of the object.
            instance.check_object();
            instance.unbind_materials();
            for (const Assembly* scope : scopes)
                instance.bind_materials(scope->materials());
            // Throws for a slot whose mapping names a material that no scope had. A slot without a
            // mapping is no error.
            instance.check_materials();
        }
        catch (const ExceptionUnknownEntity& e)
        {
            // The bindings made up to this point stay in place, and the tests look at them after a
            // failure.
            return e.get_string();
        }

        return "";
    }

    // Creates materials that have a name and nothing else set, which is enough for tests of name
    // lookup.
    void add_materials(Assembly& assembly, const Names& material_names)
    {
        for (const std::string& name : material_names)
            assembly.materials().insert(auto_release_ptr<Material>(new scene_test::TestMaterial(name.c_str())));
    }

    TEST_CASE(BindMaterials_ResolvesEverySlotOnEachSide)
    {
        struct Row
        {
            Names               slots;
            StringDictionary    front;
            StringDictionary    back;
            Names               materials;
            Names               expected_front;
            Names               expected_back;
            std::string         expected_missing;
        };

        // The second row shows a partial failure: "s3" asks for the absent "M9", yet "s1" keeps
        // its "M1". In the rows without slots the materials still get one entry, filled from the
        // first mapping of each side.
        const Row rows[] =
        {
            {
                { "s1", "s2", "s3" }, mappings({ { "s1", "M1" }, { "s3", "M3" } }), StringDictionary(),
                { "M1", "M3" }, { "M1", "-", "M3" }, { "-", "-", "-" }, ""
            },
            {
                { "s1", "s2", "s3" }, mappings({ { "s1", "M1" }, { "s3", "M9" } }), StringDictionary(),
                { "M1", "M3" }, { "M1", "-", "-" }, { "-", "-", "-" }, "M9"
            },
            {
                // Without slots, the first slot name in ascending order counts.
                {}, mappings({ { "x", "M2" }, { "a", "M1" } }), StringDictionary(),
                { "M1", "M2" }, { "M1" }, { "-" }, ""
            },
            {
                {}, StringDictionary(), mappings({ { "z", "M2" } }),
                { "M2" }, { "-" }, { "M2" }, ""
            },
            {
                // A mapping of a slot the object lacks has no effect.
                { "s1" }, mappings({ { "unknown", "M9" } }), mappings({ { "s1", "M1" } }),
                { "M1" }, { "-" }, { "M1" }, ""
            },
            {
                // The front side is checked first.
                { "s1" }, mappings({ { "s1", "Mf" } }), mappings({ { "s1", "Mb" } }),
                {}, { "-" }, { "-" }, "Mf"
            }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            assembly->objects().insert(auto_release_ptr<Object>(new SlottedObject("object", row.slots)));
            add_materials(*assembly, row.materials);
            // Inserting hands the instance over to the assembly, so it is fetched back by index on
            // the next line.
            assembly->object_instances().insert(scene_test::make_object_instance("inst", "object", row.front, row.back));
            ObjectInstance& instance = *assembly->object_instances().get_by_index(0);

            // This call does the binding, so it has to come before the checks that read the
            // materials.
            EXPECT_EQ(row.expected_missing, bind(instance, { assembly.get() }));
            EXPECT_EQ(row.expected_front, names_of(instance.get_front_materials()));
            EXPECT_EQ(row.expected_back, names_of(instance.get_back_materials()));
            // Reads the same materials through get_material(), whose answer has to agree with the
            // arrays, and be null past the end.
            EXPECT_EQ(with_end(row.expected_front), names_by_slot(instance, ObjectInstance::FrontSide));
            EXPECT_EQ(with_end(row.expected_back), names_by_slot(instance, ObjectInstance::BackSide));
        }
    }

    TEST_CASE(GetMaterial_FollowsARebindingToAnObjectOfOtherSlots)
    {
        // The same object name: one slot in one assembly, three in the other; the
        // instance is bound with three slots, then one, then three again.
        auto_release_ptr<Assembly> one = AssemblyFactory().create("one", ParamArray());
        one->objects().insert(auto_release_ptr<Object>(new SlottedObject("object", { "s1" })));
        add_materials(*one, { "M1", "M3" });

        auto_release_ptr<Assembly> three = AssemblyFactory().create("three", ParamArray());
        three->objects().insert(auto_release_ptr<Object>(new SlottedObject("object", { "s1", "s2", "s3" })));
        add_materials(*three, { "M1", "M3" });

        // The instance lives in the first assembly even while bound to the object of the other, so
        // both have to stay alive through the loop. Its mappings name slots that the one-slot
        // object does not have.
        one->object_instances().insert(
            scene_test::make_object_instance("inst", "object", mappings({ { "s1", "M1" }, { "s3", "M3" } }), mappings({ { "s2", "M1" } })));
        ObjectInstance& instance = *one->object_instances().get_by_index(0);

        // Going down to one slot shows that no material of the larger object lingers; going back
        // up shows that the dropped ones are found again.
        const bool sequence[] = { true, false, true };
        for (const bool three_slots : sequence)
        {
            ASSERT_EQ(std::string(), bind(instance, { three_slots ? three.get() : one.get() }));

            // With three slots "s2" has no front mapping, which gives M1, -, M3 and then the end.
            // With one slot the index 1 is already past the end, although "s3" is still mapped.
            EXPECT_EQ(three_slots ? Names({ "M1", "-", "M3", "-" }) : Names({ "M1", "-" }), names_by_slot(instance, ObjectInstance::FrontSide));
            // Only "s2" is mapped on the back. With one slot that mapping has nowhere to go, so
            // nothing is left on this side.
            EXPECT_EQ(three_slots ? Names({ "-", "M1", "-", "-" }) : Names({ "-", "-" }), names_by_slot(instance, ObjectInstance::BackSide));
        }
    }

    TEST_CASE(Binding_SearchesFromTheInnermostAssemblyOutwards)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();

        // outer holds the object and the materials M1 and M2; inner, inside outer, holds
        // its own M1 and the instance.
        auto_release_ptr<Assembly> outer = AssemblyFactory().create("outer", ParamArray());
        outer->objects().insert(auto_release_ptr<Object>(new SlottedObject("object", { "s1", "s2" })));
        add_materials(*outer, { "M1", "M2" });

        auto_release_ptr<Assembly> inner = AssemblyFactory().create("inner", ParamArray());
        add_materials(*inner, { "M1" });
        inner->object_instances().insert(
            scene_test::make_object_instance("inst", "object", mappings({ { "s1", "M1" }, { "s2", "M2" } })));

        // References are taken now because the inserts below hand the assemblies over, after which
        // the owning pointers can no longer be used to reach them.
        Assembly& inner_ref = *inner;
        Assembly& outer_ref = *outer;
        ObjectInstance& instance = *inner->object_instances().get_by_index(0);
        outer->assemblies().insert(inner);
        scene->assemblies().insert(outer);

        // No binding has been done yet: find_object() climbs through the parents, so it works only
        // once the assemblies are nested. The object is missing in the inner assembly and is found
        // in the outer one.
        EXPECT_EQ(outer_ref.objects().get_by_name("object"), instance.find_object());
        // Slot index 1 is "s2" of the object found in the outer assembly, and its front mapping
        // says "M2".
        EXPECT_EQ(std::string("M2"), instance.get_material_name(1, ObjectInstance::FrontSide));

        EXPECT_EQ("", bind(instance, { &inner_ref, &outer_ref }));
        EXPECT_EQ(outer_ref.objects().get_by_name("object"), instance.get_object());
        // Both assemblies hold a material called "M1", so only a comparison of pointers can tell
        // that the inner one was chosen.
        EXPECT_EQ(static_cast<const Material*>(inner_ref.materials().get_by_name("M1")), instance.get_front_materials()[0]);
        // The inner assembly has no "M2", so the search goes on to the outer one.
        EXPECT_EQ(static_cast<const Material*>(outer_ref.materials().get_by_name("M2")), instance.get_front_materials()[1]);
    }

    TEST_CASE(FindObject_StopsAtTheFirstAncestorThatIsNoAssembly)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        assembly->object_instances().insert(
            scene_test::make_object_instance("inst", "object", mappings({ { "s1", "M1" } })));
        const ObjectInstance& instance = *assembly->object_instances().get_by_index(0);
        scene->assemblies().insert(assembly);

        // The only assembly has no such object and its parent is the scene, where the search ends
        // with null.
        EXPECT_EQ(static_cast<Object*>(nullptr), instance.find_object());
        // The mapping of "s1" exists, but slot 0 cannot be turned into a name without the object,
        // so the result is null.
        EXPECT_EQ(static_cast<const char*>(nullptr), instance.get_material_name(0, ObjectInstance::FrontSide));
        // Without an object there is nothing to bound, and the box comes back invalid instead of
        // empty at the origin.
        EXPECT_EQ(AABB3f::invalid(), instance.compute_parent_bbox());
    }

    TEST_CASE(GetMaterialName_ReadsTheMappingsOfTheSide)
    {
        struct Row
        {
            Names                   slots;
            std::size_t             slot_index;
            // An int rather than the enumeration, so that a row can hold the out-of-range side 7.
            int                     side;
            const char*             expected;
        };

        // Slot 1 has no front mapping, so its front name is null and is not borrowed from the
        // back, where "s2" maps to "B2".
        const Row rows[] =
        {
            { { "s1", "s2" }, 0, ObjectInstance::FrontSide, "F1" },
            { { "s1", "s2" }, 1, ObjectInstance::FrontSide, nullptr },
            { { "s1", "s2" }, 0, ObjectInstance::BackSide, "B1" },
            { { "s1", "s2" }, 1, 7, "B2" },                // any side but the front is the back
            { {}, 0, ObjectInstance::FrontSide, "F1" },     // the first slot name is "s1"
            { {}, 0, ObjectInstance::BackSide, "B1" }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            assembly->objects().insert(auto_release_ptr<Object>(new SlottedObject("object", row.slots)));
            assembly->object_instances().insert(
                scene_test::make_object_instance(
                    "inst",
                    "object",
                    mappings({ { "s1", "F1" } }),
                    mappings({ { "s2", "B2" }, { "s1", "B1" } })));

            // Names the material from the mappings alone: no materials are inserted and nothing is
            // bound, so "F1" and the others need not exist.
            const char* name =
                assembly->object_instances().get_by_index(0)->get_material_name(
                    row.slot_index,
                    static_cast<ObjectInstance::Side>(row.side));

            // A std::string must not be built from a null pointer, so null is shown as a marker
            // text on both sides.
            EXPECT_EQ(std::string(row.expected != nullptr ? row.expected : "<null>"), name != nullptr ? name : "<null>");
        }
    }

    TEST_CASE(Construction_ReadsTheRenderControls)
    {
        struct Row
        {
            ParamArray                      params;
            std::int8_t                     medium_priority;
            ObjectInstance::RayBiasMethod   ray_bias_method;
            double                          ray_bias_distance;
            bool                            flip_normals;
            VisibilityFlags::Type           vis_flags;
            std::string                     expected_log;
        };

        // The path is "/inst" because the instance is created on its own, outside an assembly.
        const std::string context = "error: while defining object instance \"/inst\": ";

        // The priorities -128 and 127 are the ends of the 8-bit range. 128 is one too many and is
        // rejected with a logged error instead of wrapping to -128. A value that is rejected falls
        // back to its default and construction goes on. In the visibility row only diffuse is
        // switched off, and the flags not mentioned stay on.
        const Row rows[] =
        {
            { ParamArray(), 0, ObjectInstance::RayBiasMethodNone, 0.0, false, VisibilityFlags::AllRays, "" },
            {
                ParamArray()
                    .insert("medium_priority", "-128")
                    .insert("ray_bias_method", "outgoing_direction")
                    .insert("ray_bias_distance", "0.25")
                    .insert("flip_normals", "true")
                    .insert("visibility", ParamArray().insert("diffuse", "false")),
                -128, ObjectInstance::RayBiasMethodOutgoingDirection, 0.25, true,
                VisibilityFlags::AllRays & ~VisibilityFlags::DiffuseRay, ""
            },
            {
                ParamArray().insert("medium_priority", "127").insert("ray_bias_method", "normal"),
                127, ObjectInstance::RayBiasMethodNormal, 0.0, false, VisibilityFlags::AllRays, ""
            },
            {
                ParamArray().insert("medium_priority", "128"),
                0, ObjectInstance::RayBiasMethodNone, 0.0, false, VisibilityFlags::AllRays,
                context + "invalid value \"128\" for parameter \"medium_priority\"; continuing using value \"0\".\n"
            },
            {
                ParamArray().insert("medium_priority", "high"),
                0, ObjectInstance::RayBiasMethodNone, 0.0, false, VisibilityFlags::AllRays,
                context + "invalid value \"high\" for parameter \"medium_priority\"; continuing using value \"0\".\n"
            },
            {
                ParamArray().insert("ray_bias_method", "sideways"),
                0, ObjectInstance::RayBiasMethodNone, 0.0, false, VisibilityFlags::AllRays,
                context + "invalid value \"sideways\" for parameter \"ray_bias_method\"; continuing using value \"none\".\n"
            }
        };

        for (const Row& row : rows)
        {
            // Declared outside the lambda so that it survives the capture: the parameters are
            // read, and the errors logged, while the instance is being made.
            auto_release_ptr<ObjectInstance> instance;

            const std::string log =
                global_log_test::logged(
                    [&]() { instance = scene_test::make_object_instance("inst", "object", {}, {}, row.params); });

            EXPECT_EQ(row.medium_priority, instance->get_medium_priority());
            EXPECT_EQ(row.ray_bias_method, instance->get_ray_bias_method());
            EXPECT_EQ(row.ray_bias_distance, instance->get_ray_bias_distance());
            EXPECT_EQ(row.flip_normals, instance->must_flip_normals());
            EXPECT_EQ(row.vis_flags, instance->get_vis_flags());
            // Compares the whole captured text, so an extra message for a valid row would fail as
            // well as a missing one.
            EXPECT_EQ(row.expected_log, log);
        }
    }

    TEST_CASE(IsInSameSSSSet_NeedsTheSameInstanceOrTheSameNonEmptySet)
    {
        // Null leaves the parameter out, while "" sets it to an empty string; both have to mean
        // "no set". The instances all share one name, which shows that the name plays no part.
        const auto make = [](const char* set)
        {
            ParamArray params;
            if (set != nullptr)
                params.insert("sss_set_id", set);
            return scene_test::make_object_instance("inst", "object", {}, {}, params);
        };

        const auto_release_ptr<ObjectInstance> a1 = make("a");
        const auto_release_ptr<ObjectInstance> a2 = make("a");
        const auto_release_ptr<ObjectInstance> b = make("b");
        const auto_release_ptr<ObjectInstance> none1 = make(nullptr);
        const auto_release_ptr<ObjectInstance> none2 = make("");

        EXPECT_TRUE(a1->is_in_same_sss_set(*a2));
        EXPECT_FALSE(a1->is_in_same_sss_set(*b));
        // Two instances without a set are not grouped together, even though their set names are
        // equal.
        EXPECT_FALSE(none1->is_in_same_sss_set(*none2));
        // An instance always belongs with itself, with or without a set.
        EXPECT_TRUE(none1->is_in_same_sss_set(*none1));
        EXPECT_FALSE(a1->is_in_same_sss_set(*none1));
    }

    TEST_CASE(OnFrameBegin_NotesWhetherTheTransformMirrorsSpace)
    {
        struct Row
        {
            Matrix4d    matrix;
            bool        expected;
        };

        // What counts is the sign of the determinant. One negative axis gives -1 and mirrors
        // space; two give (-1) * (-1) * 1 = 1, which is only a rotation.
        const Row rows[] =
        {
            { Matrix4d::identity(), false },
            { Matrix4d::make_scaling(Vector3d(-1.0, 1.0, 1.0)), true },
            { Matrix4d::make_scaling(Vector3d(-1.0, -1.0, 1.0)), false },
            { Matrix4d::make_rotation_y(2.0), false }
        };

        const auto_release_ptr<Project> project = scene_test::make_project();

        for (const Row& row : rows)
        {
            auto_release_ptr<ObjectInstance> instance =
                scene_test::make_object_instance("inst", "object", {}, {}, ParamArray(), scene_test::make_transform(row.matrix));

            // A fresh recorder for each row, so that ending the frame concerns this instance
            // alone.
            OnFrameBeginRecorder recorder;
            EXPECT_TRUE(instance->on_frame_begin(*project, nullptr, recorder));
            // Read after on_frame_begin(), which works the flag out from the transform.
            EXPECT_EQ(row.expected, instance->transform_swaps_handedness());
            recorder.on_frame_end(*project);
        }
    }

    // An assembly holding the object, the materials "A" (alpha map of the given value,
    // none when negative) and "B", and the instance "inst" mapping the slot "s" to the
    // named front and back materials; everything bound.
    struct ShadedInstance
    {
        auto_release_ptr<Assembly>  m_assembly;
        // Points into m_assembly, which owns the instance, so it is valid only as long as this
        // struct holds the assembly.
        ObjectInstance*             m_instance;
        std::string                 m_missing;      // what binding could not find

        // A negative alpha means no alpha map at all; 0 would already make one. front_alpha always
        // goes to material "A", whichever side that is mapped to, so with "B" in front and "A"
        // behind it acts on the back.
        ShadedInstance(
            const float     front_alpha,
            const char*     front,
            const char*     back,
            const float     object_alpha = -1.0f,
            const bool      with_volume_on_a = false)
          : m_assembly(AssemblyFactory().create("assembly", ParamArray()))
        {
            // The object takes over the new source and deletes it along with itself.
            m_assembly->objects().insert(
                auto_release_ptr<Object>(
                    new SlottedObject(
                        "object",
                        { "s" },
                        object_alpha >= 0.0f ? new ScalarSource(object_alpha) : nullptr)));

            // The plain pointer is kept because the material may need the volume after the
            // assembly has taken it over. The volume is inserted for all instances but attached to
            // "A" only on request.
            Volume* volume = new scene_test::Modeled<scene_test::InertVolume>("test_volume", "volume", ParamArray());
            m_assembly->volumes().insert(auto_release_ptr<Volume>(volume));

            // "A" is set up through a plain pointer before being handed to the assembly, since its
            // options are methods of the test class.
            scene_test::TestMaterial* a = new scene_test::TestMaterial("A");
            if (front_alpha >= 0.0f)
                a->with_alpha_map(front_alpha);
            if (with_volume_on_a)
                a->with_volume(*volume);
            m_assembly->materials().insert(auto_release_ptr<Material>(a));
            m_assembly->materials().insert(auto_release_ptr<Material>(new scene_test::TestMaterial("B")));

            m_assembly->object_instances().insert(
                scene_test::make_object_instance("inst", "object", mappings({ { "s", front } }), mappings({ { "s", back } })));
            m_instance = m_assembly->object_instances().get_by_index(0);

            // Binding comes last, when object, materials and instance are all in the assembly. A
            // failure is only recorded here, so the tests check that m_missing is empty before
            // they use the instance.
            m_missing = bind(*m_instance, { m_assembly.get() });
        }
    };

    TEST_CASE(Queries_LookAtTheObjectAndBothSides)
    {
        struct Row
        {
            float       front_alpha;
            const char* front;
            const char* back;
            float       object_alpha;
            bool        volume_on_a;
            bool        expected_alpha_mapping;
            bool        expected_media;
        };

        // The alpha map and the volume sit on "A", so swapping the names moves them from the front
        // to the back, and either side is enough for a yes. A map that is uniformly 1 does not
        // count as alpha mapping, on a material or on the object.
        const Row rows[] =
        {
            { -1.0f, "B", "B", -1.0f, false, false, false },
            { 0.5f, "A", "B", -1.0f, false, true, false },
            { 0.5f, "B", "A", -1.0f, false, true, false },
            { 1.0f, "A", "A", -1.0f, false, false, false },     // uniformly opaque
            { -1.0f, "B", "B", 0.5f, false, true, false },      // the object's own alpha map
            { -1.0f, "B", "B", 1.0f, false, false, false },
            { -1.0f, "A", "B", -1.0f, true, false, true },
            { -1.0f, "B", "A", -1.0f, true, false, true }
        };

        for (const Row& row : rows)
        {
            // The first argument belongs to material "A", so a value given in a row that maps "B"
            // on both sides would have no effect.
            const ShadedInstance shaded(row.front_alpha, row.front, row.back, row.object_alpha, row.volume_on_a);
            ASSERT_EQ("", shaded.m_missing);

            EXPECT_EQ(row.expected_alpha_mapping, shaded.m_instance->uses_alpha_mapping());
            EXPECT_EQ(row.expected_media, shaded.m_instance->has_participating_media());
        }
    }

    TEST_CASE(HasNoAlphaMap_HoldsOnlyWithinAFrameWithoutAnyAlphaMap)
    {
        struct Row
        {
            float       front_alpha;
            const char* front;
            const char* back;
            float       object_alpha;
            bool        expected_in_frame;
        };

        // This is stricter than uses_alpha_mapping(): a uniform value of 1 counts as a map here,
        // though not there. So for such an instance both queries answer false.
        const Row rows[] =
        {
            { -1.0f, "B", "B", -1.0f, true },
            { -1.0f, "A", "B", -1.0f, true },
            { 0.5f, "A", "B", -1.0f, false },
            { 0.5f, "B", "A", -1.0f, false },
            { 1.0f, "A", "A", -1.0f, false },       // a uniformly opaque map is still a map
            { -1.0f, "B", "B", 0.5f, false }        // the object's own alpha map
        };

        const auto_release_ptr<Project> project = scene_test::make_project();

        for (const Row& row : rows)
        {
            const ShadedInstance shaded(row.front_alpha, row.front, row.back, row.object_alpha);
            ASSERT_EQ("", shaded.m_missing);
            // False even for rows without a map: outside a frame the answer is not known, and
            // false commits to nothing.
            EXPECT_FALSE(shaded.m_instance->has_no_alpha_map());

            OnFrameBeginRecorder recorder;
            // Ties the answer to this frame; the recorder has to be kept so that the same frame
            // can be ended below.
            EXPECT_TRUE(shaded.m_instance->on_frame_begin(*project, shaded.m_assembly.get(), recorder));
            EXPECT_EQ(row.expected_in_frame, shaded.m_instance->has_no_alpha_map());

            recorder.on_frame_end(*project);
            // Ending the frame withdraws the answer, so it cannot be carried over to a later frame
            // in which the materials may differ.
            EXPECT_FALSE(shaded.m_instance->has_no_alpha_map());
        }
    }

    TEST_CASE(OnFrameBegin_WarnsAboutAlphaMappingWithDifferentMaterialsOnEachSide)
    {
        struct Row
        {
            float       front_alpha;
            const char* front;
            const char* back;
            float       object_alpha;
            bool        expected_warning;
        };

        // A warning needs two things at once: different materials on the two sides, and alpha
        // mapping that comes from a material. The first row lacks the difference; the rows with -1
        // or 1 for "A" lack the mapping, since a uniformly opaque map does not count.
        const Row rows[] =
        {
            { 0.5f, "A", "A", -1.0f, false },
            { 0.5f, "A", "B", -1.0f, true },
            { 0.5f, "B", "A", -1.0f, true },
            { -1.0f, "A", "B", -1.0f, false },
            { 1.0f, "A", "B", -1.0f, false },
            { -1.0f, "A", "B", 0.5f, false }     // the object's alpha map is the same on both sides
        };

        const auto_release_ptr<Project> project = scene_test::make_project();

        for (const Row& row : rows)
        {
            const ShadedInstance shaded(row.front_alpha, row.front, row.back, row.object_alpha);
            ASSERT_EQ("", shaded.m_missing);

            OnFrameBeginRecorder recorder;
            // Only on_frame_begin() runs inside the capture, so messages from building and binding
            // the instance cannot slip into the log.
            const std::string log =
                global_log_test::logged(
                    [&]() { EXPECT_TRUE(shaded.m_instance->on_frame_begin(*project, shaded.m_assembly.get(), recorder)); });
            recorder.on_frame_end(*project);

            // The path includes the assembly here because the instance was inserted into one. Rows
            // without a warning require an empty log.
            EXPECT_EQ(
                row.expected_warning
                    ? "warning: while preparing object instance \"/assembly/inst\" for rendering a frame: "
                      "object instance uses alpha mapping on one side (or both) but materials are different on "
                      "front and back faces; this may lead to unexpected or unphysical results since the "
                      "direction of shadow rays is unpredictable.\n"
                    : "",
                log);
        }
    }

    TEST_CASE(Signature_ChangesWithTheMappingsAndTheBoundObject)
    {
        // Front and back start out different, so that assigning "A" to the back below is a real
        // change.
        const ShadedInstance shaded(-1.0f, "A", "B");
        ASSERT_EQ("", shaded.m_missing);
        ObjectInstance& instance = *shaded.m_instance;
        const Object& object = *instance.get_object();

        const std::uint64_t bound = instance.compute_signature();
        // The qualified call skips the override and gives the signature without the object. The
        // order of the two arguments has to match the one used by the instance.
        EXPECT_EQ(combine_signatures(instance.Entity::compute_signature(), object.compute_signature()), bound);

        instance.unbind_object();
        const std::uint64_t unbound = instance.compute_signature();
        // Without an object only the part of the entity itself remains, so binding and unbinding
        // are both visible in the signature.
        EXPECT_EQ(instance.Entity::compute_signature(), unbound);
        EXPECT_NEQ(bound, unbound);

        // Replaces "B" by "A" on the back. The object stays unbound from here on, so the change in
        // signature can only come from the mappings.
        instance.assign_material("s", ObjectInstance::BackSide, "A");
        EXPECT_EQ(std::string("A"), instance.get_back_material_mappings().get("s"));
        EXPECT_NEQ(unbound, instance.compute_signature());

        // Taken again after the assignment, so that the next comparison isolates the effect of
        // removing the front mapping.
        const std::uint64_t assigned = instance.compute_signature();
        instance.unassign_material("s", ObjectInstance::FrontSide);
        EXPECT_TRUE(instance.get_front_material_mappings().empty());
        EXPECT_NEQ(assigned, instance.compute_signature());

        // The back still maps "s" to "A" at this point, so there is something to clear.
        instance.clear_back_materials();
        EXPECT_TRUE(instance.get_back_material_mappings().empty());
    }

    TEST_CASE(AssignMaterial_InsertsOrReplacesTheMappingOfTheSlot)
    {
        auto_release_ptr<ObjectInstance> instance =
            scene_test::make_object_instance("inst", "object", mappings({ { "s1", "A" } }));

        // "s2" has no mapping yet and is added. The next call finds "s1" mapped to "A" and
        // replaces it by "C" instead of adding a second entry.
        instance->assign_material("s2", ObjectInstance::FrontSide, "B");
        instance->assign_material("s1", ObjectInstance::FrontSide, "C");
        instance->assign_material("s1", ObjectInstance::BackSide, "D");

        // The front ends with two entries and the back with one: assigning "D" to "s1" on the back
        // leaves the front's "C" alone. Neither call needs a bound object, so slot names are
        // accepted as given.
        EXPECT_TRUE(mappings({ { "s1", "C" }, { "s2", "B" } }) == instance->get_front_material_mappings());
        EXPECT_TRUE(mappings({ { "s1", "D" } }) == instance->get_back_material_mappings());
    }
}
