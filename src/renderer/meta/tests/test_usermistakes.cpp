/*
 * Renders projects that hold one deliberate mistake, or a choice that must pass silently, and
 * checks what the log says about them. A table row names text edits and render settings;
 * make_project applies the edits to a base project, load_and_render reads and renders the result
 * while gathering the log, and check compares that log with the row through find_line. An empty
 * string carries meaning on the way: from make_project it means that an edit did not match, from
 * find_line that no line matched, from check that the row holds. The edits match by exact text, so
 * the base project and the texts below must stay the same to the space. A second test requires
 * that the built-in projects load and render without any problem logged.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Names such as Assembly and Camera are plain strings in this suite, and they hide whatever the
// two using directives would bring in under the same name. A test added here that needs a renderer
// class of that name has to qualify it.
TEST_SUITE(Renderer_Modeling_Project_UserMistakes)
{
    using namespace foundation;
    using namespace renderer;

    // A sphere with a Lambertian material seen by the camera of the test projects.
    const char* const BaseScene =
        "        <assembly name=\"assembly\">\n"
        "            <bsdf name=\"bsdf\" model=\"lambertian_brdf\">\n"
        "                <parameter name=\"reflectance\" value=\"0.5\" />\n"
        "            </bsdf>\n"
        "            <surface_shader name=\"shader\" model=\"physical_surface_shader\" />\n"
        "            <material name=\"material\" model=\"generic_material\">\n"
        "                <parameter name=\"bsdf\" value=\"bsdf\" />\n"
        "                <parameter name=\"surface_shader\" value=\"shader\" />\n"
        "            </material>\n"
        "            <object name=\"obj\" model=\"mesh_object\">\n"
        "                <parameter name=\"primitive\" value=\"sphere\" />\n"
        "                <parameter name=\"radius\" value=\"1\" />\n"
        "            </object>\n"
        "            <object_instance name=\"obj_inst\" object=\"obj\">\n"
        "                <transform><translation value=\"0 0 -5\" /></transform>\n"
        "                <assign_material slot=\"default\" side=\"front\" material=\"material\" />\n"
        "                <assign_material slot=\"default\" side=\"back\" material=\"material\" />\n"
        "            </object_instance>\n"
        "        </assembly>\n"
        "        <assembly_instance name=\"assembly_inst\" assembly=\"assembly\" />\n";

    // Texts of the base project that rows replace or add to.
    const char* const Bsdf =
        "            <bsdf name=\"bsdf\" model=\"lambertian_brdf\">\n"
        "                <parameter name=\"reflectance\" value=\"0.5\" />\n"
        "            </bsdf>\n";
    // Opening tag of the assembly in BaseScene. Rows replace it by itself followed by a new
    // entity, which thus becomes the first child of the assembly and gets a path such as
    // "/scene/assembly/point".
    const char* const Assembly = "        <assembly name=\"assembly\">\n";
    // Replaced together with Radius in the mesh file row. With both gone, the misspelt "filenme"
    // is the only parameter left on the object, which is why the expected message names that one
    // alone.
    const char* const Sphere = "                <parameter name=\"primitive\" value=\"sphere\" />\n";
    // Unlike the texts that rows extend, this one is swapped out or removed. The row that turns it
    // into "radus" expects a warning and a finished render, so the sphere must still be built when
    // no radius is given.
    const char* const Radius = "                <parameter name=\"radius\" value=\"1\" />\n";
    // Holds neither the indentation nor the line end, so replacing it by an empty string leaves a
    // blank line, which does no harm in XML. The side attribute is what tells it from
    // BackAssignment; without it, a search could hit the wrong one.
    const char* const FrontAssignment = "<assign_material slot=\"default\" side=\"front\" material=\"material\" />";
    // Must be removed along with FrontAssignment to leave the slot bare: the expected warning
    // speaks of a slot with no material on either side.
    const char* const BackAssignment = "<assign_material slot=\"default\" side=\"back\" material=\"material\" />";
    // Anchor for adding parameter sets to the object instance. Rows keep the transform and append
    // after it, so the sphere stays at z = -5.
    const char* const InstanceTransform = "                <transform><translation value=\"0 0 -5\" /></transform>\n";
    // Anchor for entities that belong to the scene and not to the assembly, such as environment
    // EDFs, whose expected paths read "/scene/sky". It is found in the text of
    // project_file_test::make_project and not in BaseScene, so a new layout there makes the rows
    // that use it report an edit that found nothing.
    const char* const SceneStart = "    <scene>\n";
    // The frame's reference to the camera by name, not the camera itself. Changing only this side
    // leaves the scene's camera intact, so the message can suggest "camera" for "camra".
    const char* const FrameCamera = "<parameter name=\"camera\" value=\"camera\" />";
    // Anchor for whatever goes inside the frame: parameters, AOVs and post-processing stages are
    // appended after it. Rows keep the resolution itself, so the frame stays at 4 by 4 and
    // rendering a whole table of projects stays quick.
    const char* const FrameResolution = "            <parameter name=\"resolution\" value=\"4 4\" />\n";
    // The camera as project_file_test::make_project writes it, closed in one tag and without
    // parameters. It is gone from the project by the time a row's edits run, so rows must not use
    // it as their search text.
    const char* const CameraElement = "<camera name=\"camera\" model=\"pinhole_camera\" />";
    // Takes the place of CameraElement in every project built here. It has a body, which gives
    // rows a spot where camera parameters can be added.
    const char* const Camera =
        "<camera name=\"camera\" model=\"pinhole_camera\">"
        "<parameter name=\"film_dimensions\" value=\"0.025 0.025\" /><parameter name=\"focal_length\" value=\"0.035\" /></camera>";
    // Must remain an exact part of Camera above, since it is searched for after the camera has
    // been swapped in. The camera row appends "near_zz" after it, inside the camera element.
    const char* const CameraParameters = "<parameter name=\"focal_length\" value=\"0.035\" />";

    // Pairs of search text and replacement. The order counts, since an edit sees the result of
    // those before it; a map would lose that order.
    typedef std::vector<std::pair<std::string, std::string>> Edits;

    // Each edit replaces the first occurrence of its first text by its second.
    std::string make_project(const Edits& edits)
    {
        // The qualified name picks the shared helper that wraps a scene body into a whole project,
        // not this function, which takes edits.
        std::string project = project_file_test::make_project(BaseScene);
        // Runs before the row's edits so that CameraParameters can be found by them. The element
        // has to be present: std::string::replace throws std::out_of_range when handed the npos of
        // a failed search.
        project.replace(project.find(CameraElement), std::strlen(CameraElement), Camera);

        // Edits build on one another. For the unassigned slot, the first removes FrontAssignment
        // and the second then searches the shortened text for BackAssignment. No edits at all give
        // the base project.
        for (const auto& edit : edits)
        {
            // The search starts from the beginning each time, so a text that occurs twice is
            // changed only at its first place. An earlier edit that inserts a copy of a later
            // search text in front of it would divert the later edit.
            const std::size_t position = project.find(edit.first);
            if (position == std::string::npos)
                return std::string();
            // The replaced length is that of the search text, so the replacement may be longer,
            // shorter or empty. An empty one deletes the text.
            project.replace(position, edit.first.size(), edit.second);
        }

        return project;
    }

    // Builds a stand-alone BSDF element to put in place of Bsdf. The entity name is fixed to
    // "bsdf", so the material's reference still resolves and the expected path stays
    // "/scene/assembly/bsdf" whatever the model. The parameters argument is finished XML, normally
    // one or more results of parameter() joined together.
    std::string bsdf(const std::string& model, const std::string& parameters)
    {
        return
            "            <bsdf name=\"bsdf\" model=\"" + model + "\">\n" +
            parameters +
            "            </bsdf>\n";
    }

    // Name and value go into the XML as they are, without escaping, so they must not hold quotes,
    // ampersands or angle brackets. The line end is included, which lets calls be joined with a
    // plus sign.
    std::string parameter(const std::string& name, const std::string& value)
    {
        return "                <parameter name=\"" + name + "\" value=\"" + value + "\" />\n";
    }

    // What reading the project and rendering it logged, and whether the frame was rendered.
    struct Outcome
    {
        // The messages of reading come first and those of rendering follow, so a row can expect a
        // message without saying which of the two steps logs it.
        std::string m_log;
        // True once reading returned a project, even if errors were logged on the way.
        bool        m_loaded = false;
        // Stays false when loading failed, because no render is tried then. It follows the status
        // of the rendering result and not the log.
        bool        m_rendered = false;
    };

    // Takes a project from text to a finished frame, the same two steps a user goes through, and
    // keeps going only while there is something to render. A project that fails to load is an
    // ordinary outcome here and no test failure: check decides whether the row wanted it.
    Outcome load_and_render(const std::string& project_text, const ParamArray& render_params)
    {
        Outcome outcome;

        // The same names are passed for every row, so nothing tells the output of two rows apart.
        // The table loop runs them one after another; running them side by side would need a name
        // for each row.
        const project_file_test::Read read =
            project_file_test::write_and_read("test_usermistakes", "project.lanterrow", project_text);
        // Copied before the null test below, since the messages of a failed load are just what
        // many rows look for.
        outcome.m_log = read.m_log;
        outcome.m_loaded = read.m_project.get() != nullptr;

        // Guards the dereference of the project. When it is null, the outcome keeps the load log
        // and both flags stay false.
        if (outcome.m_loaded)
        {
            // The project belongs to the read result above, which therefore has to stay in scope
            // until the render is over.
            const rendering_test::Render render = rendering_test::render(*read.m_project, render_params);
            // Appended and not assigned, or the warnings logged while reading would be lost.
            outcome.m_log += render.m_log;
            outcome.m_rendered = render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded;
        }

        return outcome;
    }

    // The first line of the log at that level ("warning" or "error") that holds every key.
    std::string find_line(const std::string& log, const std::string& level, const std::vector<std::string>& keys)
    {
        // Start of the line being looked at. With the log "warning: a\nerror: b", 19 characters
        // long, the first pass covers 0 to 10 and moves begin to 11; the second finds no line end,
        // takes 19 as the end and moves begin to 20, which stops the loop.
        std::size_t begin = 0;

        while (begin < log.size())
        {
            std::size_t end = log.find('\n', begin);
            // The last line may lack a line end, in which case it runs to the end of the log.
            end = end == std::string::npos ? log.size() : end;
            const std::string line = log.substr(begin, end - begin);
            // Advanced before the checks below, because the continue statement would otherwise
            // look at the same line forever.
            begin = end + 1;

            // The level must open the line, followed by a colon and a space: for "warning" the
            // first 9 characters are compared with "warning: ". A shorter or empty line simply
            // compares unequal. The word "error" inside a warning's text therefore does not count.
            if (line.compare(0, level.size() + 2, level + ": ") != 0)
                continue;

            // All the keys must occur in this one line, in any order. Keys spread over two
            // messages do not match, which is what ties an entity's path to the complaint about
            // it. An empty key list accepts the first line of the level.
            bool found = true;
            for (const std::string& key : keys)
                found = found && line.find(key) != std::string::npos;

            if (found)
                return line;
        }

        // Cannot be mistaken for a match, since a returned line holds at least its level prefix.
        return std::string();
    }

    // One row of the table below, filled in by position, so a change in the order of the fields
    // must be carried through every row. A row with a null level must also have m_fails false: it
    // demands that no problem is logged, and an error is one.
    struct Mistake
    {
        // Must not be null, as check makes a std::string of it. It heads the failure report and is
        // the only thing that identifies the row there.
        const char*                 m_case;
        // Left empty when the mistake lies in the render settings, or when the plain base project
        // is wanted.
        Edits                       m_edits;
        // Handed to the renderer as they are; an empty array adds no settings. The rows that
        // choose the progressive frame renderer also set its max_average_spp to 1, which bounds
        // the render.
        ParamArray                  m_render_params;
        const char*                 m_level;        // of the expected message; null: nothing is logged above info
        // Parts of a single line, matched literally with their quotes. A key can pin down that no
        // suggestion is made: the one ending in "radiance_multipler" with a full stop right after
        // the closing quote leaves no room for a "did you mean". Not looked at when the level is
        // null.
        std::vector<std::string>    m_keys;         // what the message must say
        // Searched for in the whole log, whatever the level. The dipole row lists "sigma_a" with
        // its quotes: the project sets that parameter correctly, so no message may name it beside
        // the misspelt "sigma_ss".
        std::vector<std::string>    m_absent;       // what no line of the log may say
        // Separate from m_level, since a row can expect a warning and fail all the same: the
        // layered material must be warned about "base.roughnes" and also logs an error for the
        // value it then lacks.
        bool                        m_fails;        // an error is logged, so the command line exits with 1
    };

    // What went against the row's expectations, naming the case and showing what was
    // logged; empty when the row holds.
    std::string check(const Mistake& mistake)
    {
        const std::string name = mistake.m_case;
        const std::string project_text = make_project(mistake.m_edits);
        // Without this stop, a search text that no longer matches would let the row test a project
        // other than the one it describes. For a row that expects silence, such a project could
        // even pass.
        if (project_text.empty())
            return name + ": an edit found nothing to replace.";

        const Outcome outcome = load_and_render(project_text, mistake.m_render_params);
        // Narrows the log to what counts as a problem. It serves the test for silence, the search
        // for errors and the final report, while the expected line and the forbidden texts are
        // looked for in the full log.
        const std::string problems = global_log_test::problems(outcome.m_log);

        // Collects every deviation instead of stopping at the first, so one run shows, say, both a
        // missing message and an error that was not expected.
        std::string failures;

        // A row with a level asks only that its message is there; further warnings do not fail it.
        // Only a null level demands that no problem is logged at all.
        const bool as_expected =
            mistake.m_level == nullptr
                ? problems.empty()
                : !find_line(outcome.m_log, mistake.m_level, mistake.m_keys).empty();
        if (!as_expected)
            failures += " the expected message is missing;";

        for (const std::string& absent : mistake.m_absent)
        {
            // The row fails if the text turns up even once, at info level too. The two rows with
            // bad color parameters use this to forbid "using default value", because their load
            // does not carry on with a default.
            if (outcome.m_log.find(absent) != std::string::npos)
                failures += " the log says \"" + absent + "\";";
        }

        // The command line's exit status follows the errors logged, and a load or render
        // that fails logs an error.
        if ((problems.find("error: ") != std::string::npos) != mistake.m_fails)
            failures += mistake.m_fails ? " no error was logged;" : " an error was logged;";
        // Asked only of rows that expect no error. A row that fails says nothing about the frame,
        // since an error does not always end the run: the one for "max_iterations" reports that it
        // goes on with 100.
        if (!mistake.m_fails && !(outcome.m_loaded && outcome.m_rendered))
            failures += " the project was not rendered;";

        // The report reads like "nothing wrong: an error was logged; it logged:" with the problems
        // on the lines after it. Info messages are left out to keep it short.
        return failures.empty() ? failures : name + ":" + failures + " it logged:\n" + problems;
    }

    // Chooses the tile renderer and sets none of its own parameters. The row that uses it expects
    // silence, so falling back on those parameters' defaults must not be reported.
    ParamArray adaptive_tile_renderer()
    {
        return ParamArray().insert("tile_renderer", "adaptive");
    }

    // Both lights leave out "decay_start", which is the mistake, while the spot light does set its
    // angles so that they play no part. The row matches the message about "omni" only. A later row
    // turns this round: it sets "decay_start", leaves out the angles and expects silence. Being a
    // std::string, it can be added straight to Assembly, where two plain literals could not be
    // joined with a plus sign.
    const std::string Lights =
        "            <light name=\"omni\" model=\"max_omni_light\">\n"
        "                <parameter name=\"intensity\" value=\"1\" />\n"
        "            </light>\n"
        "            <light name=\"spot\" model=\"max_spot_light\">\n"
        "                <parameter name=\"intensity\" value=\"1\" />\n"
        "                <parameter name=\"inner_angle\" value=\"20\" />\n"
        "                <parameter name=\"outer_angle\" value=\"30\" />\n"
        "            </light>\n";

    // Every row is built, loaded and rendered by itself from the same base project, so rows do not
    // depend on their order. A new kind of mistake needs only a new row, as long as its edits
    // search for text that the base project holds.
    TEST_CASE(Mistakes_AreReportedWithTheirEntityAndTheRightLevel)
    {
        // Lists 18 AOVs, two more than the 16 a frame holds. The order matters:
        // "screen_space_velocity_aov" is the 16th and is kept, while "uv_aov" and
        // "npr_shading_aov" are the 17th and 18th, and the expected warning names those two as
        // dropped.
        const std::string aovs =
            "        <aovs>\n"
            "            <aov model=\"albedo_aov\" /><aov model=\"depth_aov\" /><aov model=\"diffuse_aov\" />\n"
            "            <aov model=\"direct_diffuse_aov\" /><aov model=\"direct_glossy_aov\" /><aov model=\"emission_aov\" />\n"
            "            <aov model=\"glossy_aov\" /><aov model=\"indirect_diffuse_aov\" /><aov model=\"indirect_glossy_aov\" />\n"
            "            <aov model=\"invalid_samples_aov\" /><aov model=\"normal_aov\" /><aov model=\"pixel_sample_count_aov\" />\n"
            "            <aov model=\"pixel_time_aov\" /><aov model=\"pixel_variation_aov\" /><aov model=\"position_aov\" />\n"
            "            <aov model=\"screen_space_velocity_aov\" /><aov model=\"uv_aov\" /><aov model=\"npr_shading_aov\" />\n"
            "        </aovs>\n";

        // The first row is the baseline for the others: it shows that the unedited project logs no
        // problem, so a warning in a later row comes from that row's change. Rows with a null
        // level guard against false alarms, for instance over a parameter that has a default. Keys
        // quote the messages word for word, so rewording a message in the renderer means updating
        // its row here. Where a key stops before the end of the message, the rest is not checked.
        const Mistake mistakes[] =
        {
            {
                "nothing wrong",
                {}, ParamArray(), nullptr, {}, {}, false
            },

            //
            // Parameters that nothing reads, of every kind of entity.
            //

            {
                "a misspelt optional parameter of a bsdf",
                { { Bsdf, bsdf("glossy_brdf", parameter("reflectance", "0.5") + parameter("roughnes", "0.3")) } },
                ParamArray(), "warning",
                { "bsdf \"/scene/assembly/bsdf\" (model \"glossy_brdf\") ignores unknown parameter \"roughnes\" (did you mean \"roughness\"?)" },
                {}, false
            },
            {
                "two unknown parameters of a bsdf, one far from every input",
                { { Bsdf, bsdf("lambertian_brdf", parameter("reflectance", "0.5") + parameter("reflectance_multiplyer", "1") + parameter("shininess", "3")) } },
                ParamArray(), "warning",
                { "bsdf \"/scene/assembly/bsdf\" (model \"lambertian_brdf\") ignores unknown parameters \"reflectance_multiplyer\" (did you mean \"reflectance_multiplier\"?), \"shininess\"." },
                {}, false
            },
            {
                "a misspelt parameter of a mesh primitive",
                { { Radius, parameter("radus", "1") } },
                ParamArray(), "warning",
                { "object \"/scene/assembly/obj\" (model \"mesh_object\") ignores unknown parameter \"radus\" (did you mean \"radius\"?)" },
                {}, false
            },
            {
                "a misspelt parameter set of an object instance",
                { { InstanceTransform, InstanceTransform + std::string("<parameters name=\"visiblity\"><parameter name=\"shadow\" value=\"false\" /></parameters>\n") } },
                ParamArray(), "warning",
                { "object instance \"/scene/assembly/obj_inst\" ignores unknown parameter \"visiblity\" (did you mean \"visibility\"?)" },
                {}, false
            },
            {
                "a misspelt visibility flag",
                { { InstanceTransform, InstanceTransform + std::string("<parameters name=\"visibility\"><parameter name=\"shadw\" value=\"false\" /></parameters>\n") } },
                ParamArray(), "warning",
                { "object instance \"/scene/assembly/obj_inst\" ignores unknown parameter \"visibility.shadw\" (did you mean \"visibility.shadow\"?)" },
                {}, false
            },
            {
                "a misspelt parameter of a camera",
                { { CameraParameters, CameraParameters + std::string("<parameter name=\"near_zz\" value=\"0.1\" />") } },
                ParamArray(), "warning",
                { "camera \"/scene/camera\" (model \"pinhole_camera\") ignores unknown parameter \"near_zz\" (did you mean \"near_z\"?)" },
                {}, false
            },
            {
                "a misspelt parameter of a frame",
                { { FrameResolution, FrameResolution + parameter("tile_sise", "8 8") } },
                ParamArray(), "warning",
                { "frame \"/beauty\" ignores unknown parameter \"tile_sise\" (did you mean \"tile_size\"?)" },
                {}, false
            },
            {
                "a misspelt parameter of a material",
                { { "<parameter name=\"surface_shader\" value=\"shader\" />", "<parameter name=\"surface_shader\" value=\"shader\" /><parameter name=\"alpha_mao\" value=\"1\" />" } },
                ParamArray(), "warning",
                { "material \"/scene/assembly/material\" (model \"generic_material\") ignores unknown parameter \"alpha_mao\" (did you mean \"alpha_map\"?)" },
                {}, false
            },
            {
                "a misspelt parameter of a layer of a Disney material",
                {
                    { Assembly, Assembly + std::string(
                        "<material name=\"layered\" model=\"disney_material\"><parameter name=\"surface_shader\" value=\"shader\" />"
                        "<parameters name=\"base\"><parameter name=\"layer_name\" value=\"base\" /><parameter name=\"layer_number\" value=\"0\" />"
                        "<parameter name=\"mask\" value=\"1\" /><parameter name=\"base_color\" value=\"[0.5, 0.5, 0.5]\" />"
                        "<parameter name=\"subsurface\" value=\"0\" /><parameter name=\"metallic\" value=\"0\" />"
                        "<parameter name=\"specular\" value=\"0.5\" /><parameter name=\"specular_tint\" value=\"0\" />"
                        "<parameter name=\"anisotropic\" value=\"0\" /><parameter name=\"roughnes\" value=\"0.3\" />"
                        "<parameter name=\"sheen\" value=\"0\" /><parameter name=\"sheen_tint\" value=\"0\" />"
                        "<parameter name=\"clearcoat\" value=\"0\" /><parameter name=\"clearcoat_gloss\" value=\"1\" /></parameters>"
                        "</material>\n") }
                },
                ParamArray(), "warning",
                { "material \"/scene/assembly/layered\" (model \"disney_material\") ignores unknown parameter \"base.roughnes\" (did you mean \"base.roughness\"?)" },
                {}, true      // a layer without one of its values fails the material's frame begin
            },
            {
                "a misspelt parameter of a light",
                { { Assembly, Assembly + std::string("<light name=\"point\" model=\"point_light\"><parameter name=\"intensity\" value=\"1\" /><parameter name=\"intensity_multipler\" value=\"2\" /></light>\n") } },
                ParamArray(), "warning",
                { "light \"/scene/assembly/point\" (model \"point_light\") ignores unknown parameter \"intensity_multipler\" (did you mean \"intensity_multiplier\"?)" },
                {}, false
            },
            {
                "a misspelt input that a dipole bssrdf declares beyond its metadata",
                {
                    { Assembly, Assembly + std::string(
                        "<bssrdf name=\"sss\" model=\"standard_dipole_bssrdf\"><parameter name=\"reflectance\" value=\"0.5\" />"
                        "<parameter name=\"mfp\" value=\"0.1\" /><parameter name=\"ior\" value=\"1.3\" />"
                        "<parameter name=\"sigma_a\" value=\"0.1\" /><parameter name=\"sigma_ss\" value=\"1\" /></bssrdf>\n") }
                },
                ParamArray(), "warning",
                { "bssrdf \"/scene/assembly/sss\" (model \"standard_dipole_bssrdf\") ignores unknown parameter \"sigma_ss\" (did you mean \"sigma_s\"?)." },
                { "\"sigma_a\"" }, false
            },
            {
                "a misspelt parameter of a color",
                { { Assembly, Assembly + std::string("<color name=\"c\"><parameter name=\"multiplyer\" value=\"2\" /><values>1 1 1</values></color>\n") } },
                ParamArray(), "warning",
                { "color \"/scene/assembly/c\" ignores unknown parameter \"multiplyer\" (did you mean \"multiplier\"?)" },
                {}, false
            },
            {
                "a misspelt parameter of an environment edf",
                { { SceneStart, SceneStart + std::string("<environment_edf name=\"sky\" model=\"constant_environment_edf\"><parameter name=\"radiance\" value=\"1\" /><parameter name=\"radiance_multipler\" value=\"2\" /></environment_edf>\n") } },
                ParamArray(), "warning",
                { "environment edf \"/scene/sky\" (model \"constant_environment_edf\") ignores unknown parameter \"radiance_multipler\"." },
                {}, false
            },
            {
                "a misspelt parameter of a post-processing stage",
                { { FrameResolution, FrameResolution + std::string("<post_processing_stages><post_processing_stage name=\"stamp\" model=\"render_stamp_post_processing_stage\"><parameter name=\"format_strng\" value=\"x\" /></post_processing_stage></post_processing_stages>\n") } },
                ParamArray(), "warning",
                { "post-processing stage \"/beauty/stamp\" (model \"render_stamp_post_processing_stage\") ignores unknown parameter \"format_strng\" (did you mean \"format_string\"?)" },
                {}, false
            },

            //
            // Values beyond the hard limits of their inputs.
            //

            {
                "a glass ior above its hard maximum",
                { { Bsdf, bsdf("glass_bsdf", parameter("surface_transmittance", "0.5") + parameter("ior", "5")) } },
                ParamArray(), "warning",
                { "bsdf \"/scene/assembly/bsdf\"", "value 5 of input \"ior\" is above its hard maximum 2.5" },
                {}, false
            },
            {
                "a glass ior below its hard minimum",
                { { Bsdf, bsdf("glass_bsdf", parameter("surface_transmittance", "0.5") + parameter("ior", "0.5")) } },
                ParamArray(), "warning",
                { "bsdf \"/scene/assembly/bsdf\"", "value 0.5 of input \"ior\" is below its hard minimum 1.0" },
                {}, false
            },
            {
                "a glossy roughness above its hard maximum",
                { { Bsdf, bsdf("glossy_brdf", parameter("reflectance", "0.5") + parameter("roughness", "3")) } },
                ParamArray(), "warning",
                { "bsdf \"/scene/assembly/bsdf\"", "value 3 of input \"roughness\" is above its hard maximum 1.0" },
                {}, false
            },
            {
                "a sun angle above its hard maximum",
                {
                    { SceneStart, SceneStart + std::string(
                        "<environment_edf name=\"sky\" model=\"hosek_environment_edf\"><parameter name=\"sun_theta\" value=\"120\" />"
                        "<parameter name=\"sun_phi\" value=\"0\" /><parameter name=\"turbidity\" value=\"2\" /></environment_edf>\n") }
                },
                ParamArray(), "warning",
                { "environment edf \"/scene/sky\"", "value 120 of input \"sun_theta\" is above its hard maximum 90.0" },
                {}, false
            },

            //
            // Material slots.
            //

            {
                "a material slot left unassigned",
                { { FrontAssignment, "" }, { BackAssignment, "" } },
                ParamArray(), "warning",
                { "object instance \"/scene/assembly/obj_inst\"", "slot \"default\" of object \"obj\" has no material on either side" },
                {}, false
            },
            {
                "a material assigned to a slot the object does not have",
                { { FrontAssignment, "<assign_material slot=\"defualt\" side=\"front\" material=\"material\" />" } },
                ParamArray(), "warning",
                { "object instance \"/scene/assembly/obj_inst\"", "material \"material\" is assigned to slot \"defualt\", which object \"obj\" does not have (did you mean \"default\"?)" },
                {}, false
            },

            //
            // Entities that can never contribute.
            //

            {
                "compatibility lights with the default decay start",
                { { Assembly, Assembly + Lights } },
                ParamArray(), "warning",
                { "light \"/scene/assembly/omni\" emits no light", "\"decay_start\"" },
                {}, false
            },
            {
                "an OSL environment edf without a shader group",
                { { SceneStart, SceneStart + std::string("<environment_edf name=\"osl\" model=\"osl_environment_edf\" />\n") } },
                ParamArray(), "warning",
                { "environment edf \"/scene/osl\"", "\"osl_background\"" },
                {}, false
            },

            //
            // Parameters left out that have a documented default.
            //

            {
                "a glass bsdf without a volume parameterization",
                { { Bsdf, bsdf("glass_bsdf", parameter("surface_transmittance", "0.5")) } },
                ParamArray(), nullptr, {}, {}, false
            },
            {
                "a generic volume without a phase function model",
                { { Assembly, Assembly + std::string("<volume name=\"fog\" model=\"generic_volume\"><parameter name=\"absorption\" value=\"0.1\" /><parameter name=\"scattering\" value=\"0.1\" /></volume>\n") } },
                ParamArray(), nullptr, {}, {}, false
            },
            {
                "the adaptive tile renderer without its parameters",
                {}, adaptive_tile_renderer(), nullptr, {}, {}, false
            },

            //
            // Render settings that would leave the frame empty or darker.
            //

            {
                "camera rays that may step through no surface",
                {}, ParamArray().insert_path("generic_sample_renderer.max_iterations", "0"), "error",
                { "invalid value \"0\" for parameter \"max_iterations\"; continuing using value \"100\"." },
                { "reached hard iteration limit" }, true
            },
            {
                "light tracing rays that may step through no surface",
                {},
                ParamArray()
                    .insert("frame_renderer", "progressive")
                    .insert("sample_generator", "lighttracing")
                    .insert_path("progressive_frame_renderer.max_average_spp", "1")
                    .insert_path("lighttracing_sample_generator.max_iterations", "0"),
                "error",
                { "invalid value \"0\" for parameter \"max_iterations\"; continuing using value \"100\"." },
                {}, true
            },
            {
                "aovs of a progressive render",
                { { FrameResolution, FrameResolution + std::string("<aovs><aov model=\"albedo_aov\" /><aov model=\"depth_aov\" /></aovs>\n") } },
                ParamArray()
                    .insert("frame_renderer", "progressive")
                    .insert("sample_generator", "generic")
                    .insert_path("progressive_frame_renderer.max_average_spp", "1"),
                "warning",
                { "while preparing frame \"/beauty\" for rendering: progressive rendering renders no aov: the frame's 2 aovs stay empty." },
                {}, false
            },
            {
                "a pixel variation aov of a render that does not sample adaptively",
                { { FrameResolution, FrameResolution + std::string("<aovs><aov model=\"pixel_variation_aov\" /></aovs>\n") } },
                ParamArray(), "warning",
                { "aov \"pixel_variation\" is written by the adaptive tile renderer only: with the generic tile renderer its image holds no variation." },
                {}, false
            },
            {
                "a pixel variation aov of an adaptive render",
                { { FrameResolution, FrameResolution + std::string("<aovs><aov model=\"pixel_variation_aov\" /></aovs>\n") } },
                ParamArray()
                    .insert("tile_renderer", "adaptive")
                    .insert_path("adaptive_tile_renderer.batch_size", "1")
                    .insert_path("adaptive_tile_renderer.noise_threshold", "10000"),
                nullptr, {}, {}, false
            },
            {
                "compatibility spot light without its angles",
                { { Assembly, Assembly + std::string("<light name=\"spot\" model=\"max_spot_light\"><parameter name=\"intensity\" value=\"1\" /><parameter name=\"decay_start\" value=\"1\" /></light>\n") } },
                ParamArray(), nullptr, {}, {}, false
            },
            {
                "a spectral color without its wavelength range",
                { { Assembly, Assembly + std::string("<color name=\"c\"><parameter name=\"color_space\" value=\"spectral\" /><values>1 1 1</values></color>\n") } },
                ParamArray(), nullptr, {}, {}, false
            },

            //
            // Messages that said the run goes on before the load failed.
            //

            {
                "an unknown color space",
                { { Assembly, Assembly + std::string("<color name=\"c\"><parameter name=\"color_space\" value=\"srgbb\" /><values>1 1 1</values></color>\n") } },
                ParamArray(), "error",
                { "while defining color \"c\": invalid value \"srgbb\" for parameter \"color_space\"", "\"srgb\"", "\"spectral\"" },
                { "using default value" }, true
            },
            {
                "a spectral color with a reversed wavelength range",
                { { Assembly, Assembly + std::string("<color name=\"c\"><parameter name=\"color_space\" value=\"spectral\" /><parameter name=\"wavelength_range\" value=\"700 400\" /><values>1 1 1</values></color>\n") } },
                ParamArray(), "error",
                { "while defining color \"c\": invalid value \"700.000000 400.000000\" for parameter \"wavelength_range\"" },
                { "using default value" }, true
            },

            //
            // Thin messages.
            //

            {
                "an invalid model",
                { { "model=\"lambertian_brdf\"", "model=\"lambertain_brdf\"" } },
                ParamArray(), "error",
                { "while defining bsdf \"bsdf\": invalid model \"lambertain_brdf\" (did you mean \"lambertian_brdf\"?)", "\"glossy_brdf\"", "\"specular_btdf\"" },
                {}, true
            },
            {
                "a misspelt required input",
                { { Bsdf, bsdf("lambertian_brdf", parameter("reflectanse", "0.5")) } },
                ParamArray(), "error",
                { "bsdf \"/scene/assembly/bsdf\"", "required parameter \"reflectance\" missing, but \"reflectanse\" was given" },
                {}, true
            },
            {
                "a misspelt required parameter read by the model",
                { { Assembly, Assembly + std::string("<texture name=\"t\" model=\"disk_texture_2d\"><parameter name=\"filenme\" value=\"none.png\" /></texture>\n") } },
                ParamArray(), "error",
                { "required parameter \"filename\" not found, but \"filenme\" was given" },
                {}, true
            },
            {
                "a mesh object whose file name is misspelt",
                { { Sphere, parameter("filenme", "test_objmeshfilereader_cube.obj") }, { Radius, "" } },
                ParamArray(), "error",
                { "while defining object \"obj\": model \"mesh_object\" made no object from these parameters; it does not read \"filenme\" (did you mean \"filename\"?)." },
                {}, true
            },
            {
                "a frame that asks for a camera the scene does not have",
                { { FrameCamera, "<parameter name=\"camera\" value=\"camra\" />" } },
                ParamArray(), "error",
                { "no active camera in project: frame \"beauty\" asks for camera \"camra\", which the scene does not have (did you mean \"camera\"?)" },
                {}, true
            },
            {
                "two entities of one name",
                { { Bsdf, std::string(Bsdf) + Bsdf } },
                ParamArray(), "error",
                { "an entity with the path \"/scene/assembly/bsdf\" already exists" },
                { "path \"/bsdf\"" }, true
            },
            {
                "two configurations of one name",
                {
                    { "<configuration name=\"final\" base=\"base_final\" />",
                      "<configuration name=\"final\" base=\"base_final\" /><configuration name=\"final\" base=\"base_interactive\" />" }
                },
                ParamArray(), "error",
                { "a configuration with the path \"/final\" already exists; this second one is dropped." },
                {}, true
            },
            {
                "a color of two values",
                { { Assembly, Assembly + std::string("<color name=\"c\"><parameter name=\"color_space\" value=\"linear_rgb\" /><values>1 1</values></color>\n") } },
                ParamArray(), "error",
                { "while defining color \"c\": 1 or 3 values required for \"linear_rgb\" color space, got 2." },
                {}, true
            },
            {
                "more aovs than a frame holds",
                { { FrameResolution, FrameResolution + aovs } },
                ParamArray(), "warning",
                { "could not create all aovs, keeping the first (16) aovs", "at most 16", "\"uv_aov\", \"npr_shading_aov\"" },
                {}, false
            },
            {
                "a color of an assembly named by a scene entity",
                {
                    { Assembly, Assembly + std::string("<color name=\"sky_zenith\"><values>0.2 0.3 0.8</values></color>\n") },
                    { SceneStart, SceneStart + std::string(
                        "<environment_edf name=\"sky\" model=\"gradient_environment_edf\"><parameter name=\"horizon_radiance\" value=\"1\" />"
                        "<parameter name=\"zenith_radiance\" value=\"sky_zenith\" /></environment_edf>\n") }
                },
                ParamArray(), "error",
                { "cannot bind \"sky_zenith\" to parameter \"zenith_radiance\"", "the scene", "assembly \"/scene/assembly\"" },
                {}, true
            }
        };

        // Comparing with an empty string, instead of testing a flag, makes the failure output show
        // the report of check, with the row's name and what was logged.
        for (const Mistake& mistake : mistakes)
            EXPECT_EQ(std::string(), check(mistake));
    }

    // Projects that the tests and the command line render must not log a false alarm.
    TEST_CASE(BuiltinProjects_RenderWithoutAnyWarning)
    {
        // These projects are loaded by name and not from a file, so they do not pass through
        // make_project or load_and_render.
        for (const char* name : { "cornell_box", "default" })
        {
            std::string log;
            // Declared outside the lambda below, which assigns it by reference, so that the
            // project outlives the capture of the log and can be rendered.
            auto_release_ptr<Project> project;
            // Only the messages logged during this call are captured. Those of the render come
            // separately, in the result of rendering_test::render.
            log = global_log_test::logged([&]() { project = ProjectFileReader().load_builtin(name); });
            // Has to come before the render, which dereferences the project.
            ASSERT_TRUE(project.get() != nullptr);

            // Uses the default settings of the helper, as no parameters are passed.
            const rendering_test::Render render = rendering_test::render(*project);
            // The joined text is empty only if both steps stayed free of problems, so a single
            // comparison covers loading and rendering and shows whatever either of them logged.
            EXPECT_EQ(std::string(), global_log_test::problems(log) + render.m_problems);
        }
    }
}
