/*
 * Checks how a scene computes its bounds, begins renders and frames, owns its environment, answers
 * alpha and media queries, and expands procedural assemblies. The tests about hooks and expansion
 * fill scenes with probe entities that write their calls into a shared journal, so the order of
 * the walk and the point where it stops can be compared with an expected list. The bounds and
 * query tests build small graphs in which instances refer to objects and assemblies by name; the
 * query tests then bind those names by hand before asking anything. Renders and frames begun
 * directly in a test are ended through the same recorder that was passed to the begin hook, before
 * the project goes away.
 */
#include "renderer/kernel/intersection/embreedevice.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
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
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_Scene)
{
    TEST_CASE(ComputeBbox_GivenEmptyScene_ReturnsEmptyBoundingBox)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();

        const AABB3f bbox = scene->compute_bbox();

        // An empty scene gives a valid box collapsed to the origin, not an inverted one, so a
        // caller can take its center or diagonal without a special case.
        ASSERT_TRUE(bbox.is_valid());
        EXPECT_EQ(Vector3f(0.0f), bbox.min);
        EXPECT_EQ(Vector3f(0.0f), bbox.max);
    }

    TEST_CASE(ComputeBbox_GivenSceneWithOneAssemblyInstance_ReturnsBoundingBox)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();

        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

        // The box spans -1 to 1 on each axis. The object instance below finds it through the name
        // "object", so the two strings must stay equal.
        assembly->objects().insert(
            auto_release_ptr<Object>(
                new BoundingBoxObject("object", AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))));

        assembly->object_instances().insert(
            ObjectInstanceFactory::create(
                "object_inst",
                ParamArray(),
                "object",
                Transformd::make_identity(),
                StringDictionary(),
                StringDictionary()));

        auto_release_ptr<AssemblyInstance> assembly_instance =
            AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly");

        // Scales by 10 and then translates by 1 on each axis, with the translation in the last
        // column. A corner at -1 maps to -1 * 10 + 1 = -9 and a corner at 1 maps to 1 * 10 + 1 =
        // 11.
        static const double M[] =
        {
            10.0,  0.0,  0.0, 1.0,
             0.0, 10.0,  0.0, 1.0,
             0.0,  0.0, 10.0, 1.0,
             0.0,  0.0,  0.0, 1.0
        };
        const Matrix4d m = Matrix4d::from_array(M);
        // This constructor takes the matrix and its inverse as a pair, so the second argument must
        // be the inverse of the first. A single key at time 0 makes the instance static.
        assembly_instance->transform_sequence().set_transform(0.0f, Transformd(m, inverse(m, 1.0e-14)));

        // Insertion hands ownership to the scene, so neither local pointer may be dereferenced
        // after these two lines.
        scene->assemblies().insert(assembly);
        scene->assembly_instances().insert(assembly_instance);

        // Nothing has been bound at this point: the instances still know their targets by name,
        // and the bounds must come out right all the same.
        const AABB3f bbox = scene->compute_bbox();

        EXPECT_FEQ(Vector3f(-9.0f), bbox.min);
        EXPECT_FEQ(Vector3f(11.0f), bbox.max);
    }

    TEST_CASE(Construction_MakesTheDefaultSurfaceShaderAndTheEmbreeDevice)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();

        EXPECT_EQ(std::string("scene"), scene->get_name());
        // The scene is the root of the entity tree, hence no parent. The default surface shader
        // also has none, although it is obtained from the scene.
        EXPECT_EQ(static_cast<Entity*>(nullptr), scene->get_parent());
        EXPECT_EQ(Scene::get_class_uid(), scene->get_class_uid());
        EXPECT_EQ(std::string("default_surface_shader"), scene->get_default_surface_shader().get_name());
        EXPECT_EQ(static_cast<Entity*>(nullptr), scene->get_default_surface_shader().get_parent());
        EXPECT_TRUE(scene->get_embree_device().get_device() != nullptr);
        // The active camera is a per-frame value: it stays null until a frame begins, as the
        // OnFrameBegin test below shows.
        EXPECT_EQ(static_cast<const Camera*>(nullptr), scene->get_active_camera());
    }

    using scene_test::Journal;
    using scene_test::Probe;

    // Journals its calls through the probe base and fills in the projection method, so that a
    // camera can take part in the walks checked below.
    class ProbeCamera
      : public Probe<scene_test::PinholeCamera>
    {
      public:
        // The journal is taken by reference and shared with the other probes of a test, which is
        // what puts their calls into one ordered list. The fail flag makes this camera's begin
        // hook report failure.
        ProbeCamera(Journal& journal, const bool fail, const char* name)
          : Probe<scene_test::PinholeCamera>(journal, fail, name, ParamArray())
        {
        }

        bool project_camera_space_point(const Vector3d& point, Vector2d& ndc) const override
        {
            // Reports that the point cannot be projected and leaves ndc unwritten, so a caller
            // must not read ndc after this result.
            return false;
        }
    };

    // Places an assembly holding a bounding box object, under the identity.
    void add_bounded_content(Scene& scene, const AABB3f& bbox)
    {
        // The entity names are fixed, so a second call on the same scene would insert duplicates
        // of "bounded" and "bounded_inst".
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("bounded", ParamArray());
        assembly->objects().insert(auto_release_ptr<Object>(new BoundingBoxObject("object", bbox)));
        assembly->object_instances().insert(scene_test::make_object_instance("object_inst", "object"));
        scene.assemblies().insert(assembly);
        scene.assembly_instances().insert(AssemblyInstanceFactory::create("bounded_inst", ParamArray(), "bounded"));
    }

    // The diameter is the length of the box diagonal. In the last row the extents are 2, 4 and 4,
    // so it is sqrt(4 + 16 + 16) = 6, the radius is 3 and the safe diameter is 6 * 1.01, about
    // 6.06.
    TEST_CASE(OnRenderBegin_ComputesTheRenderDataOfTheSceneBounds)
    {
        struct Row
        {
            bool    with_content;
            AABB3f  content;
            Vector3f expected_center;
            float   expected_diameter;
        };

        // The first row has no content, so its box is not used and the scene falls back to zero
        // bounds. The other extents were chosen with whole-number diagonals, which lets the checks
        // below compare floats exactly.
        const Row rows[] =
        {
            { false, AABB3f(), Vector3f(0.0f), 0.0f },
            { true, AABB3f(Vector3f(0.0f), Vector3f(2.0f, 0.0f, 0.0f)), Vector3f(1.0f, 0.0f, 0.0f), 2.0f },
            { true, AABB3f(Vector3f(-1.0f, -2.0f, -2.0f), Vector3f(1.0f, 2.0f, 2.0f)), Vector3f(0.0f), 6.0f }
        };

        for (const Row& row : rows)
        {
            // A new project for each row keeps the content of one row out of the bounds of the
            // next.
            const auto_release_ptr<Project> project = scene_test::make_project();
            Scene& scene = *project->get_scene();

            if (row.with_content)
                add_bounded_content(scene, row.content);

            OnRenderBeginRecorder recorder;
            // The render data is filled in by this call, so the test stops here if it fails
            // instead of reading stale values.
            ASSERT_TRUE(scene.on_render_begin(*project, nullptr, recorder));

            const Scene::RenderData& render_data = scene.get_render_data();
            EXPECT_EQ(scene.compute_bbox(), render_data.m_bbox);
            EXPECT_EQ(row.expected_center, render_data.m_center);
            EXPECT_EQ(row.expected_diameter, render_data.m_diameter);
            EXPECT_EQ(0.5f * row.expected_diameter, render_data.m_radius);
            EXPECT_EQ(row.expected_diameter * 1.01f, render_data.m_safe_diameter);

            recorder.on_render_end(*project);
        }
    }

    // A scene with, in walk order, a texture, an assembly, an environment EDF, an
    // environment shader and a camera that are probes, the one at failing_index failing.
    void add_probes(Scene& scene, Journal& journal, const std::size_t failing_index)
    {
        // Counts the calls to fails(), so the order of the statements below defines the probe
        // indices. With failing_index 2 the texture and the assembly get false, the environment
        // EDF gets true and the rest get false; an index of 5 makes none fail. Each statement
        // calls it once, so the unspecified evaluation order of arguments cannot shift the
        // numbering.
        std::size_t index = 0;
        const auto fails = [&index, failing_index]() { return index++ == failing_index; };

        scene.textures().insert(
            auto_release_ptr<Texture>(
                new Probe<texture_test::MemoryTexture>(
                    journal, fails(), "texture", texture_test::make_canvas(1, 1, 1, 1),
                    [](std::size_t, std::size_t) { return Color4f(1.0f); })));
        scene.assemblies().insert(scene_test::make_probe_assembly(journal, "assembly", fails()));
        scene.environment_edfs().insert(
            auto_release_ptr<EnvironmentEDF>(
                new Probe<scene_test::InertEnvironmentEDF>(journal, fails(), "environment_edf", ParamArray())));
        scene.environment_shaders().insert(
            auto_release_ptr<EnvironmentShader>(
                new Probe<scene_test::InertEnvironmentShader>(journal, fails(), "environment_shader", ParamArray())));
        // The environment is not a probe: it takes no index and leaves no journal entry, so the
        // camera after it has index 4.
        scene.set_environment(EnvironmentFactory::create("environment", ParamArray()));
        scene.cameras().insert(auto_release_ptr<Camera>(new ProbeCamera(journal, fails(), "camera")));
    }

    // Must list the probes in the order in which add_probes() creates them, because a failing
    // index is used as a position in both.
    const char* const ProbeNames[] = { "texture", "assembly", "environment_edf", "environment_shader", "camera" };
    const std::size_t ProbeCount = sizeof(ProbeNames) / sizeof(ProbeNames[0]);

    // Runs each hook with every possible failing probe and once with none. For "frame" and index
    // 1, the journal must hold "frame texture" and "frame assembly" and the hook must return
    // false; for index 5 it must hold all five entries and return true.
    TEST_CASE(BeginHooks_VisitTheSceneInOrderWithTheSceneAsParentAndStopAtTheFirstFailure)
    {
        for (const char* hook : { "render", "frame" })
        {
            // The last row fails nothing.
            for (std::size_t failing_index = 0; failing_index <= ProbeCount; ++failing_index)
            {
                const auto_release_ptr<Project> project = scene_test::make_project();
                Scene& scene = *project->get_scene();
                Journal journal;
                add_probes(scene, journal, failing_index);

                OnRenderBeginRecorder render_recorder;
                OnFrameBeginRecorder frame_recorder;
                // One of the two hooks runs per pass, so the other recorder stays empty. Both are
                // still ended below, which spares the cleanup a second branch.
                const bool success =
                    std::string(hook) == "render"
                        ? scene.on_render_begin(*project, nullptr, render_recorder)
                        : scene.on_frame_begin(*project, nullptr, frame_recorder);

                std::vector<std::string> expected;
                // The bound includes failing_index itself, since a failing probe journals its call
                // before the walk stops. The test against ProbeCount keeps the last pass, where
                // the index is 5, within the array.
                for (std::size_t i = 0; i < ProbeCount && i <= failing_index; ++i)
                    expected.push_back(std::string(hook) + " " + ProbeNames[i]);

                EXPECT_EQ(failing_index == ProbeCount, success);
                EXPECT_EQ(expected, journal.m_calls);

                // Probes that were not reached leave no parent here, so this loop covers those
                // that were called, the failing one included.
                for (const BaseGroup* parent : journal.m_parents)
                    EXPECT_EQ(static_cast<const BaseGroup*>(&scene), parent);

                // Ending is needed after a failed begin too: the probes before the failing one did
                // begin and must be ended while the project still exists.
                render_recorder.on_render_end(*project);
                frame_recorder.on_frame_end(*project);
            }
        }
    }

    TEST_CASE(OnRenderBegin_GivenAbortedSwitch_BeginsNothingInTheScene)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        Scene& scene = *project->get_scene();
        Journal journal;
        // ProbeCount makes no probe fail, so the false result below can come from the abort switch
        // and not from an entity.
        add_probes(scene, journal, ProbeCount);

        AbortSwitch abort_switch;
        // The switch is set before the render begins, so even the first entity in the walk must be
        // skipped.
        abort_switch.abort();

        EXPECT_FALSE(scene_test::begin_and_end_render(scene, *project, &abort_switch));
        EXPECT_EQ(std::vector<std::string>(), journal.m_calls);
    }

    // Finding the camera and beginning it are separate outcomes. A camera that fails is still
    // cached, and a frame naming a camera the scene lacks succeeds with a null active camera.
    TEST_CASE(OnFrameBegin_CachesTheActiveCameraWhateverTheOutcome)
    {
        struct Row
        {
            const char* frame_camera_name;
            bool        camera_fails;
            bool        expected_success;
            bool        expected_active_camera;
        };

        const Row rows[] =
        {
            { "camera", false, true, true },
            { "camera", true, false, true },
            { "other", false, true, false }
        };

        for (const Row& row : rows)
        {
            // The argument is the camera name that the frame asks for. The scene's camera is named
            // "camera" in all rows, so "other" finds no match.
            const auto_release_ptr<Project> project = scene_test::make_project(row.frame_camera_name);
            Scene& scene = *project->get_scene();
            Journal journal;
            // The raw pointer is kept for the comparison below; the scene owns the camera from the
            // next line on.
            Camera* camera = new ProbeCamera(journal, row.camera_fails, "camera");
            scene.cameras().insert(auto_release_ptr<Camera>(camera));

            OnFrameBeginRecorder recorder;
            EXPECT_EQ(row.expected_success, scene.on_frame_begin(*project, nullptr, recorder));
            EXPECT_EQ(row.expected_active_camera ? camera : nullptr, scene.get_active_camera());

            recorder.on_frame_end(*project);
            // Ending the frame clears the cached pointer, also in the row where the begin hook
            // returned false. A pointer left behind could outlive its camera.
            EXPECT_EQ(static_cast<const Camera*>(nullptr), scene.get_active_camera());
        }
    }

    TEST_CASE(SetEnvironment_TakesTheNewOneAndKeepsTheOneAlreadyHeld)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        EXPECT_EQ(static_cast<Environment*>(nullptr), scene->get_environment());

        auto_release_ptr<Environment> first = EnvironmentFactory::create("first", ParamArray());
        // Taken before the transfer, because the smart pointer gives up the environment when it is
        // passed on. It stays usable for as long as the scene holds that environment.
        Environment* first_ptr = first.get();
        scene->set_environment(first);

        EXPECT_EQ(first_ptr, scene->get_environment());
        EXPECT_EQ(static_cast<Entity*>(scene.get()), first_ptr->get_parent());

        // Handing in the environment already held must neither release it nor own it twice.
        scene->set_environment(auto_release_ptr<Environment>(first_ptr));
        EXPECT_EQ(first_ptr, scene->get_environment());
        // Building the path reads both the environment's name and its parent, so it also shows
        // that the object is alive and still attached to the scene.
        EXPECT_EQ(std::string("/scene/first"), first_ptr->get_path().c_str());

        // The scene lets go of the first environment here, so first_ptr must not be used past this
        // line.
        scene->set_environment(EnvironmentFactory::create("second", ParamArray()));
        EXPECT_EQ(std::string("second"), scene->get_environment()->get_name());
    }

    // Counts how often the object is asked for its alpha map, which it does not have.
    class CountingObject
      : public BoundingBoxObject
    {
      public:
        CountingObject(const char* name, std::size_t& queries)
          : BoundingBoxObject(name, AABB3f(Vector3f(0.0f), Vector3f(1.0f)))
          , m_queries(queries)
        {
        }

        // Null means that the object has no alpha map, so a caller has to go on to the materials.
        // The method is const and can still count, because the counter lives outside the object.
        const Source* get_uncached_alpha_map() const override
        {
            ++m_queries;
            return nullptr;
        }

      private:
        // Refers to the caller's counter, which must exist whenever the alpha map is queried.
        // Several objects may share one counter, and it then holds their total.
        std::size_t& m_queries;
    };

    // The visibility parameters of an instance seen by none, one or both of camera and
    // shadow rays.
    ParamArray visibility(const bool camera, const bool shadow)
    {
        ParamArray params;
        // Both flags are written even when true, so the result does not depend on what an absent
        // flag means.
        params.push("visibility").insert("camera", camera).insert("shadow", shadow);
        return params;
    }

    // An assembly with one object instance of a counting object, covered on the front
    // by a material with an alpha map of 0.5 and a volume when asked.
    auto_release_ptr<Assembly> make_shaded_assembly(
        const char*         name,
        std::size_t&        queries,
        const bool          alpha_mapped,
        const bool          with_volume,
        const ParamArray&   object_instance_params = ParamArray())
    {
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create(name, ParamArray());
        assembly->objects().insert(auto_release_ptr<Object>(new CountingObject("object", queries)));

        Entity* volume = new scene_test::Modeled<scene_test::InertVolume>("test_volume", "volume", ParamArray());
        // The volume is inserted whether or not with_volume is set. A media query must therefore
        // follow the materials in use and not merely look for volumes in the assembly.
        assembly->volumes().insert(auto_release_ptr<Volume>(static_cast<Volume*>(volume)));

        scene_test::TestMaterial* material = new scene_test::TestMaterial("material");
        if (alpha_mapped)
            material->with_alpha_map(0.5f);
        // The material refers to a volume that the assembly owns, so both have to stay in the same
        // assembly.
        if (with_volume)
            material->with_volume(*volume);
        assembly->materials().insert(auto_release_ptr<Material>(material));

        assembly->object_instances().insert(
            scene_test::make_object_instance(
                "object_inst",
                "object",
                StringDictionary().insert("default", "material"),
                StringDictionary(),
                object_instance_params));

        // The instance was handed over on insertion, so it is fetched back from its container; it
        // is the single one there, at index 0.
        ObjectInstance& object_instance = *assembly->object_instances().get_by_index(0);
        // Links the instance by hand in place of a full input binding pass. The object and the
        // material must already be in their containers, since they are looked up by name, and
        // earlier material links are dropped before new ones are made.
        object_instance.bind_object(assembly->objects());
        object_instance.unbind_materials();
        object_instance.bind_materials(assembly->materials());

        return assembly;
    }

    void bind_assembly_instances(const BaseGroup& group)
    {
        // Handles one level only: instances inside a nested assembly need their own call with that
        // assembly as the group.
        for (AssemblyInstance& assembly_instance : group.assembly_instances())
            assembly_instance.bind_assembly(group.assemblies());
    }

    // The material has an alpha map in all rows, so visibility alone decides. Camera or shadow
    // visibility is enough, but it is needed on both the assembly instance and the object
    // instance: (false, true) with (true, true) gives true, while (true, true) with (false, false)
    // gives false.
    TEST_CASE(UsesAlphaMapping_LooksOnlyAtWhatCameraOrShadowRaysSee)
    {
        struct Row
        {
            bool    instance_camera, instance_shadow;
            bool    object_instance_camera, object_instance_shadow;
            bool    expected;
        };

        const Row rows[] =
        {
            { true, true, true, true, true },
            { true, false, true, true, true },
            { false, true, true, true, true },
            { false, false, true, true, false },
            { true, true, false, true, true },
            { true, true, false, false, false }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<Scene> scene = SceneFactory::create();
            std::size_t queries = 0;

            scene->assemblies().insert(
                make_shaded_assembly(
                    "assembly", queries, true, false,
                    visibility(row.object_instance_camera, row.object_instance_shadow)));
            scene->assembly_instances().insert(
                AssemblyInstanceFactory::create(
                    "assembly_inst", visibility(row.instance_camera, row.instance_shadow), "assembly"));
            // Has to follow both insertions, because it resolves the name "assembly" among the
            // scene's assemblies.
            bind_assembly_instances(*scene);

            EXPECT_EQ(row.expected, scene->uses_alpha_mapping());
            // The assembly does contain a volume, but its material does not use it.
            EXPECT_FALSE(scene->has_participating_media());
        }
    }

    TEST_CASE(Queries_ExamineEachAssemblyOnceAndSearchNestedAssemblies)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        std::size_t queries = 0;

        // scene -> outer_inst -> outer -> inner_inst -> inner, which holds the volume.
        auto_release_ptr<Assembly> outer = AssemblyFactory().create("outer", ParamArray());
        // The inner assembly has a volume in use and no alpha map, so the two queries must give
        // opposite answers for it.
        outer->assemblies().insert(make_shaded_assembly("inner", queries, false, true));
        outer->assembly_instances().insert(AssemblyInstanceFactory::create("inner_inst", ParamArray(), "inner"));
        // Done before the insertion below, after which outer no longer gives access to the
        // assembly.
        bind_assembly_instances(*outer);
        scene->assemblies().insert(outer);

        // Two instances of one assembly without alpha mapping.
        scene->assemblies().insert(make_shaded_assembly("shared", queries, false, false));
        scene->assembly_instances().insert(AssemblyInstanceFactory::create("shared_inst1", ParamArray(), "shared"));
        scene->assembly_instances().insert(AssemblyInstanceFactory::create("shared_inst2", ParamArray(), "shared"));
        scene->assembly_instances().insert(AssemblyInstanceFactory::create("outer_inst", ParamArray(), "outer"));
        bind_assembly_instances(*scene);

        // A false answer requires looking at everything, with no early exit to hide repeated work.
        // Examining "shared" once per instance would give 3 queries instead of 2.
        EXPECT_FALSE(scene->uses_alpha_mapping());
        EXPECT_EQ(2, queries);      // the shared assembly's object and the inner one's
        EXPECT_TRUE(scene->has_participating_media());
    }

    TEST_CASE(ExpandProceduralAssemblies_ExpandsGeneratedAssembliesAfterTheirParent)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        Scene& scene = *project->get_scene();
        Journal journal;

        auto_release_ptr<Assembly> holder = AssemblyFactory().create("holder", ParamArray());
        // The last argument names the assembly that "outer" generates when expanded, and false
        // lets the expansion succeed. The holder is an ordinary assembly, so the walk must pass
        // through it to reach "outer".
        holder->assemblies().insert(
            auto_release_ptr<Assembly>(
                new scene_test::TestProceduralAssembly(journal, "outer", false, "inner")));
        scene.assemblies().insert(holder);

        EXPECT_TRUE(scene.expand_procedural_assemblies(*project));
        // The second call must find everything already expanded: the journal below still has two
        // entries, not four.
        EXPECT_TRUE(scene.expand_procedural_assemblies(*project));

        // An entry holds the assembly's name and then its parent's. "inner" does not exist until
        // "outer" has been expanded, so it can only come second.
        const std::vector<std::string> expected = { "expand outer holder", "expand inner outer" };
        EXPECT_EQ(expected, journal.m_calls);

        const Assembly* outer = scene.assemblies().get_by_name("holder")->assemblies().get_by_name("outer");
        EXPECT_EQ(static_cast<const Entity*>(outer), outer->assemblies().get_by_name("inner")->get_parent());
    }

    TEST_CASE(ExpandProceduralAssemblies_StopsAtTheFirstFailure)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        Scene& scene = *project->get_scene();
        Journal journal;

        // The flag makes this expansion fail. As the assembly sits directly in the scene, its
        // journal entry has "-" where a parent assembly's name would be.
        scene.assemblies().insert(auto_release_ptr<Assembly>(new scene_test::TestProceduralAssembly(journal, "first", true)));
        scene.assemblies().insert(auto_release_ptr<Assembly>(new scene_test::TestProceduralAssembly(journal, "second")));

        EXPECT_FALSE(scene.expand_procedural_assemblies(*project));
        EXPECT_FALSE(scene.expand_procedural_assemblies(*project));

        // The failed expansion is tried again; the second assembly is never reached.
        const std::vector<std::string> expected = { "expand first -", "expand first -" };
        EXPECT_EQ(expected, journal.m_calls);
    }
}
