/*
 * Runs small shaders, most of them written inline as source, at a hit of one triangle and compares
 * what they compute with expected colours. A shader reports a result by weighting background()
 * with it: the fixture builds a group, makes a hit, executes the group there and sums the
 * background closures of the resulting Ci into a colour. Tests of other closures take the raw Ci
 * tree instead and collect it into composite closures. The texture tests write small files under
 * the output folder and count log lines besides comparing colours. Scene changes, such as search
 * paths or an added transform, are made on the fixture's members before the group or the hit that
 * depends on them is made.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/cameratestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/glossybrdf.h"
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/meta/tests/networktestutils.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <OpenImageIO/imageio.h>

#include <OSL/oslexec.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

namespace osl_shaders_test
{
    using namespace foundation;
    using namespace renderer;
    using foundation::network_test::LoopbackListener;

    // The triangle scene seen by a pinhole camera in a 640 x 480 frame, with its ray
    // tracing structures; shaders run at a hit of the triangle, and what they leave as
    // a background colour is what they tell.
    struct Fixture
      : public shading_test::TriangleScene
    {
        // The scene is completed first and the tracing structures come last, since the tests call
        // trace() and expect it to find the triangle.
        Fixture()
        {
            auto_release_ptr<Camera> camera = camera_test::make_pinhole_camera(camera_test::pinhole_params());
            // One key at time 0 puts the camera at (1, 2, 3). The test of space queries expects
            // exactly this point when it transforms the camera's origin to common space, so the
            // two must change together.
            camera->get_transform_sequence().set_transform(
                0.0f, Transformd(Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0))));
            m_scene.cameras().insert(camera);
            // The frame refers to its camera by name. The resolution given here is what shaders
            // read back as "camera:resolution", so the expected 640 and 480 further down depend on
            // it.
            m_project.set_frame(
                FrameFactory::create("frame", ParamArray().insert("resolution", "640 480").insert("camera", "camera")));
            prepare();
            m_project.get_trace_context();
            m_project.update_trace_context();
        }

        // A built group of one source layer whose shader runs that body.
        auto_release_ptr<ShaderGroup> make_group(const std::string& source, const ParamArray& params = ParamArray())
        {
            // The source is a whole shader definition with its own parameters, whereas closures()
            // and shade(body) take statements alone and wrap them with shader_source(). Callers
            // must test is_valid() before they run the group, since a source that does not compile
            // still gives a group back.
            return shading_test::make_shader_group(services().get_shading_system(), "group", source.c_str(), params);
        }

        // The background colour that the group leaves at the hit (u, v).
        Color3f shade(const ShaderGroup& group, const float u = 0.25f, const float v = 0.5f)
        {
            // Each call makes a new hit, so the globals left by one run cannot be mistaken for
            // those of the next.
            const ShadingPoint point = make_hit(u, v);
            services().get().get_osl_shader_group_exec().execute_shading(group, point);
            // Ci is a closure tree and not a colour. It is reduced to one while the hit that holds
            // the globals is still alive.
            return process_background_tree(point.get_osl_shader_globals().Ci);
        }

        // The closure tree that a group whose shader runs that body leaves at the hit,
        // null when the group does not build.
        const OSL::ClosureColor* closures(const std::string& body)
        {
            // The group is stored before it is tested, because the returned tree is used after
            // this method ends and the group has to outlive the call.
            m_groups.push_back(make_group(shading_test::shader_source(body)));
            // A group that fails stays in m_groups but adds no hit, so the two containers can
            // differ in length and must not be paired by index.
            if (!m_groups.back()->is_valid())
                return nullptr;

            m_points.push_back(make_hit(0.25f, 0.5f));
            // Execution writes into the globals of the stored hit, not of a local one, so that
            // they last as long as the fixture.
            services().get().get_osl_shader_group_exec().execute_shading(*m_groups.back(), m_points.back());
            return m_points.back().get_osl_shader_globals().Ci;
        }

        // The hits in m_points are all made at (0.25, 0.5), so each call gives the same frame as
        // long as the scene does not change.
        Basis3f basis() const
        {
            const Basis3d& b = m_points.back().get_shading_basis();
            // The hit keeps its basis in double precision while the composite closures take single
            // precision, so the normal and both tangents are narrowed one by one.
            return Basis3f(Vector3f(b.get_normal()), Vector3f(b.get_tangent_u()), Vector3f(b.get_tangent_v()));
        }

        // A deque adds at its end without moving the elements it already holds, so references to
        // earlier groups and hits stay valid as closures() is called again. Members are destroyed
        // in reverse order, hence the hits go before the groups that ran at them.
        std::deque<auto_release_ptr<ShaderGroup>>   m_groups;
        std::deque<ShadingPoint>                    m_points;

        // The same for a group whose shader runs that body; -1 when it does not build.
        Color3f shade(const std::string& body)
        {
            const auto_release_ptr<ShaderGroup> group = make_group(shading_test::shader_source(body));
            // No test that goes through here expects a colour of -1, so a body that does not build
            // fails the comparison rather than passing by chance.
            return group->is_valid() ? shade(*group) : Color3f(-1.0f);
        }
    };

    // Two texels side by side: the left one red and green, the right one blue. False
    // when the file cannot be written.
    bool write_two_texels(const std::string& path)
    {
        // The folders may not exist on a first run, and the image writer is given a path whose
        // parent must be there.
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        // Six floats make one row of two RGB texels. At u = 0.25 and u = 0.75 a lookup falls on
        // the centre of the left and of the right texel, which is why the tests use these values.
        const float texels[] = { 0.2f, 0.4f, 0.0f, 0.0f, 0.0f, 0.6f };
        std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
        return
            output != nullptr &&
            output->open(path, OIIO::ImageSpec(2, 1, 3, OIIO::TypeDesc::FLOAT)) &&
            output->write_image(OIIO::TypeDesc::FLOAT, texels) &&
            output->close();
    }

    // The ways a shader looks up a texture by name; each leaves the colour read at
    // (0.25, 0.5), or the resolution for gettextureinfo(), with blue 1 added when the
    // lookup fails: a refused lookup gives (0, 0, 1).
    const char* const TextureLookups[] =
    {
        "string e = \"\"; color c = texture(NAME, u, v, \"interp\", \"closest\", \"errormessage\", e); int failed = e != \"\";",
        "string e = \"\"; color c = environment(NAME, vector(0, 0, 1), \"errormessage\", e); int failed = e != \"\";",
        "string e = \"\"; color c = texture3d(NAME, point(u, v, 0), \"errormessage\", e); int failed = e != \"\";",
        "int r[2] = { 0, 0 }; int failed = !gettextureinfo(NAME, \"resolution\", r); color c = color(r[0], r[1], 0);"
    };

    // The name as the parameter gives it, known when the group is set up, and the same
    // name made at run time, which the shading system cannot know in advance.
    const char* const TextureNames[] = { "map", "(u < 10 ? map : \"\")" };

    // A shader reading the texture "map" by that lookup under that name.
    std::string texture_lookup_source(const std::string& lookup, const std::string& name)
    {
        // The placeholder NAME is replaced wherever it occurs. Each search starts again from the
        // front, so the loop ends only because the names put in do not themselves contain NAME.
        std::string body = lookup;
        for (std::size_t i = body.find("NAME"); i != std::string::npos; i = body.find("NAME"))
            body.replace(i, 4, name);

        // The lookup text must declare a colour c and an integer failed, which this last statement
        // reads. A failed lookup that returns black gives (0, 0, 1), while a good one leaves c as
        // it was read.
        return "surface lw_lookup(string map = \"\") { " + body + " Ci = (c + color(0, 0, failed)) * background(); }";
    }

    // The number of lines of the text that hold the part.
    std::size_t count_lines_with(const std::string& text, const std::string& part)
    {
        // A line counts once even if it holds the part several times, and a part that contains a
        // line break is not found at all. Empty text gives 0.
        std::size_t count = 0;
        std::size_t begin = 0;

        while (begin < text.size())
        {
            // For the last line find() returns npos, which min() cuts to the size of the text.
            // With "a\nb" the ends are 1 and 3, so the line without a closing break is still
            // examined, and begin becomes 4 and stops the loop.
            const std::size_t end = std::min(text.find('\n', begin), text.size());
            if (text.substr(begin, end - begin).find(part) != std::string::npos)
                ++count;
            begin = end + 1;
        }

        return count;
    }

    // The bytecode of the source, empty when it does not compile.
    std::string compile(const std::string& source)
    {
        // The compiler writes into an APIString, whose characters are copied into the returned
        // string before it goes out of scope.
        APIString code;
        shading_test::make_shader_compiler()->compile_buffer(source.c_str(), code);
        return code.c_str();
    }
}

TEST_SUITE(Renderer_Kernel_Shading_OSLShaders)
{
    using namespace foundation;
    using namespace renderer;
    using namespace osl_shaders_test;

    // Each row declares a parameter called a with a default, passes a different value as text in
    // the form "type values", and turns the value seen by the shader into a colour. A parameter
    // that did not arrive would show its default and fail.
    TEST_CASE_F(Parameters_OfEveryTypeTheParserReads_ReachTheShader, Fixture)
    {
        struct Row
        {
            const char* m_declaration;
            const char* m_value;
            const char* m_colour;
            Color3f     m_expected;
        };

        // The matrix rows pick elements that tell rows from columns: of the values 1 to 16,
        // a[0][1] is the second, 2, and a[1][0] the fifth, 5, so a transposed matrix would swap
        // them. In the array of two, the second matrix begins at 17, so a[1][3][3] is 32.
        const Row Rows[] =
        {
            { "int a = 0", "int 3", "color(a, 0, 0)", Color3f(3.0f, 0.0f, 0.0f) },
            { "float a = 0", "float 0.5", "color(a)", Color3f(0.5f) },
            { "vector a = 0", "vector 1 2 3", "color(a[0], a[1], a[2])", Color3f(1.0f, 2.0f, 3.0f) },
            { "normal a = 0", "normal 0 0 1", "color(a[0], a[1], a[2])", Color3f(0.0f, 0.0f, 1.0f) },
            { "point a = 0", "point 4 5 6", "color(a[0], a[1], a[2])", Color3f(4.0f, 5.0f, 6.0f) },
            { "color a = 0", "color 0.1 0.2 0.3", "a", Color3f(0.1f, 0.2f, 0.3f) },
            { "string a = \"\"", "string wood", "a == \"wood\" ? color(1) : color(0)", Color3f(1.0f) },
            { "matrix a = 0", "matrix 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "color(a[0][1], a[1][0], a[3][3])", Color3f(2.0f, 5.0f, 16.0f) },
            { "int a[3] = { 0, 0, 0 }", "int[] 3 4 5", "color(a[0], a[1], a[2])", Color3f(3.0f, 4.0f, 5.0f) },
            { "float a[2] = { 0, 0 }", "float[] 1 2", "color(a[0], a[1], 0)", Color3f(1.0f, 2.0f, 0.0f) },
            { "color a[2] = { 0, 0 }", "color[] 1 2 3 4 5 6", "a[1]", Color3f(4.0f, 5.0f, 6.0f) },
            { "point a[2] = { 0, 0 }", "point[] 1 2 3 4 5 6", "color(a[1][0], a[1][1], a[0][2])", Color3f(4.0f, 5.0f, 3.0f) },
            { "vector a[2] = { 0, 0 }", "vector[] 1 2 3 4 5 6", "color(a[1][0], a[1][1], a[0][2])", Color3f(4.0f, 5.0f, 3.0f) },
            { "normal a[2] = { 0, 0 }", "normal[] 1 2 3 4 5 6", "color(a[1][0], a[1][1], a[0][2])", Color3f(4.0f, 5.0f, 3.0f) },
            {
                "matrix a[2] = { 0, 0 }",
                "matrix[] 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32",
                "color(a[0][0][1], a[1][0][0], a[1][3][3])",
                Color3f(2.0f, 17.0f, 32.0f)
            }
        };

        for (const Row& row : Rows)
        {
            const std::string source =
                std::string("shader s(") + row.m_declaration + ") { Ci = (" + row.m_colour + ") * background(); }";

            // The key "a" has to match the parameter name in the row's declaration, and the type
            // at the front of the value has to match its type.
            const auto_release_ptr<ShaderGroup> group = make_group(source, ParamArray().insert("a", row.m_value));
            ASSERT_TRUE(group->is_valid());
            EXPECT_FEQ(row.m_expected, shade(*group));
        }
    }

    // The closures' input values are read back through static casts, which check nothing: each
    // cast relies on the closure that the shader body names. The count is asserted first so that
    // index 0 exists.
    TEST_CASE_F(Closures_KeepTheirDefaultsWhereTheShaderGivesNoKeywordAndTakeTheKeywordsItGives, Fixture)
    {
        Arena& arena = services().get_arena();

        // No keyword is given here, so the weight of 1 and the compensation of 0 come from the
        // closure's own defaults.
        const CompositeSurfaceClosure glossy(basis(), closures("Ci = lw_glossy(N, dPdu, 0.5, 0, 1.5);"), arena);
        ASSERT_EQ(1, glossy.get_closure_count());
        EXPECT_EQ(1.0f, static_cast<const GlossyBRDFInputValues*>(glossy.get_closure_input_values(0))->m_fresnel_weight);
        EXPECT_EQ(0.0f, static_cast<const GlossyBRDFInputValues*>(glossy.get_closure_input_values(0))->m_energy_compensation);

        // The values differ from the defaults seen above, so a keyword that was ignored would
        // show.
        const CompositeSurfaceClosure keywords(
            basis(),
            closures("Ci = lw_glossy(N, dPdu, 0.5, 0, 1.5, \"fresnel_weight\", 0.25, \"energy_compensation\", 0.5);"),
            arena);
        ASSERT_EQ(1, keywords.get_closure_count());
        EXPECT_EQ(0.25f, static_cast<const GlossyBRDFInputValues*>(keywords.get_closure_input_values(0))->m_fresnel_weight);
        EXPECT_EQ(0.5f, static_cast<const GlossyBRDFInputValues*>(keywords.get_closure_input_values(0))->m_energy_compensation);
        // Roughness is the third positional argument. Checking it beside the keywords shows that
        // reading them did not disturb the arguments before them.
        EXPECT_EQ(0.5f, static_cast<const GlossyBRDFInputValues*>(keywords.get_closure_input_values(0))->m_roughness);

        const CompositeSurfaceClosure glass(
            basis(), closures("Ci = lw_glass(N, dPdu, color(1), color(1), color(1), 0.2, 0, 1.4, color(1), 0);"), arena);
        ASSERT_EQ(1, glass.get_closure_count());
        EXPECT_EQ(0.0f, static_cast<const GlassBSDFInputValues*>(glass.get_closure_input_values(0))->m_energy_compensation);
        // A composite of one closure has a single index of refraction to choose, so the sample 0.5
        // must yield the 1.4 passed to lw_glass.
        EXPECT_FEQ(1.4f, glass.choose_ior(0.5f));

        // The profile is selected by the string "randomwalk", which the closure type confirms. One
        // keyword is given and the other left out, so a set value and a default are tested on the
        // same closure.
        const CompositeSubsurfaceClosure walk(
            basis(),
            closures("Ci = lw_subsurface(\"randomwalk\", N, color(0.8), color(0.2), 1.3, \"volume_anisotropy\", 0.5);"),
            arena);
        ASSERT_EQ(1, walk.get_closure_count());
        EXPECT_EQ(SubsurfaceRandomwalkID, walk.get_closure_type(0));
        EXPECT_EQ(0.5f, static_cast<const RandomwalkBSSRDFInputValues*>(walk.get_closure_input_values(0))->m_volume_anisotropy);
        EXPECT_EQ(1.0f, static_cast<const RandomwalkBSSRDFInputValues*>(walk.get_closure_input_values(0))->m_fresnel_weight);

        // Two contours are summed in one tree, the first without the keyword and the second with
        // it. The checks by index also rely on the terms being collected from left to right.
        const CompositeNPRClosure npr(
            closures(
                "Ci = lw_npr_contour(color(1, 0, 0), 1, 1, 1, 0, 0, 0, 0, 0) + "
                "lw_npr_contour(color(1, 0, 0), 1, 1, 1, 0, 0, 0, 0, 0, \"quality\", 3);"),
            arena);
        ASSERT_EQ(2, npr.get_closure_count());
        EXPECT_EQ(1, static_cast<const NPRContourInputValues*>(npr.get_closure_input_values(0))->m_quality);
        EXPECT_EQ(3, static_cast<const NPRContourInputValues*>(npr.get_closure_input_values(1))->m_quality);
    }

    TEST_CASE_F(Closures_WeightedAndSummed_AreChosenInProportionToTheirWeights, Fixture)
    {
        // Three terms go in and two closures come out: the one weighted by black is dropped, so it
        // takes neither a slot nor a share of the probability.
        const CompositeSurfaceClosure c(
            basis(),
            closures("Ci = 0.25 * diffuse(N) + color(0.75, 0.75, 0) * lw_sheen(N) + color(0, 0, 0) * diffuse(N);"),
            services().get_arena());
        ASSERT_EQ(2, c.get_closure_count());

        // The shader's diffuse() is collected as the Oren-Nayar closure, so this is the identifier
        // to expect for it.
        EXPECT_EQ(OrenNayarID, c.get_closure_type(0));
        EXPECT_EQ(SheenID, c.get_closure_type(1));
        EXPECT_FEQ(0.25f, c.get_closure_weight(0)[1]);
        EXPECT_FEQ(0.75f, c.get_closure_weight(1)[1]);
        EXPECT_FEQ(0.0f, c.get_closure_weight(1)[2]);

        // The array has room for the largest number of closures a composite can hold, whatever
        // number is present.
        float pdfs[CompositeClosure::MaxClosures];
        EXPECT_EQ(2, c.compute_pdfs(ScatteringMode::All, pdfs));
        // The share of a closure is the luminance of its weight over the sum of luminances. The
        // second weight has no blue, so its luminance is below 0.75 and the first share comes out
        // above 0.25.
        EXPECT_FEQ(luminance(Color3f(0.25f)) / (luminance(Color3f(0.25f)) + luminance(Color3f(0.75f, 0.75f, 0.0f))), pdfs[0]);
    }

    TEST_CASE_F(Globals_GiveTheMotionOfThePointOverTheShutterToShadersThatReadIt, Fixture)
    {
        // The assembly instance moves by (2, 0, 0) while the camera's shutter is open.
        m_assembly_instance->transform_sequence().set_transform(
            1.0f, scene_test::make_scaling_and_translation(1.0, m_offset + Vector3d(2.0, 0.0, 0.0)));
        // The sequence is prepared again after the key is added and before shade() makes its hit,
        // so that the hit sees the movement.
        m_assembly_instance->transform_sequence().prepare();

        // The expected derivative is the whole displacement of the instance, 2 along x, with
        // nothing on the other axes.
        EXPECT_FEQ(Color3f(2.0f, 0.0f, 0.0f), shade("Ci = color(dPdtime[0], dPdtime[1], dPdtime[2]) * background();"));
    }

    TEST_CASE_F(Connection_FromATextureLayerGivesTheSurfaceLayerItsColour, Fixture)
    {
        // The group is put together by hand because make_group() builds a single layer. Both
        // layers are added before the connection that names them.
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group");
        group->add_source_shader(
            "shader", "lw_uv_texture", "texture_layer",
            "shader lw_uv_texture(float scale = 1, output color Cout = 0) { Cout = scale * color(u, v, 0.5); }",
            ParamArray().insert("scale", "float 2"));
        group->add_source_shader(
            "surface", "lw_tinted", "surface_layer",
            "surface lw_tinted(color Kd = 1) { Ci = Kd * background(); }",
            ParamArray());
        group->add_connection("texture_layer", "Cout", "surface_layer", "Kd");

        const auto_release_ptr<ShaderCompiler> compiler = shading_test::make_shader_compiler();
        // The build runs inside the log capture, so a connection that works but logs a problem
        // also fails the test.
        const std::string log = global_log_test::logged([&]() { EXPECT_TRUE(group->create_optimized_osl_shader_group(services().get_shading_system(), compiler.get())); });
        EXPECT_EQ(std::string(), global_log_test::problems(log));

        // With a scale of 2 the first layer gives 2 * (0.25, 0.5, 0.5) = (0.5, 1, 1). An
        // unconnected Kd would keep its default and give white at both hits, so the two different
        // colours show that the value is passed on.
        EXPECT_FEQ(Color3f(0.5f, 1.0f, 1.0f), shade(*group, 0.25f, 0.5f));
        EXPECT_FEQ(Color3f(1.0f, 0.2f, 1.0f), shade(*group, 0.5f, 0.1f));
    }

    TEST_CASE_F(Group_OfACompiledShaderOnTheSearchPath_RunsLikeTheSameSource, Fixture)
    {
        const char* Source = "surface lw_on_search_path(float Kd = 0.5) { Ci = Kd * color(u, v, 1) * background(); }";

        const std::string directory = "unit tests/outputs/test_oslshaders";
        boost::filesystem::create_directories(directory);
        {
            // The file is named after the shader, since the group refers to it by name alone. The
            // inner block closes the stream, so the bytecode is completely written before the
            // group looks for it.
            std::ofstream file(directory + "/lw_on_search_path.oso");
            file << compile(Source);
        }

        OSLShadingSystem& shading_system = services().get_shading_system();
        m_project.search_paths().push_back_explicit_path(boost::filesystem::absolute(directory).string().c_str());

        // This group is built before the test hands the same shader over as source, so the
        // bytecode has to come from the file. It is added by name and needs no compiler.
        auto_release_ptr<ShaderGroup> compiled = ShaderGroupFactory::create("compiled");
        compiled->add_shader("surface", "lw_on_search_path", "layer", ParamArray().insert("Kd", "float 2"));
        ASSERT_TRUE(compiled->create_optimized_osl_shader_group(shading_system));

        const auto_release_ptr<ShaderGroup> source = make_group(Source, ParamArray().insert("Kd", "float 2"));
        ASSERT_TRUE(source->is_valid());

        // At the default hit, Kd = 2 gives 2 * (0.25, 0.5, 1) = (0.5, 1, 2). Were the parameter
        // lost, the default 0.5 would give a quarter of that.
        EXPECT_FEQ(Color3f(0.5f, 1.0f, 2.0f), shade(*compiled));
        EXPECT_FEQ(Color3f(0.5f, 1.0f, 2.0f), shade(*source));
    }

    // Each text is formatted by the shader and compared there. Red tells whether it is equal to
    // the expected one, and green gives its length, which helps to see how a wrong text differs.
    TEST_CASE_F(Format_HandsEachConversionToPrintfInAFormThatItsArgumentSuits, Fixture)
    {
        struct Row
        {
            const char* m_format;
            const char* m_arguments;
            const char* m_text;
        };

        // Conversions that C's printf takes as they are, and others that it would take
        // as more arguments, as other types or as a place to write to. An argument
        // behind a test of a global is known at run time only.
        const Row Rows[] =
        {
            { "%5.1f|%-3d|%s|%x|%%", "1.5, 7, \"ab\", 255", "  1.5|7  |ab|ff|%" },
            { "%5.1f|%-3d|%s|%x|%%", "u < 10 ? 1.5 : 0, u < 10 ? 7 : 0, u < 10 ? \"ab\" : \"\", u < 10 ? 255 : 0", "  1.5|7  |ab|ff|%" },
            { "%n|%p|%m|%v|%c", "0.5, 0.25, 2.0, 4.0, color(0.5, 1, 2)", "0.500000|0.250000|2.000000|4.000000|0.500000 1.000000 2.000000" },
            { "%*d|%2$s|%ld|%hhd|%.2S%d", "3, \"a\", 4, 5, 6", "3| a|4|5|06" },
            { "%*d|%2$s|%ld|%hhd|%.2S%d", "u < 10 ? 3 : 0, u < 10 ? \"a\" : \"\", 4, 5, u < 10 ? 6 : 0", "3| a|4|5|06" }
        };

        for (const Row& row : Rows)
        {
            // Format and expected text are pasted between quotes in the shader source, so a row
            // that needs a quote or a backslash in them must escape it for the shader language.
            // The arguments are pasted as code and bring their own quotes.
            const std::string body =
                std::string("string s = format(\"") + row.m_format + "\", " + row.m_arguments + "); "
                "Ci = color(s == \"" + row.m_text + "\", strlen(s), 0) * background();";
            EXPECT_FEQ(Color3f(1.0f, static_cast<float>(std::strlen(row.m_text)), 0.0f), shade(body));
        }
    }

    // Four offsets are packed into one number: 1 + 10 * 3 + 100 * 1 + 1000 * 2 = 2131. Slots 4 to
    // 7 have no submatch and hold the length of "(a)b", which is 4, so the two that are added give
    // 8.
    TEST_CASE_F(Regex_GivesTheOffsetsOfItsSubmatchesAndThePatternsLengthBeyondThem, Fixture)
    {
        // Submatches "ab" and "a" of "xaby", at [1, 3) and [1, 2).
        EXPECT_FEQ(
            Color3f(1.0f, 2131.0f, 8.0f),
            shade(
                "int r[8]; "
                "int m = regex_search(u < 10 ? \"xaby\" : \"\", r, \"(a)b\"); "
                "Ci = color(m, r[0] + 10 * r[1] + 100 * r[2] + 1000 * r[3], r[4] + r[7]) * background();"));

        // The array has room for the whole match only, [0, 4), which packs to 0 + 10 * 4 = 40. The
        // pattern has a submatch too, for which there is no slot.
        EXPECT_FEQ(
            Color3f(1.0f, 40.0f, 0.0f),
            shade(
                "int r[2]; "
                "int m = regex_match(u < 10 ? \"abba\" : \"\", r, \"(a|b)*\"); "
                "Ci = color(m, r[0] + 10 * r[1], 0) * background();"));
    }

    // The hit (0.25, 0.5) lies at x = 10.25 and y = 0.5, as the triangle is moved by 10 along x.
    // Should the first ray miss, c would stay black and the comparison fail.
    TEST_CASE_F(TraceAndGetMessage_SeeTheScene, Fixture)
    {
        // From below the triangle, straight up, a ray hits it at distance 1 at the point
        // above; from the hit along the normal it finds nothing.
        EXPECT_FEQ(
            Color3f(1.0f, 10.25f, 0.5f),
            shade(
                "color c = 0; "
                "if (trace(P - vector(0, 0, 1), vector(0, 0, 1))) "
                "{ float d = 0; point p = 0; getmessage(\"trace\", \"hitdist\", d); getmessage(\"trace\", \"P\", p); c = color(d, p[0], p[1]); } "
                "Ci = c * background();"));

        // The variable hit starts at 1, so the 0 expected in green has to come from getmessage().
        // The constant 1 in blue shows that the shader ran, which black alone would not.
        EXPECT_FEQ(
            Color3f(0.0f, 0.0f, 1.0f),
            shade(
                "int hit = 1; "
                "int traced = trace(P, N); "
                "getmessage(\"trace\", \"hit\", hit); "
                "Ci = color(traced, hit, 1) * background();"));
    }

    TEST_CASE_F(Texture_IsLookedUpThroughTheTextureSystem, Fixture)
    {
        // The absolute path makes the lookup independent of search paths, which other tests cover.
        const std::string path = boost::filesystem::absolute("unit tests/outputs/test_oslshaders/lw_two_texels.exr").string();
        ASSERT_TRUE(write_two_texels(path));

        const auto_release_ptr<ShaderGroup> group =
            make_group(
                "surface lw_textured(string map = \"\") "
                "{ Ci = color(texture(map, u, v, \"interp\", \"closest\")) * background(); }",
                ParamArray().insert("map", ("string " + path).c_str()));
        ASSERT_TRUE(group->is_valid());

        // Closest interpolation returns one texel unblended, so the colours written to the file
        // are expected back as they are.
        EXPECT_FEQ(Color3f(0.2f, 0.4f, 0.0f), shade(*group, 0.25f, 0.5f));
        EXPECT_FEQ(Color3f(0.0f, 0.0f, 0.6f), shade(*group, 0.75f, 0.1f));
    }

    // Every lookup of a URL fails without a request; each name is logged once, with
    // the group, however many points look it up.
    TEST_CASE_F(Texture_NamedByAURL_IsRefusedWithoutARequest, Fixture)
    {
        // The listener stands where the URLs point and counts connections, so even a request that
        // fails later would be noticed.
        const LoopbackListener listener;

        for (std::size_t i = 0; i < sizeof(TextureLookups) / sizeof(TextureLookups[0]); ++i)
        {
            for (std::size_t j = 0; j < sizeof(TextureNames) / sizeof(TextureNames[0]); ++j)
            {
                // A name is logged once, so each pair of lookup and name form gets a URL of its
                // own, from lw_0_0 to lw_3_1. With a shared URL, the later rounds would find no
                // line in their log.
                const std::string url = listener.url("http", ("lw_" + std::to_string(i) + "_" + std::to_string(j) + ".mp4").c_str());
                const std::string group_name = "url_lookup_" + std::to_string(i) + "_" + std::to_string(j);

                // The capture starts before the group is built, because a name given by the
                // parameter is known by then and may be refused during the build.
                const global_log_test::CapturedGlobalLog log;
                const auto_release_ptr<ShaderGroup> group =
                    shading_test::make_shader_group(
                        services().get_shading_system(),
                        group_name.c_str(),
                        texture_lookup_source(TextureLookups[i], TextureNames[j]).c_str(),
                        ParamArray().insert("map", ("string " + url).c_str()));
                ASSERT_TRUE(group->is_valid());

                // Two hits are shaded on purpose: the counts below must still be 1 after the
                // second lookup of the same name.
                EXPECT_FEQ(Color3f(0.0f, 0.0f, 1.0f), shade(*group, 0.25f, 0.5f));
                EXPECT_FEQ(Color3f(0.0f, 0.0f, 1.0f), shade(*group, 0.75f, 0.1f));

                const std::string problems = global_log_test::problems(log.text());
                EXPECT_EQ(1, count_lines_with(problems, url));
                // The group's name also differs in each round, so this line can only come from the
                // group just built.
                EXPECT_EQ(1, count_lines_with(problems, "shader group \"/" + group_name + "\""));
            }
        }

        // Checked after all eight rounds, so a connection made by any of them counts.
        EXPECT_EQ(0, listener.connection_count());
    }

    // A project confined to its folder, as a packed one is, reads the textures inside
    // it; an absolute name and one that climbs out give zeros and an error, even when
    // the file they name exists.
    TEST_CASE_F(Texture_OfAConfinedProject_IsReadInsideItsFolderOnly, Fixture)
    {
        // The project folder sits beside outside.exr under a common base. That file is really
        // written, so a refusal cannot be due to its absence.
        const boost::filesystem::path base = boost::filesystem::absolute("unit tests/outputs/test_oslshaders/confined");
        ASSERT_TRUE(write_two_texels((base / "project/textures/inside.exr").string()));
        ASSERT_TRUE(write_two_texels((base / "outside.exr").string()));

        m_project.search_paths().set_root_path((base / "project").string().c_str());
        m_project.search_paths().set_confined_to_root(true);

        struct Row
        {
            std::string     m_name;
            Color3f         m_expected;
        };

        // The last three names all lead to the same outside.exr. The fourth starts inside the
        // project and then climbs two levels, so testing the beginning of a name would not be
        // enough.
        const Row Rows[] =
        {
            { "textures/inside.exr", Color3f(0.2f, 0.4f, 0.0f) },
            { (base / "outside.exr").string(), Color3f(0.0f, 0.0f, 1.0f) },
            { "../outside.exr", Color3f(0.0f, 0.0f, 1.0f) },
            { "textures/../../outside.exr", Color3f(0.0f, 0.0f, 1.0f) }
        };

        for (const Row& row : Rows)
        {
            // One capture spans both forms of the name, and so two groups, which lets the check
            // after the inner loop show that the second group adds no line.
            const global_log_test::CapturedGlobalLog log;

            for (const char* name : TextureNames)
            {
                const auto_release_ptr<ShaderGroup> group =
                    make_group(
                        texture_lookup_source(TextureLookups[0], name),
                        ParamArray().insert("map", ("string " + row.m_name).c_str()));
                ASSERT_TRUE(group->is_valid());

                EXPECT_FEQ(row.m_expected, shade(*group, 0.25f, 0.5f));
            }

            // Once for the name, whichever group looks it up.
            const bool refused = row.m_expected[2] == 1.0f;
            // Blue is 1 only in the rows that expect a refusal, as the left texel of the readable
            // file has blue 0. That row must log no refusal at all.
            EXPECT_EQ(refused ? 1 : 0, count_lines_with(global_log_test::problems(log.text()), "\"" + row.m_name + "\" refused"));
        }
    }

    // A plain project's relative name is found through its search paths, as its image
    // files are.
    TEST_CASE_F(Texture_OfAPlainProject_IsFoundThroughItsSearchPaths, Fixture)
    {
        const boost::filesystem::path base = boost::filesystem::absolute("unit tests/outputs/test_oslshaders/searched");
        ASSERT_TRUE(write_two_texels((base / "maps/lw_searched.exr").string()));

        // The search path "maps" is relative, so it is resolved from this root, which leads to the
        // folder the file was written to.
        m_project.search_paths().set_root_path(base.string().c_str());
        m_project.search_paths().push_back_explicit_path("maps");

        // Both reading texels and asking for information must find the file, so the first and the
        // last lookup are used.
        for (const char* lookup : { TextureLookups[0], TextureLookups[3] })
        {
            for (const char* name : TextureNames)
            {
                const auto_release_ptr<ShaderGroup> group =
                    make_group(
                        texture_lookup_source(lookup, name),
                        ParamArray().insert("map", "string lw_searched.exr"));
                ASSERT_TRUE(group->is_valid());

                // The lookups are compared as pointers, which works because the list copies the
                // pointers of the table. gettextureinfo() reports the size of the file, 2 by 1.
                EXPECT_FEQ(lookup == TextureLookups[0] ? Color3f(0.2f, 0.4f, 0.0f) : Color3f(2.0f, 1.0f, 0.0f), shade(*group));
            }
        }
    }

    // OpenEXR content is checked whatever the extension: this header claims an attribute
    // of 2 GB that the file does not hold.
    TEST_CASE_F(Texture_InOpenEXR_IsCheckedBeforeTheTextureSystemReadsIt, Fixture)
    {
        const boost::filesystem::path base = boost::filesystem::absolute("unit tests/outputs/test_oslshaders/checked");
        boost::filesystem::create_directories(base);
        // The shader gives a bare file name, which is found from this root. The file is therefore
        // refused for its content and not because it is missing.
        m_project.search_paths().set_root_path(base.string().c_str());

        // The attribute holds three characters but declares 0x7FFF0000 = 2147418112 bytes, which
        // still fits a signed 32-bit size. The .png extension does not match the content, so a
        // check that went by the name would pass it over.
        file_test::write_file(
            (base / "lw_claim.png").string(),
            image_test::make_exr_header(4, 4, "R", 1, image_test::exr_attribute("comment", "string", "abc", 0x7FFF0000)));

        const global_log_test::CapturedGlobalLog log;
        const auto_release_ptr<ShaderGroup> group =
            make_group(
                texture_lookup_source(TextureLookups[0], TextureNames[0]),
                ParamArray().insert("map", "string lw_claim.png"));
        ASSERT_TRUE(group->is_valid());

        // Black with the failure flag in blue: the shader sees an ordinary failed lookup and goes
        // on running.
        EXPECT_FEQ(Color3f(0.0f, 0.0f, 1.0f), shade(*group));
        EXPECT_EQ(1, count_lines_with(global_log_test::problems(log.text()), "\"lw_claim.png\" refused"));
    }

    // A shader that gives a missing colour asks for it in place of a file that cannot be
    // read: the lookup gives that colour and does not fail; the refused name is still
    // logged.
    TEST_CASE_F(Texture_OfAMissingFileWithAMissingColour_GivesThatColourWithoutFailing, Fixture)
    {
        const char* const Lookups[] =
        {
            "color c = texture(map, u, v, \"missingcolor\", color(0.1, 0.2, 0.3), \"errormessage\", e);",
            "color c = environment(map, vector(0, 0, 1), \"missingcolor\", color(0.1, 0.2, 0.3), \"errormessage\", e);",
            "color c = texture3d(map, point(u, v, 0), \"missingcolor\", color(0.1, 0.2, 0.3), \"errormessage\", e);"
        };

        // The capture is shared by the three groups, which look up the same name, so the final
        // count covers all of them.
        const global_log_test::CapturedGlobalLog log;
        for (const char* lookup : Lookups)
        {
            const auto_release_ptr<ShaderGroup> group =
                make_group(
                    std::string("surface lw_missing(string map = \"\") { string e = \"\"; ") + lookup +
                    " Ci = (c + color(0, 0, e != \"\")) * background(); }",
                    ParamArray().insert("map", "string lw_no_such_file.exr"));
            ASSERT_TRUE(group->is_valid());

            // A lookup that reported a failure would add 1 to blue and give 1.3 instead of 0.3, so
            // this one comparison tests both the colour and the absence of an error.
            EXPECT_FEQ(Color3f(0.1f, 0.2f, 0.3f), shade(*group));
        }

        // Once for the name, whichever group looks it up.
        EXPECT_EQ(1, count_lines_with(global_log_test::problems(log.text()), "\"lw_no_such_file.exr\" refused"));
    }

    // A background shader runs for a direction alone: the queries about a point answer
    // nothing, those about the camera still answer.
    TEST_CASE_F(RendererServices_RunForABackground_AnswerNoQueryAboutAPoint, Fixture)
    {
        struct Row
        {
            const char* m_body;
            Color3f     m_expected;
        };

        const Row Rows[] =
        {
            { "int d = -1; int ok = getattribute(\"path:ray_depth\", d); Ci = color(ok, d, 0) * background();", Color3f(0.0f, -1.0f, 0.0f) },
            { "float d = -1; int ok = getattribute(\"path:ray_length\", d); Ci = color(ok, d, 0) * background();", Color3f(0.0f, -1.0f, 0.0f) },
            { "string n = \"\"; int ok = getattribute(\"object:object_name\", n); Ci = color(ok, n == \"\", 0) * background();", Color3f(0.0f, 1.0f, 0.0f) },
            { "color c = -1; int ok = getattribute(\"surface_shader:diffuse\", c); Ci = color(ok, c[0], 0) * background();", Color3f(0.0f, -1.0f, 0.0f) },
            { "vector t = -1; int ok = getattribute(\"Tn\", t); Ci = color(ok, t[0], 0) * background();", Color3f(0.0f, -1.0f, 0.0f) },
            { "int h = -1; int hit = trace(P, I); int ok = getmessage(\"trace\", \"hit\", h); Ci = color(hit, ok, h) * background();", Color3f(0.0f, 0.0f, -1.0f) },
            { "int r[2] = { 0, 0 }; int ok = getattribute(\"camera:resolution\", r); Ci = color(ok, r[0], r[1]) * background();", Color3f(1.0f, 640.0f, 480.0f) }
        };

        for (const Row& row : Rows)
        {
            // The groups are built like those for surfaces. Only the call that runs them differs:
            // it takes a direction instead of a hit and returns the colour itself.
            const auto_release_ptr<ShaderGroup> group = make_group(shading_test::shader_source(row.m_body));
            ASSERT_TRUE(group->is_valid());

            EXPECT_FEQ(
                row.m_expected,
                services().get().get_osl_shader_group_exec().execute_background(*group, Vector3f(0.0f, 0.0f, 1.0f)));
        }
    }

    TEST_CASE_F(RendererServices_AnswerTheShadersAttributeUserDataAndSpaceQueries, Fixture)
    {
        struct Row
        {
            const char* m_body;
            Color3f     m_expected;
        };

        // Taken at the same (u, v) that shade() uses by default, so it can be compared with what
        // the shader reads at the end of the test.
        const Vector3d tangent = make_hit(0.25f, 0.5f).get_shading_basis().get_tangent_u();

        // Rows with a condition multiply background() by 0 or 1, so white means that the query
        // answered and the value matched. The version is divided in integers: anything from 20000
        // to 29999 gives 2.
        const Row Rows[] =
        {
            { "string s; Ci = (getattribute(\"object:object_instance_name\", s) && s == \"triangle_instance\") * background();", Color3f(1.0f) },
            { "string s; Ci = (getattribute(\"object:assembly_instance_name\", s) && s == \"assembly_instance\") * background();", Color3f(1.0f) },
            { "int i = 0; getattribute(\"lanterrow:version\", i); Ci = color(i / 10000, 0, 0) * background();", Color3f(2.0f, 0.0f, 0.0f) },
            { "int r[2]; getattribute(\"camera:resolution\", r); Ci = color(r[0], r[1], 0) * background();", Color3f(640.0f, 480.0f, 0.0f) },
            { "string p; Ci = (getattribute(\"camera:projection\", p) && p == \"perspective\") * background();", Color3f(1.0f) },
            { "point p = transform(\"camera\", \"common\", point(0)); Ci = color(p[0], p[1], p[2]) * background();", Color3f(1.0f, 2.0f, 3.0f) },
            { "point p = transform(\"object\", \"common\", point(0)); Ci = color(p[0], p[1], p[2]) * background();", Color3f(10.0f, 0.0f, 0.0f) },
            { "point p = transform(\"common\", \"raster\", point(0)); Ci = color(p[0] >= 0, p[1] >= 0, p[2] == 0) * background();", Color3f(1.0f) }
        };

        for (const Row& row : Rows)
            EXPECT_FEQ(row.m_expected, shade(row.m_body));

        // Parameters that interpolate geometry read it as user data.
        const auto_release_ptr<ShaderGroup> group =
            make_group("surface lw_tangent(vector Tn = 0 [[ int lockgeom = 0 ]]) { Ci = color(Tn[0], Tn[1], Tn[2]) * background(); }");
        ASSERT_TRUE(group->is_valid());
        // The parameter's default is zero and lockgeom = 0 lets it vary over the geometry, so a
        // tangent other than zero can only have come from the renderer as user data named Tn.
        EXPECT_FEQ(Color3f(float(tangent[0]), float(tangent[1]), float(tangent[2])), shade(*group));
    }
}
