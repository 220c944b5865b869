#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shaderquery.h"

#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The files that a plain project's shaders name to fprintf() and dict_find().
TEST_SUITE(Renderer_Modeling_ShaderGroup_ShaderFiles)
{
    using namespace foundation;
    using namespace renderer;
    namespace bf = boost::filesystem;

    // project/ with trace.txt, sub/, folder/, pipe (a FIFO), links inside.txt -> trace.txt,
    // out.txt -> outside/secret.txt and nothing.txt -> outside/missing.txt, and its search
    // path shaders/ with d.xml and out.xml -> outside/secret.xml; outside/; user/u.xml, the
    // environment's path. The search paths are those that the project's shaders see.
    struct Fixture
    {
        const bf::path  m_base;
        const bf::path  m_project;
        const bf::path  m_outside;
        const bf::path  m_user;
        SearchPaths     m_search_paths;

        Fixture()
          : m_base(bf::absolute("unit tests/outputs/test_shaderfiles"))
          , m_project(m_base / "project")
          , m_outside(m_base / "outside")
          , m_user(m_base / "user")
        {
            bf::remove_all(m_base);
            for (const bf::path& folder : { m_project / "sub", m_project / "folder", m_project / "shaders", m_outside, m_user })
                bf::create_directories(folder);
            for (const bf::path& file : { m_project / "trace.txt", m_project / "shaders/d.xml", m_outside / "secret.txt", m_outside / "secret.xml", m_user / "u.xml" })
                file_test::write_file(file.string(), "<d/>");
            mkfifo((m_project / "pipe").c_str(), 0600);
            bf::create_symlink(m_project / "trace.txt", m_project / "inside.txt");
            bf::create_symlink(m_outside / "secret.txt", m_project / "out.txt");
            bf::create_symlink(m_outside / "missing.txt", m_project / "nothing.txt");
            bf::create_symlink(m_outside / "secret.xml", m_project / "shaders/out.xml");

            setenv("LANTERROW_TEST_SEARCHPATH", m_user.c_str(), 1);
            SearchPaths project("LANTERROW_TEST_SEARCHPATH", ':');
            project.set_root_path(m_project.c_str());
            project.push_back_explicit_path("shaders");
            m_search_paths = project.confined_to_root_and_environment();
        }

        // The path found, or the problem.
        std::string find(const std::string& name, const ShaderFileAccess access) const
        {
            std::string path, problem;
            return find_shader_file(m_search_paths, name.c_str(), access, path, problem) ? path : problem;
        }
    };

    TEST_CASE_F(FindShaderFile_OfAPlainProject_StaysInsideItsFolderAndSearchPaths, Fixture)
    {
        const std::string Outside = "it leads outside the project's folder";
        const std::string NotRelative = "only a name relative to the project's folder is written";
        const std::string Pipe = "\"" + (m_project / "pipe").string() + "\" is not a regular file";
        const std::string Folder = "\"" + (m_project / "folder").string() + "\" is not a regular file";

        struct Row
        {
            std::string         m_name;
            ShaderFileAccess    m_access;
            std::string         m_expected;
        };

        const Row Rows[] =
        {
            // fprintf(): relative names inside the project's folder, which need not exist yet.
            { "trace.txt",                                  ShaderFileAccess::Append,   (m_project / "trace.txt").string() },
            { "sub/../trace.txt",                           ShaderFileAccess::Append,   (m_project / "trace.txt").string() },
            { "inside.txt",                                 ShaderFileAccess::Append,   (m_project / "trace.txt").string() },
            { "sub/new.txt",                                ShaderFileAccess::Append,   (m_project / "sub/new.txt").string() },
            { "d.xml",                                      ShaderFileAccess::Append,   (m_project / "d.xml").string() },
            { (m_project / "trace.txt").string(),           ShaderFileAccess::Append,   NotRelative },
            { "../outside/secret.txt",                      ShaderFileAccess::Append,   Outside },
            { "../user/u.xml",                              ShaderFileAccess::Append,   Outside },
            { "out.txt",                                    ShaderFileAccess::Append,   Outside },
            { "nothing.txt",                                ShaderFileAccess::Append,   "it is a symbolic link to nothing" },
            { "pipe",                                       ShaderFileAccess::Append,   Pipe },
            { "folder",                                     ShaderFileAccess::Append,   Folder },

            // dict_find(): files of the search paths, the project's folder and the user's.
            { "d.xml",                                      ShaderFileAccess::Read,     (m_project / "shaders/d.xml").string() },
            { "trace.txt",                                  ShaderFileAccess::Read,     (m_project / "trace.txt").string() },
            { "u.xml",                                      ShaderFileAccess::Read,     (m_user / "u.xml").string() },
            { (m_user / "u.xml").string(),                  ShaderFileAccess::Read,     (m_user / "u.xml").string() },
            { "missing.xml",                                ShaderFileAccess::Read,     (m_project / "missing.xml").string() },
            { "out.xml",                                    ShaderFileAccess::Read,     Outside },
            { "../outside/secret.xml",                      ShaderFileAccess::Read,     Outside },
            { (m_outside / "secret.xml").string(),          ShaderFileAccess::Read,     Outside },
            { "pipe",                                       ShaderFileAccess::Read,     Pipe }
        };

        for (const Row& row : Rows)
            EXPECT_EQ(row.m_expected, find(row.m_name, row.m_access));
    }

    // A project made in memory has no folder: the name as OSL takes it.
    TEST_CASE_F(FindShaderFile_WithoutConfinement_TakesTheNameFromTheWorkingDirectory, Fixture)
    {
        m_search_paths = SearchPaths().confined_to_root_and_environment();

        EXPECT_EQ(bf::absolute("trace.txt").string(), find("trace.txt", ShaderFileAccess::Append));
        EXPECT_EQ((m_outside / "secret.xml").string(), find((m_outside / "secret.xml").string(), ShaderFileAccess::Read));
    }

    TEST_CASE_F(OpenShaderFile_OpensRegularFilesOnlyAndNeverBlocks, Fixture)
    {
        std::string problem;
        const std::string trace = (m_project / "sub/trace.txt").string();

        for (const char* line : { "a\n", "b\n" })
        {
            std::FILE* file = open_shader_file(trace, ShaderFileAccess::Append, problem);
            ASSERT_NEQ(nullptr, file);
            std::fputs(line, file);
            std::fclose(file);
        }

        std::FILE* file = open_shader_file(trace, ShaderFileAccess::Read, problem);
        ASSERT_NEQ(nullptr, file);
        char text[8] = {};
        EXPECT_EQ(4, std::fread(text, 1, sizeof(text), file));
        std::fclose(file);
        EXPECT_EQ(std::string("a\nb\n"), std::string(text));

        struct Row
        {
            std::string         m_path;
            ShaderFileAccess    m_access;
            std::string         m_problem;
        };

        const Row Rows[] =
        {
            // No reader: an opening for appending fails at once, one for reading is refused.
            { (m_project / "pipe").string(),        ShaderFileAccess::Append,   "No such device or address" },
            { (m_project / "pipe").string(),        ShaderFileAccess::Read,     "\"" + (m_project / "pipe").string() + "\" is not a regular file" },
            { (m_project / "folder").string(),      ShaderFileAccess::Read,     "\"" + (m_project / "folder").string() + "\" is not a regular file" },
            // A link put in place of the file found is not followed.
            { (m_project / "nothing.txt").string(), ShaderFileAccess::Append,   "Too many levels of symbolic links" },
            { (m_project / "out.txt").string(),     ShaderFileAccess::Read,     "Too many levels of symbolic links" },
            { (m_project / "none/x.txt").string(),  ShaderFileAccess::Append,   "No such file or directory" }
        };

        for (const Row& row : Rows)
        {
            problem.clear();
            EXPECT_EQ(nullptr, open_shader_file(row.m_path, row.m_access, problem));
            EXPECT_EQ(row.m_problem, problem);
        }

        EXPECT_FALSE(bf::exists(m_outside / "missing.txt"));
    }

    // What a render and a save read as a compiled shader: a regular file of at most 16 MiB
    // that begins as OSL writes compiled shaders, whatever was put in place of the file
    // found, never blocking on a FIFO.
    TEST_CASE_F(ReadCompiledShaderFile_ReadsBoundedRegularFilesOnlyAndNeverBlocks, Fixture)
    {
        const std::string Header = "OpenShadingLanguage 1.00\n# Compiled by oslc\nsurface s\ncode ___\n\tend\n";
        const std::string big = (m_project / "big.oso").string();
        const std::string limit = (m_project / "limit.oso").string();
        file_test::write_file(big, Header);
        ASSERT_EQ(0, truncate(big.c_str(), (16 << 20) + 1));
        file_test::write_file(limit, Header);
        ASSERT_EQ(0, truncate(limit.c_str(), 16 << 20));

        struct Row
        {
            std::string m_path;
            std::string m_code;         // written there first, unless empty
            bool        m_read;
            std::string m_problem;      // without the quoted path, empty when it reads
        };

        const std::string NoShader = " is no compiled shader: it does not begin with a line that OSL reads as a version (\"OpenShadingLanguage 1.00\")";
        const std::string header_file = (m_project / "header.oso").string();
        const std::string pipe = (m_project / "pipe").string();
        const std::string folder = (m_project / "folder").string();
        const Row Rows[] =
        {
            { header_file,                         Header,                                      true,  "" },
            { header_file,                         "OpenShadingLanguage 1.10 \r\nsurface s\n",  true,  "" },
            { limit,                               "",                                          true,  "" },
            { (m_project / "trace.txt").string(),  "",                                          false, NoShader },
            { header_file,                         "OpenShadingLanguage 1.00",                  false, NoShader },
            { header_file,                         "OpenShadingLanguage 1\nsurface s\n",        false, NoShader },
            { header_file,                         "OpenShadingLanguage 1.00 s\nsurface s\n",   false, NoShader },
            { header_file,                         "# OpenShadingLanguage 1.00\nsurface s\n",   false, NoShader },
            { header_file,                         "-----BEGIN OPENSSH PRIVATE KEY-----\n",     false, NoShader },
            { big,                                 "",                                          false, " is larger than the 16 MiB a compiled shader may take" },
            { pipe,                                "",                                          false, " cannot be read: \"" + pipe + "\" is not a regular file" },
            { folder,                              "",                                          false, " cannot be read: \"" + folder + "\" is not a regular file" }
        };

        for (const Row& row : Rows)
        {
            if (!row.m_code.empty())
                file_test::write_file(row.m_path, row.m_code);

            std::string code, problem;
            EXPECT_EQ(row.m_read, read_compiled_shader_file(row.m_path, code, problem));
            EXPECT_EQ(row.m_read ? std::string() : "\"" + row.m_path + "\"" + row.m_problem, problem);
            if (row.m_read)
                EXPECT_EQ(file_test::read_file(row.m_path), code);
        }
    }
    // A compiled shader as oslc writes it, edited by hand at its first line: read where
    // OSL's own reader reads it (a query of its code), whatever OSL skips there (blanks of
    // every kind, comments, continued lines) and however the version number is spelled,
    // refused where OSL refuses it.
    TEST_CASE_F(ReadCompiledShaderFile_GivenEditedFirstLines_ReadsWhatOslReads, Fixture)
    {
        APIString compiled;
        ASSERT_TRUE(
            shading_test::make_shader_compiler()->compile_buffer(
                "surface lw_edited(color tint = 0.5 [[ string help = \"a tint\" ]]) [[ string help = \"edited\" ]]\n"
                "{ Ci = tint * diffuse(N); }\n",
                compiled));
        const std::string code = compiled.c_str();
        const std::string rest = code.substr(code.find('\n') + 1);
        const std::string crlf = replace(code, "\n", "\r\n");

        struct Row
        {
            const char*     m_what;
            std::string     m_code;
            bool            m_read;
        };

        const Row Rows[] =
        {
            { "as oslc writes it",                  code,                                                        true },
            { "CRLF line ends",                     crlf,                                                        true },
            { "trailing blanks",                    "OpenShadingLanguage 1.00 \t\v\f\r\r\n" + rest,              true },
            { "a comment line before it",           "# edited by hand\n" + code,                                 true },
            { "indented",                           "  \t" + code,                                               true },
            { "a tab before the version",           "OpenShadingLanguage\t1.00\n" + rest,                        true },
            { "two spaces before the version",      "OpenShadingLanguage  1.00\n" + rest,                        true },
            { "a continued line",                   "OpenShadingLanguage \\\n1.00\n" + rest,                     true },
            { "a comment and a blank line after",   "OpenShadingLanguage 1.00 # edited\n\n" + rest,              true },
            { "version 1.0",                        "OpenShadingLanguage 1.0\n" + rest,                          true },
            { "version 1.",                         "OpenShadingLanguage 1.\n" + rest,                           true },
            { "version .5",                         "OpenShadingLanguage .5\n" + rest,                           true },
            { "version 1.00e0",                     "OpenShadingLanguage 1.00e0\n" + rest,                       true },
            { "version 1e0",                        "OpenShadingLanguage 1e0\n" + rest,                          true },
            { "version +1.00",                      "OpenShadingLanguage +1.00\n" + rest,                        true },
            { "another word",                       "OSL 1.00\n" + rest,                                         true },
            { "a byte order mark",                  "\xEF\xBB\xBF" + code,                                       false },
            { "a blank line before it",             "\n" + code,                                                 false },
            { "a comment after the version",        "OpenShadingLanguage 1.00 # edited\n" + rest,                false },
            { "carriage returns alone",             replace(code, "\n", "\r"),                                   false },
            { "version 1",                          "OpenShadingLanguage 1\n" + rest,                            false },
            { "version 1.0e",                       "OpenShadingLanguage 1.0e\n" + rest,                         false },
            { "version .",                          "OpenShadingLanguage .\n" + rest,                            false },
            { "a declaration's word",               "param 1.00\n" + rest,                                       false },
            { "no first line",                      rest,                                                        false },
            { "a null byte",                        std::string("OpenShadingLanguage\0 1.00\n", 26) + rest,      false }
        };

        const std::string path = (m_project / "edited.oso").string();
        for (const Row& row : Rows)
        {
            file_test::write_file(path, row.m_code);

            std::string read_code, problem;
            const bool read = read_compiled_shader_file(path, read_code, problem);

            bool osl_reads;
            {
                const global_log_test::CapturedGlobalLog log;
                osl_reads = ShaderQueryFactory::create()->open_bytecode(row.m_code.c_str());
            }

            EXPECT_EQ(std::string(row.m_what) + ": " + (row.m_read ? "read" : "refused"), std::string(row.m_what) + ": " + (read ? "read" : "refused"));
            EXPECT_EQ(std::string(row.m_what) + ": OSL " + (row.m_read ? "reads" : "refuses"), std::string(row.m_what) + ": OSL " + (osl_reads ? "reads" : "refuses"));
        }
    }
}
