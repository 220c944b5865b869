/*
 * Tests the project as the owner of its scene, frame, display, configurations, search paths, trace
 * context and plug-ins. Most cases create a fresh project, change one of these parts and check
 * what the project then reports or releases. Others follow calls that the project passes on to its
 * scene and frame, or the claims that mark it as being written. The plug-in cases load a real
 * shared library and read counters inside it, so there the order in which projects and library
 * handles end is part of the test.
 */
#include "renderer/kernel/intersection/assemblytree.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/entity/entitylifetimes.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/pluginstore.h"

#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdlib>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Project_Project)
{
    namespace bf = boost::filesystem;
    using global_log_test::CapturedGlobalLog;
    using scene_test::Journal;
    using scene_test::Probe;

    // Relative, so the tests depend on being started from the directory that holds "unit tests".
    const char* const BSDFPluginPath = "unit tests/plugins/bsdfplugin.so";

    // Keeps the container's own order, so the comparison with a list checks the order of the
    // configurations as well as their names.
    std::vector<std::string> configuration_names(const Project& project)
    {
        std::vector<std::string> names;
        for (const Configuration& configuration : project.configurations())
            names.push_back(configuration.get_name());
        return names;
    }

    TEST_CASE(Construction_GivesCurrentRevisionNoPathNoContentAndTheBaseConfigurations)
    {
        const auto_release_ptr<Project> project = ProjectFactory::create("project");

        EXPECT_EQ("project", std::string(project->get_name()));
        // A fixed number on purpose: when the current format revision moves on, this expectation
        // has to move with it.
        EXPECT_EQ(31, project->get_format_revision());
        EXPECT_FALSE(project->has_path());
        EXPECT_EQ("", std::string(project->get_path()));
        EXPECT_TRUE(project->get_scene() == nullptr);
        EXPECT_TRUE(project->get_frame() == nullptr);
        EXPECT_TRUE(project->get_display() == nullptr);
        EXPECT_EQ(
            (std::vector<std::string>{ "base_final", "base_interactive" }),
            configuration_names(*project));

        // Plain setters: the path is stored as given although no such file is needed, and an older
        // revision is accepted.
        project->set_path("/projects/scene.lanterrow");
        project->set_format_revision(12);

        EXPECT_TRUE(project->has_path());
        EXPECT_EQ("/projects/scene.lanterrow", std::string(project->get_path()));
        EXPECT_EQ(12, project->get_format_revision());
    }

    TEST_CASE(AddDefaultConfigurations_AddsFinalAndInteractiveOverTheirBases)
    {
        const auto_release_ptr<Project> project = ProjectFactory::create("project");

        project->add_default_configurations();
        // An unknown base is no error: the configuration is added all the same, just without a
        // base.
        project->add_default_configuration("orphan", "no_such_base");

        ConfigurationContainer& configurations = project->configurations();
        // Two base configurations from construction, two defaults over them and the orphan make 5.
        // The lookups below rely on these being present.
        ASSERT_EQ(5, configurations.size());

        const Configuration* final_configuration = configurations.get_by_name("final");
        const Configuration* interactive_configuration = configurations.get_by_name("interactive");
        ASSERT_TRUE(final_configuration != nullptr);
        ASSERT_TRUE(interactive_configuration != nullptr);

        EXPECT_TRUE(final_configuration->get_base() == configurations.get_by_name("base_final"));
        // The derived configuration has no parameters of its own, so what a render gets from it
        // comes through inheritance.
        EXPECT_TRUE(final_configuration->get_parameters().empty());
        EXPECT_TRUE(interactive_configuration->get_base() == configurations.get_by_name("base_interactive"));
        EXPECT_TRUE(configurations.get_by_name("orphan")->get_base() == nullptr);

        // A render's parameters built from a base configuration carry both modes.
        for (const char* name : { "final", "interactive" })
        {
            const ParamArray params = configurations.get_by_name(name)->get_inherited_parameters();
            EXPECT_EQ("rgb", std::string(params.strings().get("spectrum_mode")));
            EXPECT_EQ("qmc", std::string(params.strings().get("sampling_mode")));
        }
    }

    // The variable is read while the project is created. Of its three entries the relative one is
    // dropped, which leaves 2 paths in their original order.
    TEST_CASE(SearchPaths_StartWithTheAbsoluteDirectoriesOfTheEnvironmentVariable)
    {
        const char* previous = std::getenv("LANTERROW_SEARCHPATH");
        // A copy, because the storage that getenv() points to may change once setenv() is called.
        const std::string saved = previous != nullptr ? previous : "";

        setenv("LANTERROW_SEARCHPATH", "/lanterrow/one:relative/dir:/lanterrow/two", 1);
        const auto_release_ptr<Project> project = ProjectFactory::create("project");

        // Restores the environment before the first assertion, so that a failure cannot leave the
        // changed value to later tests. A variable that was not set is removed again, not set to
        // an empty string.
        if (previous != nullptr)
            setenv("LANTERROW_SEARCHPATH", saved.c_str(), 1);
        else unsetenv("LANTERROW_SEARCHPATH");

        const SearchPaths& search_paths = project->search_paths();
        ASSERT_EQ(2, search_paths.get_path_count());
        EXPECT_EQ("/lanterrow/one", std::string(search_paths.get_path(0)));
        EXPECT_EQ("/lanterrow/two", std::string(search_paths.get_path(1)));
    }

    // An assembly that sets the caller's flag when it is released.
    class ReleaseCheckAssembly
      : public Assembly
    {
      public:
        // The flag is held by reference and written on release, so it has to be alive at that
        // moment.
        ReleaseCheckAssembly(const char* name, bool& released)
          : Assembly(name, ParamArray())
          , m_released(released)
        {
        }

        void release() override
        {
            // Set before the delete, as m_released is a member and is gone afterwards.
            m_released = true;
            delete this;
        }

      private:
        bool& m_released;
    };

    TEST_CASE(SetScene_KeepsTheSameSceneAndReleasesTheOneItReplaces)
    {
        const auto_release_ptr<Project> project = ProjectFactory::create("project");
        bool released = false;

        project->set_scene(SceneFactory::create());
        Scene* scene = project->get_scene();
        // The assembly belongs to the scene, so its flag tells whether the scene has been
        // destroyed without touching the scene itself.
        scene->assemblies().insert(auto_release_ptr<Assembly>(new ReleaseCheckAssembly("assembly", released)));

        // Passes in a pointer that the project already owns. The project must recognize it:
        // releasing its old scene first would leave it with a destroyed one.
        project->set_scene(auto_release_ptr<Scene>(scene));
        EXPECT_TRUE(project->get_scene() == scene);
        EXPECT_FALSE(released);

        // A different scene this time, so the old one goes and takes its assembly along, which
        // sets the flag.
        project->set_scene(SceneFactory::create());
        EXPECT_TRUE(released);
        EXPECT_TRUE(project->get_scene() != nullptr);

        project->set_display(DisplayFactory::create("display", ParamArray()));
        EXPECT_EQ("display", std::string(project->get_display()->get_name()));
    }

    // A hold reaches the project from the project itself, its scene, an entity of the scene
    // (through parents tracked alive) or its frame; holds add up with each other and with a write's claim.
    TEST_CASE(ProjectHold_ClaimsTheProjectOfTheEntityAsAWriteDoesUntilTheLastHoldEnds)
    {
        // Comes before any entity is created, since a hold on an entity inside the scene finds its
        // project by way of parents tracked as alive.
        enable_entity_lifetime_tracking();
        const auto_release_ptr<Project> project = ProjectFactory::create("project");
        project->set_scene(SceneFactory::create());
        project->set_frame(FrameFactory::create("beauty", ParamArray().insert("resolution", "4 4")));
        project->get_scene()->assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
        const auto_release_ptr<Project> other = ProjectFactory::create("other");
        // Never inserted into a scene, so it has no chain of parents that leads to a project.
        const auto_release_ptr<Assembly> loose = AssemblyFactory().create("loose", ParamArray());

        const Entity* entities[] =
        {
            project.get(),
            project->get_scene(),
            project->get_scene()->assemblies().get_by_name("assembly"),
            project->get_frame()
        };
        for (const Entity* entity : entities)
        {
            {
                // The inner scope ends the second hold first. The project must still be claimed
                // afterwards, which a simple on/off flag would get wrong.
                const ProjectHold hold(*entity);
                {
                    const ProjectHold second(*entity);
                    EXPECT_TRUE(project->is_being_written());
                }
                EXPECT_TRUE(project->is_being_written());
                EXPECT_FALSE(other->is_being_written());
            }
            // With both holds gone the claim has ended, so the next entity starts from an
            // unclaimed project.
            EXPECT_FALSE(project->is_being_written());
        }

        {
            // A hold that begins and ends during a write must take away just its own claim and
            // leave that of the write in place.
            const ProjectWriteClaim write(*project);
            {
                // Entry 2 is the assembly, which reaches the project through the scene and not
                // directly.
                const ProjectHold hold(*entities[2]);
            }
            EXPECT_TRUE(project->is_being_written());
        }
        EXPECT_FALSE(project->is_being_written());

        // Holding an entity without a project is allowed and claims nothing, neither here nor in
        // the other project.
        const ProjectHold nothing(*loose);
        EXPECT_FALSE(project->is_being_written());
        EXPECT_FALSE(other->is_being_written());
    }

    TEST_CASE(GetTraceContext_CreatesItOnceOverTheScene)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();

        // Before it exists, updates and the back end change nothing.
        project->update_trace_context();
        // Not remembered for later: the context created below still has Embree off.
        project->set_use_embree(true);
        EXPECT_FALSE(project->has_trace_context());

        // The first call creates the context and later ones return the same object, so this
        // reference can be kept and used for the checks that follow.
        const TraceContext& trace_context = project->get_trace_context();
        EXPECT_TRUE(project->has_trace_context());
        EXPECT_TRUE(&trace_context.get_scene() == project->get_scene());
        EXPECT_TRUE(&project->get_trace_context() == &trace_context);
        EXPECT_FALSE(trace_context.get_assembly_tree().use_embree());

        // Now that the context exists, the choice reaches it. The tree is looked at after the
        // update that follows the change.
        project->set_use_embree(true);
        project->update_trace_context();
        EXPECT_TRUE(trace_context.get_assembly_tree().use_embree());
    }

    // Each way of not finding a camera gives null: no frame, a frame that names none, and a name
    // that the scene does not have.
    TEST_CASE(GetUncachedActiveCamera_IsTheSceneCameraThatTheFrameNames)
    {
        struct Row
        {
            bool        m_with_frame;
            const char* m_frame_camera;     // null: the frame has no "camera" parameter
            bool        m_found;
        };

        const Row rows[] =
        {
            { false, nullptr, false },
            { true, nullptr, false },
            { true, "no_such_camera", false },
            { true, "camera", true }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<Project> project = ProjectFactory::create("project");
            project->set_scene(SceneFactory::create());
            project->get_scene()->cameras().insert(
                auto_release_ptr<Camera>(new scene_test::PinholeCamera("camera", ParamArray())));

            // Without this step the project has a camera in its scene but no frame to choose it,
            // which is the first row.
            if (row.m_with_frame)
            {
                ParamArray params;
                params.insert("resolution", "4 4");
                if (row.m_frame_camera != nullptr)
                    params.insert("camera", row.m_frame_camera);
                project->set_frame(FrameFactory::create("frame", params));
            }

            // Compares pointers, so the result must be the scene's own camera and not another one
            // of the same name.
            EXPECT_EQ(
                row.m_found ? project->get_scene()->cameras().get_by_name("camera") : nullptr,
                project->get_uncached_active_camera());
        }
    }

    TEST_CASE(CollectAndUpdateAssetPaths_GoThroughTheScene)
    {
        const auto_release_ptr<Project> project = ProjectFactory::create("project");

        StringArray paths;
        project->collect_asset_paths(paths);
        // A project without a scene accepts both calls and does nothing, so callers need not test
        // for a scene first.
        project->update_asset_paths(StringDictionary());
        EXPECT_EQ(0, paths.size());

        project->set_scene(SceneFactory::create());
        project->set_frame(FrameFactory::create("frame", ParamArray().insert("resolution", "4 4")));
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        // The path to collect comes from the "filename" parameter of the mesh; no file is read for
        // it in this test.
        assembly->objects().insert(
            auto_release_ptr<Object>(
                MeshObjectFactory::create_mesh("mesh", ParamArray().insert("filename", "mesh.obj"))));
        project->get_scene()->assemblies().insert(assembly);

        project->collect_asset_paths(paths);
        ASSERT_EQ(1, paths.size());
        EXPECT_EQ("mesh.obj", std::string(paths[0]));

        // The dictionary maps old paths to new ones: "mesh.obj" is the key to look up and
        // "assets/mesh.obj" what replaces it.
        project->update_asset_paths(StringDictionary().insert("mesh.obj", "assets/mesh.obj"));

        // A new array, so that its size counts the second collection alone and the old path cannot
        // be mistaken for a result.
        StringArray updated_paths;
        project->collect_asset_paths(updated_paths);
        ASSERT_EQ(1, updated_paths.size());
        EXPECT_EQ("assets/mesh.obj", std::string(updated_paths[0]));
    }

    // The assembly stands for the scene and the post-processing stage for the frame; both write to
    // one journal, which therefore shows their order.
    TEST_CASE(OnFrameBegin_BeginsTheSceneThenTheFrameAndStopsAtTheFirstFailure)
    {
        struct Row
        {
            bool        m_scene_fails;
            bool        m_frame_fails;
            bool        m_result;
            const char* m_calls;
        };

        // When the scene fails, the stage is never called. When the frame fails, both calls are
        // there, because the scene had begun before it.
        const Row rows[] =
        {
            { false, false, true, "frame assembly;frame stage;" },
            { true, false, false, "frame assembly;" },
            { false, true, false, "frame assembly;frame stage;" }
        };

        for (const Row& row : rows)
        {
            // Declared before the project, so it outlives the probes that write to it.
            Journal journal;
            auto_release_ptr<Project> project = scene_test::make_project("camera");
            project->get_scene()->assemblies().insert(
                scene_test::make_probe_assembly(journal, "assembly", row.m_scene_fails));
            project->get_frame()->post_processing_stages().insert(
                auto_release_ptr<PostProcessingStage>(new Probe<scene_test::InertPostProcessingStage>(journal, row.m_frame_fails, "stage", ParamArray())));

            OnFrameBeginRecorder recorder;
            EXPECT_EQ(row.m_result, project->on_frame_begin(*project, nullptr, recorder));
            // Also done after a failed begin, so that whatever had begun is ended before the
            // project goes away.
            recorder.on_frame_end(*project);

            // Joins the calls into one string, each followed by a semicolon, so that a row can
            // state their number and order together.
            std::string calls;
            for (const std::string& call : journal.m_calls)
                calls += call + ";";
            EXPECT_EQ(row.m_calls, calls);
        }
    }

    // Two assembly models are looked up because the registrar of a kind can hold several, each
    // found by its model name.
    TEST_CASE(GetFactoryRegistrar_GivesEachKindWithItsBuiltInModels)
    {
        const auto_release_ptr<Project> project = ProjectFactory::create("project");

        EXPECT_TRUE(project->get_factory_registrar<BSDF>().lookup("lambertian_brdf") != nullptr);
        EXPECT_TRUE(project->get_factory_registrar<Assembly>().lookup("generic_assembly") != nullptr);
        EXPECT_TRUE(project->get_factory_registrar<Assembly>().lookup("archive_assembly") != nullptr);
        EXPECT_TRUE(project->get_factory_registrar<Object>().lookup("mesh_object") != nullptr);
        EXPECT_TRUE(project->get_factory_registrar<EDF>().lookup("diffuse_edf") != nullptr);
        EXPECT_TRUE(project->get_factory_registrar<SurfaceShader>().lookup("physical_surface_shader") != nullptr);
    }

    // Mirrors the state kept inside the plug-in and is reached there through a raw pointer, so the
    // fields must have the same types and order on both sides.
    struct BSDFPluginState
    {
        int factory_release_count;
        int bsdf_release_count;
    };

    // Keeps the BSDF plug-in open, so that its state outlives the projects that load
    // it, and resets that state.
    struct BSDFPlugin
    {
        // Declared before m_state, whose initializer looks up a symbol in it. As long as this
        // handle is open, the reference into the library stays valid.
        const SharedLibrary m_library;
        BSDFPluginState&    m_state;

        // The symbol is a function without arguments that returns a pointer to the state; it is
        // cast to that type, called, and the result dereferenced.
        BSDFPlugin()
          : m_library(BSDFPluginPath)
          , m_state(*reinterpret_cast<BSDFPluginState* (*)()>(m_library.get_symbol("bsdf_plugin_state"))())
        {
            // The counters live in the library, not in this object, and could still hold counts if
            // the library was already loaded.
            m_state.factory_release_count = 0;
            m_state.bsdf_release_count = 0;
        }
    };

    // The plug-in registers its model under the built-in name, so the label in the metadata is
    // what tells the two factories apart.
    std::string label_of_lambertian_brdf(const Project& project)
    {
        return project.get_factory_registrar<BSDF>().lookup("lambertian_brdf")->get_model_metadata().strings().get("label");
    }

    TEST_CASE(LoadingBSDFPlugin_ReplacesTheBuiltInModelOfThisProjectOnly)
    {
        // Declared first and so destroyed last: the counters are read after the project has let go
        // of its own use of the library.
        const BSDFPlugin plugin;
        auto_release_ptr<Project> project = ProjectFactory::create("project");
        const auto_release_ptr<Project> other_project = ProjectFactory::create("other");

        const CapturedGlobalLog log;
        ASSERT_TRUE(project->get_plugin_store().load_plugin(BSDFPluginPath) != nullptr);

        EXPECT_TRUE(log.contains("warning: loading plugin " + boost::filesystem::absolute(BSDFPluginPath).string() + "..."));
        EXPECT_EQ("Plug-in Lambertian BRDF", label_of_lambertian_brdf(*project));
        EXPECT_EQ("Lambertian BRDF", label_of_lambertian_brdf(*other_project));
        // Loading replaces the built-in factory but must not release the new one while the project
        // is still using it.
        EXPECT_EQ(0, plugin.m_state.factory_release_count);

        // A BSDF of the plug-in in the project's scene: it and its factory are released
        // by the plug-in's code, before the project unloads the plug-in.
        project->set_scene(SceneFactory::create());
        // The BSDF comes from the project's registrar, so it is the plug-in's factory that creates
        // it, and the plug-in's code that must release it.
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        assembly->bsdfs().insert(
            project->get_factory_registrar<BSDF>().lookup("lambertian_brdf")->create("bsdf", ParamArray()));
        project->get_scene()->assemblies().insert(assembly);

        // Destroys scene, factories and plug-in store now instead of at the end of the case, so
        // that the counts and the unload message can be checked.
        project.reset();

        // Exactly one release each: 0 would mean a leak, 2 a double release.
        EXPECT_EQ(1, plugin.m_state.bsdf_release_count);
        EXPECT_EQ(1, plugin.m_state.factory_release_count);
        EXPECT_TRUE(log.contains(std::string("info: unloading plugin ") + BSDFPluginPath));
    }

    // A plug-in that lies in an unpacked project directory must not be loaded by a scan, even when
    // that directory is among the search paths.
    TEST_CASE(LoadingPluginsOfUnpackedProjectDirectory_LeavesTheProjectsModelsAlone)
    {
        const BSDFPlugin plugin;
        const bf::path directory = "unit tests/outputs/test_project/scene.unpacked/plugins";
        // Clears what an earlier run left behind, since copy_file() fails by default when its
        // target exists.
        bf::remove_all(directory.parent_path());
        bf::create_directories(directory);
        // A copy of the working plug-in, so that its absence from the project is due to the
        // directory being refused and not to a file that cannot load.
        bf::copy_file(BSDFPluginPath, directory / "bsdfplugin.so");

        const auto_release_ptr<Project> project = ProjectFactory::create("project");
        project->search_paths().push_back_explicit_path(bf::absolute(directory).string().c_str());

        const CapturedGlobalLog log;
        project->get_plugin_store().load_all_plugins_from_paths(project->search_paths());

        // The refusal is announced, and no loading is even started. The label then confirms that
        // the built-in model is still in place.
        EXPECT_TRUE(log.contains("warning: not scanning "));
        EXPECT_FALSE(log.contains("warning: loading plugin"));
        EXPECT_EQ("Lambertian BRDF", label_of_lambertian_brdf(*project));
    }
}
