/*
 * Drives a master renderer from beginning to end on a tiny Cornell box and checks the status it
 * returns, the events it raises, the text it logs and the pixels it leaves in the frame. A fixture
 * owns the project and the parameters; tests alter these, then call its render helper, which
 * builds a new master renderer and captures the global log. A scripted controller goes along with
 * each such call, recording callbacks and steering the render through its status polls.
 * Table-driven tests build a separate fixture per row, so one row's changes cannot reach the next.
 * Other tests cover the claim that a render or a write holds on its project.
 */
#include "renderer/kernel/rendering/irenderercontroller.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/color.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_masterrenderer
{
    // Records the events it receives, "begin", "frame_begin", "frame_end", "success",
    // "abort" (progress is counted), and answers the status the script gives for the
    // number of polls and frames seen so far.
    class ScriptedController
      : public renderer::IRendererController
    {
      public:
        // Kept in arrival order so that a test can compare the whole sequence at once, which also
        // catches an unexpected "pause" or a repeated event. Progress stays out of it, since the
        // number of progress calls is not part of the expected sequences.
        std::vector<std::string>    m_events;
        std::size_t                 m_progress_count = 0;
        // May be left empty, in which case the render is told to continue. The script receives the
        // controller itself, so a lambda without captures can still decide from the events and
        // progress recorded so far.
        std::function<Status (const ScriptedController&)> m_script;

        void on_rendering_begin() override      { m_events.push_back("begin"); }
        void on_rendering_success() override    { m_events.push_back("success"); }
        void on_rendering_abort() override      { m_events.push_back("abort"); }
        void on_rendering_pause() override      { m_events.push_back("pause"); }
        void on_rendering_resume() override     { m_events.push_back("resume"); }
        void on_frame_begin() override          { m_events.push_back("frame_begin"); }
        void on_frame_end() override            { m_events.push_back("frame_end"); }
        void on_progress() override             { ++m_progress_count; }

        // Const, and the script sees the controller through a const reference, so a poll cannot
        // change the recorded history. What a script answers changes over time only because the
        // callbacks update the events and the progress count between polls.
        Status get_status() const override
        {
            return m_script ? m_script(*this) : ContinueRendering;
        }

        // Counts exact matches, so "begin" does not also count "frame_begin". Scripts use it to
        // act during the first cycle only, and tests use it to compare numbers of cycles.
        std::size_t count(const std::string& event) const
        {
            std::size_t n = 0;
            for (const std::string& e : m_events)
                n += e == event ? 1 : 0;
            return n;
        }
    };

    // The Cornell box with a small frame, rendered by the diagnostic sample renderer.
    struct Fixture
    {
        foundation::auto_release_ptr<renderer::Project> m_project;
        // Read anew by each call to render(), so a test may change a value between two renders of
        // the same fixture. Inserting a name that is already present replaces the value set by the
        // constructor.
        renderer::ParamArray                            m_params;
        foundation::SearchPaths                         m_search_paths;

        Fixture()
          : m_project(renderer::CornellBoxProjectFactory::create())
        {
            // The "camera" parameter has to name a camera of the scene, and the Cornell box's is
            // called "camera". With another name the render fails before its first event, which
            // one of the tests below relies on.
            m_project->set_frame(
                renderer::rendering_test::create_frame(
                    "16 16", "8 8", renderer::ParamArray().insert("camera", "camera")));

            // A complete, valid chain of components, so that a test need change only the parameter
            // it is about. The empty lighting engine is accepted because the debug sample renderer
            // does without one; switching "sample_renderer" to "generic" requires setting
            // "lighting_engine" as well.
            m_params
                .insert("lighting_engine", "")
                .insert("sample_renderer", "debug")
                .insert("pixel_renderer", "uniform")
                .insert("tile_renderer", "generic")
                .insert("frame_renderer", "generic")
                .insert("rendering_threads", "2")
                .insert("spectrum_mode", "rgb")
                .insert("sampling_mode", "qmc");
        }

        // The walls of the white material become the boundaries of a medium whose volume
        // throws while it is being shaded.
        void make_white_walls_bound_a_faulty_medium()
        {
            // Both lookups here are by name and are dereferenced at once, so this depends on the
            // Cornell box having an assembly "assembly" and, in it, a material "white_material".
            renderer::Assembly& assembly = *m_project->get_scene()->assemblies().get_by_name("assembly");
            // The assembly takes ownership of the volume through the auto-release pointer. The
            // second string is the name that the material's "volume" parameter refers to below, so
            // the two must stay equal. FaultyVolume can be used ahead of its definition because
            // member function bodies are compiled once the class is complete.
            assembly.volumes().insert(
                foundation::auto_release_ptr<renderer::Volume>(
                    new renderer::scene_test::Modeled<FaultyVolume>("faulty_volume", "faulty", renderer::ParamArray())));
            renderer::ParamArray& params = assembly.materials().get_by_name("white_material")->get_parameters();
            params.strings().remove("bsdf");
            params.insert("volume", "faulty");
        }

        class FaultyVolume
          : public renderer::scene_test::InertVolume
        {
          public:
            using InertVolume::InertVolume;

            // Throws when the volume's inputs are evaluated, not when it is created or inserted,
            // so the error strikes in the middle of a frame. The message text is looked up in the
            // log by the test that uses this volume.
            void* evaluate_inputs(const renderer::ShadingContext&, const renderer::ShadingRay&) const override
            {
                throw foundation::Exception("the faulty volume failed");
            }
        };

        // Runs one complete render and returns its result. The log text is handed over only if the
        // caller passes a string, whose former content is then replaced. The call blocks until the
        // render has ended, so a test that needs two renders at once has to put one on its own
        // thread.
        renderer::MasterRenderer::RenderingResult render(
            renderer::IRendererController&  controller,
            std::string*                    log = nullptr)
        {
            // Constructed outside the logged section, so the captured text covers the render call
            // and not the construction. The result is declared out here too, because the lambda's
            // return value is not what logged() gives back: that is the text.
            renderer::MasterRenderer master(*m_project, m_params, m_search_paths);
            renderer::MasterRenderer::RenderingResult result;
            const std::string text = renderer::global_log_test::logged([&]() { result = master.render(controller); });
            if (log != nullptr)
                *log = text;
            return result;
        }

        // Whether a render fails before its first event, logging that the project "is"
        // what the error says, as a render that the project's claim refuses does.
        bool is_render_refused(const std::string& error)
        {
            ScriptedController controller;
            std::string log;
            // The order of the operands matters: && evaluates from left to right, so the render
            // has filled the log and the controller before they are examined. The error is
            // completed into a full log line; "being written", for instance, would be searched as
            // "error: project "cornell_box" is being written; nothing was rendered."
            return
                render(controller, &log).m_status == renderer::MasterRenderer::RenderingResult::Failed &&
                controller.m_events.empty() &&
                log.find("error: project \"cornell_box\" is " + error + "; nothing was rendered.\n") != std::string::npos;
        }
    };
}

TEST_SUITE(Renderer_Kernel_Rendering_MasterRenderer)
{
    using namespace foundation;
    using namespace renderer;
    using test_masterrenderer::Fixture;
    using test_masterrenderer::ScriptedController;

    TEST_CASE_F(Render_GivenAFrameRendererThatFinishes_RaisesTheEventsInOrderAndSucceeds, Fixture)
    {
        ScriptedController controller;
        const MasterRenderer::RenderingResult result = render(controller);

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, result.m_status);
        // Comparing the complete list proves that one rendering cycle holds exactly one frame
        // cycle, that the frame ends before success is announced, and that neither an abort nor a
        // pause slips in.
        EXPECT_EQ((std::vector<std::string>{ "begin", "frame_begin", "frame_end", "success" }), controller.m_events);
        EXPECT_TRUE(m_project->get_frame()->render_info().strings().exist("render_time"));
        EXPECT_TRUE(m_project->get_frame()->render_info().strings().exist("post_processing_time"));

        // The debug sample renderer paints white away from its cross and circle.
        const std::vector<Color4f> pixels = rendering_test::read_image(*m_project->get_frame());
        // Pixels are indexed row by row in an image 16 wide, so 4 * 16 + 4 = 68 is column 4 of row
        // 4.
        EXPECT_FEQ(Color4f(1.0f), pixels[4 * 16 + 4]);
    }

    TEST_CASE_F(Render_GivenProjectWithoutWhatItNeeds_FailsWithoutEvents, Fixture)
    {
        struct Row
        {
            // Damages a working fixture in a single respect, so that the failure can have no other
            // cause than the one the row's message names.
            std::function<void (Fixture&)>  m_break;
            const char*                     m_message;
        };

        // The first three rows cover a camera name the scene lacks, no scene and no frame. The
        // last puts an aov straight into the container of a frame that already exists, so the aov
        // has a place in the list but no image to be written to.
        const Row rows[] =
        {
            { [](Fixture& f) { f.m_project->set_frame(rendering_test::create_frame("16 16", "8 8", ParamArray().insert("camera", "nowhere"))); },
              "error: no active camera in project: frame \"frame\" asks for camera \"nowhere\", which the scene does "
              "not have (the scene's cameras are \"camera\").\n" },
            { [](Fixture& f) { f.m_project->set_scene(auto_release_ptr<Scene>()); },
              "error: project does not contain a scene.\n" },
            { [](Fixture& f) { f.m_project->set_frame(auto_release_ptr<Frame>()); },
              "error: project does not contain a frame.\n" },
            { [](Fixture& f) { f.m_project->get_frame()->aovs().insert(auto_release_ptr<AOV>(new aov_test::TestAOV<ColorAOV>("late_aov", ParamArray()))); },
              "error: frame \"/frame\" holds aov \"late_aov\", which was inserted after the frame was made and has no image: "
              "a frame makes its aovs when it is created, from those given to it.\n" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            row.m_break(fixture);

            ScriptedController controller;
            std::string log;
            EXPECT_EQ(MasterRenderer::RenderingResult::Failed, fixture.render(controller, &log).m_status);
            // Failing here is different from aborting: the project is rejected before "begin", so
            // the controller gets no "abort" either. An invalid renderer name, tested further
            // down, does raise both.
            EXPECT_TRUE(controller.m_events.empty());
            EXPECT_NEQ(std::string::npos, log.find(row.m_message));
        }
    }

    TEST_CASE_F(Render_WhileAnotherRendererRendersTheProject_FailsWithoutEvents, Fixture)
    {
        // The first render holds its frame until the second one has been tried.
        std::mutex mutex;
        // One condition variable serves both directions: the rendering thread announces in_frame
        // and the test announces tried. Each flag is read and written under the mutex, and each
        // wait has a predicate, so a notification sent before the other side starts waiting is not
        // lost.
        std::condition_variable changed;
        bool in_frame = false, tried = false;

        struct Holding
          : public ScriptedController
        {
            std::function<void ()> m_on_frame_begin;
            void on_frame_begin() override { ScriptedController::on_frame_begin(); m_on_frame_begin(); }
        } holding;

        // Blocks the first render inside its frame, which keeps the project claimed for as long as
        // the test needs. The wait releases the mutex while it sleeps; otherwise the test could
        // neither see in_frame nor set tried.
        holding.m_on_frame_begin = [&]()
        {
            std::unique_lock<std::mutex> lock(mutex);
            in_frame = true;
            changed.notify_all();
            changed.wait(lock, [&]() { return tried; });
        };

        MasterRenderer first(*m_project, m_params, m_search_paths);
        MasterRenderer::RenderingResult first_result;
        // The thread works on first, first_result and holding by reference, so all three must
        // outlive it. The join below guarantees that, and it also makes it valid to read
        // first_result afterwards without a lock.
        std::thread thread([&]() { first_result = first.render(holding); });

        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&]() { return in_frame; });
        }

        // Must come after in_frame has been seen and before tried is set, since the first render
        // is certain to hold its claim only between those two points.
        EXPECT_TRUE(is_render_refused("already being rendered: a project renders one frame at a time"));

        {
            std::lock_guard<std::mutex> lock(mutex);
            tried = true;
        }
        changed.notify_all();
        thread.join();

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, first_result.m_status);
        ScriptedController controller;
        // The refused attempt must not have disturbed the first render's claim, nor left one of
        // its own: once the first has ended, the same project renders again.
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render(controller).m_status);
    }

    TEST_CASE_F(Render_ClaimsItsProjectUntilItEnds_AndTellsWhichEntitiesAreItsProjects, Fixture)
    {
        const auto_release_ptr<Project> other(CornellBoxProjectFactory::create());
        const Scene& scene = *m_project->get_scene();
        const Frame& frame = *m_project->get_frame();
        const Assembly& assembly = *scene.assemblies().get_by_name("assembly");

        // What a host sees of the projects while the first frame renders.
        std::vector<const Project*> seen;
        // Each flag starts at the opposite of the value expected later, so the test also fails if
        // the script is never polled.
        bool claimed = false, other_claimed = true;
        ScriptedController controller;
        controller.m_script = [&](const ScriptedController&)
        {
            // Records at the first poll only. The list holds five entries after that, null
            // pointers included, so it is no longer empty and later polls leave it alone.
            if (seen.empty())
            {
                seen = {
                    Project::find_rendering_project(scene),
                    Project::find_rendering_project(frame),
                    Project::find_rendering_project(assembly),
                    Project::find_rendering_project(*m_project),
                    Project::find_rendering_project(*other->get_scene()) };
                claimed = m_project->is_rendering();
                other_claimed = other->is_rendering();
            }
            return IRendererController::ContinueRendering;
        };

        EXPECT_FALSE(m_project->is_rendering());
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render(controller).m_status);

        // The lookup finds the project from its scene and from its frame. It gives null for an
        // assembly inside that scene, for the project object itself and for the scene of a project
        // that is not rendering.
        EXPECT_EQ((std::vector<const Project*>{ m_project.get(), m_project.get(), nullptr, nullptr, nullptr }), seen);
        EXPECT_TRUE(claimed);
        EXPECT_FALSE(other_claimed);
        EXPECT_FALSE(m_project->is_rendering());
        EXPECT_EQ(nullptr, Project::find_rendering_project(scene));

        // A render that fails before its first event releases its claim too.
        m_project->set_frame(rendering_test::create_frame("16 16", "8 8", ParamArray().insert("camera", "nowhere")));
        // The controller still carries its script, but seen is already filled, so even a poll
        // could not overwrite what was recorded. From here on the frame is fetched from the
        // project again, because the reference taken at the top names the one that was replaced.
        EXPECT_EQ(MasterRenderer::RenderingResult::Failed, render(controller).m_status);
        EXPECT_FALSE(m_project->is_rendering());
        // A successful begin_rendering() takes the claim, and a second call is turned down while
        // it is held. The refused call needs no matching end: a single end_rendering() is enough
        // to free the project.
        EXPECT_TRUE(m_project->begin_rendering());
        EXPECT_FALSE(m_project->begin_rendering());
        EXPECT_EQ(m_project.get(), Project::find_rendering_project(*m_project->get_frame()));
        m_project->end_rendering();
        EXPECT_EQ(nullptr, Project::find_rendering_project(*m_project->get_frame()));
    }

    // A write claims the project as a render does: no render begins while it runs, nor a
    // second write; a host that renders may write meanwhile.
    TEST_CASE_F(Render_WhileAWriteClaimsTheProject_RendersNothing, Fixture)
    {
        {
            // The claim lasts as long as this object, so the enclosing braces decide when the
            // write ends. The check that follows them depends on that.
            const ProjectWriteClaim claim(*m_project);
            ASSERT_TRUE(claim.is_held());
            EXPECT_TRUE(m_project->is_being_written());
            // This temporary is refused and destroyed within the statement. The later check that
            // the project is still being written shows that destroying a claim that is not held
            // leaves the first one in place.
            EXPECT_FALSE(ProjectWriteClaim(*m_project).is_held());

            EXPECT_TRUE(is_render_refused("being written: it renders once the write has ended"));
            EXPECT_FALSE(m_project->is_rendering());
            EXPECT_TRUE(m_project->is_being_written());
        }

        EXPECT_FALSE(m_project->is_being_written());

        // Now the other way round: with the rendering claim taken first, a write claim is still
        // granted. The inner braces end the write before the rendering claim is given back.
        ASSERT_TRUE(m_project->begin_rendering());
        {
            const ProjectWriteClaim claim(*m_project);
            EXPECT_TRUE(claim.is_held());
        }
        m_project->end_rendering();

        ScriptedController controller;
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render(controller).m_status);
    }

    TEST_CASE_F(Render_GivenAssembliesThatEveryWalkWouldFollowTooDeep_FailsNamingThem, Fixture)
    {
        struct Row
        {
            // The box's own assembly counts as one level. A chain of 253 therefore reaches 254
            // levels, the deepest accepted, and a chain of 254 reaches 255 and is refused.
            std::size_t                         m_depth;    // of the chain of assemblies in the box's
            bool                                m_cycle;    // whether the innermost instances the box's
            MasterRenderer::RenderingResult::Status m_status;
            const char*                         m_message;
        };

        const Row rows[] =
        {
            { 253, false, MasterRenderer::RenderingResult::Succeeded, "" },
            { 254, false, MasterRenderer::RenderingResult::Failed, "is nested more than 254 deep, which no project file can hold; nothing was rendered.\n" },
            { 3, true, MasterRenderer::RenderingResult::Aborted,
              "error: assembly \"/scene/assembly\" instances itself through assembly instance \"/scene/assembly/a0/a1/a2/back\": "
              "/scene/assembly -> /scene/assembly/a0 -> /scene/assembly/a0/a1 -> /scene/assembly/a0/a1/a2 -> /scene/assembly.\n" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            Assembly* assembly = fixture.m_project->get_scene()->assemblies().get_by_name("assembly");
            // Each turn puts a new assembly and an instance of it inside the current one, then
            // steps into the new one, giving /scene/assembly/a0/a1 and so on. The pointer is
            // looked up again by name because insert() has taken ownership. After the loop it
            // points to the innermost assembly, where a cycle row adds its "back" instance.
            for (std::size_t i = 0; i < row.m_depth; ++i)
            {
                const std::string name = "a" + std::to_string(i);
                assembly->assemblies().insert(AssemblyFactory().create(name.c_str(), ParamArray()));
                assembly->assembly_instances().insert(AssemblyInstanceFactory::create((name + "_inst").c_str(), ParamArray(), name.c_str()));
                assembly = assembly->assemblies().get_by_name(name.c_str());
            }
            if (row.m_cycle)
                assembly->assembly_instances().insert(AssemblyInstanceFactory::create("back", ParamArray(), "assembly"));

            ScriptedController controller;
            std::string log;
            EXPECT_EQ(row.m_status, fixture.render(controller, &log).m_status);
            // An empty message is found at position 0 of whatever was logged, so for the rows that
            // succeed this line checks nothing and the status alone decides.
            EXPECT_NEQ(std::string::npos, log.find(row.m_message));
        }
    }

    TEST_CASE_F(Render_GivenInstancesThatMultiplyOrChainTooDeep_RefusesThemNamingTheBound, Fixture)
    {
        struct Row
        {
            // Here the assemblies lie side by side in the scene and only their instances form a
            // chain, unlike the nested assemblies of the previous test. The two numbers test
            // separate bounds: copies multiply the paths, levels lengthen them.
            std::size_t                         m_levels;   // of assemblies side by side before the box's
            std::size_t                         m_copies;   // instances of the next level in each
            MasterRenderer::RenderingResult::Status m_status;
            const char*                         m_message;
        };

        // With two copies per level the paths double each time: 6 levels reach the box along 2^6 =
        // 64 paths, while 40 levels would give 2^40, about a million million, far over the bound
        // of 5,000,000. With one copy there is a single path, and the box at its end adds one
        // level: 253 + 1 = 254 passes, 254 + 1 = 255 does not.
        const Row rows[] =
        {
            { 6, 2, MasterRenderer::RenderingResult::Succeeded, "" },
            { 40, 2, MasterRenderer::RenderingResult::Failed,
              "error: the assembly instances of the scene place assemblies along more than 5,000,000 paths; nothing was rendered.\n" },
            { 253, 1, MasterRenderer::RenderingResult::Succeeded, "" },
            { 254, 1, MasterRenderer::RenderingResult::Aborted,
              "error: assembly \"/scene/l0\" instances assemblies more than 254 deep: "
              "assembly instance \"/scene/l253/i0\" places assembly \"/scene/assembly\" 255 deep.\n" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            Scene& scene = *fixture.m_project->get_scene();
            for (std::size_t i = 0; i < row.m_levels; ++i)
            {
                const std::string name = "l" + std::to_string(i);
                // Level i instances level i + 1, and the last one instances the box. With 254
                // levels, l253 is the last and its "i0" places "assembly", as the expected message
                // says. The target is given by name, so a level can refer to one that is inserted
                // on a later turn.
                const std::string next = i + 1 < row.m_levels ? "l" + std::to_string(i + 1) : "assembly";
                auto_release_ptr<Assembly> level = AssemblyFactory().create(name.c_str(), ParamArray());
                for (std::size_t j = 0; j < row.m_copies; ++j)
                    level->assembly_instances().insert(
                        AssemblyInstanceFactory::create(("i" + std::to_string(j)).c_str(), ParamArray(), next.c_str()));
                scene.assemblies().insert(level);
            }
            // Attaches the chain to the scene. The levels instance one another, but nothing else
            // places l0.
            scene.assembly_instances().insert(AssemblyInstanceFactory::create("l0_inst", ParamArray(), "l0"));

            ScriptedController controller;
            std::string log;
            EXPECT_EQ(row.m_status, fixture.render(controller, &log).m_status);
            EXPECT_NEQ(std::string::npos, log.find(row.m_message));
        }
    }

    TEST_CASE_F(Render_GivenEmptyOrUnknownChainParameter_AbortsNamingParameterAndValue, Fixture)
    {
        struct Row
        {
            const char* m_name;
            const char* m_value;
        };

        // Each row spoils one parameter of an otherwise valid chain. An empty "lighting_engine" is
        // missing from the list because the fixture itself uses it successfully with the debug
        // sample renderer.
        const Row rows[] =
        {
            { "lighting_engine",    "nope" },
            { "sample_renderer",    "" },
            { "sample_renderer",    "nope" },
            { "pixel_renderer",     "" },
            { "pixel_renderer",     "nope" },
            { "tile_renderer",      "" },
            { "tile_renderer",      "nope" },
            { "frame_renderer",     "" },
            { "frame_renderer",     "nope" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            fixture.m_params.insert(row.m_name, row.m_value);

            ScriptedController controller;
            std::string log;
            EXPECT_EQ(MasterRenderer::RenderingResult::Aborted, fixture.render(controller, &log).m_status);
            // The components are created after the rendering has begun, so a bad name shows as
            // "begin" followed by "abort", with no frame cycle between them.
            EXPECT_EQ((std::vector<std::string>{ "begin", "abort" }), controller.m_events);

            // Stops just before the list of valid values, so adding a renderer does not break this
            // test. The quotes around the value keep an empty one visible, as in: parameter: "".
            const std::string expected =
                std::string("error: invalid value for \"") + row.m_name + "\" parameter: \"" + row.m_value +
                "\"; the valid values are ";
            EXPECT_NEQ(std::string::npos, log.find(expected));
        }
    }

    // The rendering settings' "Adaptive" sampler writes an empty pixel renderer.
    TEST_CASE_F(Render_GivenAdaptiveTileRendererAndEmptyPixelRenderer_Succeeds, Fixture)
    {
        // The same empty pixel renderer aborts the render under the generic tile renderer, as the
        // rows above show. Searching the log for "error" makes sure that it is accepted here
        // without a complaint, not merely survived.
        m_params.insert("pixel_renderer", "").insert("tile_renderer", "adaptive");

        ScriptedController controller;
        std::string log;
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render(controller, &log).m_status);
        EXPECT_EQ(std::string::npos, log.find("error"));
    }

    TEST_CASE_F(Render_GivenGenericSampleRendererWithoutLightingEngine_AbortsNamingTheLightingEngine, Fixture)
    {
        // The fixture's empty lighting engine becomes invalid as soon as the generic sample
        // renderer needs one. The message must therefore name "lighting_engine", although
        // "sample_renderer" is the parameter that was changed.
        m_params.insert("sample_renderer", "generic");

        ScriptedController controller;
        std::string log;
        EXPECT_EQ(MasterRenderer::RenderingResult::Aborted, render(controller, &log).m_status);
        EXPECT_NEQ(std::string::npos, log.find("error: invalid value for \"lighting_engine\" parameter: \"\"; the valid values are \"pt\", \"bdpt\" and \"sppm\".\n"));
    }

    TEST_CASE_F(Render_GivenControllerStatuses_EndsOrRepeatsTheCyclesAsAsked, Fixture)
    {
        typedef IRendererController::Status Status;

        struct Row
        {
            std::function<Status (const ScriptedController&)>   m_script;
            MasterRenderer::RenderingResult::Status             m_result;
            std::size_t                                         m_rendering_begins;
            std::size_t                                         m_frame_begins;
        };

        // The restart and reinitialize scripts must stop asking after one cycle, or the render
        // would never end. Restarting raises "frame_begin" a second time, so its count is 2 and
        // the answer becomes to continue; reinitializing does the same through "begin". The
        // progress count is never reset, so these event counts are what ends the request.
        const Row rows[] =
        {
            // Aborting from the start: no frame cycle.
            { [](const ScriptedController&) { return IRendererController::AbortRendering; },
              MasterRenderer::RenderingResult::Aborted, 1, 0 },
            // Restarting once renders the frame again with the same components.
            { [](const ScriptedController& c) { return c.count("frame_begin") == 1 && c.m_progress_count > 0 ? IRendererController::RestartRendering : IRendererController::ContinueRendering; },
              MasterRenderer::RenderingResult::Succeeded, 1, 2 },
            // Reinitializing once starts a new rendering cycle.
            { [](const ScriptedController& c) { return c.count("begin") == 1 && c.m_progress_count > 0 ? IRendererController::ReinitializeRendering : IRendererController::ContinueRendering; },
              MasterRenderer::RenderingResult::Succeeded, 2, 2 },
            // Terminating during the poll succeeds.
            { [](const ScriptedController& c) { return c.m_progress_count > 0 ? IRendererController::TerminateRendering : IRendererController::ContinueRendering; },
              MasterRenderer::RenderingResult::Succeeded, 1, 1 }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            // Three of the scripts act only when the status is polled after some progress, so the
            // frame has to last beyond its first progress report. Fifty passes give it that time.
            fixture.m_params.insert("passes", "50");

            ScriptedController controller;
            controller.m_script = row.m_script;

            EXPECT_EQ(row.m_result, fixture.render(controller).m_status);
            EXPECT_EQ(row.m_rendering_begins, controller.count("begin"));
            EXPECT_EQ(row.m_frame_begins, controller.count("frame_begin"));
            // A frame that was begun is also ended, even when it is cut short by a restart, a
            // reinitialization or a termination.
            EXPECT_EQ(row.m_frame_begins, controller.count("frame_end"));
        }
    }

    TEST_CASE_F(Render_GivenSettingsOfFeaturesNotBuiltYet_WarnsOncePerRenderNamingEach, Fixture)
    {
        struct Row
        {
            ParamArray  m_frame_params;
            ParamArray  m_render_params;
            // The complete text of warnings and errors expected from the render, not an extract.
            // An empty string means that the settings must pass without any.
            std::string m_problems;
        };

        const auto frame_warning = [](const char* name)
        {
            return std::string("warning: while preparing frame \"/frame\" for rendering: parameter \"") + name + "\" has no effect in this build.\n";
        };

        // Several settings appear under both frame renderers because the outcome depends on the
        // pair: "denoiser" and the checkpoint parameters are silent or give specific messages with
        // the generic one, but are reported as having no effect with the progressive one.
        // Progressive rows set "max_average_spp" to 1 so that the render reaches a limit and ends
        // by itself. Where two warnings are expected, their order counts.
        const Row rows[] =
        {
            { ParamArray(), ParamArray(), "" },
            { ParamArray().insert("denoiser", "off").insert("checkpoint_create", "false").insert("checkpoint_resume", "false"), ParamArray(), "" },
            { ParamArray().insert("denoiser", "on"), ParamArray(), "" },
            { ParamArray().insert("denoiser", "write_outputs"), ParamArray(), "" },
            { ParamArray().insert("checkpoint_create", "true").insert("checkpoint_create_path", "unit tests/outputs/test_masterrenderer_box.exr"), ParamArray(),
              "warning: checkpoint file unit tests/outputs/test_masterrenderer_box.exr holds no samples and cannot restore the image: "
              "set \"shading_result_framebuffer\" to \"permanent\" to save them.\n" },
            { ParamArray().insert("checkpoint_resume", "true").insert("output_path", "unit tests/outputs/test_masterrenderer_missing.exr"), ParamArray(),
              "warning: no checkpoint found, starting a new render.\n" },
            { ParamArray().insert("checkpoint_create", "true").insert("output_path", "box.png"), ParamArray(), "" },
            { ParamArray().insert("reference_image", "missing.exr"), ParamArray(), frame_warning("reference_image") },
            { ParamArray().insert("checkpoint_create", "true").insert("checkpoint_resume", "true").insert("output_path", "unit tests/outputs/test_masterrenderer_progressive.exr"),
              ParamArray()
                .insert("frame_renderer", "progressive")
                .insert("sample_generator", "generic")
                .insert_path("progressive_frame_renderer.max_average_spp", "1"),
              frame_warning("checkpoint_create") + frame_warning("checkpoint_resume") },
            { ParamArray().insert("denoiser", "on"),
              ParamArray()
                .insert("frame_renderer", "progressive")
                .insert("sample_generator", "generic")
                .insert_path("progressive_frame_renderer.max_average_spp", "1"),
              frame_warning("denoiser") },
            { ParamArray().insert("denoiser", "write_outputs"),
              ParamArray()
                .insert("frame_renderer", "progressive")
                .insert("sample_generator", "generic")
                .insert_path("progressive_frame_renderer.max_average_spp", "1"),
              frame_warning("denoiser") },
            { ParamArray(), ParamArray().insert_path("shading_engine.override_shading.mode", "coverage"), "" },
            { ParamArray(), ParamArray().insert_path("pt.max_volume_bounces", "2"), "" },
            { ParamArray(), ParamArray().insert_path("pt.volume_distance_samples", "4"), "" },
            { ParamArray(), ParamArray().insert_path("pt.optimize_for_lights_outside_volumes", "true"), "" },
            { ParamArray(), ParamArray().insert_path("pt.max_bounces", "2"), "" },
            { ParamArray(), ParamArray().insert("passes", "2"),
              "warning: rendering 2 passes into the ephemeral shading result framebuffer: the image holds "
              "the last pass only; \"shading_result_framebuffer\" \"permanent\" averages them.\n" },
            { ParamArray(), ParamArray().insert("passes", "2").insert("shading_result_framebuffer", "permanent"), "" },
            { ParamArray(),
              ParamArray()
                .insert("frame_renderer", "progressive")
                .insert("sample_generator", "generic")
                .insert("passes", "3")
                .insert_path("progressive_frame_renderer.max_average_spp", "1"),
              "warning: parameter \"passes\" has no effect on the progressive frame renderer, which refines the "
              "frame until its sample or time limit; the 3 passes are ignored.\n" },
            { ParamArray(),
              ParamArray()
                .insert("frame_renderer", "progressive")
                .insert("sample_generator", "generic")
                .insert("passes", "1")
                .insert_path("progressive_frame_renderer.max_average_spp", "1"),
              "" },
            { ParamArray(), ParamArray().insert("sample_generator", "lighttracing"),
              "warning: parameter \"sample_generator\" has no effect on the generic frame renderer, which renders "
              "the frame in tiles: no light paths are traced; set \"frame_renderer\" to \"progressive\" "
              "to trace them.\n" },
            { ParamArray(), ParamArray().insert("sample_generator", "generic"), "" },
            { ParamArray(),
              ParamArray()
                .insert("tile_renderer", "adaptive")
                .insert("pixel_renderer", "texture")
                .insert_path("texture_controlled_pixel_renderer.file_path", "unit tests/inputs/test_imageimportancesampler_white.exr")
                .insert_path("adaptive_tile_renderer.batch_size", "1").insert_path("adaptive_tile_renderer.noise_threshold", "10000"),
              "warning: parameter \"pixel_renderer\" has no effect on the adaptive tile renderer, which chooses how many "
              "samples each pixel gets itself: the sample-count texture is not used.\n" },
            { ParamArray(),
              ParamArray().insert("tile_renderer", "adaptive").insert_path("adaptive_tile_renderer.batch_size", "1").insert_path("adaptive_tile_renderer.noise_threshold", "10000"),
              "" },
            { ParamArray(),
              ParamArray()
                .insert("frame_renderer", "progressive")
                .insert("sample_generator", "generic")
                .insert("tile_renderer", "adaptive")
                .insert_path("progressive_frame_renderer.max_average_spp", "1"),
              "warning: parameter \"tile_renderer\" has no effect on the progressive frame renderer, which renders the "
              "whole frame at once: nothing is sampled adaptively.\n" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;

            // Copied because the rows are const. The camera is added here so that the rows can
            // list just the settings they are about.
            ParamArray frame_params = row.m_frame_params;
            frame_params.insert("camera", "camera");
            fixture.m_project->set_frame(rendering_test::create_frame("8 8", "4 4", frame_params));

            // The path tracer on four threads, so that anything logged per thread shows.
            fixture.m_params
                .insert("lighting_engine", "pt")
                .insert("sample_renderer", "generic")
                .insert("rendering_threads", "4")
                .insert_path("uniform_pixel_renderer.samples", "1");
            // Merged last so that a row wins over both the fixture's values and the ones set just
            // above, such as a row that replaces the "generic" tile renderer by "adaptive".
            fixture.m_params.merge(row.m_render_params);

            ScriptedController controller;
            std::string log;
            EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, fixture.render(controller, &log).m_status);
            // Equality instead of a search, so a warning given twice, for example once by each of
            // the four threads, fails the test just as a missing one does.
            EXPECT_EQ(row.m_problems, global_log_test::problems(log));
        }
    }

    TEST_CASE_F(Render_GivenAnExceptionWhileShading_FailsWithItsMessage, Fixture)
    {
        make_white_walls_bound_a_faulty_medium();
        // The debug sample renderer draws its own pattern, so the path tracer is put in its place
        // to have the scene shaded and the faulty volume evaluated.
        m_params
            .insert("lighting_engine", "pt")
            .insert("sample_renderer", "generic")
            .insert_path("uniform_pixel_renderer.samples", "1");

        ScriptedController controller;
        std::string log;
        // The exception does not leave render(): it comes back as the status Failed, with its
        // message quoted in the log. Aborted would be wrong here, since nobody asked the render to
        // stop.
        EXPECT_EQ(MasterRenderer::RenderingResult::Failed, render(controller, &log).m_status);
        EXPECT_TRUE(log.find("job was terminated (the faulty volume failed).") != std::string::npos);
        EXPECT_TRUE(log.find("rendering failed") != std::string::npos);
    }

    TEST_CASE_F(Render_AtAnyThreadCount_GivesTheSameImage, Fixture)
    {
        ScriptedController controller;
        m_params.insert("rendering_threads", "1");
        render(controller);
        // A copy of the pixels, needed because the second render writes into the same frame.
        // Without it the comparison would set the new image against itself.
        const std::vector<Color4f> reference = rendering_test::read_image(*m_project->get_frame());

        m_params.insert("rendering_threads", "8");
        render(controller);
        // Compares the floating-point values exactly, with no tolerance. A pixel must therefore
        // not depend on which thread renders it, nor on the order in which the threads finish
        // their work.
        EXPECT_EQ(reference, rendering_test::read_image(*m_project->get_frame()));
    }
}
