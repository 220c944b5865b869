#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shadernamedfiles.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/fileopentestutils.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

// The files that shaders read by the names that their layers give (their compiled shaders,
// the images that their constant strings name), and what a Save As and a Pack As copy of them.
TEST_SUITE(Renderer_Modeling_ShaderGroup_ShaderFileCopies)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;

    const char* const Quad = "o quad\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";

    // A base folder emptied first, "$" in texts.
    struct Fixture
    {
        const bf::path  m_base;

        Fixture()
          : m_base(bf::absolute("unit tests/outputs/test_shaderfilecopies"))
        {
            bf::remove_all(m_base);
            bf::create_directories(m_base);
        }

        std::string expanded(const std::string& text) const
        {
            return replace(text, "$", bf::canonical(m_base).string());
        }

        void write(const std::string& path, const std::string& contents) const
        {
            const bf::path file = m_base / path;
            bf::create_directories(file.parent_path());
            file_test::write_file(file.string(), contents);
        }

        // A 2 x 2 image of that colour.
        void write_texture(const std::string& path, const Color3f& color) const
        {
            Image image = image_test::make_rgb_image(2, 2);
            for (std::size_t y = 0; y < 2; ++y)
            {
                for (std::size_t x = 0; x < 2; ++x)
                    image_test::set_pixel(image, x, y, color);
            }
            bf::create_directories((m_base / path).parent_path());
            image_test::write_image(image, (m_base / path).string().c_str());
        }

        bool write_compiled_shader(const std::string& path, const std::string& source) const
        {
            APIString code;
            if (!shading_test::make_shader_compiler()->compile_buffer(source.c_str(), code))
                return false;
            write(path, code.c_str());
            return true;
        }

        // Writes the project to that file, with what the write logs.
        static bool write_project(Project& project, const bf::path& filepath, std::string& log_text, const int options = 0)
        {
            const CapturedGlobalLog log;
            const bool written = ProjectFileWriter::write(project, filepath.string().c_str(), options);
            log_text = log.text();
            return written;
        }

        auto_release_ptr<Project> read(const std::string& path) const
        {
            const CapturedGlobalLog log;
            return ProjectFileReader().read((m_base / path).string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        }
    };

    // The text of a project file of a 48 x 48 frame, seen from z = 3, with these search
    // paths and assembly contents.
    std::string project_text(const std::string& search_paths, const std::string& contents)
    {
        return
            "<project format_revision=\"31\">"
            "<search_paths>" + search_paths + "</search_paths>"
            "<scene><camera name=\"camera\" model=\"pinhole_camera\"><parameter name=\"film_dimensions\" value=\"0.025 0.025\" />"
            "<parameter name=\"horizontal_fov\" value=\"40\" />"
            "<transform><look_at origin=\"0 0 3\" target=\"0 0 0\" up=\"0 1 0\" /></transform></camera>"
            "<assembly name=\"assembly\">" + contents + "</assembly>"
            "<assembly_instance name=\"assembly_inst\" assembly=\"assembly\" /></scene>"
            "<output><frame name=\"beauty\"><parameter name=\"camera\" value=\"camera\" />"
            "<parameter name=\"resolution\" value=\"48 48\" /></frame></output>"
            "<configurations><configuration name=\"final\" base=\"base_final\" />"
            "<configuration name=\"interactive\" base=\"base_interactive\" /></configurations>"
            "</project>\n";
    }

    // The text of an archive file whose assembly holds these contents.
    std::string archive_text(const std::string& contents)
    {
        return "<project format_revision=\"31\"><scene><assembly name=\"assembly\">" + contents + "</assembly></scene></project>\n";
    }

    // An emitting quad of mesh quad.obj whose shader group "g<index>" has that shader,
    // centred at (x, y, 0), 0.6 wide.
    std::string emitting_quad(const std::size_t index, const std::string& shader, const double x, const double y)
    {
        const std::string i = std::to_string(index);
        return
            "<shader_group name=\"g" + i + "\">" + shader + "</shader_group>"
            "<surface_shader name=\"s" + i + "\" model=\"physical_surface_shader\" />"
            "<material name=\"m" + i + "\" model=\"osl_material\"><parameter name=\"osl_surface\" value=\"g" + i + "\" />"
            "<parameter name=\"surface_shader\" value=\"s" + i + "\" /></material>"
            "<object name=\"quad" + i + "\" model=\"mesh_object\"><parameter name=\"filename\" value=\"quad.obj\" /></object>"
            "<object_instance name=\"quad" + i + "_inst\" object=\"quad" + i + ".quad\"><transform>"
            "<scaling value=\"0.3 0.3 1\" /><translation value=\"" + std::to_string(x) + " " + std::to_string(y) + " 0\" />"
            "</transform><assign_material slot=\"default\" side=\"front\" material=\"m" + i + "\" />"
            "<assign_material slot=\"default\" side=\"back\" material=\"m" + i + "\" /></object_instance>";
    }

    std::string archive_assembly(const std::string& filename)
    {
        return
            "<assembly name=\"archive\" model=\"archive_assembly\"><parameter name=\"filename\" value=\"" + filename + "\" />"
            "</assembly><assembly_instance name=\"archive_inst\" assembly=\"archive\" />";
    }

    // A layer names its compiled shader, and images by the strings that its code holds as
    // constants (its source's literals, its compiled shader's constants and parameter
    // defaults) and by its parameter values, each found as the render finds it: a string in
    // a comment, one that names no file, a file that is no image and a name made while
    // rendering name none; a compiled shader that no search path holds is listed without a
    // path. A file that several layers name is listed once.
    TEST_CASE_F(ShaderNamedFiles_ListWhatTheLayersNameAsTheRenderFindsIt, Fixture)
    {
        struct Layer
        {
            const char* m_shader;
            const char* m_source;       // null for a compiled shader
            const char* m_map;          // the value of parameter "map", or null
        };

        struct Row
        {
            Layer       m_layers[2];    // the second one's m_shader null when there is only one
            const char* m_expected;     // a line per file: "<name> <path> [<search path>] <layer name>"
        };

        const Row rows[] =
        {
            { { { "s",
                  "surface s() { // texture(\"tex/b.png\")\n /* \"tex/b.png\" */ "
                  "Ci = color(texture(\"tex/a.png\", u, v)) * color(texture(\"notes.txt\", u, v)) * color(texture(\"s.png\", u, v)) * "
                  "color(texture(\"tex/none.png\", u, v)) * color(texture(concat(\"tex/\", \"m.png\"), u, v)) * emission(); }",
                  nullptr },
                { nullptr, nullptr, nullptr } },
              "tex/a.png $/tex/a.png [] l0\n"
              "s.png $/shaders/s.png [shaders] l0\n" },
            { { { "lw", nullptr, "string tex/v.png" }, { nullptr, nullptr, nullptr } },
              "lw.oso $/shaders/lw.oso [shaders] l0\n"
              "tex/p.png $/tex/p.png [] l0\n"
              "tex/q.png $/tex/q.png [] l0\n"
              "tex/o.png $/tex/o.png [] l0\n"
              "tex/l.png $/tex/l.png [] l0\n"
              "tex/v.png $/tex/v.png [] l0\n" },
            { { { "lw.oso", nullptr, nullptr }, { "lw", nullptr, "string tex/a.png" } },
              "lw.oso $/shaders/lw.oso [shaders] l0\n"
              "tex/p.png $/tex/p.png [] l0\n"
              "tex/q.png $/tex/q.png [] l0\n"
              "tex/o.png $/tex/o.png [] l0\n"
              "tex/l.png $/tex/l.png [] l0\n"
              "tex/a.png $/tex/a.png [] l1\n" },
            { { { "$/shaders/lw", nullptr, nullptr }, { "../shaders/lw", nullptr, nullptr } }, "" },
            { { { "missing", nullptr, nullptr }, { nullptr, nullptr, nullptr } }, "missing.oso  [] l0\n" }
        };

        for (const char* image : { "tex/a.png", "tex/b.png", "tex/m.png", "tex/p.png", "tex/q.png", "tex/o.png", "tex/l.png", "tex/v.png", "shaders/s.png" })
            write_texture(image, Color3f(0.5f));
        write("notes.txt", "not an image");
        ASSERT_TRUE(
            write_compiled_shader(
                "shaders/lw.oso",
                "surface lw(string map = \"tex/p.png\", string maps[2] = { \"tex/q.png\", \"none.png\" }, output string o = \"tex/o.png\") "
                "{ string l = \"tex/l.png\"; Ci = color(texture(map, u, v)) * color(texture(l, u, v)) * emission(); }"));

        SearchPaths search_paths;
        search_paths.set_root_path(m_base.string().c_str());
        search_paths.push_back_explicit_path("shaders");

        for (const Row& row : rows)
        {
            auto_release_ptr<Scene> scene = SceneFactory::create();
            auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("g");
            for (std::size_t i = 0; i < 2 && row.m_layers[i].m_shader != nullptr; ++i)
            {
                const Layer& layer = row.m_layers[i];
                const std::string shader = expanded(layer.m_shader);
                const std::string name = "l" + std::to_string(i);
                ParamArray params;
                if (layer.m_map != nullptr)
                    params.insert("map", layer.m_map);
                if (layer.m_source != nullptr)
                    group->add_source_shader("surface", shader.c_str(), name.c_str(), layer.m_source, params);
                else group->add_shader("surface", shader.c_str(), name.c_str(), params);
            }
            scene->shader_groups().insert(group);

            ShaderNamedFiles files(search_paths);
            files.add(*scene);

            std::string listed;
            for (const ShaderNamedFiles::File& file : files.files())
                listed += file.m_name + " " + file.m_path + " [" + file.m_search_path + "] " + file.m_user + "\n";

            std::string expected = expanded(row.m_expected);
            for (const char* layer : { "l0", "l1" })
                expected = replace(expected, std::string(" ") + layer + "\n", std::string(" layer \"") + layer + "\" of shader group \"/scene/g\"\n");
            EXPECT_EQ(expected, listed);
        }
    }

    // Each layer names its files by names that the copy keeps: its compiled shader, and
    // through the constant strings of its source or of its compiled shader (a literal, a
    // parameter's default) or its parameter values, the image that its quad shows, found
    // in the project's folder or through its search paths; in the project or in one of its
    // archive files. A Save As into another folder and a Pack As copy these files where the
    // copy finds them by the same names, and the copy renders as the original; a second
    // Save As after the original's files changed replaces the first copy's.
    TEST_CASE_F(Write_AsCopyOfShadersNamingFiles_CopiesThemWhereTheCopyRendersThemAsTheOriginal, Fixture)
    {
        struct Row
        {
            const char* m_shader;           // the layer, its source "$" for the image's name
            const char* m_compiled_shader;  // where its compiled shader lies, else null
            const char* m_compiled_source;  // that shader's source, "$" for the image's name
            const char* m_name;             // by which the layer finds its image
            const char* m_texture;          // where the image lies
            bool        m_archived;         // the quad is that of an archive file
        };

        const Row rows[] =
        {
            { "<shader type=\"surface\" name=\"lookup\" layer=\"l\"><osl_code>"
              "surface lookup() { Ci = color(texture(\"$\", u, v)) * emission(); }</osl_code></shader>",
              nullptr, nullptr, "tex/t0.png", "tex/t0.png", false },
            { "<shader type=\"surface\" name=\"lookup\" layer=\"l\"><osl_code>"
              "surface lookup() { Ci = color(texture(\"$\", u, v)) * emission(); }</osl_code></shader>",
              nullptr, nullptr, "t1.png", "maps/t1.png", false },
            { "<shader type=\"surface\" name=\"lw_const\" layer=\"l\" />",
              "shaders/lw_const.oso", "surface lw_const() { Ci = color(texture(\"$\", u, v)) * emission(); }",
              "tex/t2.png", "tex/t2.png", false },
            { "<shader type=\"surface\" name=\"lw_default.oso\" layer=\"l\" />",
              "shaders/lw_default.oso", "surface lw_default(string map = \"$\") { Ci = color(texture(map, u, v)) * emission(); }",
              "tex/t3.png", "tex/t3.png", false },
            { "<shader type=\"surface\" name=\"lw_map\" layer=\"l\"><parameter name=\"map\" value=\"string $\" /></shader>",
              "shaders/lw_map.oso", "surface lw_map(string map = \"\") { Ci = color(texture(map, u, v)) * emission(); }",
              "t4.png", "maps/t4.png", false },
            { "<shader type=\"surface\" name=\"lw_archived\" layer=\"l\" />",
              "shaders/lw_archived.oso", "surface lw_archived() { Ci = color(texture(\"$\", u, v)) * emission(); }",
              "tex/t5.png", "tex/t5.png", true },
            { "<shader type=\"surface\" name=\"lookup\" layer=\"l\"><osl_code>"
              "surface lookup() { Ci = color(texture(\"$\", u, v)) * emission(); }</osl_code></shader>",
              nullptr, nullptr, "t6.png", "maps/t6.png", true }
        };

        enum class Copy { SaveAs, PackAs, SaveAsAgainAfterTheFilesChanged };

        struct Target
        {
            Copy        m_copy;
            const char* m_file;
        };

        const Target targets[] =
        {
            { Copy::SaveAs, "target/p.lanterrow" },
            { Copy::SaveAs, "source/copy/p.lanterrow" },
            { Copy::PackAs, "target/p.lanterrowz" },
            { Copy::SaveAsAgainAfterTheFilesChanged, "target/p.lanterrow" }
        };

        const std::size_t count = sizeof(rows) / sizeof(rows[0]);
        const auto colour = [](const std::size_t i, const bool changed)
        {
            return Color3f(0.1f + 0.1f * i, changed ? 0.9f : 0.5f, 0.8f - 0.1f * i);
        };

        // The quads on a grid of three columns: where each one's centre is, and its pixel.
        const auto centre = [](const std::size_t i) { return Vector2d((i % 3 - 1.0) * 0.7, (1.0 - i / 3) * 0.7); };
        const auto pixel_index = [&centre](const std::size_t i)
        {
            const double half_width = 3.0 * std::tan(20.0 * Pi<double>() / 180.0);
            const Vector2d c = centre(i);
            const std::size_t x = static_cast<std::size_t>((c[0] / half_width + 1.0) * 24.0);
            const std::size_t y = static_cast<std::size_t>((1.0 - c[1] / half_width) * 24.0);
            return y * 48 + x;
        };

        const auto write_files = [&](const bool changed)
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                const Row& row = rows[i];
                write_texture(std::string("source/") + row.m_texture, colour(i, changed));
                if (row.m_compiled_shader != nullptr)
                    EXPECT_TRUE(write_compiled_shader(std::string("source/") + row.m_compiled_shader, replace(row.m_compiled_source, "$", row.m_name)));
            }
        };

        for (const Target& target : targets)
        {
            bf::remove_all(m_base);
            write("source/quad.obj", Quad);

            std::string own, archived;
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::string quad = emitting_quad(i, replace(rows[i].m_shader, "$", rows[i].m_name), centre(i)[0], centre(i)[1]);
                (rows[i].m_archived ? archived : own) += quad;
            }
            write("source/arch.xml", archive_text(archived));
            write(
                "source/p.lanterrow",
                project_text("<search_path>shaders</search_path><search_path>maps</search_path>", own + archive_assembly("arch.xml")));
            write_files(false);

            const bf::path target_path = m_base / target.m_file;
            bf::create_directories(target_path.parent_path());

            std::string log_text;
            if (target.m_copy == Copy::SaveAsAgainAfterTheFilesChanged)
            {
                ASSERT_TRUE(write_project(*read("source/p.lanterrow"), target_path, log_text));
                write_files(true);
            }

            auto_release_ptr<Project> original = read("source/p.lanterrow");
            ASSERT_TRUE(original.get() != nullptr);
            const rendering_test::Render original_render = rendering_test::render(*original);
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, original_render.m_result.m_status);
            ASSERT_EQ("", original_render.m_problems);

            EXPECT_TRUE(write_project(*original, target_path, log_text));
            EXPECT_EQ("", global_log_test::problems(log_text));

            auto_release_ptr<Project> copy = read(target.m_file);
            ASSERT_TRUE(copy.get() != nullptr);
            const rendering_test::Render copy_render = rendering_test::render(*copy);
            EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, copy_render.m_result.m_status);

            // The folders of a packed project's search paths are not scanned for plug-ins, with a warning.
            EXPECT_EQ(std::string::npos, copy_render.m_problems.find("error: "));

            for (std::size_t i = 0; i < count; ++i)
            {
                const Color4f& seen = original_render.m_pixels[pixel_index(i)];

                // The quad shows its image, emitted: near the texel's colour.
                const Color3f texel = colour(i, target.m_copy == Copy::SaveAsAgainAfterTheFilesChanged);
                EXPECT_FEQ_EPS(texel, seen.rgb(), 0.1f);
                if (copy_render.m_pixels.size() == original_render.m_pixels.size())
                    EXPECT_FEQ_EPS(seen, copy_render.m_pixels[pixel_index(i)], 1.0e-6f);
            }
        }
    }

    // Where the copy could not find a file that a shader names by the same name (a place
    // beside it that holds another file, a name through ".." that leads elsewhere from the
    // new folder, and in a Pack As a file found outside the project's folder, by an
    // absolute name, search path or a folder of LANTERROW_SEARCHPATH), or a Save As would
    // carry along a file that lies outside the project's folder through a link (which the
    // project's own assets name by absolute path instead), the save fails, naming the file,
    // the layer that names it and why, and the target folder stays as it was.
    TEST_CASE_F(Write_AsCopyOfShaderNamingFileThatTheCopyCannotFind_FailsNamingIt, Fixture)
    {
        struct Row
        {
            const char* m_shader;           // the layer, "$" for the base folder
            const char* m_compiled_shader;  // where its compiled shader lies in the base folder, else null
            const char* m_texture;          // where the image it looks up lies, else null
            const char* m_name;             // by which it looks the image up
            bool        m_archived;         // the quad is that of an archive file
            const char* m_library;          // LANTERROW_SEARCHPATH as the project is read, else null
            bool        m_link;             // source/photos is a link to the folder private/photos
            const char* m_target;
            const char* m_taken;            // the place beside the copy that holds another file, else null
            const char* m_error;            // "failed to copy ..."
        };

        const char* const TextureLookup =
            "<shader type=\"surface\" name=\"lookup\" layer=\"l\"><osl_code>"
            "surface lookup() { Ci = color(texture(\"#\", u, v)) * emission(); }</osl_code></shader>";
        const std::string Compiled = "<shader type=\"surface\" name=\"lw_tint\" layer=\"l\" />";

        const Row rows[] =
        {
            { TextureLookup, nullptr, "source/tex/t.png", "tex/t.png", false, nullptr, false, "target/p.lanterrow", "target/tex/t.png",
              "$/source/tex/t.png, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"tex/t.png\", "
              "where the copy of the project would find it: $/target/tex/t.png holds another file, which the save does not replace" },
            { Compiled.c_str(), "source/shaders/lw_tint.oso", nullptr, nullptr, false, nullptr, false, "target/p.lanterrow", "target/shaders/lw_tint.oso",
              "$/source/shaders/lw_tint.oso, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"lw_tint.oso\", "
              "where the copy of the project would find it: $/target/shaders/lw_tint.oso holds another file, which the save does not replace" },
            { Compiled.c_str(), "source/shaders/lw_tint.oso", nullptr, nullptr, true, nullptr, false, "target/p.lanterrow", "target/shaders/lw_tint.oso",
              "$/source/shaders/lw_tint.oso, which layer \"l\" of shader group \"/assembly/g0\" in archive file $/source/arch.xml "
              "names \"lw_tint.oso\", where the copy of the project would find it: $/target/shaders/lw_tint.oso holds another file, "
              "which the save does not replace" },
            { TextureLookup, nullptr, "shared/t.png", "../shared/t.png", false, nullptr, false, "deep/target/p.lanterrow", nullptr,
              "$/shared/t.png, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"../shared/t.png\", "
              "where the copy of the project would find it: from the new project file, the name leads through \"..\" to "
              "$/deep/target/../shared/t.png, which holds no copy of it, and where the save puts no file" },
            { TextureLookup, nullptr, "elsewhere/t.png", "t.png", false, nullptr, false, "target/p.lanterrowz", nullptr,
              "$/elsewhere/t.png, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"t.png\", "
              "where the copy of the project would find it: it is found outside the project's folder, and a copy of all assets "
              "holds only what is found inside it" },
            { TextureLookup, nullptr, "elsewhere/t.png", "$/elsewhere/t.png", true, nullptr, false, "target/p.lanterrowz", nullptr,
              "$/elsewhere/t.png, which layer \"l\" of shader group \"/assembly/g0\" in archive file $/source/arch.xml "
              "names \"$/elsewhere/t.png\", where the copy of the project would find it: it is found outside the project's folder, "
              "and a copy of all assets holds only what is found inside it" },
            { Compiled.c_str(), "library/lw_tint.oso", nullptr, nullptr, false, "$/library", false, "target/p.lanterrowz", nullptr,
              "$/library/lw_tint.oso, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"lw_tint.oso\", "
              "where the copy of the project would find it: it is found outside the project's folder, and a copy of all assets "
              "holds only what is found inside it" },
            { TextureLookup, nullptr, "private/photos/me.png", "photos/me.png", false, nullptr, true, "target/p.lanterrow", nullptr,
              "$/private/photos/me.png, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"photos/me.png\", "
              "where the copy of the project would find it: it lies outside the project's folder (through a link), and a copy "
              "into another folder holds only what lies inside it" }
        };

        for (const Row& row : rows)
        {
            bf::remove_all(m_base);
            write("source/quad.obj", Quad);

            const std::string quad =
                emitting_quad(0, row.m_name != nullptr ? replace(row.m_shader, "#", expanded(row.m_name)) : row.m_shader, 0.0, 0.0);
            write("source/arch.xml", archive_text(row.m_archived ? quad : ""));
            write(
                "source/p.lanterrow",
                project_text(
                    "<search_path>shaders</search_path><search_path>" + expanded("$/elsewhere") + "</search_path>",
                    (row.m_archived ? "" : quad) + archive_assembly("arch.xml")));
            if (row.m_texture != nullptr)
                write_texture(row.m_texture, Color3f(0.5f));
            if (row.m_link)
                bf::create_directory_symlink(m_base / "private/photos", m_base / "source/photos");
            if (row.m_compiled_shader != nullptr)
                ASSERT_TRUE(write_compiled_shader(row.m_compiled_shader, "surface lw_tint() { Ci = color(0.5) * emission(); }"));

            const bf::path target = m_base / row.m_target;
            bf::create_directories(target.parent_path());
            if (row.m_taken != nullptr)
                write(row.m_taken, "another file");
            const std::string target_files = file_test::read_tree(target.parent_path().string());

            if (row.m_library != nullptr)
                setenv("LANTERROW_SEARCHPATH", expanded(row.m_library).c_str(), 1);
            auto_release_ptr<Project> project = read("source/p.lanterrow");
            if (row.m_library != nullptr)
                unsetenv("LANTERROW_SEARCHPATH");
            ASSERT_TRUE(project.get() != nullptr);

            // The original renders.
            const rendering_test::Render render = rendering_test::render(*project);
            EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
            EXPECT_EQ(std::string::npos, render.m_problems.find("error: "));

            std::string log_text;
            EXPECT_FALSE(write_project(*project, target, log_text));
            EXPECT_NEQ(std::string::npos, log_text.find("error: failed to copy " + expanded(row.m_error) + ".\n"));
            EXPECT_EQ(target_files, file_test::read_tree(target.parent_path().string()));
        }
    }

    // A layer's texture lookup finds its image through a link that the project's folder
    // ships, out of that folder. A Pack As and a copy of all assets into another folder
    // carry the image, as they carry the project's own images from outside its folder,
    // where the copy finds it by the same name. What they copy is what they opened: when
    // the image is swapped for a link to a private file that is no image after the render's
    // lookup found it (as the save reads its archive file), the file is not copied, and
    // when it is removed then, it is left out; either with a warning naming the file and
    // the layer.
    TEST_CASE_F(Write_AsCopyOfShaderReadingAnImageThroughALinkOutOfTheFolder_CopiesOnlyTheImageThatItOpened, Fixture)
    {
        enum class Change { None, SwappedForANonImage, Removed };

        struct Row
        {
            const char* m_target;
            int         m_options;
            Change      m_change;
            const char* m_warning;      // "warning: ..." without its end, null for none
        };

        const Row rows[] =
        {
            { "target/p.lanterrowz", 0, Change::None, nullptr },
            { "target/p.lanterrow", ProjectFileWriter::CopyAllAssets, Change::None, nullptr },
            { "target/p.lanterrowz", 0, Change::SwappedForANonImage,
              "warning: not copying $/source/photos/me.png, which layer \"l\" of shader group \"/scene/assembly/g0\" "
              "names \"photos/me.png\": it is no image that a texture reads; its name stays as it is." },
            { "target/p.lanterrow", ProjectFileWriter::CopyAllAssets, Change::SwappedForANonImage,
              "warning: not copying $/source/photos/me.png, which layer \"l\" of shader group \"/scene/assembly/g0\" "
              "names \"photos/me.png\": it is no image that a texture reads; its name stays as it is." },
            { "target/p.lanterrowz", 0, Change::Removed,
              "warning: cannot find $/source/photos/me.png, which layer \"l\" of shader group \"/scene/assembly/g0\" "
              "names \"photos/me.png\": No such file or directory; its name stays as it is." }
        };

        for (const Row& row : rows)
        {
            const std::string label = std::string(row.m_target) + " " + std::to_string(static_cast<int>(row.m_change)) + ": ";

            bf::remove_all(m_base);
            write("source/quad.obj", Quad);
            write("source/arch.xml", archive_text(""));
            write(
                "source/p.lanterrow",
                project_text(
                    "",
                    emitting_quad(
                        0,
                        "<shader type=\"surface\" name=\"lookup\" layer=\"l\"><osl_code>"
                        "surface lookup() { Ci = color(texture(\"photos/me.png\", u, v)) * emission(); }</osl_code></shader>",
                        0.0, 0.0) +
                    archive_assembly("arch.xml")));
            write_texture("private/photos/me.png", Color3f(0.2f, 0.6f, 0.4f));
            write("private/secret.png", "PRIVATE");
            bf::create_directory_symlink(m_base / "private/photos", m_base / "source/photos");
            const std::string image = file_test::read_file((m_base / "private/photos/me.png").string());

            const bf::path target = m_base / row.m_target;
            bf::create_directories(target.parent_path());

            auto_release_ptr<Project> project = read("source/p.lanterrow");
            ASSERT_TRUE(project.get() != nullptr);

            bool written = false;
            std::string log_text;
            const auto write_copy = [&]() { written = write_project(*project, target, log_text, row.m_options); };
            if (row.m_change == Change::None)
                write_copy();
            else
            {
                const bf::path photo = m_base / "private/photos/me.png";
                const auto change = [&]()
                {
                    bf::remove(photo);
                    if (row.m_change == Change::SwappedForANonImage)
                        bf::create_symlink(m_base / "private/secret.png", photo);
                };

                // The save lists what the layers read, then reads the archive file.
                if (!file_test::run_changing_on_first_open((m_base / "source/arch.xml").string(), change, write_copy))
                    continue;
            }

            EXPECT_EQ(label + "written", label + (written ? "written" : "failed"));
            EXPECT_EQ(label, label + global_log_test::problems(replace(log_text, row.m_warning != nullptr ? expanded(row.m_warning) : "-", "")));
            if (row.m_warning != nullptr)
                EXPECT_NEQ(std::string::npos, log_text.find(expanded(row.m_warning) + "\n"));

            // What the copy holds at the layer's name.
            bf::path copy = target.parent_path();
            if (target.extension() == ".lanterrowz")
            {
                copy = m_base / "unpacked";
                unzip(target.string(), copy.string());
            }

            const bf::path copied = copy / "photos/me.png";
            EXPECT_EQ(label + (row.m_change == Change::None ? "the image" : "none"),
                      label + (!bf::exists(copied) ? "none" : file_test::read_file(copied.string()) == image ? "the image" : "another file"));
            EXPECT_EQ(std::string::npos, file_test::read_tree(copy.string()).find("PRIVATE"));
        }
    }

    // A layer's compiled shader found outside the project's folder, in the user's folder of
    // LANTERROW_SEARCHPATH, which the render reads (through a search path that is a link that
    // the folder ships, an absolute search path, a search path through "..", a link named as
    // the shader), goes into a Pack As or a copy of all assets only where the file that the
    // save opened is a compiled shader that the render loads, as a real one from a library
    // does: any other file (a private text, one that the shader was swapped for, by a link,
    // after the render found it) is not copied, with a warning naming it and the layer, and
    // the save is written. So is a save of a layer whose compiled shader no search path
    // holds, with a warning. The copy keeps the layer's name, and renders as the original
    // then does: both alike, or both fail naming the shader.
    TEST_CASE_F(Write_AsCopyOfLayerWhoseCompiledShaderIsFoundOutsideTheFolder_CopiesItOnlyWhereItIsOne, Fixture)
    {
        enum class Reach { LinkedFolder, AbsoluteSearchPath, SearchPathThroughParent, LinkedFile };

        struct Row
        {
            const char* m_shader;       // lw_tint (compiled), secret (a text) or lw_gone (nowhere)
            Reach       m_reach;        // how the search path of source/p.lanterrow finds private/
            const char* m_target;
            int         m_options;
            bool        m_swapped;      // private/lw_tint.oso becomes a link to secret.oso as the save reads the archive file
            const char* m_warning;      // "warning: ..." without its end, null for none
        };

        const std::string NotCopied =
            "warning: not copying #, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"@.oso\": "
            "it is no compiled shader that the render loads; its name stays as it is.";
        const std::string Missing =
            "warning: cannot find lw_gone.oso, which layer \"l\" of shader group \"/scene/assembly/g0\" names \"lw_gone.oso\": "
            "no search path holds it; its name stays as it is.";
        const auto not_copied = [&NotCopied](const char* path, const char* shader)
        {
            return replace(replace(NotCopied, "#", path), "@", shader);
        };
        const std::string Secret = not_copied("$/source/shaders/secret.oso", "secret");
        const std::string Swapped = not_copied("$/source/shaders/lw_tint.oso", "lw_tint");
        const std::string AbsoluteSecret = not_copied("$/private/secret.oso", "secret");
        const std::string ParentSecret = not_copied("$/source/../private/secret.oso", "secret");
        const int CopyAll = ProjectFileWriter::CopyAllAssets;

        const Row rows[] =
        {
            { "secret",  Reach::LinkedFolder,            "target/p.lanterrowz", 0,       false, Secret.c_str() },
            { "secret",  Reach::LinkedFolder,            "target/p.lanterrow",  CopyAll, false, Secret.c_str() },
            { "lw_tint", Reach::LinkedFolder,            "target/p.lanterrowz", 0,       false, nullptr },
            { "lw_tint", Reach::LinkedFolder,            "target/p.lanterrow",  CopyAll, false, nullptr },
            { "secret",  Reach::AbsoluteSearchPath,      "target/p.lanterrowz", 0,       false, AbsoluteSecret.c_str() },
            { "secret",  Reach::AbsoluteSearchPath,      "target/p.lanterrow",  CopyAll, false, AbsoluteSecret.c_str() },
            { "secret",  Reach::SearchPathThroughParent, "target/p.lanterrowz", 0,       false, ParentSecret.c_str() },
            { "secret",  Reach::LinkedFile,              "target/p.lanterrowz", 0,       false, Secret.c_str() },
            { "secret",  Reach::LinkedFile,              "target/p.lanterrow",  CopyAll, false, Secret.c_str() },
            { "lw_tint", Reach::LinkedFile,              "target/p.lanterrowz", 0,       false, nullptr },
            { "lw_tint", Reach::LinkedFolder,            "target/p.lanterrowz", 0,       true,  Swapped.c_str() },
            { "lw_tint", Reach::LinkedFolder,            "target/p.lanterrow",  CopyAll, true,  Swapped.c_str() },
            { "lw_gone", Reach::LinkedFolder,            "target/p.lanterrowz", 0,       false, Missing.c_str() },
            { "lw_gone", Reach::LinkedFolder,            "target/p.lanterrow",  CopyAll, false, Missing.c_str() },
            { "lw_gone", Reach::LinkedFolder,            "target/p.lanterrow",  0,       false, Missing.c_str() }
        };

        for (const Row& row : rows)
        {
            const std::string label =
                std::string(row.m_shader) + " " + std::to_string(static_cast<int>(row.m_reach)) + " " + row.m_target + " " +
                std::to_string(row.m_options) + (row.m_swapped ? " swapped" : "") + ": ";

            bf::remove_all(m_base);
            write("source/quad.obj", Quad);
            write("source/arch.xml", archive_text(""));
            write("private/secret.oso", "PRIVATE KEY\n");
            ASSERT_TRUE(write_compiled_shader("private/lw_tint.oso", "surface lw_tint() { Ci = color(0.2, 0.6, 0.4) * emission(); }"));
            const std::string compiled = file_test::read_file((m_base / "private/lw_tint.oso").string());

            std::string search_path = "shaders";
            if (row.m_reach == Reach::LinkedFolder)
                bf::create_directory_symlink(m_base / "private", m_base / "source/shaders");
            else if (row.m_reach == Reach::AbsoluteSearchPath)
                search_path = expanded("$/private");
            else if (row.m_reach == Reach::SearchPathThroughParent)
                search_path = "../private";
            else
            {
                bf::create_directories(m_base / "source/shaders");
                for (const char* file : { "secret.oso", "lw_tint.oso" })
                    bf::create_symlink(m_base / "private" / file, m_base / "source/shaders" / file);
            }

            write(
                "source/p.lanterrow",
                project_text(
                    "<search_path>" + search_path + "</search_path>",
                    emitting_quad(0, "<shader type=\"surface\" name=\"" + std::string(row.m_shader) + "\" layer=\"l\" />", 0.0, 0.0) +
                    archive_assembly("arch.xml")));

            const bf::path target = m_base / row.m_target;
            bf::create_directories(target.parent_path());

            // The folder that the user gives the render.
            const auto read_original = [this]()
            {
                setenv("LANTERROW_SEARCHPATH", (m_base / "private").c_str(), 1);
                auto_release_ptr<Project> project = read("source/p.lanterrow");
                unsetenv("LANTERROW_SEARCHPATH");
                return project;
            };

            auto_release_ptr<Project> project = read_original();
            ASSERT_TRUE(project.get() != nullptr);

            bool written = false;
            std::string log_text;
            const auto write_copy = [&]() { written = write_project(*project, target, log_text, row.m_options); };
            if (!row.m_swapped)
                write_copy();
            else
            {
                const bf::path shader = m_base / "private/lw_tint.oso";
                const auto swap = [&]()
                {
                    bf::remove(shader);
                    bf::create_symlink(m_base / "private/secret.oso", shader);
                };

                // The save lists what the layers read, then reads the archive file.
                if (!file_test::run_changing_on_first_open((m_base / "source/arch.xml").string(), swap, write_copy))
                    continue;
            }

            EXPECT_EQ(label + "written", label + (written ? "written" : "failed"));
            const std::string warning = row.m_warning != nullptr ? expanded(row.m_warning) : "-";
            EXPECT_EQ(label, label + global_log_test::problems(replace(log_text, warning, "")));
            if (row.m_warning != nullptr)
                EXPECT_NEQ(std::string::npos, log_text.find(warning + "\n"));
            if (!written)
                continue;

            // What the copy holds at the layer's name.
            bf::path copy = target.parent_path();
            if (target.extension() == ".lanterrowz")
            {
                copy = m_base / "unpacked";
                unzip(target.string(), copy.string());
            }

            const bf::path copied = copy / "shaders" / (std::string(row.m_shader) + ".oso");
            const bool holds_compiled = std::string(row.m_shader) == "lw_tint" && !row.m_swapped;
            EXPECT_EQ(
                label + (holds_compiled ? "the compiled shader" : "none"),
                label + (!bf::exists(copied) ? "none" : file_test::read_file(copied.string()) == compiled ? "the compiled shader" : "another file"));
            EXPECT_EQ(std::string::npos, file_test::read_tree(copy.string()).find("PRIVATE"));

            // The copy renders as the original does now: the quad shows the shader's colour, or
            // the render fails naming the shader.
            auto_release_ptr<Project> original = read_original();
            auto_release_ptr<Project> copy_project = read(row.m_target);
            ASSERT_TRUE(original.get() != nullptr && copy_project.get() != nullptr);
            const rendering_test::Render original_render = rendering_test::render(*original);
            const rendering_test::Render copy_render = rendering_test::render(*copy_project);
            EXPECT_EQ(holds_compiled, original_render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded);
            EXPECT_EQ(holds_compiled, copy_render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded);
            if (holds_compiled)
            {
                const std::size_t centre = 24 * 48 + 24;
                EXPECT_FEQ_EPS(Color3f(0.2f, 0.6f, 0.4f), original_render.m_pixels[centre].rgb(), 0.1f);
                EXPECT_FEQ_EPS(original_render.m_pixels[centre], copy_render.m_pixels[centre], 1.0e-6f);
            }
            else
            {
                const std::string shader = "\"" + std::string(row.m_shader);
                EXPECT_NEQ(std::string::npos, original_render.m_problems.find(shader));
                EXPECT_NEQ(std::string::npos, copy_render.m_problems.find(shader));
            }
        }
    }

    // A Save As over an earlier project file replaces a file that a layer names only where
    // the earlier file names it by the same name, by a layer's lookup or as an entity's
    // file; where it reaches it by another (an absolute path, another search path), the
    // file is the user's, and the save fails naming it, leaving it as it was.
    TEST_CASE_F(Write_AsCopyOverAProjectFile_ReplacesAFileThatALayerNamesOnlyWhereThatFileNamesItSo, Fixture)
    {
        struct Row
        {
            const char* m_search_paths;     // of the earlier project file
            const char* m_entity;           // what in it names target/tex/t.png: "lookup" or "texture"
            const char* m_name;             // by which, "$" for the base folder
            bool        m_replaced;
        };

        const Row rows[] =
        {
            { "", "lookup", "tex/t.png", true },
            { "", "texture", "tex/t.png", true },
            { "", "texture", "$/target/tex/t.png", false },
            { "<search_path>tex</search_path>", "texture", "t.png", false },
            { "<search_path>tex</search_path>", "lookup", "t.png", false }
        };

        const auto lookup = [](const std::string& name)
        {
            return
                "<shader type=\"surface\" name=\"lookup\" layer=\"l\"><osl_code>"
                "surface lookup() { Ci = color(texture(\"" + name + "\", u, v)) * emission(); }</osl_code></shader>";
        };

        for (const Row& row : rows)
        {
            const std::string label = std::string(row.m_entity) + " " + row.m_name + ": ";

            bf::remove_all(m_base);
            write("source/quad.obj", Quad);
            write("source/p.lanterrow", project_text("", emitting_quad(0, lookup("tex/t.png"), 0.0, 0.0)));
            write_texture("source/tex/t.png", Color3f(0.2f, 0.6f, 0.4f));

            const std::string name = expanded(row.m_name);
            write("target/quad.obj", Quad);
            write(
                "target/p.lanterrow",
                project_text(
                    row.m_search_paths,
                    std::string(row.m_entity) == "lookup"
                        ? emitting_quad(0, lookup(name), 0.0, 0.0)
                        : "<texture name=\"t\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
                          "<parameter name=\"filename\" value=\"" + name + "\" /></texture>"));
            write_texture("target/tex/t.png", Color3f(0.9f, 0.1f, 0.1f));
            const std::string users_file = file_test::read_file((m_base / "target/tex/t.png").string());

            auto_release_ptr<Project> project = read("source/p.lanterrow");
            ASSERT_TRUE(project.get() != nullptr);

            std::string log_text;
            const bool written = write_project(*project, m_base / "target/p.lanterrow", log_text);

            EXPECT_EQ(label + (row.m_replaced ? "written" : "failed"), label + (written ? "written" : "failed"));
            EXPECT_EQ(
                label + (row.m_replaced ? "the copy" : "the user's"),
                label + (file_test::read_file((m_base / "target/tex/t.png").string()) == users_file ? "the user's" : "the copy"));
            if (!row.m_replaced)
            {
                EXPECT_NEQ(
                    std::string::npos,
                    log_text.find(
                        expanded(
                            "error: failed to copy $/source/tex/t.png, which layer \"l\" of shader group \"/scene/assembly/g0\" "
                            "names \"tex/t.png\", where the copy of the project would find it: $/target/tex/t.png holds another "
                            "file, which the save does not replace.\n")));
            }
        }
    }
}
