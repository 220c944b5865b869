/*
 * Times two reads of the same generated data: a project file that refers to a mesh, and the mesh
 * file alone. The first fixture built in the process writes both files through a function-local
 * static; later fixtures only take a reference to them. A fixture also quietens the global logger
 * for its own lifetime. Both cases release what they read before they return, so their times cover
 * freeing the mesh as well as loading it.
 */
#include "renderer/global/globallogger.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectreader.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/mesh/binarymeshfilewriter.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/searchpaths.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

// Reading a project whose one object is a binary mesh of 2,000,000 triangles, with a
// normal and texture coordinates per vertex, against reading that mesh file alone
// into mesh objects: the difference is the cost of the project file itself.
BENCHMARK_SUITE(Renderer_Modeling_Project_ProjectFileReader)
{
    const std::size_t GridSize = 1000;      // 2 x 1000 x 1000 triangles
    const char* const Directory = "unit benchmarks/outputs/benchmark_projectfilereader";

    // The mesh and the project, written once per process.
    struct Files
    {
        std::string m_mesh;
        std::string m_project;

        Files()
          : m_mesh(std::string(Directory) + "/grid.binarymesh")
          , m_project(std::string(Directory) + "/grid.lanterrow")
        {
            // Creates missing parents too and accepts a directory that already exists, so a
            // repeated run gets past this line.
            boost::filesystem::create_directories(Directory);

            BinaryMeshFileWriter writer(m_mesh);
            writer.write(mesh_test::GridMeshWalker(GridSize));
            // Closes the mesh here, before a case can open it for reading.
            writer.close();

            // The project names the mesh by its bare file name while the writer used the full
            // path, so both files have to stay in the same directory.
            file_test::write_file(
                m_project,
                project_file_test::make_project(
                    "        <assembly name=\"assembly\">\n"
                    "            <object name=\"grid\" model=\"mesh_object\">\n"
                    "                <parameter name=\"filename\" value=\"grid.binarymesh\" />\n"
                    "            </object>\n"
                    "            <object_instance name=\"grid_inst\" object=\"grid.grid\" />\n"
                    "        </assembly>\n"
                    "        <assembly_instance name=\"assembly_inst\" assembly=\"assembly\" />\n"));
        }

        static const Files& instance()
        {
            // The static is initialised once even if several threads arrive together. If the
            // constructor throws, it stays uninitialised and the next call tries again.
            static const Files files;
            return files;
        }
    };

    // Only errors reach the log while a fixture lives.
    struct Fixture
    {
        const Files&                    m_files = Files::instance();
        const std::string               m_schema = project_file_test::schema_filepath();
        // Must be a member: members are initialised before the constructor body runs, so the
        // configuration is saved before the verbosity changes.
        const SaveLogFormatterConfig    m_saved_config{ global_logger() };

        Fixture()
        {
            global_logger().set_verbosity_level(LogMessage::Error);
        }
    };

    BENCHMARK_CASE_F(ReadProjectFile_ReferencingBinaryMeshOf2MTriangles, Fixture)
    {
        const auto_release_ptr<Project> project =
            ProjectFileReader().read(m_files.m_project.c_str(), m_schema.c_str());
    }

    BENCHMARK_CASE_F(ReadBinaryMeshOf2MTriangles_IntoMeshObjects, Fixture)
    {
        // The search paths stay empty because the file name passed below already includes the
        // directory.
        SearchPaths search_paths;
        MeshObjectArray objects;
        MeshObjectReader::read(search_paths, "grid", ParamArray().insert("filename", m_files.m_mesh), objects);

        // The array holds plain pointers, so the objects are released by hand; otherwise each call
        // would leave a whole mesh in memory.
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i]->release();
    }
}
