/*
 * Tests the binary mesh format by writing meshes with BinaryMeshFileWriter, or older versions by
 * hand, and reading them with BinaryMeshFileReader. A RecordingMeshBuilder keeps both the received
 * meshes, compared value by value in the round trips, and a log of calls, which must stay empty
 * when the content is damaged. The writer produces version 4, compressed with coordinates in
 * single precision, while versions 1 and 3 hold doubles, plain and compressed. Tests that use
 * Filename replace or delete the same file, so they must not run at the same time.
 */
#include "foundation/core/exceptions/exceptioneof.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/binarymeshfilereader.h"
#include "foundation/mesh/binarymeshfilewriter.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/streamadapters.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace foundation;
using namespace foundation::file_test;
using namespace foundation::mesh_test;

TEST_SUITE(Foundation_Mesh_BinaryMeshFile)
{
    const char* Filename = "unit tests/outputs/test_binarymeshfile.binarymesh";

    // The normal, texture coordinate and material indices are 0 although the mesh has none of
    // these. Round trips rely on the reader accepting that and checking the vertex indices only
    // against the vertices present.
    MemoryMesh make_triangle(const std::string& name)
    {
        MemoryMesh mesh;
        mesh.m_name = name;
        mesh.m_vertices = { Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), Vector3d(1.0, 1.0, 0.0) };
        mesh.m_faces.resize(1);
        mesh.m_faces[0].m_vertices = { 0, 1, 2 };
        mesh.m_faces[0].m_normals = { 0, 0, 0 };
        mesh.m_faces[0].m_tex_coords = { 0, 0, 0 };
        mesh.m_faces[0].m_material = 0;
        return mesh;
    }

    // A quad and a triangle with normals, texture coordinates and two materials.
    MemoryMesh make_rich_mesh()
    {
        // Every coordinate here is exact in single precision, so the mesh survives version 4
        // unchanged and can be compared for equality. The two faces differ in size, index order,
        // normals and material, so data taken from the wrong face shows.
        MemoryMesh mesh;
        mesh.m_name = "rich";
        mesh.m_vertices = { Vector3d(0.5, -0.25, 2.0), Vector3d(1.0, 0.0, 0.0), Vector3d(1.0, 1.0, 0.0), Vector3d(0.0, 1.0, 0.0) };
        mesh.m_normals = { Vector3d(0.0, 0.0, 1.0), Vector3d(0.0, 1.0, 0.0) };
        mesh.m_tex_coords = { Vector2d(0.0, 0.0), Vector2d(1.0, 0.0), Vector2d(1.0, 1.0), Vector2d(0.0, 1.0) };
        mesh.m_material_slots = { "red", "green" };
        mesh.m_faces.resize(2);
        mesh.m_faces[0].m_vertices = { 0, 1, 2, 3 };
        mesh.m_faces[0].m_normals = { 0, 0, 0, 0 };
        mesh.m_faces[0].m_tex_coords = { 0, 1, 2, 3 };
        mesh.m_faces[0].m_material = 1;
        mesh.m_faces[1].m_vertices = { 2, 1, 0 };
        mesh.m_faces[1].m_normals = { 1, 1, 0 };
        mesh.m_faces[1].m_tex_coords = { 2, 1, 0 };
        mesh.m_faces[1].m_material = 0;
        return mesh;
    }

    // One writer puts the meshes one after the other behind a single header. It is closed before
    // returning, so that the file can be read or altered at once.
    void write_meshes(const std::vector<MemoryMesh>& meshes)
    {
        BinaryMeshFileWriter writer(Filename);
        for (const MemoryMesh& mesh : meshes)
            writer.write(MemoryMeshWalker(mesh));
        writer.close();
    }

    // For files that must be readable: an exception is not caught here and fails the calling test.
    std::string read_calls()
    {
        RecordingMeshBuilder builder;
        BinaryMeshFileReader reader(Filename);
        reader.read(builder);
        return builder.calls();
    }

    // Reads the file, expecting a failure of the given type with the given message;
    // returns what the builder received.
    template <typename ExceptionType>
    std::string read_failing(const char* expected_message, bool& thrown)
    {
        // The flag ends up true only if the exception has the requested type and, unless the
        // expected message is null, exactly that text. A successful read or a different message
        // leaves it false, and other exception types pass through to the test. The caller has to
        // check the flag, since the returned log alone does not tell a failure from an empty file.
        RecordingMeshBuilder builder;
        BinaryMeshFileReader reader(Filename);
        thrown = false;

        try
        {
            reader.read(builder);
        }
        catch (const ExceptionType& e)
        {
            thrown = expected_message == nullptr || std::strcmp(expected_message, e.what()) == 0;
        }

        return builder.calls();
    }

    // Serves as the predicate for std::equal in same_meshes. Index lists are compared in order, so
    // the same polygon starting at another corner counts as different.
    bool same_faces(const MemoryMesh::Face& lhs, const MemoryMesh::Face& rhs)
    {
        return
            lhs.m_vertices == rhs.m_vertices &&
            lhs.m_normals == rhs.m_normals &&
            lhs.m_tex_coords == rhs.m_tex_coords &&
            lhs.m_material == rhs.m_material;
    }

    // Every value equal, reals exactly.
    bool same_meshes(const MemoryMesh& lhs, const MemoryMesh& rhs)
    {
        // std::equal gets both ends of both face lists, so lists of different lengths compare
        // unequal instead of being read past the shorter one.
        return
            lhs.m_name == rhs.m_name &&
            lhs.m_vertices == rhs.m_vertices &&
            lhs.m_normals == rhs.m_normals &&
            lhs.m_tex_coords == rhs.m_tex_coords &&
            lhs.m_material_slots == rhs.m_material_slots &&
            std::equal(lhs.m_faces.begin(), lhs.m_faces.end(), rhs.m_faces.begin(), rhs.m_faces.end(), same_faces);
    }

    // Writes a file of the given version with a body in doubles, plain or compressed.
    void write_double_file(const std::uint16_t version, const MemoryMesh& mesh)
    {
        // The body is collected in memory first, because version 1 needs it plain and the other
        // versions pass it through the compressing adapter. The layout is the name, then vertices,
        // normals, texture coordinates, material slots and faces, each list behind its count.
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
        file.write("BINARYMESH", 10);
        file.write(version);

        std::vector<std::uint8_t> body;
        auto put = [&body](const void* data, const std::size_t size)
        {
            const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
            body.insert(body.end(), bytes, bytes + size);
        };
        // Counts and indices are narrowed to the width of their field without a check, so meshes
        // passed in must keep strings, material slots and corners per face within 65535.
        auto put16 = [&put](const std::size_t v) { const std::uint16_t x = static_cast<std::uint16_t>(v); put(&x, 2); };
        auto put32 = [&put](const std::size_t v) { const std::uint32_t x = static_cast<std::uint32_t>(v); put(&x, 4); };
        // Strings are stored as a two-byte length and the characters, without a terminating zero:
        // "red" takes 5 bytes.
        auto put_string = [&](const std::string& s) { put16(s.size()); put(s.data(), s.size()); };

        put_string(mesh.m_name);
        put32(mesh.m_vertices.size());
        for (const Vector3d& v : mesh.m_vertices) { put(&v[0], 8); put(&v[1], 8); put(&v[2], 8); }
        put32(mesh.m_normals.size());
        for (const Vector3d& n : mesh.m_normals) { put(&n[0], 8); put(&n[1], 8); put(&n[2], 8); }
        put32(mesh.m_tex_coords.size());
        for (const Vector2d& t : mesh.m_tex_coords) { put(&t[0], 8); put(&t[1], 8); }
        put16(mesh.m_material_slots.size());
        for (const std::string& s : mesh.m_material_slots) put_string(s);
        put32(mesh.m_faces.size());
        for (const MemoryMesh::Face& face : mesh.m_faces)
        {
            put16(face.m_vertices.size());
            // The vertex list's length drives the loop for the three index lists, so the normal
            // and texture coordinate lists must be at least as long. Each corner takes 12 bytes,
            // which makes a triangle 2 + 3 x 12 + 2 = 40 bytes with its corner count and material.
            for (std::size_t i = 0; i < face.m_vertices.size(); ++i)
            {
                put32(face.m_vertices[i]);
                put32(face.m_normals[i]);
                put32(face.m_tex_coords[i]);
            }
            put16(face.m_material);
        }

        if (version == 1)
            file.write(body.data(), body.size());
        else
        {
            // Declared after the file and therefore destroyed before it, while the file can still
            // be written to.
            LZ4CompressedWriterAdapter writer(file);
            writer.write(body.data(), body.size());
        }
    }

    TEST_CASE(Write_GivenOneTriangle_WritesHeaderAndOneBlockOf97Bytes)
    {
        // The 97 bytes are 3 for the name, 4 + 36 for the vertices, 4 and 4 for the empty normal
        // and texture coordinate lists, 2 for the material slot count, 4 for the face count and 40
        // for the face.
        write_meshes({ make_triangle("m") });

        const std::vector<std::uint8_t> contents = read_bytes(Filename);
        // The header takes 12 bytes and the two block sizes 16, so the reads below stay inside the
        // file.
        ASSERT_TRUE(contents.size() > 28);

        EXPECT_EQ(0, std::memcmp("BINARYMESH", contents.data(), 10));
        EXPECT_EQ(4, contents[10] | (contents[11] << 8));

        std::uint64_t raw_size, packed_size;
        std::memcpy(&raw_size, &contents[12], 8);
        std::memcpy(&packed_size, &contents[20], 8);
        EXPECT_EQ(97, raw_size);
        // The packed size accounts for the rest of the file, so there is exactly one block.
        EXPECT_EQ(contents.size(), 28 + packed_size);
    }

    TEST_CASE(Read_GivenHeaderOnly_CallsNothing)
    {
        {
            // The inner scope closes the file before it is read.
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            file.write("BINARYMESH", 10);
            file.write(std::uint16_t(4));
        }

        EXPECT_EQ("", read_calls());
    }

    TEST_CASE(RoundTrip_GivenTwoMeshes_PreservesEveryValueInOrder)
    {
        const MemoryMesh first = make_rich_mesh();
        // The empty name covers a string of length 0, and a second mesh shows that the reader
        // stops at the right byte of the first.
        const MemoryMesh second = make_triangle("");
        write_meshes({ first, second });

        RecordingMeshBuilder builder;
        BinaryMeshFileReader reader(Filename);
        reader.read(builder);

        ASSERT_EQ(2, builder.m_meshes.size());
        EXPECT_TRUE(same_meshes(first, builder.m_meshes[0]));
        EXPECT_TRUE(same_meshes(second, builder.m_meshes[1]));
    }

    // Several blocks, records cut at every size, a name of the largest length.
    TEST_CASE(RoundTrip_GivenMeshesSpanningSeveralBlocks_PreservesEveryValue)
    {
        MemoryMesh large;
        // 65535 is the largest length that the two-byte field can express.
        large.m_name = std::string(65535, 'n');
        large.m_material_slots = { std::string(40000, 'a'), "b" };

        for (std::size_t i = 0; i < 30000; ++i)
        {
            // Multiples of 0.25 up to 7499.75, and the same plus 1, are exact in single precision.
            // Without that, the comparison for equality would fail after the round trip.
            const double x = static_cast<double>(i) * 0.25;
            large.m_vertices.push_back(Vector3d(x, -x, 1.0 + x));
            large.m_normals.push_back(Vector3d(0.0, 1.0, x));
            large.m_tex_coords.push_back(Vector2d(x, 0.5));
        }

        // The last face starts at 29996 and uses vertex 29999, the last one, so the indices stay
        // in range.
        for (std::size_t i = 0; i + 3 < 30000; i += 2)
        {
            MemoryMesh::Face face;
            face.m_vertices = { i, i + 1, i + 2, i + 3 };
            face.m_normals = { i + 3, i + 2, i + 1, i };
            face.m_tex_coords = { i, i, i + 1, i + 1 };
            face.m_material = i % 2;
            large.m_faces.push_back(face);
        }

        const MemoryMesh small = make_rich_mesh();
        // A large mesh comes to 1845508 bytes before compression, so the two fill more than ten
        // blocks of at most 327679 bytes. The small mesh between them checks that a mesh need not
        // begin at the start of a block.
        write_meshes({ large, small, large });

        RecordingMeshBuilder builder;
        BinaryMeshFileReader reader(Filename);
        reader.read(builder);

        ASSERT_EQ(3, builder.m_meshes.size());
        EXPECT_TRUE(same_meshes(large, builder.m_meshes[0]));
        EXPECT_TRUE(same_meshes(small, builder.m_meshes[1]));
        EXPECT_TRUE(same_meshes(large, builder.m_meshes[2]));

        // Every block but the last holds at least the block size.
        const std::vector<std::uint8_t> contents = read_bytes(Filename);
        std::size_t block_count = 0;
        // Walks from block to block: each has 16 bytes of sizes followed by the packed data, and
        // the first begins after the 12-byte header.
        for (std::size_t offset = 12; offset < contents.size(); ++block_count)
        {
            std::uint64_t raw_size, packed_size;
            std::memcpy(&raw_size, &contents[offset], 8);
            std::memcpy(&packed_size, &contents[offset + 8], 8);
            offset += 16 + packed_size;
            // The offset already points past the current block, so equality with the file size
            // identifies the last one, the only one allowed to be smaller.
            EXPECT_TRUE(raw_size >= 256 * 1024 || offset == contents.size());
        }
        EXPECT_TRUE(block_count > 3);
    }

    TEST_CASE(RoundTrip_GivenDoubleCoordinate_ReturnsNearestFloat)
    {
        MemoryMesh mesh = make_triangle("m");
        mesh.m_vertices[0] = Vector3d(0.1, 0.0, 0.0);
        write_meshes({ mesh });

        RecordingMeshBuilder builder;
        BinaryMeshFileReader reader(Filename);
        reader.read(builder);

        ASSERT_EQ(1, builder.m_meshes.size());
        // 0.1 has no exact float. The expected number is the nearest float written out in full,
        // which differs from the double 0.1.
        EXPECT_EQ(0.100000001490116119384765625, builder.m_meshes[0].m_vertices[0][0]);
    }

    TEST_CASE(Read_GivenVersions1And3_ReadsDoublesWithoutLoss)
    {
        MemoryMesh mesh = make_rich_mesh();
        // None of these survives a detour through float: 0.1 and 1/3 would lose digits, and
        // -1e-300 would become zero.
        mesh.m_vertices[0] = Vector3d(0.1, 1.0 / 3.0, -1e-300);

        for (const std::uint16_t version : { std::uint16_t(1), std::uint16_t(3) })
        {
            write_double_file(version, mesh);

            RecordingMeshBuilder builder;
            BinaryMeshFileReader reader(Filename);
            reader.read(builder);

            ASSERT_EQ(1, builder.m_meshes.size());
            EXPECT_TRUE(mesh.m_vertices[0] == builder.m_meshes[0].m_vertices[0]);
            EXPECT_EQ(2, builder.m_meshes[0].m_faces.size());
            EXPECT_TRUE(mesh.m_material_slots == builder.m_meshes[0].m_material_slots);
        }
    }

    TEST_CASE(Read_GivenUnsupportedVersions_ThrowsWithMessage)
    {
        // 0 and 5 lie just outside the known versions. Version 2 lies between readable ones and
        // has its own message, so the reader cannot accept versions by range.
        struct { std::uint16_t m_version; const char* m_message; } Cases[] =
        {
            { 0, "unknown binarymesh format version" },
            { 2, "binarymesh format version 2 is no longer supported; please use the geomrecast tool "
                 "that ships with lanterrow 1.1.0 alpha-21 or earlier" },
            { 5, "unknown binarymesh format version" }
        };

        for (const auto& c : Cases)
        {
            {
                // The file ends after the version, so the reader must refuse it before it looks
                // for a body.
                BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
                file.write("BINARYMESH", 10);
                file.write(c.m_version);
            }

            bool thrown;
            read_failing<ExceptionIOError>(c.m_message, thrown);
            EXPECT_TRUE(thrown);
        }
    }

    TEST_CASE(Read_GivenWrongSignature_ThrowsWithMessage)
    {
        // Only the tenth letter is wrong and the version after it is valid, so the signature must
        // be compared over its full length.
        write_bytes(Filename, { 'B', 'I', 'N', 'A', 'R', 'Y', 'M', 'E', 'S', 'X', 4, 0 });

        bool thrown;
        read_failing<ExceptionIOError>("invalid binarymesh format signature", thrown);
        EXPECT_TRUE(thrown);
    }

    TEST_CASE(Read_GivenEmptyOrShortFile_ThrowsEOFOrIOError)
    {
        bool thrown;

        // With no byte at all the reader reports the end of the file; with 5 of the signature's 10
        // bytes it reports an i/o error.
        write_bytes(Filename, {});
        read_failing<ExceptionEOF>(nullptr, thrown);
        EXPECT_TRUE(thrown);

        write_bytes(Filename, { 'B', 'I', 'N', 'A', 'R' });
        read_failing<ExceptionIOError>("i/o error", thrown);
        EXPECT_TRUE(thrown);
    }

    TEST_CASE(Read_GivenMissingFile_ThrowsIOError)
    {
        RecordingMeshBuilder builder;
        // The constructor stands outside the expectation, since a missing file is to be reported
        // by read().
        BinaryMeshFileReader reader("unit tests/outputs/no such file.binarymesh");

        EXPECT_EXCEPTION(ExceptionIOError, { reader.read(builder); });
    }

    TEST_CASE(Read_GivenBodyCutInsideSecondMesh_ThrowsAndDeliversNothing)
    {
        MemoryMesh mesh = make_rich_mesh();
        // Version 1 is plain, so bytes can be copied and cut at known places without a block to
        // repair.
        write_double_file(1, mesh);
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        // The body is copied out first, because a vector must not be given a range of its own
        // elements to insert.
        const std::vector<std::uint8_t> body(contents.begin() + 12, contents.end());

        // Two copies of the mesh, the second cut in the middle of its face list.
        contents.insert(contents.end(), body.begin(), body.end() - 20);
        write_bytes(Filename, contents);

        bool thrown;
        const std::string calls = read_failing<ExceptionIOError>("i/o error", thrown);
        EXPECT_TRUE(thrown);
        // The first mesh is complete, yet it must not be delivered either: the reader has to check
        // the whole file before calling the builder.
        EXPECT_EQ("", calls);
    }

    TEST_CASE(Read_GivenCorruptedBlock_ThrowsAndDeliversNothing)
    {
        write_meshes({ make_rich_mesh() });
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        // Starting at 28 leaves the header and the block sizes as they were, so the failure has to
        // come from the packed data. The message is not checked.
        for (std::size_t i = 28; i < contents.size(); ++i)
            contents[i] ^= 0x5A;
        write_bytes(Filename, contents);

        bool thrown;
        const std::string calls = read_failing<ExceptionIOError>(nullptr, thrown);
        EXPECT_TRUE(thrown);
        EXPECT_EQ("", calls);
    }

    TEST_CASE(Read_GivenVertexIndexOutOfRange_ThrowsAndDeliversNothing)
    {
        MemoryMesh mesh = make_triangle("m");
        // The triangle has vertices 0 to 2, so 3 is the first index out of range. The test relies
        // on the writer storing it unchecked, leaving the refusal to the reader.
        mesh.m_faces[0].m_vertices[2] = 3;
        write_meshes({ mesh });

        bool thrown;
        const std::string calls = read_failing<ExceptionIOError>(nullptr, thrown);
        EXPECT_TRUE(thrown);
        EXPECT_EQ("", calls);
    }

    TEST_CASE(Read_GivenVertexCountBeyondFile_ThrowsAndDeliversNothing)
    {
        // Offsets in the 133-byte mesh after the 12-byte header: the name takes 3 bytes,
        // the vertex count 4 and the vertices 72, the normal and texture coordinate counts
        // 4 each, the material slot count 2, then comes the face count.
        const struct { std::size_t m_offset; const char* m_message; } Rows[] =
        {
            { 3, "mesh \"m\" declares 4294967295 vertices, more than the 126 bytes left in the file hold" },
            { 79, "mesh \"m\" declares 4294967295 vertex normals, more than the 50 bytes left in the file hold" },
            { 89, "mesh \"m\" declares 4294967295 faces, more than the 40 bytes left in the file hold" },
        };

        for (const auto& row : Rows)
        {
            MemoryMesh mesh = make_triangle("m");
            // The file is rewritten for each row, so that only one count is wrong at a time.
            write_double_file(1, mesh);
            std::vector<std::uint8_t> contents = read_bytes(Filename);

            const std::uint32_t huge = 0xFFFFFFFF;
            // The expected byte counts start after the overwritten field: 133 - 3 - 4 = 126 for
            // the vertices, 133 - 79 - 4 = 50 for the normals and 133 - 89 - 4 = 40 for the faces.
            std::memcpy(&contents[12 + row.m_offset], &huge, 4);
            write_bytes(Filename, contents);

            bool thrown;
            const std::string calls = read_failing<ExceptionIOError>(row.m_message, thrown);
            EXPECT_TRUE(thrown);
            EXPECT_EQ("", calls);
        }
    }

    // Zeros read as empty meshes, 20 bytes each; a block of 200000 of them is
    // larger than the writer ever makes.
    TEST_CASE(Read_GivenBlockLargerThanWriterMakes_ThrowsAndDeliversNothing)
    {
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            file.write("BINARYMESH", 10);
            file.write(std::uint16_t(4));

            // The 20 bytes are 2 for the name length, 4 each for the vertex, normal and texture
            // coordinate counts, 2 for the slot count and 4 for the face count. The 4000000 bytes
            // would parse as meshes, so their amount, beyond the limit of 327679, is the only
            // ground for refusal.
            const std::vector<std::uint8_t> empty_meshes(20 * 200000, 0);
            LZ4CompressedWriterAdapter writer(file);
            writer.write(empty_meshes.data(), empty_meshes.size());
        }

        bool thrown;
        const std::string calls = read_failing<ExceptionIOError>(nullptr, thrown);
        EXPECT_TRUE(thrown);
        EXPECT_EQ("", calls);
    }

    TEST_CASE(Read_GivenBlockClaimingMoreThanWriterMakesOrFileHolds_ThrowsNamingTheSizes)
    {
        // The zero byte of the version is appended as a character, because inside a literal it
        // would end the string.
        const std::string header = std::string("BINARYMESH") + '\x04' + '\0';

        // The first row is one byte over the limit and the second far over it. The other two are
        // exactly at the limit: one has 10 of its 2000 packed bytes and is truncated, the other
        // has them all and fails in decompression.
        const struct { std::uint64_t m_raw; std::uint64_t m_packed; std::size_t m_present; const char* m_failure; } Rows[] =
        {
            { 327680, 2000, 2000, "compressed block of 327680 bytes, larger than the 327679 bytes that the format's blocks hold" },
            { 104857600, 420000, 420000, "compressed block of 104857600 bytes, larger than the 327679 bytes that the format's blocks hold" },
            { 327679, 2000, 10, "truncated compressed block: 2000 bytes announced, 10 left in the file" },
            { 327679, 2000, 2000, "corrupted compressed block" },
        };

        for (const auto& row : Rows)
        {
            write_bytes(Filename, make_lz4_block_claim(header, row.m_raw, row.m_packed, row.m_present));

            bool thrown;
            const std::string calls = read_failing<ExceptionIOError>(row.m_failure, thrown);
            EXPECT_TRUE(thrown);
            EXPECT_EQ("", calls);
        }
    }

    TEST_CASE(Close_GivenUnwritableDirectory_ThrowsFromWrite)
    {
        // Constructing the writer must succeed in spite of the path; the first write creates the
        // file and is where the failure appears.
        BinaryMeshFileWriter writer("unit tests/outputs/no such directory/mesh.binarymesh");

        EXPECT_EXCEPTION(ExceptionIOError, { writer.write(MemoryMeshWalker(make_triangle("m"))); });
    }

    TEST_CASE(Writer_GivenNoWrite_CreatesNoFile)
    {
        // Other tests leave a file of this name behind, so it has to go before its absence can
        // mean anything.
        std::remove(Filename);

        {
            // The writer is destroyed without a call to close(), so the destructor must not create
            // the file either.
            BinaryMeshFileWriter writer(Filename);
        }

        std::FILE* f = std::fopen(Filename, "rb");
        EXPECT_TRUE(f == nullptr);
        if (f)
            std::fclose(f);
    }
}
