/*
 * Times reading and writing of mesh files in OBJ and binary form. The input files are generated on
 * first use into a temporary directory, shared by all fixtures of the process and deleted at exit.
 * Readers push their elements into a builder that stores them, so the time includes the memory
 * traffic of a real consumer, while writers pull from a generated grid and need no input file. A
 * further OBJ file with thousands of tiny objects measures the cost per object instead of per
 * triangle.
 */
#include "foundation/math/vector.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/mesh/binarymeshfilereader.h"
#include "foundation/mesh/binarymeshfilewriter.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/mesh/imeshwalker.h"
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/mesh/objmeshfilewriter.h"
#include "foundation/utility/benchmark.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using namespace foundation;
namespace bf = boost::filesystem;

namespace mesh_file_benchmark
{
    const std::size_t GridSize = 354;   // 2 x 354 x 354 = 250,632 triangles

    // The grid written once per process in both formats, removed at exit.
    struct GridFiles
    {
        bf::path m_directory;
        std::string m_obj;
        std::string m_binarymesh;

        // The random part of the directory name keeps processes that run at the same time from
        // sharing files.
        GridFiles()
          : m_directory(bf::temp_directory_path() / bf::unique_path("lanterrow-meshbench-%%%%%%%%"))
        {
            bf::create_directories(m_directory);
            m_obj = (m_directory / "grid.obj").string();
            m_binarymesh = (m_directory / "grid.binarymesh").string();

            // Both writers walk the same grid, so the two files describe the same mesh and their
            // reading times can be compared.
            const mesh_test::GridMeshWalker walker(GridSize);

            OBJMeshFileWriter obj_writer(m_obj);
            obj_writer.write(walker);
            obj_writer.close();

            BinaryMeshFileWriter binarymesh_writer(m_binarymesh);
            binarymesh_writer.write(walker);
            binarymesh_writer.close();
        }

        ~GridFiles()
        {
            // The overload taking an error code does not throw on a file system error, which
            // matters in a destructor that runs at exit.
            boost::system::error_code ec;
            bf::remove_all(m_directory, ec);
        }

        static const GridFiles& instance()
        {
            // Built on the first call and not at program start, so a run that uses none of these
            // fixtures writes no files.
            static const GridFiles files;
            return files;
        }
    };

}

// Reading a grid of 250,000 triangles with a normal and texture coordinates per
// vertex; triangles per second are 250,000 divided by the time of one call.
BENCHMARK_SUITE(Foundation_Mesh_MeshFileReader)
{
    using namespace mesh_file_benchmark;

    // Keeps what a mesh object keeps: positions, normals, coordinates and triangle indices.
    class StoringBuilder
      : public IMeshBuilder
    {
      public:
        // Clearing a vector keeps its capacity, so later calls on the same builder mostly avoid
        // reallocation. In a file of many objects, each new mesh drops the one before, and the
        // indices handed out start again at 0.
        void begin_mesh(const char* name) override
        {
            m_vertices.clear();
            m_normals.clear();
            m_tex_coords.clear();
            m_indices.clear();
        }

        // Returns the zero-based index of the new element, which the caller uses to refer to it:
        // the first vertex gets 0.
        std::size_t push_vertex(const Vector3d& v) override
        {
            m_vertices.push_back(v);
            return m_vertices.size() - 1;
        }

        std::size_t push_vertex_normal(const Vector3d& n) override
        {
            m_normals.push_back(n);
            return m_normals.size() - 1;
        }

        std::size_t push_tex_coords(const Vector2d& uv) override
        {
            m_tex_coords.push_back(uv);
            return m_tex_coords.size() - 1;
        }

        std::size_t push_material_slot(const char* name) override { return 0; }

        // Has to precede set_face_vertices(), whose array comes without a length.
        void begin_face(const std::size_t vertex_count) override
        {
            m_face_vertex_count = vertex_count;
        }

        void set_face_vertices(const std::size_t vertices[]) override
        {
            m_indices.insert(m_indices.end(), vertices, vertices + m_face_vertex_count);
        }

        // The per-face normal, coordinate and material references are dropped; of a face, the
        // vertex indices alone are stored.
        void set_face_vertex_normals(const std::size_t vertex_normals[]) override {}
        void set_face_vertex_tex_coords(const std::size_t tex_coords[]) override {}
        void set_face_material(const std::size_t material) override {}
        void end_face() override {}
        void end_mesh() override {}

      private:
        std::vector<Vector3d>       m_vertices;
        std::vector<Vector3d>       m_normals;
        std::vector<Vector2d>       m_tex_coords;
        std::vector<std::size_t>    m_indices;
        std::size_t                 m_face_vertex_count = 0;
    };

    struct Fixture
    {
        // Fetching the instance here creates the files while the fixture is constructed, before
        // the case body runs.
        const GridFiles&    m_files = GridFiles::instance();
        StoringBuilder      m_builder;
    };

    BENCHMARK_CASE_F(ReadOBJFile_PreciseNumberParsing, Fixture)
    {
        // The reader is created inside the case, so its construction counts in each measurement.
        // This case and the next differ in the parsing option alone.
        OBJMeshFileReader reader(m_files.m_obj, OBJMeshFileReader::Defaults);
        reader.read(m_builder);
    }

    BENCHMARK_CASE_F(ReadOBJFile_FastNumberParsing, Fixture)
    {
        OBJMeshFileReader reader(m_files.m_obj, OBJMeshFileReader::FastNumberParsing);
        reader.read(m_builder);
    }

    // 5,000 objects of one triangle each after 250,000 shared positions: the cost of
    // starting a mesh must not grow with the file-wide element count.
    struct ManyObjectsFile
    {
        static constexpr std::size_t PositionCount = 250000;
        static constexpr std::size_t ObjectCount = 5000;

        std::string m_path;

        // The file goes into the grid's directory and is deleted along with it, so this type needs
        // no destructor.
        ManyObjectsFile()
          : m_path(GridFiles::instance().m_directory.string() + "/manyobjects.obj")
        {
            // Binary mode keeps each newline a single byte on all platforms, so the file is the
            // same everywhere.
            std::FILE* file = std::fopen(m_path.c_str(), "wb");
            if (file == nullptr)
                return;     // the reader then fails to open it

            for (std::size_t i = 0; i < PositionCount; ++i)
                std::fprintf(file, "v %zu.5 0.25 -%zu\n", i, i);
            for (std::size_t i = 0; i < ObjectCount; ++i)
            {
                // OBJ indices start at 1. The stride is 250000 / 5000 = 50, so object 1 uses
                // positions 51, 52 and 53, and the last object starts at 249951, still within the
                // positions written.
                const std::size_t first = i * (PositionCount / ObjectCount) + 1;
                std::fprintf(file, "o object%zu\nf %zu %zu %zu\n", i, first, first + 1, first + 2);
            }
            std::fclose(file);
        }

        static const ManyObjectsFile& instance()
        {
            static const ManyObjectsFile file;
            return file;
        }
    };

    struct ManyObjectsFixture
    {
        const ManyObjectsFile&  m_file = ManyObjectsFile::instance();
        StoringBuilder          m_builder;
    };

    BENCHMARK_CASE_F(ReadOBJFile_ManySmallObjects, ManyObjectsFixture)
    {
        OBJMeshFileReader reader(m_file.m_path, OBJMeshFileReader::FastNumberParsing);
        reader.read(m_builder);
    }

    BENCHMARK_CASE_F(ReadBinaryMeshFile, Fixture)
    {
        BinaryMeshFileReader reader(m_files.m_binarymesh);
        reader.read(m_builder);
    }
}

// Writing the same grid.
BENCHMARK_SUITE(Foundation_Mesh_MeshFileWriter)
{
    using namespace mesh_file_benchmark;

    struct Fixture
    {
        const GridFiles&                m_files = GridFiles::instance();
        const mesh_test::GridMeshWalker m_walker{ GridSize };

        // Output lands in the shared temporary directory and is removed with it at exit.
        std::string output(const char* name) const
        {
            return (m_files.m_directory / name).string();
        }
    };

    BENCHMARK_CASE_F(WriteOBJFile, Fixture)
    {
        OBJMeshFileWriter writer(output("written.obj"));
        writer.write(m_walker);
        // Closing is part of the timed body, so data still buffered at this point is counted too.
        writer.close();
    }

    BENCHMARK_CASE_F(WriteBinaryMeshFile, Fixture)
    {
        BinaryMeshFileWriter writer(output("written.binarymesh"));
        writer.write(m_walker);
        writer.close();
    }
}
