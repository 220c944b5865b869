/*
 * Reads two OBJ files from disk into a recording builder and checks the name and element counts of
 * the resulting mesh. The paths are relative, so the tests depend on the working directory.
 */
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Mesh_OBJMeshFileReader)
{
    using Mesh = mesh_test::MemoryMesh;
    using MeshBuilder = mesh_test::RecordingMeshBuilder;

    TEST_CASE(ReadCubeMeshFile)
    {
        OBJMeshFileReader reader("unit tests/inputs/test_objmeshfilereader_cube.obj", 0);
        MeshBuilder builder;
        reader.read(builder);

        EXPECT_EQ(1, builder.m_meshes.size());

        // The checks below read the first mesh.
        if (builder.m_meshes.empty())
            return;

        const Mesh& mesh = builder.m_meshes[0];
        EXPECT_EQ("", mesh.m_name);
        EXPECT_EQ(20, mesh.m_vertices.size());
        // Counts are of distinct elements delivered, not of corners: 12 faces share these 6
        // normals.
        EXPECT_EQ(6, mesh.m_normals.size());
        EXPECT_EQ(20, mesh.m_tex_coords.size());
        EXPECT_EQ(12, mesh.m_faces.size());
    }

    TEST_CASE(ReadQuadMeshFile)
    {
        OBJMeshFileReader reader("unit tests/inputs/test_objmeshfilereader_quad.obj", 0);
        MeshBuilder builder;
        reader.read(builder);

        EXPECT_EQ(1, builder.m_meshes.size());

        // The checks below read the first mesh.
        if (builder.m_meshes.empty())
            return;

        const Mesh& mesh = builder.m_meshes[0];
        EXPECT_EQ("quad", mesh.m_name);
        EXPECT_EQ(4, mesh.m_vertices.size());
        // Normals are not made up when a mesh has none.
        EXPECT_EQ(0, mesh.m_normals.size());
        EXPECT_EQ(4, mesh.m_tex_coords.size());
        // Polygons are not split into triangles, so a face of four corners counts once.
        EXPECT_EQ(1, mesh.m_faces.size());
    }
}
