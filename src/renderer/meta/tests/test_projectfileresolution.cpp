#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/geometricaovs.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/networktestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <minizip/zip.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test_projectfileresolution
{
    namespace bf = boost::filesystem;
    using foundation::network_test::LoopbackListener;

    // A one-pixel text PNM image; a comment tells copies apart.
    std::string make_image(const char* mark, const char* rgb)
    {
        return std::string("P3\n# ") + mark + "\n1 1\n255\n" + rgb + "\n";
    }

    // One triangle in the plane z = -1, named "tri", whose first vertex has the x given.
    std::string make_mesh(const char* mark, const char* first_x)
    {
        return std::string("# ") + mark + "\no tri\nv " + first_x + " -10 -1\nv 10 -10 -1\nv 0 10 -1\nf 1 2 3\n";
    }

    // Every file below the directory, by relative path, with its contents.
    std::map<std::string, std::string> snapshot(const bf::path& directory)
    {
        std::map<std::string, std::string> files;

        for (const std::string& name : foundation::recursive_ls(directory))
            files[name] = foundation::file_test::read_file((directory / name).string());

        return files;
    }

    // The names in the directory, sorted.
    std::vector<std::string> listing(const bf::path& directory)
    {
        std::set<std::string> names;

        for (bf::directory_iterator i(directory), e; i != e; ++i)
            names.insert(i->path().filename().string());

        return std::vector<std::string>(names.begin(), names.end());
    }

    // A project whose frame holds the elements given after its resolution.
    std::string with_frame_elements(const std::string& elements)
    {
        std::string project = project_file_test::make_project("");
        const std::string resolution = "            <parameter name=\"resolution\" value=\"4 4\" />\n";
        project.insert(project.find(resolution) + resolution.size(), elements);
        return project;
    }

    // A project whose frame creates checkpoints in the file given.
    std::string with_checkpoint(const std::string& path)
    {
        return
            with_frame_elements(
                "            <parameter name=\"checkpoint_create\" value=\"true\" />\n"
                "            <parameter name=\"checkpoint_create_path\" value=\"" + path + "\" />\n");
    }

    // The project with a camera that renders without a complaint.
    std::string with_rendering_camera(std::string project)
    {
        const std::string camera = "<camera name=\"camera\" model=\"pinhole_camera\" />";
        return project.replace(
            project.find(camera),
            camera.size(),
            "<camera name=\"camera\" model=\"pinhole_camera\">"
            "<parameter name=\"film_dimensions\" value=\"0.025 0.025\" />"
            "<parameter name=\"horizontal_fov\" value=\"40\" />"
            "</camera>");
    }

    // The directories of a packed project's life: "outside/" holds files planted beside
    // it, "contents/" the project to pack into "packed/scene.lanterrowz", which unpacks
    // into "packed/scene.unpacked".
    struct PackedFixture
    {
        const bf::path  m_base;
        const bf::path  m_outside;
        const bf::path  m_contents;
        const bf::path  m_archive;
        const bf::path  m_unpacked;

        PackedFixture()
          : m_base(bf::absolute("unit tests/outputs/test_projectfileresolution"))
          , m_outside(m_base / "outside")
          , m_contents(m_base / "contents")
          , m_archive(m_base / "packed/scene.lanterrowz")
          , m_unpacked(m_base / "packed/scene.unpacked")
        {
            bf::remove_all(m_base);
            bf::create_directories(m_outside);
            bf::create_directories(m_contents);
            bf::create_directories(m_archive.parent_path());

            write(m_outside / "secret.obj", make_mesh("SECRET", "-10"));
            write(m_outside / "mesh.obj", make_mesh("SECRET", "-20"));
            write(m_outside / "secret.pnm", make_image("SECRET", "1 2 3"));
            write(m_outside / "texture.pnm", make_image("SECRET", "1 2 3"));
            write(m_outside / "victim.txt", "victim");
        }

        ~PackedFixture()
        {
            bf::remove_all(m_base);
        }

        static void write(const bf::path& path, const std::string& contents)
        {
            foundation::file_test::write_file(path.string(), contents);
        }

        // Packs the project file (and the files of contents/) into the archive.
        void pack(const std::string& project) const
        {
            write(m_contents / "scene.lanterrow", project);
            foundation::zip(m_archive.string(), m_contents.string());
        }
    };
}

TEST_SUITE(Renderer_Modeling_Project_PackedProject)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_projectfileresolution;
    using project_file_test::Read;
    using project_file_test::make_project;

    std::string mesh_object(const std::string& filename)
    {
        return
            "        <assembly name=\"assembly\">\n"
            "            <object name=\"secret\" model=\"mesh_object\">\n"
            "                <parameter name=\"filename\" value=\"" + filename + "\" />\n"
            "            </object>\n"
            "        </assembly>\n";
    }

    std::string curve_object(const std::string& filepath)
    {
        return
            "        <assembly name=\"assembly\">\n"
            "            <object name=\"secret\" model=\"curve_object\">\n"
            "                <parameter name=\"filepath\" value=\"" + filepath + "\" />\n"
            "            </object>\n"
            "        </assembly>\n";
    }

    std::string disk_texture(const std::string& filename)
    {
        return
            "        <texture name=\"secret\" model=\"disk_texture_2d\">\n"
            "            <parameter name=\"color_space\" value=\"srgb\" />\n"
            "            <parameter name=\"filename\" value=\"" + filename + "\" />\n"
            "        </texture>\n";
    }

    // Whatever the path, a file outside the unpacked directory is neither read, loaded
    // nor written.
    TEST_CASE_F(Read_GivenPathsLeadingOutsideItsDirectory_RefusesThemNamingTheEntityAndThePath, PackedFixture)
    {
        struct Row
        {
            std::string     m_project;
            std::string     m_error;
        };

        const std::string refusal = "refusing a path that leads outside the directory " + m_unpacked.string() + ": ";
        const std::string secret_obj = (m_outside / "secret.obj").string();
        const std::string secret_pnm = (m_outside / "secret.pnm").string();

        const Row rows[] =
        {
            { make_project(mesh_object(secret_obj)),
              "while reading geometry for object \"secret\": " + refusal + secret_obj + "." },
            { make_project(mesh_object("../../outside/secret.obj")),
              "while reading geometry for object \"secret\": " + refusal + "../../outside/secret.obj." },
            { make_project(curve_object(secret_obj)),
              "while reading curves for object \"secret\": " + refusal + secret_obj + "." },
            { make_project(disk_texture(secret_pnm)),
              "while defining texture \"secret\": " + refusal + secret_pnm + "." },
            { make_project(disk_texture("sub/../../../outside/secret.pnm")),
              "while defining texture \"secret\": " + refusal + "sub/../../../outside/secret.pnm." },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(m_unpacked);
            bf::remove(m_archive);
            pack(row.m_project);

            const Read read(m_archive.string(), ProjectFileReader::Defaults);

            EXPECT_EQ(nullptr, read.m_project.get());
            EXPECT_TRUE(read.contains("error: " + row.m_error + "\n"));
        }
    }

    // A packed project whose frame, made in a script, names files outside for writing and
    // a checkpoint outside to resume, is written, opens and is written again with the names
    // as given, as a plain project is. Relative names are taken in the folder unpacked into,
    // that of its project file; a render refuses each write and resume that would leave it
    // as it would happen, and writes nothing outside.
    TEST_CASE_F(WriteReadAndRender_GivenFrameMadeInAScriptNamingFilesOutside_KeepsTheNamesAndRefusesEachWriteOutside, PackedFixture)
    {
        const std::string beauty = (m_outside / "beauty.png").string();
        const std::string resumed = (m_outside / "render.checkpoint.exr").string();
        write(resumed, "the user's checkpoint");

        write(m_contents / "scene.lanterrow", with_rendering_camera(make_project("")));
        const Read plain((m_contents / "scene.lanterrow").string(), ProjectFileReader::Defaults);
        ASSERT_NEQ(nullptr, plain.m_project.get());

        AOVContainer aovs;
        aovs.insert(DepthAOVFactory().create(ParamArray().insert("output_filename", "../../outside/depth.exr")));
        plain.m_project->set_frame(
            FrameFactory::create(
                "beauty",
                ParamArray()
                    .insert("camera", "camera")
                    .insert("resolution", "4 4")
                    .insert("output_filename", beauty)
                    .insert("checkpoint_create", "true")
                    .insert("checkpoint_create_path", "../../outside/created.checkpoint.exr")
                    .insert("checkpoint_resume", "true")
                    .insert("checkpoint_resume_path", resumed),
                aovs));

        const auto frame_names = [](const Project& project)
        {
            const Frame& frame = *project.get_frame();
            std::vector<Dictionary> names = { frame.get_parameters() };
            for (const AOV& aov : frame.aovs())
                names.push_back(aov.get_parameters());
            return names;
        };
        const std::vector<Dictionary> given = frame_names(*plain.m_project);

        const std::map<std::string, std::string> outside_before = snapshot(m_outside);

        ASSERT_TRUE(ProjectFileWriter::write(*plain.m_project, m_archive.string().c_str()));
        const Read read(m_archive.string(), ProjectFileReader::Defaults);
        ASSERT_NEQ(nullptr, read.m_project.get());
        EXPECT_EQ("", read.problems());
        EXPECT_TRUE(given == frame_names(*read.m_project));

        const bf::path again = m_base / "packed/again.lanterrowz";
        ASSERT_TRUE(ProjectFileWriter::write(*read.m_project, again.string().c_str()));
        const Read reread(again.string(), ProjectFileReader::Defaults);
        ASSERT_NEQ(nullptr, reread.m_project.get());
        EXPECT_EQ("", reread.problems());
        EXPECT_TRUE(given == frame_names(*reread.m_project));

        const rendering_test::Render render =
            rendering_test::render(
                *read.m_project,
                ParamArray().insert("passes", "2").insert("shading_result_framebuffer", "permanent"));
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

        bool images_written = true;
        const std::string log = global_log_test::logged([&]() { images_written = read.m_project->get_frame()->write_main_and_aov_images(); });
        EXPECT_FALSE(images_written);

        const std::string refusal =
            "warning: frame \"beauty\": refusing a path that leads outside the directory " + m_unpacked.string() + ": ";
        const std::string checkpoint_remedy = " (a checkpoint path given to a frame made in a script may lead there).\n";
        const std::string image_remedy =
            " (a path given to lanterrow-render's --output, to the studio's \"Save Frame\" or to a frame made in a script "
            "may lead there).\n";
        EXPECT_EQ(
            refusal + resumed + "; the checkpoint is not read, and the render starts from the first pass" + checkpoint_remedy +
            refusal + "../../outside/created.checkpoint.exr; the checkpoint is not written, and the render goes on without it" +
                checkpoint_remedy +
            refusal + beauty + "; the image is not written" + image_remedy +
            refusal + "../../outside/depth.exr; the image of aov \"depth\" is not written" + image_remedy,
            render.m_problems + global_log_test::problems(log));

        EXPECT_TRUE(outside_before == snapshot(m_outside));
        EXPECT_EQ((std::vector<std::string>{ "contents", "outside", "packed" }), listing(m_base));
    }

    TEST_CASE_F(Read_GivenTwoEntriesOfOneName_RefusesTheArchiveNamingTheEntry, PackedFixture)
    {
        zipFile archive = zipOpen(m_archive.string().c_str(), APPEND_STATUS_CREATE);
        const std::pair<const char*, std::string> entries[] =
        {
            { "scene.lanterrow", make_project(mesh_object("mesh.obj")) },
            { "mesh.obj", make_mesh("own", "-10") },
            { "mesh.obj", make_mesh("replacement", "-20") },
        };
        for (const auto& entry : entries)
        {
            zipOpenNewFileInZip(archive, entry.first, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(archive, entry.second.data(), static_cast<unsigned int>(entry.second.size()));
            zipCloseFileInZip(archive);
        }
        zipClose(archive, nullptr);

        const Read read(m_archive.string(), ProjectFileReader::Defaults);

        EXPECT_EQ(nullptr, read.m_project.get());
        EXPECT_EQ(
            "error: failed to unpack " + m_archive.string() + ": refusing to unpack archive holding two entries named mesh.obj.\n",
            read.problems());
        EXPECT_FALSE(bf::exists(m_unpacked));
    }

    // Opened, rendered and packed again, a packed project whose search paths, the
    // environment's included, lead to files of its own names outside, which names a
    // texture by a URL and writes a checkpoint, reads its own files, requests nothing,
    // and writes nothing outside its directory; the new archive holds nothing from outside.
    TEST_CASE_F(WholeLife_GivenFilesPlantedOutside_TouchesNothingOutsideItsDirectory, PackedFixture)
    {
        const LoopbackListener listener;
        const std::string url = listener.url("http", "x.mp4");

        write(m_contents / "mesh.obj", make_mesh("own", "-10"));
        write(m_contents / "texture.pnm", make_image("own", "200 100 50"));
        pack(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<project format_revision=\"31\">\n"
            "    <search_paths>\n"
            "        <search_path>../../outside</search_path>\n"
            "        <search_path>" + m_outside.string() + "</search_path>\n"
            "    </search_paths>\n"
            "    <scene>\n"
            "        <camera name=\"camera\" model=\"pinhole_camera\" />\n"
            "        <assembly name=\"assembly\">\n"
            "            <texture name=\"own\" model=\"disk_texture_2d\">\n"
            "                <parameter name=\"color_space\" value=\"srgb\" />\n"
            "                <parameter name=\"filename\" value=\"texture.pnm\" />\n"
            "            </texture>\n"
            "            <texture name=\"remote\" model=\"disk_texture_2d\">\n"
            "                <parameter name=\"color_space\" value=\"srgb\" />\n"
            "                <parameter name=\"filename\" value=\"" + url + "\" />\n"
            "            </texture>\n"
            "            <texture_instance name=\"remote_inst\" texture=\"remote\" />\n"
            "            <bsdf name=\"bsdf\" model=\"lambertian_brdf\">\n"
            "                <parameter name=\"reflectance\" value=\"remote_inst\" />\n"
            "            </bsdf>\n"
            "            <surface_shader name=\"shader\" model=\"physical_surface_shader\" />\n"
            "            <material name=\"material\" model=\"generic_material\">\n"
            "                <parameter name=\"bsdf\" value=\"bsdf\" />\n"
            "                <parameter name=\"surface_shader\" value=\"shader\" />\n"
            "            </material>\n"
            "            <object name=\"mesh\" model=\"mesh_object\">\n"
            "                <parameter name=\"filename\" value=\"mesh.obj\" />\n"
            "            </object>\n"
            "            <object_instance name=\"mesh_inst\" object=\"mesh.tri\">\n"
            "                <assign_material slot=\"default\" side=\"front\" material=\"material\" />\n"
            "            </object_instance>\n"
            "        </assembly>\n"
            "        <assembly_instance name=\"assembly_inst\" assembly=\"assembly\" />\n"
            "    </scene>\n"
            "    <output>\n"
            "        <frame name=\"beauty\">\n"
            "            <parameter name=\"camera\" value=\"camera\" />\n"
            "            <parameter name=\"resolution\" value=\"4 4\" />\n"
            "            <parameter name=\"checkpoint_create\" value=\"true\" />\n"
            "            <parameter name=\"checkpoint_create_path\" value=\"render.checkpoint.exr\" />\n"
            "        </frame>\n"
            "    </output>\n"
            "    <configurations>\n"
            "        <configuration name=\"final\" base=\"base_final\" />\n"
            "        <configuration name=\"interactive\" base=\"base_interactive\" />\n"
            "    </configurations>\n"
            "</project>\n");

        const std::map<std::string, std::string> outside_before = snapshot(m_outside);
        const std::map<std::string, std::string> contents_before = snapshot(m_contents);

        const char* const Variable = "LANTERROW_SEARCHPATH";
        const char* const saved_variable = std::getenv(Variable);
        const std::string saved_value = saved_variable != nullptr ? saved_variable : "";
        setenv(Variable, m_outside.string().c_str(), 1);

        const Read read(m_archive.string(), ProjectFileReader::Defaults);

        if (saved_variable != nullptr)
            setenv(Variable, saved_value.c_str(), 1);
        else unsetenv(Variable);

        ASSERT_NEQ(nullptr, read.m_project.get());
        Project& project = *read.m_project;

        // The project's own mesh, not the one of that name that the search paths lead to.
        const Object* mesh = project.get_scene()->assemblies().get_by_name("assembly")->objects().get_by_name("mesh.tri");
        ASSERT_NEQ(nullptr, mesh);
        EXPECT_EQ(foundation::Vector3f(-10.0f, -10.0f, -1.0f), static_cast<const MeshObject*>(mesh)->get_vertex(0));

        // The URL texture fails the render; it is never requested. Without it the render
        // succeeds and writes its checkpoint inside the unpacked directory.
        const rendering_test::Render render = rendering_test::render(project);
        EXPECT_NEQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
        EXPECT_TRUE(render.m_log.find("refusing to open the URL \"" + (m_unpacked / url).string() + "\"") != std::string::npos);

        const char* const Checkpoint = "render.checkpoint.exr";
        bf::remove(Checkpoint);
        project.get_scene()->assemblies().get_by_name("assembly")->bsdfs().get_by_name("bsdf")->get_parameters().insert("reflectance", "0.5");
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, rendering_test::render(project).m_result.m_status);
        EXPECT_TRUE(bf::exists(m_unpacked / Checkpoint));
        EXPECT_FALSE(bf::exists(Checkpoint));

        const bf::path resaved = m_base / "packed/resaved.lanterrowz";
        EXPECT_TRUE(ProjectFileWriter::write(project, resaved.string().c_str()));

        EXPECT_EQ(0, listener.connection_count());
        EXPECT_TRUE(outside_before == snapshot(m_outside));
        EXPECT_TRUE(contents_before == snapshot(m_contents));
        EXPECT_EQ((std::vector<std::string>{ "contents", "outside", "packed" }), listing(m_base));
        EXPECT_EQ((std::vector<std::string>{ "resaved.lanterrowz", "scene.lanterrowz", "scene.unpacked" }), listing(m_base / "packed"));

        // The new archive holds the project's own files and nothing from outside.
        const bf::path check = m_base / "check";
        unzip(resaved.string(), check.string());
        EXPECT_EQ((std::vector<std::string>{ "mesh.obj", "resaved.lanterrow", "texture.pnm" }), listing(check));
        for (const auto& file : snapshot(check))
            EXPECT_EQ(std::string::npos, file.second.find("SECRET"));
    }
}

TEST_SUITE(Renderer_Modeling_Project_FileResolution)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_projectfileresolution;
    using project_file_test::Read;
    using project_file_test::make_project;

    // A mesh missing beside a plain project is not taken from the current directory.
    TEST_CASE(Read_GivenMeshFoundOnlyInTheCurrentDirectory_FailsNotFound)
    {
        const std::string Directory = "unit tests/outputs/test_projectfileresolution_cwd";
        const std::string in_current_directory = Directory + "/cwd/mesh.obj";
        bf::remove_all(Directory);
        bf::create_directories(Directory + "/cwd");
        file_test::write_file(in_current_directory, make_mesh("cwd", "-10"));

        const Read read =
            project_file_test::write_and_read(
                "test_projectfileresolution_cwd/project",
                "project.lanterrow",
                make_project(
                    "        <assembly name=\"assembly\">\n"
                    "            <object name=\"mesh\" model=\"mesh_object\">\n"
                    "                <parameter name=\"filename\" value=\"" + in_current_directory + "\" />\n"
                    "            </object>\n"
                    "        </assembly>\n"));

        EXPECT_EQ(nullptr, read.m_project.get());
        EXPECT_TRUE(
            read.contains(
                "error: failed to load mesh file " +
                (bf::absolute(Directory + "/project") / in_current_directory).string() + ": not found; "));

        bf::remove_all(Directory);
    }

    // A plain project whose frame names files outside its folder for writing, or a
    // checkpoint outside to resume, loads and keeps the names as written; each write or
    // resume that would leave the folder, once links are followed, is refused as it would
    // happen, and the render goes on. A name relative to the folder is taken there,
    // whatever the current directory.
    TEST_CASE(RenderAndWrite_GivenPlainProjectWhoseFrameNamesFilesOutsideItsFolder_LoadsItAndRefusesEachWriteAndResumeOutside)
    {
        struct Row
        {
            std::string     m_frame;
            std::string     m_refusal;      // the name refused and what follows; empty when all lie inside
            bool            m_images_written;
            const char*     m_written;      // a file written inside the folder, or null
        };

        const bf::path base = bf::absolute("unit tests/outputs/test_projectfileresolution_writes");
        const bf::path project = base / "project";
        const bf::path outside = base / "outside";
        const bf::path victim = outside / "render.exr";
        bf::remove_all(base);
        bf::create_directories(outside);
        bf::create_directories(project);
        file_test::write_file(victim.string(), "the user's render");
        bf::create_symlink(victim, project / "link.exr");
        bf::create_symlink(outside, project / "linked");
        bf::create_symlink(victim, project / "inside.checkpoint.denoiser.hist.exr");

        const auto parameter = [](const char* name, const std::string& value)
        {
            return "            <parameter name=\"" + std::string(name) + "\" value=\"" + value + "\" />\n";
        };
        const std::string create = parameter("checkpoint_create", "true");
        const std::string resume = parameter("checkpoint_resume", "true");
        const std::string depth_aov =
            "            <aovs>\n"
            "                <aov model=\"depth_aov\">\n"
            "    " + parameter("output_filename", "../outside/render.exr") +
            "                </aov>\n"
            "            </aovs>\n";

        const std::string not_created =
            "; the checkpoint is not written, and the render goes on without it "
            "(a checkpoint path given to a frame made in a script may lead there).";
        const std::string not_resumed =
            "; the checkpoint is not read, and the render starts from the first pass "
            "(a checkpoint path given to a frame made in a script may lead there).";
        const std::string image_remedy =
            " (a path given to lanterrow-render's --output, to the studio's \"Save Frame\" or to a frame made in a script "
            "may lead there).";
        const std::string not_written = "; the image is not written" + image_remedy;

        // A name that no other suite's files or the tests root's own may hold.
        const std::string in_folder = "test_projectfileresolution_sub";

        const Row rows[] =
        {
            { with_checkpoint(victim.string()), victim.string() + not_created, true, nullptr },
            { with_checkpoint("../outside/render.exr"), "../outside/render.exr" + not_created, true, nullptr },
            { with_checkpoint("link.exr"), "link.exr" + not_created, true, nullptr },
            { with_checkpoint("linked/render.exr"), "linked/render.exr" + not_created, true, nullptr },
            { with_frame_elements(create + parameter("output_path", "../outside/render.exr")),
              "../outside/render.checkpoint.exr" + not_created, true, nullptr },
            { with_frame_elements(
                  create + parameter("checkpoint_create_path", "inside.checkpoint.exr") + parameter("denoiser", "on")),
              "inside.checkpoint.denoiser.hist.exr" + not_created, true, nullptr },
            { with_frame_elements(resume + parameter("checkpoint_resume_path", victim.string())),
              victim.string() + not_resumed, true, nullptr },
            { with_frame_elements(resume + parameter("checkpoint_resume_path", "link.exr")), "link.exr" + not_resumed, true, nullptr },
            { with_frame_elements(parameter("output_filename", victim.string())), victim.string() + not_written, false, nullptr },
            { with_frame_elements(parameter("output_filename", "linked/render.exr")),
              "linked/render.exr" + not_written, false, nullptr },
            { with_frame_elements(depth_aov),
              "../outside/render.exr; the image of aov \"depth\" is not written" + image_remedy, false, nullptr },
            { with_checkpoint(in_folder + "/checkpoint.exr"), "", true, "checkpoint.exr" },
            { with_frame_elements(parameter("output_filename", in_folder + "/beauty.png")), "", true, "beauty.png" },
        };

        const std::map<std::string, std::string> outside_before = snapshot(outside);

        for (const Row& row : rows)
        {
            bf::remove_all(project / in_folder);
            file_test::write_file((project / "project.lanterrow").string(), with_rendering_camera(row.m_frame));
            const Read read((project / "project.lanterrow").string(), ProjectFileReader::Defaults);

            ASSERT_NEQ(nullptr, read.m_project.get());
            EXPECT_EQ("", read.problems());
            const Frame& frame = *read.m_project->get_frame();

            // Two passes, whose checkpoints are refused alike, said once.
            const rendering_test::Render render =
                rendering_test::render(
                    *read.m_project,
                    ParamArray().insert("passes", "2").insert("shading_result_framebuffer", "permanent"));
            EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

            bool images_written = false;
            const std::string log = global_log_test::logged([&]() { images_written = frame.write_main_and_aov_images(); });
            EXPECT_EQ(row.m_images_written, images_written);

            EXPECT_EQ(
                row.m_refusal.empty()
                    ? std::string()
                    : "warning: frame \"beauty\": refusing a path that leads outside the directory " +
                      project.string() + ": " + row.m_refusal + "\n",
                render.m_problems + global_log_test::problems(log));

            if (row.m_written != nullptr)
            {
                EXPECT_TRUE(bf::exists(project / in_folder / row.m_written));
                EXPECT_FALSE(bf::exists(in_folder));
            }

            // Saved, the frame's names are read back as the project wrote them.
            const bf::path resaved = project / "resaved.lanterrow";
            EXPECT_TRUE(ProjectFileWriter::write(*read.m_project, resaved.string().c_str()));
            const Read reread(resaved.string(), ProjectFileReader::Defaults);
            ASSERT_NEQ(nullptr, reread.m_project.get());
            const Frame& reread_frame = *reread.m_project->get_frame();
            EXPECT_TRUE(frame.get_parameters() == reread_frame.get_parameters());
            ASSERT_EQ(frame.aovs().size(), reread_frame.aovs().size());
            for (std::size_t i = 0; i < frame.aovs().size(); ++i)
                EXPECT_TRUE(frame.aovs().get_by_index(i)->get_parameters() == reread_frame.aovs().get_by_index(i)->get_parameters());
        }

        EXPECT_TRUE(outside_before == snapshot(outside));
        EXPECT_EQ("the user's render", file_test::read_file(victim.string()));

        // The same names, given to a frame that a script makes, lead where they say.
        file_test::write_file((project / "project.lanterrow").string(), with_rendering_camera(with_checkpoint(victim.string())));
        const Read read((project / "project.lanterrow").string(), ProjectFileReader::Defaults);
        ASSERT_NEQ(nullptr, read.m_project.get());
        ParamArray params = read.m_project->get_frame()->get_parameters();
        params.insert("output_filename", (outside / "beauty.png").string());
        read.m_project->set_frame(FrameFactory::create("beauty", params));

        const rendering_test::Render render =
            rendering_test::render(*read.m_project, ParamArray().insert("shading_result_framebuffer", "permanent"));
        EXPECT_EQ("", render.m_problems);
        EXPECT_NEQ(std::string::npos, render.m_log.find("wrote pass 1 to checkpoint file " + victim.string() + "."));
        EXPECT_TRUE(read.m_project->get_frame()->write_main_and_aov_images());
        EXPECT_TRUE(bf::exists(outside / "beauty.png"));

        bf::remove_all(base);
    }

    // Image files named by URLs, alone or under a directory, are never requested.
    TEST_CASE(Open_GivenURL_RefusesItWithoutRequestingIt)
    {
        const LoopbackListener listener;
        const std::string names[] =
        {
            listener.url("http", "x.mp4"),
            listener.url("ftp", "x.mp4"),
            "/some/project/" + listener.url("http", "x.mp4"),
        };

        for (const std::string& name : names)
        {
            try
            {
                GenericProgressiveImageFileReader().open(name.c_str());
                EXPECT_TRUE(false);
            }
            catch (const ExceptionIOError& e)
            {
                EXPECT_EQ("refusing to open the URL \"" + name + "\": only files on disk are read", std::string(e.what()));
            }
        }

        // A texture of a project with a root, which takes the name under the root.
        SearchPaths search_paths;
        search_paths.set_root_path(bf::absolute("unit tests/outputs").string().c_str());
        auto_release_ptr<Texture> texture =
            DiskTexture2dFactory().create(
                "remote",
                ParamArray().insert("filename", names[0]).insert("color_space", "srgb"),
                search_paths);
        global_log_test::logged(
            [&]()
            {
                try
                {
                    texture->properties();
                    EXPECT_TRUE(false);
                }
                catch (const ExceptionIOError& e)
                {
                    EXPECT_EQ(
                        "texture \"/remote\": refusing to open the URL \"" +
                        (bf::absolute("unit tests/outputs") / names[0]).string() + "\": only files on disk are read",
                        std::string(e.what()));
                }
            });

        EXPECT_EQ(0, listener.connection_count());
    }
}
