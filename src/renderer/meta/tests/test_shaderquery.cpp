/*
 * Compiles small OSL shaders and checks what a ShaderQuery reports of them, whether it got the
 * bytecode directly or found a compiled file by name. Details come back as nested dictionaries of
 * strings, which entry() reads so that a missing key shows up in a comparison. One query can open
 * several shaders in turn, and each open, even a failed one, replaces what the query knew. The
 * search path tests write their own compiled files first, then look at which file is found, or
 * refused, for a given root and list of paths.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shaderquery.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_ShaderGroup_ShaderQuery)
{
    using namespace foundation;
    using namespace renderer;

    // The parameters cover the forms a default can take: scalars, a color, arrays of two lengths,
    // a matrix and a string, plus one output. Rows in the first test follows this order, and other
    // tests count on the 8 parameters and on the "help" metadata of the shader.
    const char* const Source =
        "shader lw_query_test(\n"
        "    float Kd = 0.8 [[ string help = \"diffuse weight\", float max = 1 ]],\n"
        "    color tint = color(1, 0.5, 0.25),\n"
        "    float pair[2] = { 1, 2 },\n"
        "    float triple[3] = { 1, 2, 3 },\n"
        "    matrix xform = 1,\n"
        "    int count = 3,\n"
        "    string label = \"wood\",\n"
        "    output color Cout = 0)\n"
        "    [[ string help = \"a test shader\", int version = 2 ]]\n"
        "{\n"
        "    Cout = tint * Kd * count;\n"
        "}\n";

    // Empty when the source does not compile.
    std::string compile(const char* source)
    {
        APIString code;
        shading_test::make_shader_compiler()->compile_buffer(source, code);
        return code.c_str();
    }

    // The entry of the dictionary, "(none)" when it has none.
    std::string entry(const Dictionary& dictionary, const char* key)
    {
        // Asking first whether the key exists keeps an absent entry apart from one that is present
        // but empty.
        return dictionary.strings().exist(key) ? dictionary.strings().get(key) : "(none)";
    }

    TEST_CASE(OpenBytecode_DescribesEachParameterWithItsDefaultAndMetadata)
    {
        auto_release_ptr<ShaderQuery> query = ShaderQueryFactory::create();
        // The string with the bytecode is gone once this statement ends, so everything asked below
        // must come from what the query itself keeps.
        ASSERT_TRUE(query->open_bytecode(compile(Source).c_str()));

        EXPECT_EQ(std::string("lw_query_test"), query->get_shader_name());
        EXPECT_EQ(std::string("shader"), query->get_shader_type());
        // Must hold before the loop below, which uses the parameter's index to pick a row of the
        // table.
        ASSERT_EQ(8, query->get_param_count());

        struct Row
        {
            const char* m_name;
            const char* m_type;
            const char* m_isarray;
            const char* m_arraylen;
            const char* m_default;
            const char* m_isoutput;
        };

        // The array of two floats has a default, "1 2", while the array of three and the matrix
        // have none, although "validdefault" is "true" for them all. A reader must therefore check
        // that the "default" entry exists before using it. "arraylen" exists for arrays only.
        const Row Rows[] =
        {
            { "Kd",     "float",    "false",    "(none)",   "0.8",          "false" },
            { "tint",   "color",    "false",    "(none)",   "1 0.5 0.25",   "false" },
            { "pair",   "float[2]", "true",     "2",        "1 2",          "false" },
            { "triple", "float[3]", "true",     "3",        "(none)",       "false" },
            { "xform",  "matrix",   "false",    "(none)",   "(none)",       "false" },
            { "count",  "int",      "false",    "(none)",   "3",            "false" },
            { "label",  "string",   "false",    "(none)",   "wood",         "false" },
            { "Cout",   "color",    "false",    "(none)",   "0 0 0",        "true" }
        };

        for (std::size_t i = 0; i < query->get_param_count(); ++i)
        {
            const Dictionary& info = query->get_param_info(i);
            EXPECT_EQ(std::string(Rows[i].m_name), entry(info, "name"));
            EXPECT_EQ(std::string(Rows[i].m_type), entry(info, "type"));
            EXPECT_EQ(std::string("true"), entry(info, "validdefault"));
            EXPECT_EQ(std::string(Rows[i].m_isarray), entry(info, "isarray"));
            EXPECT_EQ(std::string(Rows[i].m_arraylen), entry(info, "arraylen"));
            EXPECT_EQ(std::string(Rows[i].m_default), entry(info, "default"));
            EXPECT_EQ(std::string(Rows[i].m_isoutput), entry(info, "isoutput"));
            EXPECT_EQ(std::string("false"), entry(info, "isclosure"));
            EXPECT_EQ(std::string("false"), entry(info, "isstruct"));
            // Only the first parameter declares metadata. For the others the dictionary is absent,
            // not empty, so it must be tested for before it is fetched.
            EXPECT_EQ(i == 0, info.dictionaries().exist("metadata"));
        }

        // Made once and kept.
        EXPECT_EQ(&query->get_param_info(1), &query->get_param_info(1));

        // Metadata is filed by name, and each item is a dictionary of its own with name, type and
        // value.
        const Dictionary& help = query->get_param_info(0).dictionaries().get("metadata").dictionaries().get("help");
        EXPECT_EQ(std::string("help"), entry(help, "name"));
        EXPECT_EQ(std::string("string"), entry(help, "type"));
        EXPECT_EQ(std::string("diffuse weight"), entry(help, "value"));
        // Values are text whatever their type: the float 1 is reported as "1".
        EXPECT_EQ(std::string("1"), entry(query->get_param_info(0).dictionaries().get("metadata").dictionaries().get("max"), "value"));

        // The shader's own metadata is kept apart from that of its parameters, so both can have an
        // item named "help" with different values.
        const Dictionary& metadata = query->get_metadata();
        EXPECT_EQ(std::string("a test shader"), entry(metadata.dictionaries().get("help"), "value"));
        EXPECT_EQ(std::string("int"), entry(metadata.dictionaries().get("version"), "type"));
        EXPECT_EQ(std::string("2"), entry(metadata.dictionaries().get("version"), "value"));
    }

    TEST_CASE(Open_FindsTheCompiledShaderOnTheSearchPathsAndForgetsThePreviousShader)
    {
        const std::string directory = "unit tests/outputs/test_shaderquery";
        boost::filesystem::create_directories(directory);
        // The file bears the shader's name with the extension .oso, whereas open() is given the
        // name alone.
        std::ofstream file(directory + "/lw_query_test.oso");
        file << compile(Source);
        // Closing writes out what is still buffered. Without it the query could meet an incomplete
        // file.
        file.close();

        SearchPaths search_paths;
        // No root path is set here, so the directory is given as an absolute path.
        search_paths.push_back_explicit_path(boost::filesystem::absolute(directory).string().c_str());
        auto_release_ptr<ShaderQuery> query = ShaderQueryFactory::create(search_paths);

        ASSERT_TRUE(query->open("lw_query_test"));
        EXPECT_EQ(8, query->get_param_count());
        EXPECT_EQ(std::string("Kd"), entry(query->get_param_info(0), "name"));
        EXPECT_TRUE(query->get_metadata().dictionaries().exist("help"));

        // The same query moves on to another shader. The count falls from 8 to 1 and the metadata
        // becomes empty, so nothing remembered for the first shader may outlive this call.
        ASSERT_TRUE(query->open_bytecode(compile("surface lw_plain(float Ks = 0.5) { Ci = Ks * diffuse(N); }").c_str()));
        EXPECT_EQ(std::string("surface"), query->get_shader_type());
        EXPECT_EQ(1, query->get_param_count());
        EXPECT_EQ(std::string("Ks"), entry(query->get_param_info(0), "name"));
        EXPECT_TRUE(query->get_metadata().dictionaries().empty());
    }

    // As a project's shaders are found: the path added last first, the root last.
    TEST_CASE(Open_GivenAShaderOnSeveralSearchPaths_FindsItOnThePathAddedLast)
    {
        const boost::filesystem::path root = boost::filesystem::absolute("unit tests/outputs/test_shaderquery_order");
        const char* const folders[] = { "first", "second", "" };
        // The three shaders share one name and differ in their number of parameters, so the count
        // tells which file was opened.
        const char* const sources[] =
        {
            "shader lw_order(float a = 1) { }",
            "shader lw_order(float a = 1, float b = 2) { }",
            "shader lw_order(float a = 1, float b = 2, float c = 3) { }"
        };
        for (std::size_t i = 0; i < 3; ++i)
        {
            boost::filesystem::create_directories(root / folders[i]);
            std::ofstream file((root / folders[i] / "lw_order.oso").string());
            file << compile(sources[i]);
        }

        // Swapping the two paths changes the result from 2 to 1, so the order decides and not the
        // folder's name. With "first" alone the result is 1, not 3: the root is used only when no
        // added path has the shader.
        const struct { std::vector<std::string> m_paths; std::size_t m_found_params; } rows[] =
        {
            { { "first", "second" }, 2 },
            { { "second", "first" }, 1 },
            { { "first" }, 1 },
            { {}, 3 }
        };

        for (const auto& row : rows)
        {
            SearchPaths search_paths;
            // The paths in the rows are relative and exist only below this root.
            search_paths.set_root_path(root.string().c_str());
            for (const std::string& path : row.m_paths)
                search_paths.push_back_explicit_path(path.c_str());

            auto_release_ptr<ShaderQuery> query = ShaderQueryFactory::create(search_paths);
            ASSERT_TRUE(query->open("lw_order"));
            EXPECT_EQ(row.m_found_params, query->get_param_count());
        }
    }

    // A project's search paths lead inside its folder only, as its layers' do.
    TEST_CASE(Open_GivenAProjectsSearchPaths_RefusesAShaderOutsideItsFolder)
    {
        namespace bf = boost::filesystem;
        const bf::path base = bf::absolute("unit tests/outputs/test_shaderquery_confined");
        // Links left by an earlier run must go first, since creating a link where one already
        // exists fails.
        bf::remove_all(base);
        bf::create_directories(base / "project");
        bf::create_directories(base / "outside");
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before anything reads it.
        std::ofstream((base / "outside/lw_outside.oso").string()) << compile(Source);
        // Both links have a path inside the project's folder but a target outside it, so comparing
        // path names alone would let them through. The links have to be followed before the place
        // is judged.
        bf::create_directory_symlink(base / "outside", base / "project/linked");
        bf::create_symlink(base / "outside/lw_outside.oso", base / "project/lw_link.oso");

        SearchPaths search_paths;
        // Setting a root path is what confines the search to that folder. The second set of paths
        // below has none.
        search_paths.set_root_path((base / "project").string().c_str());
        search_paths.push_back_explicit_path("linked");
        search_paths.push_back_explicit_path((base / "outside").string().c_str());

        // The first name can be reached through the linked folder and through the absolute path,
        // the second through the linked file in the root. All of these must be refused.
        for (const char* name : { "lw_outside", "lw_link" })
        {
            const global_log_test::CapturedGlobalLog log;
            EXPECT_FALSE(ShaderQueryFactory::create(search_paths)->open(name));
            EXPECT_TRUE(log.contains("cannot open shader \"" + std::string(name) + "\": it leads outside the project's folder."));
        }

        // Search paths of a user's own, without a project's folder, find it.
        SearchPaths user_search_paths;
        // This is the very directory refused above. It is accepted now because no root path limits
        // the search.
        user_search_paths.push_back_explicit_path((base / "outside").string().c_str());
        EXPECT_TRUE(ShaderQueryFactory::create(user_search_paths)->open("lw_outside"));
    }

    TEST_CASE(Open_GivenAShaderItCannotFind_FailsWithTheErrorAndKnowsNoShader)
    {
        auto_release_ptr<ShaderQuery> query = ShaderQueryFactory::create("unit tests/outputs");
        // A good shader is opened first so that the failed open has something to clear.
        ASSERT_TRUE(query->open_bytecode(compile(Source).c_str()));

        const global_log_test::CapturedGlobalLog log;
        EXPECT_FALSE(query->open("lw_no_such_shader"));

        EXPECT_TRUE(log.contains("error: osl: "));
        EXPECT_TRUE(log.contains("lw_no_such_shader"));
        // After a failure the query does not fall back to the shader it had before: name,
        // parameters and metadata are all empty.
        EXPECT_EQ(std::string(), query->get_shader_name());
        EXPECT_EQ(0, query->get_param_count());
        EXPECT_TRUE(query->get_metadata().dictionaries().empty());
    }
}
