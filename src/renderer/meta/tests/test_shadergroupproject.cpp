/*
 * Sends one shader group through read, write, read and write again, expects the last two files to
 * match, then renders the result and expects that to fail. SourceCode and ParamValues supply both
 * the XML that make_group() builds and the values the reread group is checked against, so a change
 * to either changes input and expectation together. Each step works on the project the step before
 * produced, which is why the pointers are asserted before they are dereferenced.
 */
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/environmentedftestharness.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"

#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <string>

TEST_SUITE(Renderer_Modeling_ShaderGroup_Project)
{
    using namespace foundation;
    using namespace renderer;
    namespace bf = boost::filesystem;

    // Source text that XML must escape, on several lines.
    const char* SourceCode =
        "shader noise(float a = 1 < 2 && 3 > 1, output color out = 0)\n"
        "{\n"
        "    out = color(a) & \"q\";\n"
        "}";

    // Parameters of every kind, in the form the writer gives them.
    const char* ParamValues[][2] =
    {
        { "p_color", "color 1 0.5 0.25" },
        { "p_color_array", "color[] 1 2 3 4 5 6 " },
        { "p_float", "float 0.123456791" },
        { "p_float_array", "float[] 0.100000001 2 " },
        { "p_int", "int -7" },
        { "p_int_array", "int[] 1 2 3 " },
        { "p_matrix", "matrix 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1" },
        { "p_matrix_array", "matrix[] 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 " },
        { "p_normal", "normal 0 0 1" },
        { "p_normal_array", "normal[] 0 1 0 " },
        { "p_point", "point 1 2 3" },
        { "p_point_array", "point[] 1 2 3 4 5 6 " },
        { "p_string", "string c:\\Some Windows Filename.tiff" },
        { "p_vector", "vector -1 0 0" },
        { "p_vector_array", "vector[] 0 0 1 " }
    };

    // Works one character at a time on the original text, so an ampersand it has just inserted is
    // not escaped again: "1 < 2 && 3" becomes "1 &lt; 2 &amp;&amp; 3". The apostrophe passes
    // unchanged because the attributes below are in double quotes. Line breaks pass too, which
    // suits element text only: an XML parser turns a raw line break in an attribute into a blank.
    std::string escape(const std::string& text)
    {
        std::string result;
        for (const char c : text)
        {
            switch (c)
            {
              case '<': result += "&lt;"; break;
              case '>': result += "&gt;"; break;
              case '&': result += "&amp;"; break;
              case '"': result += "&quot;"; break;
              default: result += c; break;
            }
        }
        return result;
    }

    // The test relies on the order of the two shaders: the one with source must stay at index 0
    // and the one with parameters at index 1. The connection refers to them by layer, so its names
    // must match the layer attributes.
    std::string make_group()
    {
        std::string params;
        // Each row becomes one parameter element. Its value must go through escape(), since it
        // stands inside a quoted attribute.
        for (const auto& param : ParamValues)
            params += std::string("                <parameter name=\"") + param[0] + "\" value=\"" + escape(param[1]) + "\" />\n";

        return
            "        <shader_group name=\"surface_group\">\n"
            "            <shader type=\"shader\" name=\"noise\" layer=\"noise_layer\">\n"
            "                <osl_code>" + escape(SourceCode) + "</osl_code>\n"
            "            </shader>\n"
            "            <shader type=\"surface\" name=\"lw_plastic_surface\" layer=\"plastic_layer\">\n"
            + params +
            "            </shader>\n"
            "            <connect_shaders src_layer=\"noise_layer\" src_param=\"out\" dst_layer=\"plastic_layer\" dst_param=\"p_color\" />\n"
            "        </shader_group>\n";
    }

    TEST_CASE(ShaderGroup_IsWrittenAndReadBackEqualAndItsRenderFailsNamingIt)
    {
        const project_file_test::Read read =
            project_file_test::write_and_read(
                "test_shadergroupproject", "first.lanterrow", project_file_test::make_project(make_group()));
        ASSERT_TRUE(read.m_project.get() != nullptr);
        EXPECT_EQ(std::string(), read.problems());

        const bf::path directory = bf::path("unit tests/outputs/test_shadergroupproject");
        const std::string second = (directory / "second.lanterrow").string();
        const std::string third = (directory / "third.lanterrow").string();
        // Both this write and the next leave out the header comment, so the comparison concerns
        // the project's content alone.
        ASSERT_TRUE(ProjectFileWriter::write(*read.m_project, second.c_str(), ProjectFileWriter::OmitHeaderComment));

        const project_file_test::Read read_back(second, ProjectFileReader::Defaults);
        ASSERT_TRUE(read_back.m_project.get() != nullptr);
        ASSERT_TRUE(ProjectFileWriter::write(*read_back.m_project, third.c_str(), ProjectFileWriter::OmitHeaderComment));
        // The file built by hand is not compared, as its layout need not be the writer's. A value
        // lost in the first write would be missing from both files here and go unnoticed, hence
        // the checks of single values below.
        EXPECT_TRUE(compare_text_files(second, third));

        const ShaderGroup* group = read_back.m_project->get_scene()->shader_groups().get_by_name("surface_group");
        ASSERT_TRUE(group != nullptr);
        ASSERT_EQ(2, group->shaders().size());

        const Shader* noise = group->shaders().get_by_index(0);
        EXPECT_EQ(std::string("noise_layer"), noise->get_layer());
        ASSERT_TRUE(noise->get_source_code() != nullptr);
        // Shows that the entities were decoded again and that the line breaks survived. The
        // expected side is a std::string so that characters are compared, not pointers.
        EXPECT_EQ(std::string(SourceCode), noise->get_source_code());

        const Shader* plastic = group->shaders().get_by_index(1);
        EXPECT_EQ(std::string("lw_plastic_surface"), plastic->get_shader());
        EXPECT_EQ(std::string("surface"), plastic->get_type());
        // The quotient is the number of rows, 15. Together with the lookup of each distinct name
        // below, it rules out missing parameters as well as surplus ones.
        ASSERT_EQ(sizeof(ParamValues) / sizeof(ParamValues[0]), plastic->shader_params().size());
        for (const auto& param : ParamValues)
        {
            const ShaderParam* p = plastic->shader_params().get_by_name(param[0]);
            ASSERT_TRUE(p != nullptr);
            // The comparison is by text, so digits and blanks count: 0.1 as a float must appear as
            // 0.100000001, and an array keeps the blank after its last number.
            EXPECT_EQ(std::string(param[1]), p->get_value_as_string());
        }

        // A connection's name is put together from its ends, as source layer, colon, parameter,
        // arrow, then the same for the destination.
        ASSERT_EQ(1, group->shader_connections().size());
        EXPECT_EQ(
            std::string("noise_layer:out->plastic_layer:p_color"),
            group->shader_connections().get_by_index(0)->get_name());

        // The source is no valid OSL: the render fails, naming the group, its layer and
        // the compiler's error.
        const environment_edf_test::SmallRender render(*read_back.m_project);
        // The device cannot start: the render stops before any frame.
        EXPECT_NEQ(MasterRenderer::RenderingResult::Succeeded, render.m_status);
        // The error is on the third line of SourceCode, where a color and a string are joined by
        // "&". The 3 in the message therefore also depends on the line breaks having survived both
        // reads.
        EXPECT_NEQ(std::string::npos, render.m_log.find("error: osl: <buffer>:3: error: Not allowed: 'color & string'\n"));
        EXPECT_NEQ(
            std::string::npos,
            render.m_log.find(
                "error: failed to setup shader group \"/scene/surface_group\": "
                "the source of shader \"noise\" for layer \"noise_layer\" did not compile.\n"));
    }
}
