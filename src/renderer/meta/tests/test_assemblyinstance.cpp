/*
 * Checks how an assembly instance finds the assembly it names, reads its visibility flags and uses
 * its transform keys. The name lookup cases build a small nested scene in which two assemblies may
 * share the name "target" but differ in size, so both a pointer and a bounding box tell which one
 * was found. Binding is tested as a sequence: unbind, bind against one scope after another from
 * the inside out, then check. The transform cases give keys that are out of time order or cannot
 * be interpolated, and follow them through bounding, render begin and frame begin. Log text is
 * captured and compared in full, so a change of wording in a message fails here.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_AssemblyInstance)
{
    Transformd translation(const double x)
    {
        return Transformd(Matrix4d::make_translation(Vector3d(x, 0.0, 0.0)));
    }

    // The scene holds "target" when in_scene, and the assembly "holder", which holds the
    // instance "inst" of "target" and, when in_holder, its own "target".
    struct NestedScene
    {
        // Owns the whole hierarchy. The two raw pointers below point into it and are good only as
        // long as this struct lives.
        auto_release_ptr<Scene> m_scene;
        Assembly*               m_holder;
        AssemblyInstance*       m_instance;

        // Fills the holder before handing it to the scene. The raw pointers are taken while the
        // auto_release_ptrs still own their entities, because insert() takes the ownership over
        // and the local pointers must not be used after it.
        NestedScene(const bool in_scene, const bool in_holder)
          : m_scene(SceneFactory::create())
        {
            auto_release_ptr<Assembly> holder = AssemblyFactory().create("holder", ParamArray());
            m_holder = holder.get();

            auto_release_ptr<AssemblyInstance> instance = AssemblyInstanceFactory::create("inst", ParamArray(), "target");
            m_instance = instance.get();
            holder->assembly_instances().insert(instance);

            // The two targets differ in size, 2 in the holder and 1 in the scene, so that a
            // bounding box alone reveals which of them the instance resolved to.
            if (in_holder)
                holder->assemblies().insert(make_target(2.0f));
            if (in_scene)
                m_scene->assemblies().insert(make_target(1.0f));

            m_scene->assemblies().insert(holder);
        }

        // A "target" whose content is bounded by [0, size] on every axis.
        static auto_release_ptr<Assembly> make_target(const float size)
        {
            auto_release_ptr<Assembly> target = AssemblyFactory().create("target", ParamArray());
            target->objects().insert(
                auto_release_ptr<Object>(new BoundingBoxObject("object", AABB3f(Vector3f(0.0f), Vector3f(size)))));
            // Without an object instance the object would add nothing to the assembly's bounds,
            // since objects are placed through their instances.
            target->object_instances().insert(scene_test::make_object_instance("object_inst", "object"));
            return target;
        }

        Assembly* target_in_scene() const { return m_scene->assemblies().get_by_name("target"); }
        Assembly* target_in_holder() const { return m_holder->assemblies().get_by_name("target"); }
    };

    TEST_CASE(FindAssembly_SearchesFromTheParentOutwards)
    {
        struct Row
        {
            bool    in_scene;
            bool    in_holder;
            float   expected_size;      // 0 when nothing is found
        };

        // The first row is the one that settles precedence: both scopes hold the name, and the
        // size of 2 shows that the holder's own assembly wins over the scene's.
        const Row rows[] =
        {
            { true, true, 2.0f },
            { true, false, 1.0f },
            { false, true, 2.0f },
            { false, false, 0.0f }
        };

        for (const Row& row : rows)
        {
            const NestedScene nested(row.in_scene, row.in_holder);

            // Follows the same order as the lookup under test, the holder before the scene.
            const Assembly* expected =
                row.in_holder ? nested.target_in_holder() :
                row.in_scene ? nested.target_in_scene() :
                nullptr;

            EXPECT_EQ(expected, nested.m_instance->find_assembly());
            // The pointer and the box are checked separately, as they come from two methods that
            // must agree. With no assembly found, the box is the invalid one rather than an empty
            // box at the origin.
            EXPECT_EQ(
                row.expected_size > 0.0f ? AABB3f(Vector3f(0.0f), Vector3f(row.expected_size)) : AABB3f::invalid(),
                nested.m_instance->compute_parent_bbox());
        }
    }

    TEST_CASE(Binding_KeepsTheFirstScopeThatHoldsTheName)
    {
        const NestedScene nested(true, true);
        // A const NestedScene fixes the pointer, not the instance behind it, so the instance can
        // still be bound and unbound.
        AssemblyInstance& instance = *nested.m_instance;

        instance.unbind_assembly();
        // The scopes are offered innermost first. The second call finds the instance already bound
        // and must leave it so, although the scene holds a "target" too.
        instance.bind_assembly(nested.m_holder->assemblies());
        instance.bind_assembly(nested.m_scene->assemblies());
        instance.check_assembly();
        EXPECT_EQ(nested.target_in_holder(), instance.get_assembly());

        instance.unbind_assembly();
        EXPECT_EQ(static_cast<const Assembly*>(nullptr), instance.get_assembly());

        // Once unbound, the instance accepts the scene's assembly, which shows that the earlier
        // result came from the order of the calls and not from a preference for the holder.
        instance.bind_assembly(nested.m_scene->assemblies());
        EXPECT_EQ(nested.target_in_scene(), instance.get_assembly());
    }

    TEST_CASE(CheckAssembly_GivenNoScopeHoldingTheName_ThrowsNamingItAndTheInstance)
    {
        const NestedScene nested(false, false);
        AssemblyInstance& instance = *nested.m_instance;

        instance.unbind_assembly();
        instance.bind_assembly(nested.m_holder->assemblies());
        instance.bind_assembly(nested.m_scene->assemblies());

        try
        {
            instance.check_assembly();
            // Reached only when check_assembly() returns normally, which makes a missing exception
            // a failure. An exception of another type is not caught here.
            EXPECT_TRUE(false);
        }
        catch (const ExceptionUnknownEntity& e)
        {
            EXPECT_EQ(std::string("target"), e.get_string());
            EXPECT_EQ(std::string("/scene/holder/inst"), e.get_context_path());
        }
    }

    TEST_CASE(VisibilityFlags_ComeFromTheVisibilityBlock)
    {
        struct Row
        {
            ParamArray              params;
            VisibilityFlags::Type   expected_flags;
            std::string             expected_log;
        };

        // The second row puts "camera" outside the "visibility" block, where it has no effect. In
        // the third, "false" and "off" both clear their flag. In the last, an unreadable value is
        // reported and the flag keeps its default of true, so the result is still AllRays.
        const Row rows[] =
        {
            { ParamArray(), VisibilityFlags::AllRays, "" },
            { ParamArray().insert("camera", "false"), VisibilityFlags::AllRays, "" },
            {
                ParamArray().insert("visibility", ParamArray().insert("camera", "false").insert("shadow", "off")),
                VisibilityFlags::AllRays & ~(VisibilityFlags::CameraRay | VisibilityFlags::ShadowRay),
                ""
            },
            {
                ParamArray().insert("visibility", ParamArray().insert("light", "maybe")),
                VisibilityFlags::AllRays,
                "error: while defining assembly instance \"/inst\": invalid value \"maybe\" for parameter "
                "\"light\"; continuing using value \"true\".\n"
            }
        };

        for (const Row& row : rows)
        {
            VisibilityFlags::Type flags = 0;

            const std::string log =
                global_log_test::logged(
                    [&]()
                    {
                        // The temporary instance is destroyed at the end of this statement, so the
                        // flags are copied out to the enclosing scope.
                        flags = AssemblyInstanceFactory::create("inst", row.params, "assembly")->get_vis_flags();
                    });

            EXPECT_EQ(row.expected_flags, flags);
            EXPECT_EQ(row.expected_log, log);
        }
    }

    // Takes degrees and converts them to radians for the matrix: 120 becomes about 2.094.
    Transformd rotation_z(const double degrees)
    {
        return Transformd(Matrix4d::make_rotation_z(degrees * 3.141592653589793 / 180.0));
    }

    TEST_CASE(TransformSequences_ArePreparedBeforeTheSceneIsBoundedOrRendered)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        Scene& scene = *project->get_scene();

        // scene -> outer_inst -> outer -> inner_inst -> inner, which holds a unit box.
        auto_release_ptr<Assembly> inner = AssemblyFactory().create("inner", ParamArray());
        inner->objects().insert(auto_release_ptr<Object>(new BoundingBoxObject("object", AABB3f(Vector3f(0.0f), Vector3f(1.0f)))));
        inner->object_instances().insert(scene_test::make_object_instance("object_inst", "object"));

        auto_release_ptr<Assembly> outer = AssemblyFactory().create("outer", ParamArray());
        outer->assemblies().insert(inner);
        outer->assembly_instances().insert(AssemblyInstanceFactory::create("inner_inst", ParamArray(), "inner"));
        // References to the inner instance and to the outer assembly are taken before the scene
        // receives "outer", since the local pointer gives up its ownership there.
        AssemblyInstance& inner_instance = *outer->assembly_instances().get_by_name("inner_inst");
        const Assembly& outer_ref = *outer;
        scene.assemblies().insert(outer);

        scene.assembly_instances().insert(AssemblyInstanceFactory::create("outer_inst", ParamArray(), "outer"));
        AssemblyInstance& outer_instance = *scene.assembly_instances().get_by_name("outer_inst");

        // The inner box moves by 10 along x, the latest key given first. The outer
        // instance turns by 240 degrees about z, its middle key given last: paired in
        // the order given, its keys would sweep another arc.
        inner_instance.transform_sequence().set_transform(1.0f, translation(10.0));
        inner_instance.transform_sequence().set_transform(0.0f, translation(0.0));
        outer_instance.transform_sequence().set_transform(0.0f, rotation_z(0.0));
        outer_instance.transform_sequence().set_transform(2.0f, rotation_z(240.0));
        outer_instance.transform_sequence().set_transform(1.0f, rotation_z(120.0));

        // The copy is prepared in place of the original, which has to stay unprepared for the
        // checks of compute_bbox() below.
        TransformSequence time_ordered(outer_instance.transform_sequence());
        ASSERT_TRUE(time_ordered.prepare());
        const AABB3f outer_local_bbox = outer_ref.compute_local_bbox();
        const AABB3f expected_bbox = time_ordered.to_parent(outer_local_bbox);
        // Guards the test itself: if the unprepared sequence gave the same box, the comparisons
        // that follow could not tell sorted keys from unsorted ones.
        ASSERT_NEQ(expected_bbox, outer_instance.transform_sequence().to_parent(outer_local_bbox));
        // The unit box spans 0 to 1 in x and moves by 10, so its sweep reaches from 0 to 11, while
        // y and z stay within 0 to 1.
        EXPECT_EQ(AABB3f(Vector3f(0.0f), Vector3f(11.0f, 1.0f, 1.0f)), outer_local_bbox);

        // Bounding before any preparation, as at the end of a project load.
        EXPECT_EQ(expected_bbox, scene.compute_bbox());
        // Bounding yields the time-ordered result without preparing the sequence stored in the
        // instance.
        EXPECT_FALSE(outer_instance.transform_sequence().is_prepared());

        OnRenderBeginRecorder recorder;
        ASSERT_TRUE(scene.on_render_begin(*project, nullptr, recorder));

        // Before any frame begins, the sequences are prepared and interpolate in time order.
        EXPECT_TRUE(inner_instance.transform_sequence().is_prepared());
        EXPECT_TRUE(outer_instance.transform_sequence().is_prepared());
        // Time 0.5 is halfway between the inner keys at 0 and 1, hence 5 of 10 units. For the
        // outer instance it is halfway between 0 and 120 degrees, hence 60; pairing the key at 0
        // with the one at 2 would give another angle.
        EXPECT_FEQ(translation(5.0), inner_instance.transform_sequence().evaluate(0.5f));
        EXPECT_FEQ(rotation_z(60.0), outer_instance.transform_sequence().evaluate(0.5f));
        EXPECT_EQ(expected_bbox, scene.get_render_data().m_bbox);

        recorder.on_render_end(*project);
    }

    TEST_CASE(OnFrameBegin_GivenTransformThatCannotBeInterpolated_WarnsAndSucceeds)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        Scene& scene = *project->get_scene();
        scene.assembly_instances().insert(AssemblyInstanceFactory::create("inst", ParamArray(), "assembly"));
        AssemblyInstance& instance = *scene.assembly_instances().get_by_name("inst");

        Matrix4d shear = Matrix4d::identity();
        // Maps the y axis (0, 1, 0) to (1, 1, 0), so the axes are no longer perpendicular and the
        // matrix is not a mere rotation, scaling and translation.
        shear(0, 1) = 1.0;
        instance.transform_sequence().set_transform(0.0f, translation(0.0));
        instance.transform_sequence().set_transform(1.0f, Transformd(shear, inverse(shear)));

        bool success = false;
        OnFrameBeginRecorder recorder;

        const std::string log =
            global_log_test::logged([&]() { success = instance.on_frame_begin(*project, &scene, recorder); });

        // A transform that cannot be interpolated is worth a warning but must not stop the frame.
        EXPECT_TRUE(success);
        EXPECT_EQ("warning: assembly instance \"/scene/inst\" has one or more invalid transforms.\n", log);

        // Evaluation holds the first key of the segment that could not be prepared.
        EXPECT_EQ(translation(0.0), instance.transform_sequence().evaluate(0.5f));

        recorder.on_frame_end(*project);
    }
}
