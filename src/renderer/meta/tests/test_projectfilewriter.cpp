/*
 * Saves small in-memory projects through ProjectFileWriter::write and checks what the save does to
 * asset names, search paths, geometry files and packed archives. A shared fixture empties an
 * output folder, builds the project in steps (project, then assembly, then objects) and writes it
 * there with the options under test. Apart from the checks on which files exist, the expectations
 * read the in-memory project after the save, not the text of the written file. They therefore pin
 * down how a successful write updates the objects' parameters and the search paths.
 */
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/vector.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringpath.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

TEST_SUITE(Renderer_Modeling_Project_ProjectFileWriter)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;

    class Fixture
    {
      public:
        // Both folders are made absolute from the current working directory, so the tests must run
        // from the folder that holds "unit tests". Inputs are only read; everything written goes
        // to the output folder.
        const bf::path              m_input_directory;
        const bf::path              m_output_directory;
        // Stays empty until create_project() or one of the write_*_project() helpers fills it; the
        // other helpers dereference it.
        auto_release_ptr<Project>   m_project;

        Fixture()
          : m_input_directory(bf::absolute("unit tests/inputs/test_projectfilewriter/"))
          , m_output_directory(bf::absolute("unit tests/outputs/test_projectfilewriter/"))
        {
            // Files of an earlier test or run must go first, or the checks that a file does not
            // exist would see stale ones.
            bf::remove_all(m_output_directory);
            foundation::sleep(50);
            // Creates the last folder only, so "unit tests/outputs" must already exist, or Boost
            // throws.
            bf::create_directory(m_output_directory);
        }

        void create_project()
        {
            m_project = ProjectFactory::create("project");
            m_project->set_scene(SceneFactory::create());
            // The project's own path and its search root are the folder it is later written to, so
            // relative names keep their meaning across the save.
            m_project->set_path((m_output_directory / "project.lanterrow").string().c_str());
            m_project->search_paths().set_root_path(m_output_directory.string().c_str());
        }

        void create_assembly()
        {
            m_project->get_scene()->assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
        }

        // A string makes "filename" a plain parameter, while a ParamArray makes it a nested
        // dictionary, the multivalued form. The mesh gets no vertices or triangles here.
        template <typename Filename>
        void create_mesh_object(const char* name, const Filename& filename)
        {
            ParamArray params;
            params.insert("filename", filename);
            get_assembly()->objects().insert(
                auto_release_ptr<Object>(MeshObjectFactory::create_mesh(name, params)));
        }

        void create_curve_object(const char* name)
        {
            auto_release_ptr<CurveObject> object = CurveObjectFactory::create_curves(name, ParamArray());
            object->push_basis(CurveBasis::Linear);

            const Vector3f points[2] = { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) };
            const float widths[2] = { 0.1f, 0.1f };
            const float opacities[2] = { 1.0f, 1.0f };
            const Color3f colors[2] = { Color3f(0.2f, 0.0f, 0.7f), Color3f(0.2f, 0.0f, 0.7f) };
            object->push_curve1(BezierCurve1f(points, widths, opacities, colors));

            // The conversion hands ownership from the CurveObject pointer to the container's
            // Object pointer, so the local pointer must not be used afterwards.
            get_assembly()->objects().insert(auto_release_ptr<Object>(object));
        }

        void create_geometry_file(const char* path)
        {
            const bf::path destination = m_output_directory / path;
            bf::create_directories(destination.parent_path());
            // copy_file throws when the destination exists, so a test can use each name once.
            bf::copy_file(m_input_directory / "object.obj", destination);
        }

        Assembly* get_assembly() const
        {
            return m_project->get_scene()->assemblies().get_by_name("assembly");
        }

        // Looks among the string parameters only, so it suits meshes with a single file name, not
        // the multivalued form.
        std::string get_mesh_object_filename(const char* name) const
        {
            return get_assembly()->objects().get_by_name(name)->get_parameters().strings().get("filename");
        }

        // The project of the two asset-path cases, written with the options given.
        bool write_asset_project(const int options)
        {
            m_project = ProjectFactory::create("project");
            m_project->set_scene(SceneFactory::create());

            // Here the project lives in the input tree but is written to the output folder, so
            // names relative to the old place may no longer hold at the new one.
            const std::string root = (m_input_directory / "setup/main/").string();
            m_project->set_path((bf::path(root) / "project.lanterrow").string().c_str());
            m_project->search_paths().set_root_path(root.c_str());
            // One search path is relative to the root and one is absolute and outside it, since
            // the two are treated differently when all assets are copied.
            m_project->search_paths().push_back_explicit_path("subdirectory");
            m_project->search_paths().push_back_explicit_path(
                bf::canonical(bf::path(root) / "../alternate/subdirectory").string().c_str());

            create_assembly();
            // Assets 1 to 3 are bare names to be searched for, 4 is relative below the root, 5 is
            // absolute inside the root, 6 is absolute outside it, and 7 leaves the root through
            // "..".
            create_mesh_object("asset1", "asset1.obj");
            create_mesh_object("asset2", "asset2.obj");
            create_mesh_object("asset3", "asset3.obj");
            create_mesh_object("asset4", "subdirectory/asset4.obj");
            create_mesh_object("asset5", bf::canonical(bf::path(root) / "asset5.obj").string());
            create_mesh_object("asset6", bf::canonical(bf::path(root) / "../alternate/asset6.obj").string());
            create_mesh_object("asset7", "../alternate/asset7.obj");

            return
                ProjectFileWriter::write(
                    *m_project,
                    (m_output_directory / "project.lanterrow").string().c_str(),
                    options);
        }

        // A project holding one curve object without file path, written with the options given.
        bool write_curve_project(const int options)
        {
            // The order matters: the assembly goes into the scene of the project, and the curve
            // into that assembly.
            create_project();
            create_assembly();
            create_curve_object("curve_object");

            return
                ProjectFileWriter::write(
                    *m_project,
                    (m_output_directory / "curve_object.lanterrow").string().c_str(),
                    options);
        }

        std::string get_curve_object_filepath() const
        {
            // Curve objects keep their file under "filepath", whereas meshes use "filename".
            return get_assembly()->objects().get_by_name("curve_object")->get_parameters().get<std::string>("filepath");
        }

        bf::path canonical_input(const char* path) const
        {
            // Resolves links and ".." and throws if the file is missing, so expected paths compare
            // equal to canonical ones.
            return bf::canonical(m_input_directory / path);
        }
    };

    TEST_CASE_F(Write_CopyAllAssetsIsNotSet_HandleAssetPaths, Fixture)
    {
        const bool success = write_asset_project(ProjectFileWriter::OmitHeaderComment);
        ASSERT_TRUE(success);

        EXPECT_EQ(2, m_project->search_paths().get_explicit_path_count());
        EXPECT_EQ(std::string("subdirectory"), m_project->search_paths().get_explicit_path(0));
        EXPECT_EQ(canonical_input("setup/alternate/subdirectory").string(), m_project->search_paths().get_explicit_path(1));
        EXPECT_EQ("asset1.obj", get_mesh_object_filename("asset1"));
        EXPECT_EQ("asset2.obj", get_mesh_object_filename("asset2"));
        EXPECT_EQ("asset3.obj", get_mesh_object_filename("asset3"));
        EXPECT_EQ("subdirectory/asset4.obj", get_mesh_object_filename("asset4"));
        EXPECT_EQ(canonical_input("setup/main/asset5.obj"), bf::path(get_mesh_object_filename("asset5")));
        EXPECT_EQ(canonical_input("setup/alternate/asset6.obj"), bf::path(get_mesh_object_filename("asset6")));
        // The relative name had to become absolute: from the output folder,
        // "../alternate/asset7.obj" would point to "unit tests/outputs/alternate/asset7.obj".
        EXPECT_EQ(canonical_input("setup/alternate/asset7.obj"), bf::path(get_mesh_object_filename("asset7")));
    }

    TEST_CASE_F(Write_CopyAllAssetsIsSet_HandleAssetPaths, Fixture)
    {
        const bool success = write_asset_project(ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::CopyAllAssets);
        ASSERT_TRUE(success);

        // The absolute search path is dropped, since a copy of all assets must not depend on
        // folders outside its own.
        EXPECT_EQ(1, m_project->search_paths().get_explicit_path_count());
        EXPECT_EQ(std::string("subdirectory"), m_project->search_paths().get_explicit_path(0));
        EXPECT_EQ("asset1.obj", get_mesh_object_filename("asset1"));
        EXPECT_EQ("asset2.obj", get_mesh_object_filename("asset2"));
        EXPECT_EQ("assets/asset3.obj", get_mesh_object_filename("asset3"));
        // A relative name below the root keeps its subfolder, while asset5, inside the same root
        // but named absolutely, moves to "assets/".
        EXPECT_EQ("subdirectory/asset4.obj", get_mesh_object_filename("asset4"));
        EXPECT_EQ("assets/asset5.obj", get_mesh_object_filename("asset5"));
        EXPECT_EQ("assets/asset6.obj", get_mesh_object_filename("asset6"));
        EXPECT_EQ("assets/asset7.obj", get_mesh_object_filename("asset7"));
    }

    TEST_CASE_F(Write_MeshObjectWithMultivaluedFilenameParameter_DoesNotAddAnotherFilenameParameter, Fixture)
    {
        // The files lie in the output folder, which create_project() makes the search root, so the
        // bare names below resolve.
        create_geometry_file("bunny.0.obj");
        create_geometry_file("bunny.1.obj");
        create_project();
        create_assembly();

        ParamArray filenames;
        filenames.insert("0", "bunny.0.obj");
        filenames.insert("1", "bunny.1.obj");
        create_mesh_object("bunny", filenames);

        const bool success =
            ProjectFileWriter::write(
                *m_project,
                (m_output_directory / "multivaluedfilenameobject.lanterrow").string().c_str(),
                ProjectFileWriter::OmitHeaderComment);
        ASSERT_TRUE(success);

        // The nested dictionary does not count among the strings, so a "filename" found here would
        // be one the writer added by taking the mesh for one without a file.
        EXPECT_FALSE(get_assembly()->objects().get_by_name("bunny")->get_parameters().strings().exist("filename"));
    }

    TEST_CASE_F(Write_CurveObjectWithoutFilePath_OmitWritingGeometryFilesIsNotSet_CreatesCurvesFileAndAssignsFilePath, Fixture)
    {
        const bool success = write_curve_project(ProjectFileWriter::OmitHeaderComment);
        ASSERT_TRUE(success);

        // The geometry file is named after the object, not the project file, although both are
        // called "curve_object" here. The unqualified exists() is found through its Boost path
        // argument.
        EXPECT_TRUE(exists(m_output_directory / "curve_object.binarycurve"));
        EXPECT_EQ("curve_object.binarycurve", get_curve_object_filepath());
    }

    TEST_CASE_F(Write_CurveObjectWithoutFilePath_OmitWritingGeometryFilesIsSet_OnlyAssignsFilePath, Fixture)
    {
        const bool success = write_curve_project(ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::OmitWritingGeometryFiles);
        ASSERT_TRUE(success);

        EXPECT_FALSE(exists(m_output_directory / "curve_object.binarycurve"));
        // The name is assigned even though no file was written, so the project refers to geometry
        // that the caller has to provide.
        EXPECT_EQ("curve_object.binarycurve", get_curve_object_filepath());
    }

    TEST_CASE_F(Write_PackValidProject, Fixture)
    {
        create_project();

        const bool success =
            ProjectFileWriter::write(
                *m_project,
                (m_output_directory / "test_pack_valid_project.lanterrowz").string().c_str(),
                ProjectFileWriter::Defaults);
        ASSERT_TRUE(success);

        ASSERT_TRUE(exists(m_output_directory / "test_pack_valid_project.lanterrowz"));
        ASSERT_FALSE(exists(m_output_directory / "test_pack_valid_project.unpacked"));
    }
}
