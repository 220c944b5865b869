/*
 * Tests the binary curve format from both ends: files made by BinaryCurveFileWriter are read back,
 * and files assembled byte by byte are fed to BinaryCurveFileReader. Objects in memory pass
 * through MemoryCurveWalker to the writer, then from disk through the reader into a
 * RecordingCurveBuilder, whose text log of calls is compared with the expected one. Tests that use
 * Filename overwrite the same file, so they must not run at the same time. Where the content is
 * damaged, the log must stay empty, even if intact objects precede the damage.
 */
#include "foundation/core/exceptions/exceptioneof.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/curve/binarycurvefilereader.h"
#include "foundation/curve/binarycurvefilewriter.h"
#include "foundation/curve/curvebasis.h"
#include "foundation/meta/tests/curvetestutils.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/streamadapters.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace foundation;
using namespace foundation::curve_test;
using namespace foundation::file_test;

TEST_SUITE(Foundation_Curve_BinaryCurveFile)
{
    const char* Filename = "unit tests/outputs/test_binarycurvefile.binarycurve";

    // Position, width, opacity and color depend on the seed in different ways, so mixed-up fields
    // or vertices show in a comparison. Seed 2 gives position (2, -1, 2.333), width 2.01, opacity
    // 0.99998 and color (0.5, 0.1, -2).
    MemoryCurveObject::Vertex make_vertex(const float seed)
    {
        MemoryCurveObject::Vertex v;
        v.m_position = Vector3f(seed, -seed * 0.5f, seed + 1.0f / 3.0f);
        v.m_width = 0.01f + seed;
        v.m_opacity = 1.0f - seed * 1e-5f;
        v.m_color = Color3f(seed * 0.25f, 0.1f, -seed);
        return v;
    }

    // Vertex i gets the seed plus i, so neighbours differ. A count of 0 gives an empty curve,
    // which the format can hold.
    std::vector<MemoryCurveObject::Vertex> make_curve(const std::size_t vertex_count, const float seed)
    {
        std::vector<MemoryCurveObject::Vertex> curve;
        for (std::size_t i = 0; i < vertex_count; ++i)
            curve.push_back(make_vertex(seed + static_cast<float>(i)));
        return curve;
    }

    // One writer takes the whole list, so the objects follow each other behind a single header. It
    // is closed before returning because callers read the file straight away. An empty list
    // creates no file, and one left by an earlier test would stay in place.
    void write_objects(const std::vector<MemoryCurveObject>& objects)
    {
        BinaryCurveFileWriter writer(Filename);
        for (const MemoryCurveObject& object : objects)
            writer.write(MemoryCurveWalker(object));
        writer.close();
    }

    // The calls the reader makes, and what it threw: "" for nothing, "EOF" for
    // ExceptionEOF, else the ExceptionIOError's message.
    std::string read_file(std::string& failure)
    {
        // The log is returned after a failure too, so a caller can check that nothing reached the
        // builder before the exception. Exceptions of other types pass through to the test.
        RecordingCurveBuilder builder;
        BinaryCurveFileReader reader(Filename);
        failure.clear();

        try
        {
            reader.read(builder);
        }
        catch (const ExceptionEOF&)
        {
            failure = "EOF";
        }
        catch (const ExceptionIOError& e)
        {
            failure = e.what();
        }

        return builder.calls();
    }

    // The header of a version, then the body, plain for version 1 and as LZ4 blocks otherwise.
    void write_file(const std::uint16_t version, const Bytes& body)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
        // The length 11 leaves out the literal's terminating zero.
        file.write("BINARYCURVE", 11);
        file.write(version);

        if (version == 1)
            file.write(body.m_bytes.data(), body.m_bytes.size());
        else
        {
            // The adapter is declared after the file, so it is destroyed first, while the file is
            // still open.
            LZ4CompressedWriterAdapter writer(file);
            writer.write(body.m_bytes.data(), body.m_bytes.size());
        }
    }

    // A linear curve object of one curve of two vertices, and its calls.
    Bytes make_small_object()
    {
        // 73 bytes: 1 for the basis, 4 for the curve count, 4 for the vertex count, then 2 x 32
        // for the values. These are grouped by kind, with both positions first, then both widths,
        // both opacities and both colors.
        return Bytes().u8(1).u32(1).u32(2)
            .f32s({ 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f })
            .f32s({ 0.5f, 0.25f })
            .f32s({ 1.0f, 0.75f })
            .f32s({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f });
    }

    // "object 1 1" is the basis followed by the curve count. Reals have nine significant digits,
    // enough to tell any two floats apart, which is why 0.1f appears as 0.100000001.
    const char* SmallObjectCalls =
        "object 1 1\ncurve\nv 1 2 3\nv 4 5 6\nw 0.5\nw 0.25\no 1\no 0.75\n"
        "c 0.100000001 0.200000003 0.300000012\nc 0.400000006 0.5 0.600000024\nend curve\nend object\n";

    TEST_CASE(GetCurveBasisName_GivenEachValue_ReturnsItsName)
    {
        // Values 1 to 4 have names; 0 and 5 are the nearest values on either side and must give
        // "unknown".
        static const char* Names[] = { "unknown", "linear", "bezier", "b-spline", "catmull-rom", "unknown" };

        for (std::uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(Names[i], std::string(get_curve_basis_name(static_cast<CurveBasis>(i))));
    }

    TEST_CASE(Write_GivenOneBezierCurveOf4Vertices_WritesHeaderAndOneBlockOf137Bytes)
    {
        // The 137 bytes are 1 for the basis, 4 for the curve count, 4 for the vertex count and 4 x
        // 32 for the vertices, each having eight floats.
        MemoryCurveObject object;
        object.m_basis = CurveBasis::Bezier;
        object.m_curves.push_back(make_curve(4, 0.0f));
        write_objects({ object });

        const std::vector<std::uint8_t> contents = read_bytes(Filename);
        // The header takes 13 bytes and the two block sizes 16, so the reads below reach up to
        // offset 28.
        ASSERT_TRUE(contents.size() > 29);

        EXPECT_EQ(0, std::memcmp("BINARYCURVE", contents.data(), 11));
        EXPECT_EQ(2, contents[11] | (contents[12] << 8));

        std::uint64_t raw_size, packed_size;
        std::memcpy(&raw_size, &contents[13], 8);
        std::memcpy(&packed_size, &contents[21], 8);
        EXPECT_EQ(137, raw_size);
        // Equality means that the file ends with the first block: a second one would make it
        // longer.
        EXPECT_EQ(contents.size(), 29 + packed_size);
    }

    TEST_CASE(Read_GivenHeaderOnly_CallsNothing)
    {
        for (const std::uint16_t version : { 1, 2 })
        {
            // With no body, the file ends where an object could begin, which is a normal end and
            // not an error.
            write_file(version, Bytes());

            std::string failure;
            EXPECT_EQ("", read_file(failure));
            EXPECT_EQ("", failure);
        }
    }

    TEST_CASE(Read_GivenEitherVersion_DeliversAllPositionsOfACurveBeforeItsWidths)
    {
        for (const std::uint16_t version : { 1, 2 })
        {
            // The same body must give the same calls whether it is stored plain or compressed.
            write_file(version, make_small_object());

            std::string failure;
            EXPECT_EQ(SmallObjectCalls, read_file(failure));
            EXPECT_EQ("", failure);
        }
    }

    // Several objects through one writer, empty curves, and a curve larger than
    // a compressed block.
    TEST_CASE(RoundTrip_GivenSeveralCurveObjects_PreservesEveryValueInOrder)
    {
        MemoryCurveObject first;
        first.m_basis = CurveBasis::Bezier;
        first.m_curves = { make_curve(4, 0.5f), make_curve(0, 0.0f), make_curve(2, -7.0f) };

        MemoryCurveObject second;
        second.m_basis = CurveBasis::CatmullRom;
        // 10000 vertices of 32 bytes make 320000 bytes, more than the 262155 that a block may
        // hold, so the reader has to join this curve from several blocks.
        second.m_curves = { make_curve(10000, 0.125f) };

        MemoryCurveObject third;
        third.m_basis = CurveBasis::Linear;

        write_objects({ first, second, third });

        std::string failure;
        const std::string calls = read_file(failure);
        EXPECT_EQ("", failure);
        EXPECT_TRUE(first.expected_calls() + second.expected_calls() + third.expected_calls() == calls);
    }

    TEST_CASE(Read_GivenFaultyFile_ThrowsAndHandsNothingOn)
    {
        // Version 1 stores the body plain, so each row's bytes reach the object parser exactly as
        // written here.
        const Bytes header = Bytes().text("BINARYCURVE").u16(1);
        const Bytes valid = Bytes().append(header).append(make_small_object());

        static const char* IOError = "i/o error";

        // "EOF" is expected where the file ends before the first byte of the signature or version,
        // the i/o error where it ends partway through one. After that, the end is accepted only in
        // front of a basis: "end after a basis" stops cleanly between two fields and is still an
        // i/o error.
        const struct { const char* m_case; Bytes m_bytes; const char* m_failure; } Rows[] =
        {
            { "empty file", Bytes(), "EOF" },
            { "short signature", Bytes().text("BINARYCURV"), IOError },
            { "wrong signature", Bytes().text("BINARYCURVX").u16(1), "invalid binarycurve format signature" },
            { "no version", Bytes().text("BINARYCURVE"), "EOF" },
            { "half a version", Bytes().text("BINARYCURVE").u8(1), IOError },
            { "version 3", Bytes().text("BINARYCURVE").u16(3), "unknown binarycurve format version" },
            { "basis 0", Bytes().append(valid).u8(0).u32(0), IOError },
            { "basis 5", Bytes().append(valid).u8(5).u32(0), IOError },
            { "end after a basis", Bytes().append(valid).u8(1), IOError },
            { "end inside a curve count", Bytes().append(valid).u8(1).u16(0), IOError },
            { "end before an announced curve", Bytes().append(valid).u8(1).u32(2).u32(0), IOError },
            { "huge curve count", Bytes().append(valid).u8(1).u32(0xFFFFFFFF), IOError },
            { "huge vertex count", Bytes().append(valid).u8(1).u32(1).u32(0xFFFFFFFF).f32s({ 0.0f, 0.0f, 0.0f }), IOError },
        };

        for (const auto& row : Rows)
        {
            write_bytes(Filename, row.m_bytes.m_bytes);

            std::string failure;
            const std::string calls = read_file(failure);
            // The case name is put on both sides so that a failed comparison tells which row it
            // came from.
            EXPECT_EQ(std::string(row.m_case) + ": " + row.m_failure, std::string(row.m_case) + ": " + failure);
            // Rows built on the valid object also expect an empty log, so the reader may not
            // deliver an object before it has checked what follows.
            EXPECT_EQ("", calls);
        }

        // A file cut anywhere inside its last object, plain or compressed.
        const Bytes body = Bytes().append(make_small_object()).append(make_small_object());
        // The body has 2 x 73 = 146 bytes, so the sizes run from 74, one byte into the second
        // object, to 145, one byte short of its end.
        for (std::size_t size = body.m_bytes.size() / 2 + 1; size < body.m_bytes.size(); ++size)
        {
            for (const std::uint16_t version : { 1, 2 })
            {
                Bytes cut;
                cut.m_bytes.assign(body.m_bytes.begin(), body.m_bytes.begin() + size);
                // For version 2 the cut is made before compression. The block itself is intact and
                // the error has to come from parsing the object.
                write_file(version, cut);

                std::string failure;
                const std::string calls = read_file(failure);
                EXPECT_EQ(IOError, failure);
                EXPECT_EQ("", calls);
            }
        }
    }

    TEST_CASE(Read_GivenCutCompressedBlock_ThrowsAndHandsNothingOn)
    {
        write_file(2, Bytes().append(make_small_object()).append(make_small_object()));

        std::vector<std::uint8_t> contents = read_bytes(Filename);
        // Here the compressed data itself is one byte shorter than its block announces, unlike the
        // cuts made before compression in the previous test.
        contents.pop_back();
        write_bytes(Filename, contents);

        RecordingCurveBuilder builder;
        BinaryCurveFileReader reader(Filename);
        EXPECT_EXCEPTION(ExceptionIOError, reader.read(builder));
        EXPECT_EQ("", builder.calls());
    }

    // Blocks are bounded by what the writer makes and by the rest of the file, before
    // anything is allocated for them.
    TEST_CASE(Read_GivenBlockClaimingMoreThanWriterMakesOrFileHolds_ThrowsNamingTheSizes)
    {
        // The version's two bytes are appended as characters, since a zero byte inside a literal
        // would end the string there.
        const std::string header = std::string("BINARYCURVE") + '\x02' + '\0';

        // The rows pass one check more each time. 262156 is one byte over the limit; 262155 is
        // allowed but has only 10 of its 2000 packed bytes; the last row has them all and fails in
        // decompression.
        const struct { std::uint64_t m_raw; std::uint64_t m_packed; std::size_t m_present; const char* m_failure; } Rows[] =
        {
            { 262156, 2000, 2000, "compressed block of 262156 bytes, larger than the 262155 bytes that the format's blocks hold" },
            { 104857600, 420000, 420000, "compressed block of 104857600 bytes, larger than the 262155 bytes that the format's blocks hold" },
            { 262155, 2000, 10, "truncated compressed block: 2000 bytes announced, 10 left in the file" },
            { 262155, 2000, 2000, "corrupted compressed block" },
        };

        for (const auto& row : Rows)
        {
            write_bytes(Filename, make_lz4_block_claim(header, row.m_raw, row.m_packed, row.m_present));

            std::string failure;
            const std::string calls = read_file(failure);
            EXPECT_EQ(row.m_failure, failure);
            EXPECT_EQ("", calls);
        }
    }

    TEST_CASE(Read_GivenMissingFile_ThrowsIOError)
    {
        RecordingCurveBuilder builder;
        // The constructor stands outside the expectation: opening the file, and failing to, is
        // left to read().
        BinaryCurveFileReader reader("unit tests/outputs/test_binarycurvefile_missing.binarycurve");
        EXPECT_EXCEPTION(ExceptionIOError, reader.read(builder));
    }

    TEST_CASE(Write_GivenCurveObjectItsReaderWouldRefuse_ThrowsAndWritesNothingOfIt)
    {
        MemoryCurveObject valid;
        valid.m_basis = CurveBasis::Linear;
        valid.m_curves = { make_curve(2, 1.0f) };

        // A copy of the valid object, so the basis is the only reason for a refusal.
        MemoryCurveObject unknown_basis = valid;
        unknown_basis.m_basis = static_cast<CurveBasis>(0);

        {
            BinaryCurveFileWriter writer(Filename);
            writer.write(MemoryCurveWalker(valid));
            // The refusal must come before any byte of the object is stored. The writer stays
            // usable, and closing it leaves a file with just the first object.
            EXPECT_EXCEPTION(ExceptionIOError, writer.write(MemoryCurveWalker(unknown_basis)));
            writer.close();
        }

        std::string failure;
        EXPECT_EQ(valid.expected_calls(), read_file(failure));
        EXPECT_EQ("", failure);
    }

    TEST_CASE(Writer_GivenNoWrite_CreatesNoFile)
    {
        const char* filename = "unit tests/outputs/test_binarycurvefile_unwritten.binarycurve";
        // Removes what an earlier run may have left; the result is ignored because the file need
        // not exist.
        std::remove(filename);

        {
            BinaryCurveFileWriter writer(filename);
            // Closing a writer that has written nothing must neither fail nor create the file.
            writer.close();
        }

        std::FILE* file = std::fopen(filename, "rb");
        EXPECT_TRUE(file == nullptr);
        if (file)
            std::fclose(file);
    }

    TEST_CASE(Write_GivenFileThatCannotBeCreated_ThrowsIOError)
    {
        MemoryCurveObject object;
        object.m_basis = CurveBasis::Linear;

        // Construction succeeds even with a bad path, because the file is created by the first
        // write. An object without curves is enough to trigger it.
        BinaryCurveFileWriter writer("unit tests/outputs/no such directory/test.binarycurve");
        EXPECT_EXCEPTION(ExceptionIOError, writer.write(MemoryCurveWalker(object)));
    }
}
