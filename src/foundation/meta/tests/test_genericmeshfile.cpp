#include "foundation/core/exceptions/exceptionunsupportedfileformat.h"
#include "foundation/math/textforms.h"
#include "foundation/mesh/genericmeshfilereader.h"
#include "foundation/mesh/genericmeshfilewriter.h"
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <string>

using namespace foundation;
using namespace foundation::mesh_test;

TEST_SUITE(Foundation_Mesh_GenericMeshFile)
{
    MemoryMesh make_quad()
    {
        MemoryMesh mesh;
        mesh.m_name = "quad";
        mesh.m_vertices = { Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), Vector3d(1.0, 1.0, 0.0), Vector3d(0.0, 1.0, 0.0) };
        mesh.m_normals = { Vector3d(0.0, 0.0, 1.0) };
        mesh.m_tex_coords = { Vector2d(0.0, 0.0), Vector2d(1.0, 0.0), Vector2d(1.0, 1.0), Vector2d(0.0, 1.0) };
        mesh.m_faces.resize(1);
        mesh.m_faces[0].m_vertices = { 0, 1, 2, 3 };
        mesh.m_faces[0].m_normals = { 0, 0, 0, 0 };
        mesh.m_faces[0].m_tex_coords = { 0, 1, 2, 3 };
        mesh.m_faces[0].m_material = 0;
        return mesh;
    }

    std::string write_then_read(const std::string& filename)
    {
        {
            GenericMeshFileWriter writer(filename.c_str());
            writer.write(MemoryMeshWalker(make_quad()));
            writer.close();
        }

        RecordingMeshBuilder builder;
        GenericMeshFileReader reader(filename.c_str());
        reader.read(builder);
        return builder.calls();
    }

    std::string unsupported_format_message(const std::string& filename)
    {
        try
        {
            RecordingMeshBuilder builder;
            GenericMeshFileReader reader(filename.c_str());
            reader.read(builder);
        }
        catch (const ExceptionUnsupportedFileFormat& e)
        {
            return e.what();
        }
        return "";
    }

    const std::string QuadCalls =
        "mesh quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 0 1 2 3\nfn 0 0 0 0\nft 0 1 2 3\nfm 0\nend\n";

    TEST_CASE(RoundTrip_GivenObjExtensionInAnyCase_UsesObjFormat)
    {
        EXPECT_EQ(QuadCalls, write_then_read("unit tests/outputs/test_genericmeshfile.obj"));
        EXPECT_EQ(QuadCalls, write_then_read("unit tests/outputs/test_genericmeshfile_upper.OBJ"));

        std::FILE* f = std::fopen("unit tests/outputs/test_genericmeshfile_upper.OBJ", "rb");
        ASSERT_TRUE(f != nullptr);
        char first = 0;
        std::fread(&first, 1, 1, f);
        std::fclose(f);
        EXPECT_EQ('#', first);
    }

    TEST_CASE(RoundTrip_GivenBinaryMeshExtensionInAnyCase_UsesBinaryMeshFormat)
    {
        EXPECT_EQ(QuadCalls, write_then_read("unit tests/outputs/test_genericmeshfile.binarymesh"));
        EXPECT_EQ(QuadCalls, write_then_read("unit tests/outputs/test_genericmeshfile_mixed.BinaryMesh"));

        std::FILE* f = std::fopen("unit tests/outputs/test_genericmeshfile_mixed.BinaryMesh", "rb");
        ASSERT_TRUE(f != nullptr);
        char signature[10] = {};
        std::fread(signature, 1, 10, f);
        std::fclose(f);
        EXPECT_EQ("BINARYMESH", std::string(signature, 10));
    }

    // Every value either format carries comes back: positions, normals, texture
    // coordinates and faces (the binary format stores floats, so the values are floats).
    TEST_CASE(RoundTrip_GivenEitherFormat_PreservesValues)
    {
        MemoryMesh mesh = make_quad();
        mesh.m_vertices[0] = Vector3d(0.1f, -1.0f / 3.0f, 123.456f);
        mesh.m_normals[0] = Vector3d(0.6f, 0.8f, -0.0f);
        mesh.m_tex_coords[1] = Vector2d(0.75f, 1e6f);

        for (const char* filename : { "unit tests/outputs/test_genericmeshfile_roundtrip.obj",
                                      "unit tests/outputs/test_genericmeshfile_roundtrip.binarymesh" })
        {
            {
                GenericMeshFileWriter writer(filename);
                writer.write(MemoryMeshWalker(mesh));
                writer.close();
            }

            RecordingMeshBuilder builder;
            GenericMeshFileReader reader(filename);
            reader.read(builder);

            ASSERT_EQ(1, builder.m_meshes.size());
            const MemoryMesh& read = builder.m_meshes[0];

            EXPECT_EQ(mesh.m_name, read.m_name);
            EXPECT_SEQUENCE_EQ(mesh.m_vertices.size(), mesh.m_vertices.data(), read.m_vertices.data());
            EXPECT_SEQUENCE_EQ(mesh.m_normals.size(), mesh.m_normals.data(), read.m_normals.data());
            EXPECT_SEQUENCE_EQ(mesh.m_tex_coords.size(), mesh.m_tex_coords.data(), read.m_tex_coords.data());
            ASSERT_EQ(1, read.m_faces.size());
            EXPECT_TRUE(mesh.m_faces[0].m_vertices == read.m_faces[0].m_vertices);
            EXPECT_TRUE(mesh.m_faces[0].m_normals == read.m_faces[0].m_normals);
            EXPECT_TRUE(mesh.m_faces[0].m_tex_coords == read.m_faces[0].m_tex_coords);
        }
    }

    TEST_CASE(Read_GivenUnknownOrMissingExtension_ThrowsNamingFile)
    {
        const std::string Prefix = "could not determine the format of this file, or this format is unsupported: ";

        EXPECT_EQ(Prefix + "mesh.ply", unsupported_format_message("mesh.ply"));
        EXPECT_EQ(Prefix + "mesh", unsupported_format_message("mesh"));
        EXPECT_EQ(Prefix + "meshes.obj/mesh", unsupported_format_message("meshes.obj/mesh"));
    }

    TEST_CASE(Writer_GivenUnknownExtension_ThrowsFromConstructor)
    {
        EXPECT_EXCEPTION(ExceptionUnsupportedFileFormat,
        {
            GenericMeshFileWriter writer("unit tests/outputs/test_genericmeshfile.ply");
        });
    }

    TEST_CASE(ObjOptions_AreKeptAndPassedToObjReader)
    {
        const char* Filename = "unit tests/outputs/test_genericmeshfile_options.obj";
        file_test::write_file(Filename, "v 0 0 0\nv 1 0 0\nf 1 2\n");

        GenericMeshFileReader reader(Filename);
        EXPECT_EQ(0, reader.get_obj_options());

        RecordingMeshBuilder lenient;
        reader.read(lenient);
        EXPECT_EQ("", lenient.calls());

        reader.set_obj_options(OBJMeshFileReader::StrictFaceDefinitions);
        EXPECT_EQ(OBJMeshFileReader::StrictFaceDefinitions, reader.get_obj_options());

        RecordingMeshBuilder strict;
        EXPECT_EXCEPTION(OBJMeshFileReader::ExceptionInvalidFaceDef, { reader.read(strict); });
    }
}
