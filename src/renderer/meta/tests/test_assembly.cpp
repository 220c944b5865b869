/*
 * Exercises assemblies as containers: their bounding boxes, the order in which render and frame
 * begin and end reach their contents, the factory registrar, and the destruction of deep nests.
 * The render tests fill an assembly with probes that write their calls to a shared Journal, then
 * compare the journal with a list built from the expected order. Begin calls register with a
 * recorder, and the tests run the matching end calls through that recorder, also after a failed
 * begin. Object instances are bound to their objects by hand where a test needs that. The last
 * test covers the comparison operators of the array classes.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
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
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <pthread.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_Assembly)
{
    // A box from -1 to 1 inside an inner assembly, which an outer assembly instances at ten times
    // the size. The outer assembly has no object instances of its own, so the two bounding box
    // methods must differ on it.
    class TestScene
    {
      public:
        auto_release_ptr<Scene> m_scene;

        TestScene()
          : m_scene(SceneFactory::create())
        {
            auto_release_ptr<Assembly> inner_assembly = AssemblyFactory().create("inner_assembly", ParamArray());

            inner_assembly->objects().insert(
                auto_release_ptr<Object>(
                    new BoundingBoxObject("object", AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))));

            inner_assembly->object_instances().insert(scene_test::make_object_instance("object_instance", "object"));

            auto_release_ptr<AssemblyInstance> inner_assembly_instance =
                AssemblyInstanceFactory::create("inner_assembly_instance", ParamArray(), "inner_assembly");

            const Matrix4d scaling = Matrix4d::make_scaling(Vector3d(10.0));
            // The transform takes the matrix together with its inverse. A single key at time 0
            // keeps the instance still.
            inner_assembly_instance->transform_sequence().set_transform(
                0.0f,
                Transformd(scaling, inverse(scaling, 1.0e-14)));

            auto_release_ptr<Assembly> outer_assembly = AssemblyFactory().create("outer_assembly", ParamArray());
            // The instance names its assembly by the string "inner_assembly", so both go into the
            // same outer assembly, where that name can be found.
            outer_assembly->assemblies().insert(inner_assembly);
            outer_assembly->assembly_instances().insert(inner_assembly_instance);

            m_scene->assemblies().insert(outer_assembly);
        }
    };

    TEST_CASE_F(ComputeLocalBBox_TakesChildAssemblyInstanceIntoAccount, TestScene)
    {
        const Assembly* outer_assembly = m_scene->assemblies().get_by_name("outer_assembly");

        // Nothing has begun a render here: the box has to come from looking up the names in the
        // containers as they stand.
        const AABB3f local_bbox = outer_assembly->compute_local_bbox();

        EXPECT_EQ(AABB3f(Vector3f(-10.0f), Vector3f(10.0f)), local_bbox);
    }

    TEST_CASE_F(ComputeNonHierarchicalLocalBBox_DoesNotTakeChildAssemblyInstanceIntoAccount, TestScene)
    {
        const Assembly* outer_assembly = m_scene->assemblies().get_by_name("outer_assembly");

        const AABB3f local_bbox = outer_assembly->compute_non_hierarchical_local_bbox();

        // With nothing to bound, the result is the invalid box and not an empty box at the origin,
        // which would wrongly pull a union towards the origin.
        EXPECT_EQ(AABB3f::invalid(), local_bbox);
    }

    using scene_test::Journal;
    using scene_test::Probe;

    // Supplies the empty ParamArray itself, so that a volume probe is created from the journal,
    // the failure flag and the name.
    class ProbeVolume
      : public Probe<scene_test::InertVolume>
    {
      public:
        ProbeVolume(Journal& journal, const bool fail, const char* name)
          : Probe<scene_test::InertVolume>(journal, fail, name, ParamArray())
        {
        }
    };

    // An assembly with one probe in each container that a probe fits, in walk order,
    // the probe at failing_index failing.
    auto_release_ptr<Assembly> make_probed_assembly(
        Journal&                journal,
        const std::size_t       failing_index)
    {
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        std::size_t index = 0;
        // Each call takes the next number, so the order of the insertions below numbers the
        // probes. With failing_index 2, the calls for "texture" and "child" return false and the
        // one for "bsdf" returns true. An insertion added in the middle shifts every later number.
        const auto fails = [&index, failing_index]() { return index++ == failing_index; };

        assembly->textures().insert(
            auto_release_ptr<Texture>(
                new Probe<texture_test::MemoryTexture>(
                    journal, fails(), "texture", texture_test::make_canvas(1, 1, 1, 1),
                    [](std::size_t, std::size_t) { return Color4f(1.0f); })));
        assembly->assemblies().insert(scene_test::make_probe_assembly(journal, "child", fails()));
        assembly->bsdfs().insert(
            auto_release_ptr<BSDF>(
                new Probe<scene_test::InertBSDF>(journal, fails(), "bsdf", BSDF::Reflective, ScatteringMode::Diffuse, ParamArray())));
        assembly->bssrdfs().insert(auto_release_ptr<BSSRDF>(new Probe<scene_test::InertBSSRDF>(journal, fails(), "bssrdf", ParamArray())));
        assembly->edfs().insert(auto_release_ptr<EDF>(new Probe<scene_test::InertEDF>(journal, fails(), "edf", ParamArray())));
        assembly->surface_shaders().insert(
            auto_release_ptr<SurfaceShader>(new Probe<scene_test::InertSurfaceShader>(journal, fails(), "surface_shader", ParamArray())));
        assembly->materials().insert(auto_release_ptr<Material>(new Probe<Material>(journal, fails(), "material", ParamArray())));
        assembly->lights().insert(auto_release_ptr<Light>(new Probe<scene_test::InertLight>(journal, fails(), "light", ParamArray())));
        assembly->objects().insert(
            auto_release_ptr<Object>(
                new Probe<BoundingBoxObject>(journal, fails(), "object", AABB3f(Vector3f(0.0f), Vector3f(1.0f)))));
        assembly->volumes().insert(auto_release_ptr<Volume>(new ProbeVolume(journal, fails(), "volume")));

        return assembly;
    }

    // This order has to match both the insertions in make_probed_assembly and the order in which
    // the assembly visits its containers. The test below uses an index into this array as
    // failing_index.
    const char* const ProbeNames[] =
    {
        "texture", "child", "bsdf", "bssrdf", "edf", "surface_shader", "material", "light", "object", "volume"
    };

    // Derived from the array, so a new name extends the loop over failing probes too.
    const std::size_t ProbeCount = sizeof(ProbeNames) / sizeof(ProbeNames[0]);

    TEST_CASE(OnRenderBegin_VisitsTheContainersInOrderAndStopsAtTheFirstFailure)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();

        // The last row fails nothing.
        for (std::size_t failing_index = 0; failing_index <= ProbeCount; ++failing_index)
        {
            // Declared before the assembly and therefore destroyed after it, since the probes are
            // given a reference to it.
            Journal journal;
            auto_release_ptr<Assembly> assembly = make_probed_assembly(journal, failing_index);

            OnRenderBeginRecorder recorder;
            const bool success = assembly->on_render_begin(*project, nullptr, recorder);

            std::vector<std::string> expected;
            // The failing probe is part of the list, as it is called before it can fail. With
            // failing_index 2 this gives "render texture", "render child", "render bsdf" and
            // nothing after; with 10 all ten names appear.
            for (std::size_t i = 0; i < ProbeCount && i <= failing_index; ++i)
                expected.push_back(std::string("render ") + ProbeNames[i]);

            EXPECT_EQ(failing_index == ProbeCount, success);
            EXPECT_EQ(expected, journal.m_calls);

            // The probes also note the parent they were handed, which must be this assembly and
            // not the project's scene or a null pointer.
            for (const BaseGroup* parent : journal.m_parents)
                EXPECT_EQ(static_cast<const BaseGroup*>(assembly.get()), parent);

            // The entities that began, the failing one included, end last begun first.
            journal.m_calls.clear();
            // Run after failed rounds as well: whatever had begun before the failure still has to
            // be ended. The journal was cleared above so that it holds just the end calls.
            recorder.on_render_end(*project);

            std::vector<std::string> expected_ends;
            // For failing_index 2 the expected order is "end render bsdf", "end render child",
            // "end render texture".
            for (auto i = expected.rbegin(); i != expected.rend(); ++i)
                expected_ends.push_back("end " + *i);

            EXPECT_EQ(expected_ends, journal.m_calls);
        }
    }

    TEST_CASE(OnRenderBegin_GivenAbortedSwitch_BeginsOnlyTheAssemblyItself)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        AbortSwitch abort_switch;
        // Set before the render begins, so the first check of the switch already sees it.
        abort_switch.abort();

        struct Row
        {
            bool    with_content;
            bool    expected_success;
        };

        const Row rows[] =
        {
            { false, true },    // the switch is only consulted before each entity
            { true, false }
        };

        for (const Row& row : rows)
        {
            Journal journal;
            // The assembly is itself a probe here, so its own begin and end show up in the
            // journal.
            auto_release_ptr<Assembly> assembly(new Probe<Assembly>(journal, false, "assembly", ParamArray()));

            if (row.with_content)
                assembly->edfs().insert(auto_release_ptr<EDF>(new Probe<scene_test::InertEDF>(journal, false, "edf", ParamArray())));

            EXPECT_EQ(row.expected_success, scene_test::begin_and_end_render(*assembly, *project, &abort_switch));

            std::vector<std::string> expected;
            // With an EDF inside, the walk stops before reaching it, so neither a begin nor an end
            // of "edf" is expected. The assembly's own "render assembly" is missing as well, yet
            // its end call still comes.
            if (row.expected_success)
                expected.push_back("render assembly");
            expected.push_back("end render assembly");

            EXPECT_EQ(expected, journal.m_calls);
        }
    }

    TEST_CASE(OnFrameBegin_ListsTheInstancesOfProceduralObjectsUntilFrameEnd)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

        // The factory returns a pointer to a MeshObject, so it is released and wrapped again as an
        // Object for the container.
        assembly->objects().insert(auto_release_ptr<Object>(MeshObjectFactory::create_mesh("mesh1", ParamArray()).release()));
        assembly->objects().insert(SphereObjectFactory().create("sphere", ParamArray()));
        assembly->objects().insert(auto_release_ptr<Object>(MeshObjectFactory::create_mesh("mesh2", ParamArray()).release()));

        assembly->object_instances().insert(scene_test::make_object_instance("mesh1_inst", "mesh1"));
        // The sphere stands between two meshes so that its index among the instances, 1, differs
        // from its position in the procedural list, 0.
        assembly->object_instances().insert(scene_test::make_object_instance("sphere_inst", "sphere"));
        assembly->object_instances().insert(scene_test::make_object_instance("mesh2_inst", "mesh2"));

        // Whether an instance counts as procedural depends on its object, so the instances must be
        // bound before the frame begins.
        for (ObjectInstance& object_instance : assembly->object_instances())
            object_instance.bind_object(assembly->objects());

        EXPECT_FALSE(assembly->has_frame_data());

        OnFrameBeginRecorder recorder;
        ASSERT_TRUE(assembly->on_frame_begin(*project, nullptr, recorder));

        const IndexedObjectInstanceArray& procedural = assembly->get_procedural_object_instances();
        ASSERT_EQ(1, procedural.size());
        EXPECT_EQ(std::string("sphere_inst"), procedural[0].first->get_name());
        // The second member of the pair is the index in the assembly's full instance list, not in
        // this shorter one.
        EXPECT_EQ(1, procedural[0].second);
        EXPECT_TRUE(assembly->has_frame_data());

        // The assembly added itself to the recorder when the frame began, so ending the frame
        // through the recorder is what drops the list.
        recorder.on_frame_end(*project);

        EXPECT_TRUE(assembly->get_procedural_object_instances().empty());
        EXPECT_FALSE(assembly->has_frame_data());
    }

    TEST_CASE(GetObjectInstance_GivesTheInstanceAtTheIndexInAndOutsideFrames)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        assembly->objects().insert(auto_release_ptr<Object>(MeshObjectFactory::create_mesh("mesh", ParamArray()).release()));

        // Binds the new instance at once, because the frames below begin without any other binding
        // step.
        const auto add_instance = [&](const char* name)
        {
            assembly->object_instances().insert(scene_test::make_object_instance(name, "mesh"));
            assembly->object_instances().get_by_name(name)->bind_object(assembly->objects());
        };

        // Reads through get_object_instance index by index, while the count comes from the
        // container. An accessor still working from an older list would show up as a wrong name.
        const auto names = [&]()
        {
            std::vector<std::string> result;
            for (std::size_t i = 0; i < assembly->object_instances().size(); ++i)
                result.push_back(assembly->get_object_instance(i)->get_name());
            return result;
        };

        add_instance("a");
        add_instance("b");
        // No frame has begun yet, so the lookup must work without frame data.
        EXPECT_EQ(std::vector<std::string>({ "a", "b" }), names());

        struct Frame
        {
            std::vector<std::string>    expected;
            const char*                 added_after;
        };

        // The second frame sees the instance added between frames.
        const Frame frames[] =
        {
            { { "a", "b" }, "c" },
            { { "a", "b", "c" }, "d" }
        };

        // The first round expects "a", "b" and adds "c" at its end; the second expects "a", "b",
        // "c" and adds "d".
        for (const Frame& frame : frames)
        {
            OnFrameBeginRecorder recorder;
            ASSERT_TRUE(assembly->on_frame_begin(*project, nullptr, recorder));
            EXPECT_EQ(frame.expected, names());
            recorder.on_frame_end(*project);

            // Ending the frame removes the frame data but must not change what an index gives.
            EXPECT_EQ(frame.expected, names());
            add_instance(frame.added_after);
        }

        // "d" was added after the last frame, so just a lookup that reads the container itself can
        // find it.
        EXPECT_EQ(std::vector<std::string>({ "a", "b", "c", "d" }), names());
    }

    TEST_CASE(ComputeLocalBBox_GivenNothingToBound_ReturnsTheInvalidBox)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        // Taken before the insertion, which hands the pointer over to the scene.
        Assembly& assembly_ref = *assembly;
        scene->assemblies().insert(assembly);

        EXPECT_EQ(AABB3f::invalid(), assembly_ref.compute_local_bbox());

        // An instance of an assembly that no scope defines contributes nothing, nor does
        // an object instance of a missing object.
        assembly_ref.assembly_instances().insert(AssemblyInstanceFactory::create("ghost_inst", ParamArray(), "ghost"));
        // This instance is also left unbound, so both box methods have to cope with an instance
        // that has no object.
        assembly_ref.object_instances().insert(scene_test::make_object_instance("ghost_object_inst", "ghost_object"));

        EXPECT_EQ(AABB3f::invalid(), assembly_ref.compute_local_bbox());
        EXPECT_EQ(AABB3f::invalid(), assembly_ref.compute_non_hierarchical_local_bbox());
    }

    TEST_CASE(AssemblyFactoryRegistrar_ListsTheBuiltInModelsInNameOrder)
    {
        // Braces are needed here: with parentheses the line would declare a function. Empty search
        // paths leave just the built-in factories.
        const AssemblyFactoryRegistrar registrar{ SearchPaths() };

        const AssemblyFactoryArray factories = registrar.get_factories();

        ASSERT_EQ(2, factories.size());
        EXPECT_EQ(std::string("archive_assembly"), factories[0]->get_model());
        EXPECT_EQ(std::string("generic_assembly"), factories[1]->get_model());
        EXPECT_EQ(static_cast<const IAssemblyFactory*>(factories[1]), registrar.lookup("generic_assembly"));
        // A lookup needs the full model name. A mere beginning of one gives a null pointer, as
        // does an unknown name.
        EXPECT_EQ(static_cast<const IAssemblyFactory*>(nullptr), registrar.lookup("generic"));

        auto_release_ptr<Assembly> assembly = registrar.lookup("generic_assembly")->create("a", ParamArray());
        EXPECT_EQ(std::string("generic_assembly"), assembly->get_model());
        EXPECT_EQ(Assembly::get_class_uid(), assembly->get_class_uid());
    }

    // A generic assembly factory that reports its release.
    class ReleaseCheckFactory
      : public AssemblyFactory
    {
      public:
        explicit ReleaseCheckFactory(bool& released)
          : m_released(released)
        {
        }

        void release() override
        {
            // Set before the deletion, as the reference is a member and cannot be used once the
            // object is gone.
            m_released = true;
            delete this;
        }

      private:
        bool& m_released;
    };

    TEST_CASE(AssemblyFactoryRegistrar_RegisteringAModelAgain_ReleasesTheEarlierFactory)
    {
        AssemblyFactoryRegistrar registrar{ SearchPaths() };
        bool first_released = false;
        bool second_released = false;

        // The class inherits its model name from AssemblyFactory, so this registration takes the
        // place of the built-in "generic_assembly" factory.
        registrar.register_factory(auto_release_ptr<IAssemblyFactory>(new ReleaseCheckFactory(first_released)));
        EXPECT_FALSE(first_released);

        // Kept as a plain pointer, because the registrar owns the factory after the next line and
        // the lookup below is compared with it.
        IAssemblyFactory* second = new ReleaseCheckFactory(second_released);
        registrar.register_factory(auto_release_ptr<IAssemblyFactory>(second));

        EXPECT_TRUE(first_released);
        EXPECT_FALSE(second_released);
        EXPECT_EQ(static_cast<const IAssemblyFactory*>(second), registrar.lookup("generic_assembly"));
        // Registering a known model replaces its entry, so the count stays at the two built-in
        // models.
        EXPECT_EQ(2, registrar.get_factories().size());
    }

    TEST_CASE(Destructor_GivenAssembliesNestedDeep_FreesThemOnASmallStack)
    {
        // Freeing each assembly inside its parent needs a few hundred bytes of stack per
        // level: far more than this thread has for 5,000 levels.
        auto_release_ptr<Scene> scene = SceneFactory::create();
        // Scene and assembly share this base, so one pointer can start at the scene and walk down
        // the nest.
        BaseGroup* group = scene.get();
        for (std::size_t i = 0; i < 5000; ++i)
        {
            // The same name can serve at all levels because each assembly is alone in its parent's
            // container.
            group->assemblies().insert(AssemblyFactory().create("a", ParamArray()));
            group = group->assemblies().get_by_name("a");
        }

        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // Spread over 5,000 levels, 256 KiB is about 52 bytes per level, too little for even one
        // nested destructor call each.
        pthread_attr_setstacksize(&attributes, 256 * 1024);

        pthread_t thread;
        // Captures nothing, so it converts to the plain function pointer that pthread_create
        // takes.
        const auto free_scene = [](void* scene) -> void* { static_cast<Scene*>(scene)->release(); return nullptr; };
        // release() passes ownership to the thread, so the scene is freed there and not again when
        // this test returns. Running out of stack would end the whole process, not fail an
        // assertion.
        ASSERT_EQ(0, pthread_create(&thread, &attributes, free_scene, scene.release()));
        EXPECT_EQ(0, pthread_join(thread, nullptr));
        pthread_attr_destroy(&attributes);
    }

    TEST_CASE(ArrayClasses_CompareElementWise)
    {
        const auto_release_ptr<ObjectInstance> instance = scene_test::make_object_instance("inst", "object");
        typedef IndexedObjectInstanceArray::value_type Pair;

        IndexedObjectInstanceArray a;
        a.push_back(Pair(instance.get(), 3));
        // A copy with its own elements: the change to b below must leave a untouched, or the two
        // would still compare equal.
        IndexedObjectInstanceArray b(a);

        EXPECT_TRUE(a == b);

        b[0].second = 4;
        // The instance pointers still match, so it is the index, 3 against 4, that makes the pairs
        // differ.
        EXPECT_TRUE(a != b);

        // Growing appends null entries, which count in the comparison.
        MaterialArray materials;
        materials.resize(2);
        EXPECT_EQ(2, materials.size());
        EXPECT_EQ(static_cast<const Material*>(nullptr), materials[1]);
        // Two null entries are not the same as no entries: the lengths, 2 and 0, decide.
        EXPECT_TRUE(materials != MaterialArray());

        MaterialArray other;
        other.resize(2);
        EXPECT_TRUE(materials == other);
    }
}
