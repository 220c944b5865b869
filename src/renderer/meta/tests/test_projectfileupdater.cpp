/*
 * Runs the project file updater on small projects built in memory and checks the parameters,
 * entities, format revision and log text that come out. Parameter sets are written and compared as
 * text: params() turns a string into a set and text() turns a set back, so a table row can state
 * its input and its expected result in one line. A test creates a TestProject at the revision
 * where a step starts, adds configurations or entities, calls update(), compares the log it
 * returns and then reads the project again. Table-driven tests build a fresh project for each row,
 * so no row sees the changes of another. Driver tests come first, followed by tests of single
 * steps on configurations, entities, material mappings, specular BTDFs and the frame.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfileupdater.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Steps are numbered by the revision they start from: step 5 takes a project from revision 5 to
// revision 6. A test of step N therefore creates its project at revision N and runs update() once.
// Expected texts list the values in alphabetical order of their keys, followed by the child sets,
// so "pixel_renderer=uniform" stands before "adaptive_pixel_renderer.quality=2".
TEST_SUITE(Renderer_Modeling_Project_ProjectFileUpdater)
{
    using namespace foundation;
    using namespace renderer;
    using global_log_test::logged;

    //
    // Parameter sets as text: "key=value" per value, then the values of the child sets
    // as "child.key=value" (an empty child as "child={}"), separated by blanks.
    //

    void append_text(const Dictionary& params, const std::string& prefix, std::string& text)
    {
        const auto append = [&text](const std::string& entry)
        {
            // The blank goes in front of an entry and is left out for the first one, so the
            // finished text has no blank at either end and can be compared exactly.
            if (!text.empty())
                text += ' ';
            text += entry;
        };

        for (const auto& value : params.strings())
            append(prefix + value.key() + '=' + value.value());

        for (const auto& child : params.dictionaries())
        {
            // An empty child has no values to print, so recursing into it would leave no trace.
            // The "{}" entry makes a set that was emptied differ from a set that was removed, a
            // difference several expected results depend on.
            if (child.value().empty())
                append(prefix + child.key() + "={}");
            else append_text(child.value(), prefix + child.key() + '.', text);
        }
    }

    // An empty set gives an empty string, which is why "" serves as the expected text wherever a
    // step removes the last parameter.
    std::string text(const Dictionary& params)
    {
        std::string result;
        append_text(params, "", result);
        return result;
    }

    // The parameter set of such a text; values hold no blank.
    ParamArray params(const std::string& text)
    {
        std::vector<std::string> entries;
        tokenize(text, " ", entries);

        ParamArray result;

        for (const std::string& entry : entries)
        {
            // Splits at the first '=', so a value may contain further '=' characters. An entry
            // needs at least one, because key and value are both cut relative to this position.
            const std::size_t equal = entry.find('=');
            const std::string key = entry.substr(0, equal);
            const std::string value = entry.substr(equal + 1);

            // "{}" makes an empty child set under the key as it stands; the key is not split at
            // dots here, so this form suits top-level children. Other keys go through insert_path,
            // which creates the nested sets: "pt.max_bounces=8" puts max_bounces into the child
            // pt. A value such as "{lib-name}" is not equal to "{}" and is stored as an ordinary
            // string.
            if (value == "{}")
                result.push(key.c_str());
            else result.insert_path(key.c_str(), value);
        }

        return result;
    }

    // The line logged for one step, including its newline. For 2 it reads "info: migrating project
    // format from revision 2 to revision 3...". Tests compare whole logs, so a change of wording
    // in the updater has to be repeated here.
    std::string migration_message(const std::size_t from_revision)
    {
        return
            "info: migrating project format from revision " + to_string(from_revision) +
            " to revision " + to_string(from_revision + 1) + "...\n";
    }

    // The messages of the steps from one revision to another, in order.
    std::string migration_messages(const std::size_t from_revision, const std::size_t to_revision)
    {
        // The end revision is excluded, since a step is named by its start: from 2 to 5 gives the
        // messages of steps 2, 3 and 4. Equal revisions give an empty string.
        std::string messages;

        for (std::size_t revision = from_revision; revision < to_revision; ++revision)
            messages += migration_message(revision);

        return messages;
    }


    // A colour with a single component, which is the form the colour tests of step 5 use for a
    // microfacet parameter.
    FloatArray single_value(const float value)
    {
        return FloatArray(1, &value);
    }

    // Entities of any model, for the steps that only look at model names.
    using scene_test::Modeled;

    auto_release_ptr<BSDF> make_bsdf(const char* name, const char* model, const ParamArray& bsdf_params)
    {
        // Modeled takes the model first and the name second, the reverse of this helper's own
        // parameters. Both are plain strings, so swapping them would compile and give an entity
        // that a step ignores or looks up under the wrong name.
        return
            auto_release_ptr<BSDF>(
                new Modeled<scene_test::InertBSDF>(
                    model, name, BSDF::Transmissive, ScatteringMode::Specular, bsdf_params));
    }

    auto_release_ptr<Material> make_material(const char* name, const char* model, const ParamArray& material_params)
    {
        return auto_release_ptr<Material>(new Modeled<Material>(model, name, material_params));
    }

    auto_release_ptr<Camera> make_camera(const char* name, const ParamArray& camera_params = ParamArray())
    {
        // The camera model is a fixed made-up name, because the camera steps tested here act on
        // parameters whatever the model is.
        return auto_release_ptr<Camera>(new Modeled<scene_test::PinholeCamera>("test_camera", name, camera_params));
    }

    // A project at a format revision, with a scene holding the assembly "outer", which
    // holds the assembly "inner"; with a frame of 640 x 480 pixels when asked.
    class TestProject
    {
      public:
        explicit TestProject(const std::size_t revision, const bool with_frame = false)
          : m_project(ProjectFactory::create("project"))
        {
            m_project->set_format_revision(revision);
            m_project->set_scene(SceneFactory::create());

            // The inner assembly is put into "outer" before "outer" goes to the scene, because the
            // insertion takes the pointer over and leaves the local one empty. The two levels let
            // tests check that steps reach nested assemblies and that names are looked up in
            // enclosing scopes.
            auto_release_ptr<Assembly> outer = AssemblyFactory().create("outer", ParamArray());
            outer->assemblies().insert(AssemblyFactory().create("inner", ParamArray()));
            scene().assemblies().insert(outer);

            // Without this the project has no frame at all, a case that some steps treat
            // differently: step 2 drops the filter and step 30 drops the sample budget. frame()
            // may be called only once a frame has been set.
            if (with_frame)
                set_frame(ParamArray());
        }

        Project& project() const
        {
            return *m_project;
        }

        Scene& scene() const
        {
            // Requires the scene set in the constructor, which itself calls this method after
            // set_scene().
            return *m_project->get_scene();
        }

        Assembly& outer() const
        {
            return *scene().assemblies().get_by_name("outer");
        }

        Assembly& inner() const
        {
            return *outer().assemblies().get_by_name("inner");
        }

        Frame& frame() const
        {
            return *m_project->get_frame();
        }

        // Replaces the project's frame with a new one. References obtained from frame() earlier
        // must not be used afterwards.
        void set_frame(const ParamArray& frame_params)
        {
            ParamArray all_params = frame_params;
            // The resolution is added here because its value contains a blank and so cannot be
            // written in the text form that params() reads. It fixes the pixel count at 640 x 480
            // = 307200, the divisor that the sample budget test relies on.
            all_params.insert("resolution", "640 480");
            m_project->set_frame(FrameFactory::create("frame", all_params));
        }

        // The frame's parameters but its resolution.
        std::string frame_text() const
        {
            // Works on a copy, so removing the resolution does not touch the frame. Table rows can
            // then leave out a value that set_frame() adds on its own.
            ParamArray frame_params = frame().get_parameters();
            frame_params.strings().remove("resolution");
            return text(frame_params);
        }

        Configuration& add_configuration(const char* name, const ParamArray& configuration_params)
        {
            // The container takes ownership on insertion, so the configuration is fetched again by
            // name. The returned reference lets a test read the parameters after the update, since
            // the steps edit the configuration in place.
            m_project->configurations().insert(ConfigurationFactory::create(name, configuration_params));
            return *m_project->configurations().get_by_name(name);
        }

        // Runs the steps up to the revision, one step by default; returns the log.
        std::string update(const std::size_t to_revision)
        {
            // Captures what is logged while the updater runs and returns it, so one call both
            // migrates the project and yields the text to compare. Errors and warnings appear in
            // it behind the message of the step that raised them.
            return logged([&]() { ProjectFileUpdater().update(*m_project, to_revision); });
        }

        std::string update()
        {
            // The target is computed from the project's present revision, so a second call would
            // run the next step and not repeat the first.
            return update(m_project->get_format_revision() + 1);
        }

      private:
        const auto_release_ptr<Project> m_project;
    };


    //
    // The driver.
    //

    TEST_CASE(Update_GivenCurrentRevision_ChangesAndLogsNothing)
    {
        // 31 is the latest revision the updater supports. When a step is added, this number has to
        // move on together with the 32 and the error text in the next test and the range in the
        // test that starts from revision zero.
        TestProject test(31);
        // "drt" is a value that step 16 would rewrite to "pt", so finding it unchanged at the end
        // shows that no such edit took place.
        test.add_configuration("c", params("lighting_engine=drt"));

        // Starts with the opposite of the expected result, so the check fails if the update does
        // not return true.
        bool success = false;
        const std::string log = logged([&]() { success = ProjectFileUpdater().update(test.project()); });

        EXPECT_TRUE(success);
        EXPECT_EQ("", log);
        EXPECT_EQ(31, test.project().get_format_revision());
        EXPECT_EQ("lighting_engine=drt", text(test.project().configurations().get_by_name("c")->get_parameters()));
    }

    TEST_CASE(Update_GivenNewerRevision_LogsAndCountsOneErrorAndLeavesTheProject)
    {
        TestProject test(32);
        test.add_configuration("c", params("lighting_engine=drt"));

        // The overload with counters reports failure through the error count, while the one
        // without counters returns a bool. Both are exercised, the second at the end of this test.
        EventCounters counters;
        const std::string log = logged([&]() { ProjectFileUpdater().update(test.project(), counters); });

        EXPECT_EQ("error: cannot update project in format revision 32, latest supported revision is 31.\n", log);
        EXPECT_EQ(1, counters.get_error_count());
        EXPECT_EQ(0, counters.get_warning_count());
        EXPECT_EQ(32, test.project().get_format_revision());
        EXPECT_EQ("lighting_engine=drt", text(test.project().configurations().get_by_name("c")->get_parameters()));

        bool success = true;
        // The log was checked above, so the text is dropped here. logged() still wraps the call to
        // capture the second error message.
        logged([&]() { success = ProjectFileUpdater().update(test.project()); });
        EXPECT_FALSE(success);
    }

    TEST_CASE(Update_GivenRevisionZero_RunsEveryStepInOrderUpToTheCurrentRevision)
    {
        TestProject test(0);

        EventCounters counters;
        const std::string log = logged([&]() { ProjectFileUpdater().update(test.project(), counters); });

        // A project without configurations of its own, entities or a frame still passes through
        // all 31 steps, with one message for each and no warning or error. Comparing the whole log
        // checks the order as well as the number of steps.
        EXPECT_EQ(migration_messages(0, 31), log);
        EXPECT_EQ(31, test.project().get_format_revision());
        EXPECT_EQ(0, counters.get_error_count());
        EXPECT_EQ(0, counters.get_warning_count());
    }

    TEST_CASE(Update_GivenTargetAtOrBelowTheRevision_DoesNothing)
    {
        // Equal to the revision, just below it, and zero. None of them may lower the revision or
        // log a message.
        const std::size_t targets[] = { 5, 4, 0 };

        for (const std::size_t target : targets)
        {
            TestProject test(5);

            EXPECT_EQ("", test.update(target));
            EXPECT_EQ(5, test.project().get_format_revision());
        }
    }

    TEST_CASE(Update_GivenTargetBelowTheCurrentRevision_StopsThere)
    {
        // Runs steps 2, 3 and 4. The two parameters are picked so that one belongs to a step
        // inside that range and the other to a step beyond it.
        TestProject test(2);
        Configuration& configuration = test.add_configuration("c", params("texture_cache_size=64 lighting_engine=drt"));

        EXPECT_EQ(migration_messages(2, 5), test.update(5));
        EXPECT_EQ(5, test.project().get_format_revision());

        // Step 4 ran, step 16 did not.
        EXPECT_EQ("lighting_engine=drt texture_store.max_size=64", text(configuration.get_parameters()));
    }

    // The revision moves on even though the step did not finish, so a project whose update threw
    // may be half migrated while it already carries the new number. Callers cannot tell from the
    // revision alone that the step succeeded.
    TEST_CASE(Update_WhenAStepThrows_SetsThatStepsTargetRevisionAndPropagates)
    {
        struct Row
        {
            std::size_t                             m_revision;
            // Puts the offending value into the project. It is a function because most rows need a
            // configuration while step 9 needs a BSDF and a material that refers to it.
            std::function<void(TestProject&)>       m_setup;
        };

        // Each row holds text where its step converts a number or a boolean, such as "abc" for
        // max_variation or "maybe" for decorrelate_pixels. The row for step 9 also adds a generic
        // material, since that step examines a specular BTDF through the material using it.
        const Row rows[] =
        {
            { 2, [](TestProject& test) { test.add_configuration("c", params("generic_tile_renderer.max_variation=abc")); } },
            {
                9,
                [](TestProject& test)
                {
                    test.inner().bsdfs().insert(
                        make_bsdf("b", "specular_btdf", params("from_ior=abc to_ior=1 reflectance=r transmittance=t")));
                    test.inner().materials().insert(make_material("m", "generic_material", params("bsdf=b")));
                }
            },
            { 17, [](TestProject& test) { test.add_configuration("c", params("pt.max_path_length=x")); } },
            { 29, [](TestProject& test) { test.add_configuration("c", params("uniform_pixel_renderer.decorrelate_pixels=maybe")); } },
            { 30, [](TestProject& test) { test.add_configuration("c", params("progressive_frame_renderer.max_samples=many")); } }
        };

        for (const Row& row : rows)
        {
            TestProject test(row.m_revision);
            row.m_setup(test);

            bool thrown = false;
            const std::string log = logged(
                [&]()
                {
                    // The exception is caught inside the function passed to logged(), so that
                    // logged() returns normally and the text written before the throw can be
                    // checked. Other exception types are not caught and would make the test case
                    // fail.
                    try
                    {
                        ProjectFileUpdater().update(test.project());
                    }
                    catch (const ExceptionStringConversionError&)
                    {
                        thrown = true;
                    }
                });

            EXPECT_TRUE(thrown);
            // The full update was requested, so a log that holds just one message proves that no
            // later step was started after the failure.
            EXPECT_EQ(migration_message(row.m_revision), log);
            EXPECT_EQ(row.m_revision + 1, test.project().get_format_revision());
        }
    }


    //
    // Steps that edit configurations.
    //

    TEST_CASE(ConfigurationSteps_EditTheSettings)
    {
        struct Row
        {
            std::size_t     m_from_revision;
            std::size_t     m_to_revision;
            const char*     m_before;
            const char*     m_after;
            const char*     m_log;              // after the migration messages
        };

        // The quality expected from step 2 agrees with -log10(max_variation) to one decimal: 0.01
        // gives 2 and 0.05 gives 1.301, written 1.3. Step 17 turns path lengths into bounces by
        // subtracting one: 5 becomes 4, 1 becomes 0 and 0 becomes -1. In step 16 the drt settings
        // replace those of pt if drt was the engine, so dl_light_samples disappears; otherwise the
        // drt settings are discarded. Step 23 fills in missing limits with -1 but keeps a given 8.
        const Row rows[] =
        {
            // Tile renderer settings into the pixel renderers (no frame: the filter goes).
            {
                2, 3,
                "generic_tile_renderer.sampler=adaptive generic_tile_renderer.min_samples=2 "
                "generic_tile_renderer.max_samples=16 generic_tile_renderer.max_contrast=1 "
                "generic_tile_renderer.max_variation=0.01 generic_tile_renderer.enable_adaptive_sampler_diagnostics=true "
                "generic_tile_renderer.filter=box generic_tile_renderer.filter_size=2 generic_tile_renderer.other=1",
                "pixel_renderer=adaptive adaptive_pixel_renderer.enable_diagnostics=true adaptive_pixel_renderer.max_samples=16 "
                "adaptive_pixel_renderer.min_samples=2 adaptive_pixel_renderer.quality=2 generic_tile_renderer.other=1 "
                "uniform_pixel_renderer.samples=16",
                ""
            },
            {
                2, 3,
                "generic_tile_renderer.max_variation=0.05",
                "adaptive_pixel_renderer.quality=1.3 generic_tile_renderer={} uniform_pixel_renderer={}",
                ""
            },
            { 2, 3, "pixel_renderer=uniform", "pixel_renderer=uniform", "" },

            { 4, 5, "texture_cache_size=1024", "texture_store.max_size=1024", "" },

            // The distribution ray tracer, then its path length.
            {
                16, 18,
                "lighting_engine=drt drt.max_path_length=5 pt.dl_light_samples=4",
                "lighting_engine=pt pt.max_bounces=4 pt.max_diffuse_bounces=0",
                ""
            },
            { 16, 17, "lighting_engine=drt", "lighting_engine=pt pt.max_diffuse_bounces=0", "" },
            { 16, 17, "lighting_engine=pt drt.max_path_length=5", "lighting_engine=pt", "" },

            {
                17, 18,
                "pt.max_path_length=0 sppm.photon_tracing_max_path_length=1 sppm.path_tracing_max_path_length=8 "
                "lighttracing.max_path_length=3",
                "lighttracing.max_bounces=2 pt.max_bounces=-1 sppm.path_tracing_max_bounces=7 "
                "sppm.photon_tracing_max_bounces=0",
                ""
            },

            {
                23, 24,
                "",
                "pt.max_bounces=-1 pt.max_diffuse_bounces=-1 pt.max_glossy_bounces=-1 pt.max_specular_bounces=-1",
                ""
            },
            {
                23, 24,
                "pt.max_bounces=8",
                "pt.max_bounces=8 pt.max_diffuse_bounces=-1 pt.max_glossy_bounces=-1 pt.max_specular_bounces=-1",
                ""
            },

            {
                26, 27,
                "uniform_pixel_renderer.enable_diagnostics=true uniform_pixel_renderer.samples=4 "
                "adaptive_pixel_renderer.enable_diagnostics=true generic_frame_renderer.passes=4",
                "passes=4 adaptive_pixel_renderer={} uniform_pixel_renderer.samples=4",
                ""
            },
            {
                26, 27,
                "generic_frame_renderer.passes=4 generic_frame_renderer.tile_ordering=spiral",
                "passes=4 generic_frame_renderer.tile_ordering=spiral",
                ""
            },
            { 26, 27, "generic_frame_renderer={}", "", "" },

            {
                29, 30,
                "pixel_renderer=adaptive adaptive_pixel_renderer.min_samples=1 "
                "uniform_pixel_renderer.decorrelate_pixels=false uniform_pixel_renderer.samples=4",
                "pixel_renderer=uniform uniform_pixel_renderer.samples=4",
                "warning: with the introduction of a new adaptive tile renderer, the adaptive pixel renderer was removed; "
                "migrating this project to use the uniform pixel renderer instead.\n"
                "warning: with the introduction of filter importance sampling, the option to disable pixel "
                "decorrelation was removed; migrating this project to use pixel decorrelation instead.\n"
            },
            { 29, 30, "uniform_pixel_renderer.decorrelate_pixels=true", "uniform_pixel_renderer={}", "" },

            // Without a frame, a sample budget is dropped.
            { 30, 31, "progressive_frame_renderer.max_samples=1000 progressive_frame_renderer.x=1", "progressive_frame_renderer.x=1", "" }
        };

        for (const Row& row : rows)
        {
            TestProject test(row.m_from_revision);
            // The reference stays usable across the update, so the same object can be read below.
            Configuration& configuration = test.add_configuration("c", params(row.m_before));

            // The update has to run before the parameters are read, and it does so inside this
            // check. The from and to revisions differ by two in one row, where the result of step
            // 16 is the input of step 17.
            EXPECT_EQ(
                migration_messages(row.m_from_revision, row.m_to_revision) + row.m_log,
                test.update(row.m_to_revision));
            // The whole set is compared, so a parameter left behind or added by mistake fails the
            // row. Emptied sets matter too: step 26 removes an emptied generic_frame_renderer but
            // leaves adaptive_pixel_renderer as "{}".
            EXPECT_EQ(row.m_after, text(configuration.get_parameters()));
        }
    }

    TEST_CASE(ConfigurationSteps_EditTheBaseConfigurationsToo)
    {
        TestProject test(23);
        test.update();

        // The test adds no configuration, so this one is a base configuration that comes with the
        // project. Steps must visit these as well as the ones a user defined.
        const Configuration* base_final = test.project().configurations().get_by_name("base_final");
        EXPECT_EQ("-1", std::string(base_final->get_parameters().get_path("pt.max_glossy_bounces")));
    }

    TEST_CASE(Step2_PassesTheFilterOfTheFinalConfigurationOnlyToTheFrame)
    {
        TestProject test(2, true);
        Configuration& final = test.add_configuration("final", params("generic_tile_renderer.filter=gaussian generic_tile_renderer.filter_size=2"));
        // Its box filter must vanish without reaching the frame. If step 2 took the filter of
        // whichever configuration it visited, this one could overwrite the gaussian filter of
        // "final".
        Configuration& interactive = test.add_configuration("interactive", params("generic_tile_renderer.filter=box"));

        test.update();

        EXPECT_EQ("filter=gaussian filter_size=2", test.frame_text());
        // Both sets lose their filter settings, and the set left empty stays in place. The two
        // pixel renderer sets are created even when there is nothing to put into them.
        EXPECT_EQ("adaptive_pixel_renderer={} generic_tile_renderer={} uniform_pixel_renderer={}", text(final.get_parameters()));
        EXPECT_EQ("adaptive_pixel_renderer={} generic_tile_renderer={} uniform_pixel_renderer={}", text(interactive.get_parameters()));
    }

    TEST_CASE(Step30_DividesTheSampleBudgetByTheCropWindowsPixelCount)
    {
        // The quotient is rounded up: 1000000 / 307200 = 3.26 gives 4, and 307200 / 307200 gives
        // exactly 1. The last value is the largest 64-bit unsigned integer, for which the old
        // parameter is removed and no new one written.
        const char* rows[][2] =
        {
            { "1000000",                "max_average_spp=4" },
            { "307200",                 "max_average_spp=1" },
            { "18446744073709551615",   "" }
        };

        for (const auto& row : rows)
        {
            TestProject test(30, true);
            Configuration& configuration = test.add_configuration("c", ParamArray().insert_path("progressive_frame_renderer.max_samples", row[0]));

            test.update();

            // Reads the child set itself, so an empty set appears as "" here and not as "{}". It
            // also requires that the child set still exists after the budget was removed.
            EXPECT_EQ(row[1], text(configuration.get_parameters().dictionaries().get("progressive_frame_renderer")));
        }

        TestProject test(30, true);
        // Both corners belong to the crop window: columns 10 to 19 and rows 20 to 29 make 10 x 10
        // = 100 pixels. The budget of 1001 then gives 10.01, rounded up to 11. Taking the upper
        // corner as excluded would give 81 pixels and a result of 13.
        test.frame().set_crop_window(AABB2u(Vector2u(10, 20), Vector2u(19, 29)));
        Configuration& configuration = test.add_configuration("c", params("progressive_frame_renderer.max_samples=1001"));

        test.update();

        EXPECT_EQ("progressive_frame_renderer.max_average_spp=11", text(configuration.get_parameters()));
    }


    //
    // Steps that edit the parameters of entities.
    //

    enum class Kind
    {
        EnvironmentEDF, Camera, Frame, Assembly, BSDF, BSSRDF, EDF, Light, Material, Object, SurfaceShader
    };

    // Puts an entity of that kind, model and parameters into the test project (into the
    // inner assembly where it belongs to an assembly); returns its parameter text later.
    std::function<std::string()> add_entity(
        TestProject&        test,
        const Kind          kind,
        const char*         model,
        const ParamArray&   entity_params)
    {
        // A reference to the assembly inside the project. The functions returned below capture it
        // by reference and so refer to that assembly, not to a local of this function.
        Assembly& assembly = test.inner();

        switch (kind)
        {
          case Kind::EnvironmentEDF:
            test.scene().environment_edfs().insert(
                auto_release_ptr<EnvironmentEDF>(new Modeled<scene_test::InertEnvironmentEDF>(model, "e", entity_params)));
            return [&test]() { return text(test.scene().environment_edfs().get_by_index(0)->get_parameters()); };

          case Kind::Camera:
            test.scene().cameras().insert(make_camera("camera", entity_params));
            return [&test]() { return text(test.scene().cameras().get_by_index(0)->get_parameters()); };

          case Kind::Frame:
            // Sets the frame here, so a test using this kind does not need to ask TestProject for
            // one. The parameters are read back through frame_text(), which hides the added
            // resolution.
            test.set_frame(entity_params);
            return [&test]() { return test.frame_text(); };

          case Kind::Assembly:
            // The inner assembly itself is the entity under test, so its parameters are replaced
            // and nothing is inserted.
            assembly.get_parameters() = entity_params;
            return [&assembly]() { return text(assembly.get_parameters()); };

          case Kind::BSDF:
            assembly.bsdfs().insert(make_bsdf("b", model, entity_params));
            return [&assembly]() { return text(assembly.bsdfs().get_by_index(0)->get_parameters()); };

          case Kind::BSSRDF:
            assembly.bssrdfs().insert(auto_release_ptr<BSSRDF>(new Modeled<scene_test::InertBSSRDF>(model, "b", entity_params)));
            return [&assembly]() { return text(assembly.bssrdfs().get_by_index(0)->get_parameters()); };

          case Kind::EDF:
            assembly.edfs().insert(auto_release_ptr<EDF>(new Modeled<scene_test::InertEDF>(model, "e", entity_params)));
            return [&assembly]() { return text(assembly.edfs().get_by_index(0)->get_parameters()); };

          case Kind::Light:
            assembly.lights().insert(auto_release_ptr<Light>(new Modeled<scene_test::InertLight>(model, "l", entity_params)));
            return [&assembly]() { return text(assembly.lights().get_by_index(0)->get_parameters()); };

          case Kind::Material:
            assembly.materials().insert(make_material("m", model, entity_params));
            return [&assembly]() { return text(assembly.materials().get_by_index(0)->get_parameters()); };

          case Kind::Object:
            // The factory returns a pointer to a mesh object while the container expects one to an
            // object. release() gives up ownership so that the new pointer can take it over.
            assembly.objects().insert(auto_release_ptr<Object>(MeshObjectFactory::create_mesh("o", entity_params).release()));
            return [&assembly]() { return text(assembly.objects().get_by_index(0)->get_parameters()); };

          case Kind::SurfaceShader:
          // Shares the last branch so that every path through the function returns a value.
          default:
            assembly.surface_shaders().insert(
                auto_release_ptr<SurfaceShader>(new Modeled<scene_test::InertSurfaceShader>(model, "s", entity_params)));
            return [&assembly]() { return text(assembly.surface_shaders().get_by_index(0)->get_parameters()); };
        }
    }

    TEST_CASE(EntitySteps_EditTheParameters)
    {
        // Row for a single step on a single entity. The target revision is not stored, because
        // update() without an argument runs exactly the step that starts at m_revision.
        struct Row
        {
            std::size_t     m_revision;
            Kind            m_kind;
            const char*     m_model;
            const char*     m_before;
            const char*     m_after;
            const char*     m_log;          // after the migration message
        };

        // The six inputs are given together so that the rows show which ones a model renames and
        // which it leaves. For example, constant_environment_edf renames exitance to radiance but
        // keeps exitance_multiplier.
        const char* AllExitances =
            "exitance=1 exitance_multiplier=2 upper_hemi_exitance=3 lower_hemi_exitance=4 "
            "horizon_exitance=5 zenith_exitance=6";

        // Step 5 turns a GGX or Beckmann parameter p into 1 - p, not below 0: 0.3 gives 0.7 and
        // 1.5 gives 0, with mdf_parameter kept. For Blinn, 20000 and -1 are rejected and the BSDF
        // stays unchanged. Step 13 maps v=1 to 4/7 = 0.571429. Step 14 adds roughness 0.5 to
        // layers without one and keeps the given 0.3. Step 22 derives autofocus_enabled from the
        // presence of a target, overriding a given true. Rows with an unaffected model check that
        // the step leaves it alone.
        const Row rows[] =
        {
            // Exitance to radiance.
            {
                3, Kind::EnvironmentEDF, "constant_environment_edf", AllExitances,
                "exitance_multiplier=2 horizon_exitance=5 lower_hemi_exitance=4 radiance=1 upper_hemi_exitance=3 zenith_exitance=6", ""
            },
            {
                3, Kind::EnvironmentEDF, "constant_hemisphere_environment_edf", AllExitances,
                "exitance=1 exitance_multiplier=2 horizon_exitance=5 lower_hemi_radiance=4 upper_hemi_radiance=3 zenith_exitance=6", ""
            },
            {
                3, Kind::EnvironmentEDF, "gradient_environment_edf", AllExitances,
                "exitance=1 exitance_multiplier=2 horizon_radiance=5 lower_hemi_exitance=4 upper_hemi_exitance=3 zenith_radiance=6", ""
            },
            {
                3, Kind::EnvironmentEDF, "latlong_map_environment_edf", "exitance=1 exitance_multiplier=2",
                "radiance=1 radiance_multiplier=2", ""
            },
            {
                3, Kind::EnvironmentEDF, "mirrorball_map_environment_edf", "exitance=1 exitance_multiplier=2",
                "radiance=1 radiance_multiplier=2", ""
            },
            { 3, Kind::EnvironmentEDF, "other_environment_edf", "exitance=1", "exitance=1", "" },
            { 3, Kind::EDF, "diffuse_edf", "exitance=1 exitance_multiplier=2", "radiance=1 radiance_multiplier=2", "" },
            { 3, Kind::EDF, "cone_edf", "exitance=1", "exitance=1", "" },
            { 3, Kind::Light, "point_light", "exitance=1 exitance_multiplier=2", "radiance=1 radiance_multiplier=2", "" },
            { 3, Kind::Light, "spot_light", "exitance=1 exitance_multiplier=2", "radiance=1 radiance_multiplier=2", "" },
            { 3, Kind::Light, "directional_light", "exitance=1 exitance_multiplier=2", "radiance=1 radiance_multiplier=2", "" },
            { 3, Kind::Light, "sun_light", "exitance=1 exitance_multiplier=2", "exitance=1 radiance_multiplier=2", "" },

            // Microfacet distribution parameters given as numbers.
            { 5, Kind::BSDF, "microfacet_brdf", "mdf=ggx mdf_parameter=0.3", "glossiness=0.7 mdf=ggx mdf_parameter=0.3", "" },
            { 5, Kind::BSDF, "microfacet_brdf", "mdf=beckmann mdf_parameter=1.5", "glossiness=0 mdf=beckmann mdf_parameter=1.5", "" },
            { 5, Kind::BSDF, "microfacet_brdf", "mdf=blinn", "mdf=blinn", "" },
            {
                5, Kind::BSDF, "microfacet_brdf", "mdf=blinn mdf_parameter=20000", "mdf=blinn mdf_parameter=20000",
                "error: while updating bsdf \"/scene/outer/inner/b\", failed to convert mdf parameter 20000.000000.\n"
            },
            {
                5, Kind::BSDF, "microfacet_brdf", "mdf=blinn mdf_parameter=-1", "mdf=blinn mdf_parameter=-1",
                "error: while updating bsdf \"/scene/outer/inner/b\", failed to convert mdf parameter -1.000000.\n"
            },
            { 5, Kind::BSDF, "glossy_brdf", "mdf=ggx mdf_parameter=0.3", "mdf=ggx mdf_parameter=0.3", "" },

            // Light radiance to irradiance or intensity.
            { 8, Kind::Light, "directional_light", "radiance=1 radiance_multiplier=2", "irradiance=1 irradiance_multiplier=2", "" },
            { 8, Kind::Light, "point_light", "radiance=1 radiance_multiplier=2", "intensity=1 intensity_multiplier=2", "" },
            { 8, Kind::Light, "spot_light", "radiance=1 radiance_multiplier=2", "intensity=1 intensity_multiplier=2", "" },
            { 8, Kind::Light, "sun_light", "radiance=1 radiance_multiplier=2", "radiance=1 radiance_multiplier=2", "" },

            // BSSRDF inputs.
            { 10, Kind::BSSRDF, "any_bssrdf", "inside_ior=1.3 outside_ior=1", "ior=1.3", "" },
            { 11, Kind::BSSRDF, "any_bssrdf", "dmfp=2 dmfp_multiplier=3", "mfp=2 mfp_multiplier=3", "" },

            // BSDF input names; the gaussian BSSRDF's variance.
            {
                13, Kind::BSDF, "glass_bsdf", "anisotropic=0.5 volume_parameterization=absorption",
                "anisotropy=0.5 volume_parameterization=transmittance", ""
            },
            { 13, Kind::BSDF, "glossy_brdf", "anisotropic=0.5", "anisotropy=0.5", "" },
            { 13, Kind::BSDF, "metal_brdf", "anisotropic=0.5", "anisotropy=0.5", "" },
            { 13, Kind::BSDF, "specular_btdf", "density=2 scale=3", "volume_density=2 volume_scale=3", "" },
            { 13, Kind::BSDF, "plastic_brdf", "anisotropic=0.5", "anisotropic=0.5", "" },
            { 13, Kind::BSSRDF, "gaussian_bssrdf", "v=1 reflectance=r", "mfp=0.571429 reflectance=r", "" },
            {
                13, Kind::BSSRDF, "gaussian_bssrdf", "v=abc", "v=abc",
                "error: while updating gaussian bssrdf \"b\": failed to convert v parameter.\n"
            },
            {
                13, Kind::BSSRDF, "gaussian_bssrdf", "", "",
                "error: while updating gaussian bssrdf \"b\": failed to convert v parameter.\n"
            },
            { 13, Kind::BSSRDF, "standard_dipole_bssrdf", "v=1", "v=1", "" },

            // Disney defaults.
            { 14, Kind::BSDF, "disney_brdf", "roughness=0.2", "roughness=0.2 sheen_tint=0.5 specular=0.5", "" },
            {
                14, Kind::Material, "disney_material", "alpha_map=a base.roughness=0.3 coat.mask=m empty={}",
                "alpha_map=a base.roughness=0.3 coat.mask=m coat.roughness=0.5 empty.roughness=0.5", ""
            },
            { 14, Kind::Material, "generic_material", "layer.mask=m", "layer.mask=m", "" },

            // Physical surface shader inputs.
            {
                15, Kind::SurfaceShader, "physical_surface_shader",
                "front_lighting_samples=2 translucency=0.1 back_lighting_samples=3 aerial_persp_sky_color=c "
                "aerial_persp_mode=m aerial_persp_distance=1 aerial_persp_intensity=2 color_multiplier=4",
                "color_multiplier=4 lighting_samples=2", ""
            },
            { 15, Kind::SurfaceShader, "other_surface_shader", "translucency=0.1", "translucency=0.1", "" },
            { 20, Kind::SurfaceShader, "physical_surface_shader", "color_multiplier=1 alpha_multiplier=2 x=3", "x=3", "" },

            // Image output settings leave the frame.
            {
                18, Kind::Frame, "",
                "pixel_format=half color_space=srgb gamma_correction=2.2 clamping=true premultiplied_alpha=true camera=c",
                "camera=c", ""
            },

            // Alpha cutouts.
            { 19, Kind::Material, "generic_material", "shade_alpha_cutouts=true bsdf=b", "bsdf=b", "" },
            { 19, Kind::Object, "", "shade_alpha_cutouts=true", "", "" },

            // Camera shutter and autofocus.
            {
                21, Kind::Camera, "", "shutter_open_time=0.1 shutter_close_time=0.9",
                "shutter_close_start_time=0.9 shutter_close_time=0.9 shutter_open_end_time=0.1 shutter_open_time=0.1", ""
            },
            {
                21, Kind::Camera, "", "shutter_open_time=0.1 shutter_open_end_time=0.2",
                "shutter_open_end_time=0.2 shutter_open_time=0.1", ""
            },
            { 22, Kind::Camera, "", "autofocus_target=0.5", "autofocus_enabled=true autofocus_target=0.5", "" },
            { 22, Kind::Camera, "", "autofocus_enabled=true", "autofocus_enabled=false", "" },
            {
                24, Kind::Camera, "", "shutter_open_time=0.1 shutter_close_start_time=0.8 shutter_close_time=0.9",
                "shutter_close_begin_time=0.8 shutter_close_end_time=0.9 shutter_open_begin_time=0.1", ""
            },

            // Render stamp settings leave the frame; not enabled, they make no stage.
            { 25, Kind::Frame, "", "enable_render_stamp=false render_stamp_format=f", "", "" },
            {
                25, Kind::Frame, "", "enable_render_stamp=maybe render_stamp_format=f", "",
                "error: invalid value \"maybe\" for parameter \"enable_render_stamp\"; continuing using value \"false\".\n"
            },
            { 26, Kind::Frame, "", "save_extra_aovs=true camera=c", "camera=c", "" },

            { 27, Kind::Assembly, "", "flushable=true x=1", "x=1", "" },

            // Filters that cannot be importance sampled.
            { 29, Kind::Frame, "", "filter=gaussian", "filter=gaussian", "" },
            { 29, Kind::Frame, "", "", "", "" },
            {
                29, Kind::Frame, "", "filter=lanczos", "filter=blackman-harris",
                "warning: with the introduction of filter importance sampling, some reconstruction filters were removed; "
                "migrating this project to use the default reconstruction filter instead (blackman-harris).\n"
            },

            // Microfacet distributions other than GGX.
            {
                30, Kind::BSDF, "glossy_brdf", "mdf=beckmann highlight_falloff=0.4 roughness=0.1", "roughness=0.1",
                "warning: the beckmann microfacet distribution used by BSDF \"b\" was removed; the GGX distribution "
                "will be used instead.\n"
            },
            { 30, Kind::BSDF, "glass_bsdf", "mdf=ggx highlight_falloff=0.4", "", "" },
            {
                30, Kind::BSDF, "metal_brdf", "mdf=std", "",
                "warning: the std microfacet distribution used by BSDF \"b\" was removed; the GGX distribution "
                "will be used instead.\n"
            },
            { 30, Kind::BSDF, "plastic_brdf", "highlight_falloff=0.4", "", "" },
            { 30, Kind::BSDF, "disney_brdf", "mdf=beckmann highlight_falloff=0.4", "highlight_falloff=0.4 mdf=beckmann", "" }
        };

        for (const Row& row : rows)
        {
            TestProject test(row.m_revision);
            // Keeps the reader function for later; the entity now belongs to the project.
            const auto read_back = add_entity(test, row.m_kind, row.m_model, params(row.m_before));

            // Performs the migration as part of the comparison, so it has to stay ahead of the
            // call to read_back(). A reversed order would compare the unmigrated parameters.
            EXPECT_EQ(migration_message(row.m_revision) + row.m_log, test.update());
            EXPECT_EQ(row.m_after, read_back());
        }
    }

    TEST_CASE(Step5_SolvesForTheGlossinessOfBlinnExponents)
    {
        // Pairs of Blinn exponent and expected glossiness g. They fit 100 g^3 + 9900 g^30 =
        // exponent: g = 1 gives 10000, g = 0.2154435 gives 1 because the second term is
        // negligible, and g = 0.8335802 gives about 57.92 + 42.08 = 100. The step has to solve
        // this for g, hence the comparison within a tolerance.
        const float rows[][2] =
        {
            { 100.0f,   0.8335802f },
            { 1.0f,     0.2154435f },
            { 10000.0f, 1.0f }
        };

        for (const auto& row : rows)
        {
            TestProject test(5);
            test.inner().bsdfs().insert(
                make_bsdf("b", "microfacet_brdf", ParamArray().insert("mdf", "blinn").insert("mdf_parameter", row[0])));

            test.update();

            const ParamArray& bsdf_params = test.inner().bsdfs().get_by_name("b")->get_parameters();
            EXPECT_FEQ_EPS(row[1], bsdf_params.get<float>("glossiness"), 1.0e-5f);
            // The number stays under its old key beside the new glossiness. This differs from a
            // colour name, which is moved to the new key.
            EXPECT_EQ(to_string(row[0]), std::string(bsdf_params.strings().get("mdf_parameter")));
        }
    }

    TEST_CASE(Step5_GivenAColorName_ReplacesTheColorByTheGlossiness)
    {
        TestProject test(5);

        // The inner assembly's own colour of that name is found before the scene's.
        test.scene().colors().insert(ColorEntityFactory::create("c", params("color_space=linear_rgb"), single_value(0.7f)));
        // The value is scaled by the multiplier before conversion: 0.1 x 2 = 0.2, and for GGX the
        // glossiness is 1 - 0.2 = 0.8. The extra parameter is there to check that unrelated
        // settings of the colour survive.
        test.inner().colors().insert(
            ColorEntityFactory::create("c", params("color_space=linear_rgb multiplier=2 extra=1"), single_value(0.1f)));
        test.inner().bsdfs().insert(make_bsdf("b", "microfacet_brdf", params("mdf=ggx mdf_parameter=c")));
        // Names a colour that exists in no scope. There is nothing to convert, so the name just
        // moves to the glossiness input and no error is logged.
        test.inner().bsdfs().insert(make_bsdf("b2", "microfacet_brdf", params("mdf=ggx mdf_parameter=missing")));

        EXPECT_EQ(migration_message(5), test.update());

        EXPECT_EQ("glossiness=c mdf=ggx", text(test.inner().bsdfs().get_by_name("b")->get_parameters()));
        EXPECT_EQ("glossiness=missing mdf=ggx", text(test.inner().bsdfs().get_by_name("b2")->get_parameters()));

        // The converted colour must take the place of the old one under the same name. ASSERT is
        // used since the next line reads index 0.
        ASSERT_EQ(1, test.inner().colors().size());
        const ColorEntity& color = *test.inner().colors().get_by_index(0);
        EXPECT_EQ("c", std::string(color.get_name()));
        EXPECT_EQ("color_space=linear_rgb extra=1", text(color.get_parameters()));
        ASSERT_EQ(1, color.get_values().size());
        EXPECT_FEQ(0.8f, color.get_values()[0]);
        // The multiplier is already contained in the new value, so it must be gone from the
        // parameters. Left at 2, it would scale the 0.8 a second time.
        EXPECT_EQ(1.0f, color.get_multiplier());

        // The colour of the same name in the scene was not the one the BSDF refers to, so it must
        // keep its value.
        EXPECT_FEQ(0.7f, test.scene().colors().get_by_index(0)->get_values()[0]);
    }

    TEST_CASE(Step5_GivenAColorOfTheSceneBeyondBlinnsRange_LogsAndLeavesBoth)
    {
        TestProject test(5);
        // The colour is defined in the scene while the BSDF sits two assemblies below, so the
        // lookup has to climb through both. 20000 lies beyond 10000, the exponent that corresponds
        // to a glossiness of 1.
        test.scene().colors().insert(ColorEntityFactory::create("c", params("color_space=linear_rgb"), single_value(20000.0f)));
        test.inner().bsdfs().insert(make_bsdf("b", "microfacet_brdf", params("mdf=blinn mdf_parameter=c")));

        EXPECT_EQ(
            migration_message(5) +
            "error: while updating bsdf \"/scene/outer/inner/b\", failed to convert mdf parameter 20000.000000 "
            "in color entity \"/scene/c\".\n",
            test.update());

        EXPECT_EQ("mdf=blinn mdf_parameter=c", text(test.inner().bsdfs().get_by_name("b")->get_parameters()));
        EXPECT_EQ(20000.0f, test.scene().colors().get_by_name("c")->get_values()[0]);
    }

    // Names in container order separated by blanks, so one comparison checks which entities exist,
    // how many there are and in what order.
    std::string names(const EntityVector& entities)
    {
        std::string result;

        for (const Entity& entity : entities)
        {
            if (!result.empty())
                result += ' ';
            result += entity.get_name();
        }

        return result;
    }

    // Front mappings come first, then back mappings. An entry is followed by a blank, including
    // the last one, so expected strings end in a blank: a single front mapping reads "front
    // slot=m1 ".
    std::string mappings_text(const ObjectInstance& instance)
    {
        std::string result;

        for (const auto& mapping : instance.get_front_material_mappings())
            result += std::string("front ") + mapping.key() + "=" + mapping.value() + " ";

        for (const auto& mapping : instance.get_back_material_mappings())
            result += std::string("back ") + mapping.key() + "=" + mapping.value() + " ";

        return result;
    }

    TEST_CASE(Step7_MapsTheSingleSlotOfAnObjectToTheFirstMappedMaterial)
    {
        TestProject test(7);
        Assembly& assembly = test.inner();

        auto_release_ptr<MeshObject> single = MeshObjectFactory::create_mesh("single", ParamArray());
        // Slots are added while the object is still held as a mesh object, before ownership passes
        // to the assembly as a plain object.
        single->push_material_slot("slot");
        assembly.objects().insert(auto_release_ptr<Object>(single.release()));

        auto_release_ptr<MeshObject> double_slot = MeshObjectFactory::create_mesh("double", ParamArray());
        double_slot->push_material_slot("s1");
        double_slot->push_material_slot("s2");
        assembly.objects().insert(auto_release_ptr<Object>(double_slot.release()));

        StringDictionary mappings;
        // Inserted in reverse order on purpose for the check: the first mapping is the first by
        // key, "a", not the first inserted. The instance of the single-slot object must therefore
        // end up with m1.
        mappings.insert("b", "m2").insert("a", "m1");

        assembly.object_instances().insert(scene_test::make_object_instance("i1", "single", mappings));
        assembly.object_instances().insert(scene_test::make_object_instance("i2", "double", mappings, mappings));
        // Refers to an object that is not in the assembly. The step cannot know its slots and has
        // to leave the mappings as they are.
        assembly.object_instances().insert(scene_test::make_object_instance("i3", "missing", mappings));

        test.update();

        const ObjectInstance& i1 = *assembly.object_instances().get_by_name("i1");
        // The keys "a" and "b" are replaced by the object's real slot name, and the second
        // material is dropped. The text has no back part because the instance had no back
        // mappings.
        EXPECT_EQ("front slot=m1 ", mappings_text(i1));

        EXPECT_TRUE(mappings == assembly.object_instances().get_by_name("i2")->get_front_material_mappings());
        EXPECT_TRUE(mappings == assembly.object_instances().get_by_name("i2")->get_back_material_mappings());
        EXPECT_TRUE(mappings == assembly.object_instances().get_by_name("i3")->get_front_material_mappings());
    }


    //
    // Step 9: specular BTDFs with one index of refraction; two sides of one interface
    // merge.
    //

    void add_btdf_material(
        Assembly&           assembly,
        const char*         material_name,
        const char*         bsdf_name,
        const char*         from_ior,
        const char*         to_ior)
    {
        assembly.bsdfs().insert(
            make_bsdf(
                bsdf_name,
                "specular_btdf",
                params(std::string("reflectance=r transmittance=t from_ior=") + from_ior + " to_ior=" + to_ior)));

        assembly.materials().insert(
            make_material(material_name, "generic_material", params(std::string("bsdf=") + bsdf_name)));
    }

    TEST_CASE(Step9_MergesTheFrontAndBackMaterialsOfOneInterface)
    {
        TestProject test(9);

        // Children are done before their parent: the outer assembly's own pair merges too.
        for (Assembly* assembly : { &test.inner(), &test.outer() })
        {
            // The two sides form a pair because the indices are crossed, 1.0 to 1.5 against 1.5 to
            // 1.0, and the other inputs agree. The names also exist in the other assembly, so
            // pairing and renaming must stay within one assembly.
            add_btdf_material(*assembly, "glass_front", "glass_front_btdf", "1.0", "1.5");
            add_btdf_material(*assembly, "glass_back", "glass_back_btdf", "1.5", "1.0");

            StringDictionary front;
            front.insert("s", "glass_front");
            StringDictionary back;
            // The slot "t" maps to a material that takes no part in the merge. Its mapping must
            // come through unchanged while those of "s" are redirected.
            back.insert("s", "glass_back").insert("t", "other");
            assembly->object_instances().insert(scene_test::make_object_instance("i", "o", front, back));
        }

        EXPECT_EQ(migration_message(9), test.update());

        for (Assembly* assembly : { &test.inner(), &test.outer() })
        {
            // One material and one BSDF remain. Their names lose the side marker together with the
            // underscores around it: glass_front becomes glass and glass_front_btdf becomes
            // glassbtdf. The single index is 1.5, and both sides of the instance now refer to the
            // merged material.
            EXPECT_EQ("glass", names(assembly->materials()));
            EXPECT_EQ("bsdf=glassbtdf", text(assembly->materials().get_by_index(0)->get_parameters()));
            EXPECT_EQ("glassbtdf", names(assembly->bsdfs()));
            EXPECT_EQ("ior=1.5 reflectance=r transmittance=t", text(assembly->bsdfs().get_by_index(0)->get_parameters()));
            EXPECT_EQ("front s=glass back s=glass back t=other ", mappings_text(*assembly->object_instances().get_by_index(0)));
        }
    }

    TEST_CASE(Step9_GivenUnmatchedSides_ConvertsEachOnItsOwn)
    {
        TestProject test(9);
        Assembly& assembly = test.inner();

        // Crossed indices but another reflectance: no pair.
        add_btdf_material(assembly, "water_front", "water_btdf", "1.33", "1.0");
        add_btdf_material(assembly, "water_back", "water_back_btdf", "1.0", "1.33");
        // Changed afterwards because the helper gives both sides the same reflectance. With equal
        // values the two would form a pair and be merged.
        assembly.bsdfs().get_by_name("water_back_btdf")->get_parameters().insert("reflectance", "r2");

        // Not a record: another material model, another BSDF model, a missing input.
        assembly.bsdfs().insert(make_bsdf("lambert_front", "lambertian_brdf", params("from_ior=1 to_ior=2 reflectance=r transmittance=t")));
        assembly.materials().insert(make_material("m1", "generic_material", params("bsdf=lambert_front")));
        assembly.materials().insert(make_material("m2", "disney_material", params("bsdf=water_btdf")));
        assembly.bsdfs().insert(make_bsdf("partial_front", "specular_btdf", params("from_ior=1 to_ior=2 reflectance=r")));
        assembly.materials().insert(make_material("m3", "generic_material", params("bsdf=partial_front")));

        test.update();

        // Materials keep their names and order when nothing merges; only the BSDF behind
        // water_back is renamed. The markers in lambert_front and partial_front stay too, since
        // those BSDFs are not converted.
        EXPECT_EQ("water_front water_back m1 m2 m3", names(assembly.materials()));
        EXPECT_EQ("bsdf=water_btdf", text(assembly.materials().get_by_name("water_front")->get_parameters()));
        EXPECT_EQ("bsdf=waterbtdf", text(assembly.materials().get_by_name("water_back")->get_parameters()));
        // The index is 1.33 for both sides although one has it as from_ior and the other as
        // to_ior. water_btdf contains no side marker and so keeps its name, while water_back_btdf
        // becomes waterbtdf.
        EXPECT_EQ("ior=1.33 reflectance=r transmittance=t", text(assembly.bsdfs().get_by_name("water_btdf")->get_parameters()));
        EXPECT_EQ("ior=1.33 reflectance=r2 transmittance=t", text(assembly.bsdfs().get_by_name("waterbtdf")->get_parameters()));
        EXPECT_EQ("from_ior=1 reflectance=r to_ior=2 transmittance=t", text(assembly.bsdfs().get_by_name("lambert_front")->get_parameters()));
        EXPECT_EQ("from_ior=1 reflectance=r to_ior=2", text(assembly.bsdfs().get_by_name("partial_front")->get_parameters()));
    }

    TEST_CASE(Step9_GivenALoneSideWhoseCleanedNameIsTaken_UsesTheExistingBSDF)
    {
        TestProject test(9);
        Assembly& assembly = test.inner();

        // Occupies the name "glass", which is what the cleaning makes of "glass_back". It has
        // another model, so the checks can tell it from the converted BTDF.
        assembly.bsdfs().insert(make_bsdf("glass", "lambertian_brdf", params("reflectance=r")));
        add_btdf_material(assembly, "glass_mat", "glass_back", "1.5", "1.2");

        test.update();

        // The converted BTDF does not replace the existing BSDF and is not kept beside it. The
        // material is pointed at the BSDF that already had the name, whose parameters remain
        // untouched.
        EXPECT_EQ("glass", names(assembly.bsdfs()));
        EXPECT_EQ("reflectance=r", text(assembly.bsdfs().get_by_index(0)->get_parameters()));
        EXPECT_EQ("bsdf=glass", text(assembly.materials().get_by_name("glass_mat")->get_parameters()));
    }

    TEST_CASE(Step9_GivenMaterialsSharingOneBTDF_ConvertsItOnceAndKeepsEveryMaterialOnIt)
    {
        // The second column is to_ior; from_ior is 1.0 in both rows. In the first row the crossed
        // indices of the BTDF match its own, so comparing it with itself would look like a pair.
        // In the second, the cleaned name is already taken by another BSDF.
        const char* rows[][3] =
        {
            // BSDF name, iors (equal ones would pair a BTDF with itself), expected BSDF names
            { "interface_front",    "1.0",  "interface" },
            { "glass_back",         "1.5",  "glass" }
        };

        for (const auto& row : rows)
        {
            TestProject test(9);
            Assembly& assembly = test.inner();

            // The BSDF that the cleaned name of the second row finds.
            assembly.bsdfs().insert(make_bsdf("glass", "lambertian_brdf", ParamArray()));

            assembly.bsdfs().insert(make_bsdf(row[0], "specular_btdf", params(std::string("reflectance=r transmittance=t from_ior=1.0 to_ior=") + row[1])));
            assembly.materials().insert(make_material("m1", "generic_material", params(std::string("bsdf=") + row[0])));
            // Shares the BTDF with m1, so the step meets the same BSDF twice. By the second time
            // it may already have been renamed or replaced, and this material must still end up
            // with a valid reference.
            assembly.materials().insert(make_material("m2", "generic_material", params(std::string("bsdf=") + row[0])));

            test.update();

            EXPECT_EQ("m1 m2", names(assembly.materials()));
            EXPECT_EQ(std::string("bsdf=") + row[2], text(assembly.materials().get_by_name("m1")->get_parameters()));
            EXPECT_EQ(std::string("bsdf=") + row[2], text(assembly.materials().get_by_name("m2")->get_parameters()));
            // A reference by name alone could point nowhere, so the test also checks that the BSDF
            // exists.
            EXPECT_TRUE(assembly.bsdfs().get_by_name(row[2]) != nullptr);
        }
    }


    //
    // Steps that edit the frame.
    //

    TEST_CASE(Step12_MakesTheFrameNameACameraOfTheScene)
    {
        struct Row
        {
            const char*     m_cameras;          // blank-separated
            const char*     m_frame_before;
            const char*     m_frame_after;
        };

        // A missing or unknown camera name is replaced by the scene's first camera, while a valid
        // one is kept even if it is not the first. Without cameras there is nothing to choose, so
        // the unknown name stays and no message is logged.
        const Row rows[] =
        {
            { "c1 c2",  "camera=missing",   "camera=c1" },
            { "c1 c2",  "",                 "camera=c1" },
            { "c1 c2",  "camera=c2",        "camera=c2" },
            { "",       "camera=missing",   "camera=missing" }
        };

        for (const Row& row : rows)
        {
            TestProject test(12);
            test.set_frame(params(row.m_frame_before));

            std::vector<std::string> camera_names;
            tokenize(row.m_cameras, " ", camera_names);
            for (const std::string& name : camera_names)
                test.scene().cameras().insert(make_camera(name.c_str()));

            EXPECT_EQ(migration_message(12), test.update());
            EXPECT_EQ(row.m_frame_after, test.frame_text());
        }
    }

    TEST_CASE(Step25_TurnsAnEnabledRenderStampIntoAStage)
    {
        TestProject test(25);
        // The stamp settings are to leave the frame and the format to become the stage's
        // format_string. The camera is unrelated and shows that the remaining frame parameters are
        // kept.
        test.set_frame(params("enable_render_stamp=true render_stamp_format={lib-name} camera=c"));

        EXPECT_EQ(migration_message(25), test.update());

        EXPECT_EQ("camera=c", test.frame_text());
        // Stops the test if no stage was created, since the stage at index 0 is read next.
        ASSERT_EQ(1, test.frame().post_processing_stages().size());
        const PostProcessingStage& stage = *test.frame().post_processing_stages().get_by_index(0);
        EXPECT_EQ("render_stamp", std::string(stage.get_name()));
        EXPECT_EQ("render_stamp_post_processing_stage", std::string(stage.get_model()));
        EXPECT_EQ("format_string={lib-name} order=0", text(stage.get_parameters()));
        EXPECT_EQ(0, stage.get_order());
    }

    TEST_CASE(Step28_RenamesTheCpuFeaturesVariableOfRenderStamps)
    {
        TestProject test(28, true);
        PostProcessingStageContainer& stages = test.frame().post_processing_stages();
        // The variable occurs twice so that replacing just the first occurrence would be noticed.
        // Both stages get the same parameters, which leaves the model as the sole reason for
        // different results.
        const ParamArray stage_params = params("order=0 format_string={lib-variant}|{lib-variant}");
        stages.insert(
            auto_release_ptr<PostProcessingStage>(
                new Modeled<scene_test::InertPostProcessingStage>("render_stamp_post_processing_stage", "stamp", stage_params)));
        stages.insert(auto_release_ptr<PostProcessingStage>(new Modeled<scene_test::InertPostProcessingStage>("other_stage", "other", stage_params)));

        test.update();

        EXPECT_EQ("format_string={lib-cpu-features}|{lib-cpu-features} order=0", text(stages.get_by_name("stamp")->get_parameters()));
        // A stage of another model may use the same text with a meaning of its own, so it must
        // come through unchanged.
        EXPECT_EQ("format_string={lib-variant}|{lib-variant} order=0", text(stages.get_by_name("other")->get_parameters()));
    }
}
