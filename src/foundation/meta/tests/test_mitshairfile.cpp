/*
 * Writes small binary hair files, reads them back with MitsHairFileReader and compares the calls
 * made on a recording builder, as text, with the expected sequence. The tests share one output
 * path, so each must write its file before it reads and they must not run at the same time.
 * Failures are turned into strings, so a test can check both the error and what the builder had
 * received by then.
 */
#include "foundation/core/exceptions/exceptioneof.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/curve/mitshairfilereader.h"
#include "foundation/meta/tests/curvetestutils.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;
using namespace foundation::curve_test;
using namespace foundation::file_test;

TEST_SUITE(Foundation_Curve_MitsHairFile)
{
    const char* Filename = "unit tests/outputs/test_mitshairfile.mitshair";
    const float Inf = std::numeric_limits<float>::infinity();

    // A hair file of the given entries: a point per three floats, a strand end per infinity.
    void write_hair(const std::vector<float>& values, const std::size_t entry_count)
    {
        // The count is passed separately, so it can differ from the data. It counts entries, not
        // floats: a point is one entry although it takes three floats.
        Bytes bytes;
        bytes.text("BINARY_HAIR").u32(static_cast<std::uint32_t>(entry_count)).f32s(values);
        write_bytes(Filename, bytes.m_bytes);
    }

    // The calls the reader makes, and what it threw: "" for nothing, "EOF" for
    // ExceptionEOF, else the ExceptionIOError's message.
    std::string read_hair(const float width, const std::size_t basis, std::string& failure)
    {
        RecordingCurveBuilder builder;
        MitsHairFileReader reader(Filename, width, basis);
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

        // The calls are returned after a failure too, which lets a test check that none were made.
        return builder.calls();
    }

    // The lines of one vertex as the reader pushes it.
    std::string vertex(const char* position, const char* width = "0.5")
    {
        // The color is 0.2f and 0.7f printed with nine significant digits, enough to tell any two
        // floats apart.
        return std::string("v ") + position + "\nw " + width + "\no 1\nc 0.200000003 0 0.699999988\n";
    }

    TEST_CASE(Read_GivenNoEntry_OpensAndClosesAnEmptyObject)
    {
        write_hair({}, 0);

        std::string failure;
        // A curve is opened before any vertex is known, so the output ends with an open curve that
        // has none. The same happens after the last strand in the tests below.
        EXPECT_EQ("object 1 0\ncurve\nend object\n", read_hair(0.5f, 1, failure));
        EXPECT_EQ("", failure);
    }

    TEST_CASE(Read_GivenFileEndingAfterSignature_CallsNothing)
    {
        // A file that stops right after the signature is not an error, and not even an object is
        // opened.
        write_bytes(Filename, Bytes().text("BINARY_HAIR").m_bytes);

        std::string failure;
        EXPECT_EQ("", read_hair(0.5f, 1, failure));
        EXPECT_EQ("", failure);
    }

    TEST_CASE(Read_GivenLinearStrands_MakesOneCurvePerStrandOfAtLeastTwoPoints)
    {
        // Three points; a lone point; two points ended by negative infinity; a point after the last end.
        write_hair(
            { 1, 2, 3, 4, 5, 6, 7, 8, 9, Inf,
              10, 11, 12, Inf,
              13, 14, 15, 16, 17, 18, -Inf,
              19, 20, 21 },
            10);

        // The lone point and the point after the last end have fewer than two points each and
        // leave no trace. Ten entries are 24 floats here.
        const std::string expected =
            "object 1 0\ncurve\n" +
            vertex("1 2 3") + vertex("4 5 6") + vertex("7 8 9") + "end curve\ncurve\n" +
            vertex("13 14 15") + vertex("16 17 18") + "end curve\ncurve\n" +
            "end object\n";

        std::string failure;
        EXPECT_EQ(expected, read_hair(0.5f, 1, failure));
        EXPECT_EQ("", failure);
    }

    TEST_CASE(Read_GivenCubicStrands_PushesWholeSegments)
    {
        // Point i lies at (i, 0, 0), so positions read as indices. Six Bezier points give 0 1 2,
        // then mid(2, 3) = 2.5, 3 and 4, then the closing 5. With seven points the last segment
        // stays incomplete, so point 5 is left out and 6 closes the curve.
        static const struct { std::size_t m_basis; std::size_t m_point_count; const char* m_positions; } Rows[] =
        {
            // Bezier: P0 P1 P2, then mid(P2k, P2k+1), P2k+1, P2k+2 per further segment; the last point closes.
            { 2, 3, "" },
            { 2, 4, "0 0 0|1 0 0|2 0 0|3 0 0" },
            { 2, 5, "0 0 0|1 0 0|2 0 0|4 0 0" },
            { 2, 6, "0 0 0|1 0 0|2 0 0|2.5 0 0|3 0 0|4 0 0|5 0 0" },
            { 2, 7, "0 0 0|1 0 0|2 0 0|2.5 0 0|3 0 0|4 0 0|6 0 0" },
            { 2, 8, "0 0 0|1 0 0|2 0 0|2.5 0 0|3 0 0|4 0 0|4.5 0 0|5 0 0|6 0 0|7 0 0" },
            // B-spline and Catmull-Rom: the strand's points.
            { 3, 3, "" },
            { 3, 5, "0 0 0|1 0 0|2 0 0|3 0 0|4 0 0" },
            { 4, 4, "0 0 0|1 0 0|2 0 0|3 0 0" },
            // Unknown bases drop every strand.
            { 0, 6, "" },
            { 5, 6, "" },
        };

        for (const auto& row : Rows)
        {
            std::vector<float> values;
            for (std::size_t i = 0; i < row.m_point_count; ++i)
                values.insert(values.end(), { static_cast<float>(i), 0.0f, 0.0f });
            values.push_back(Inf);
            // The infinity that ends the strand is an entry as well, hence the added one.
            write_hair(values, row.m_point_count + 1);

            std::string expected = "object " + std::to_string(row.m_basis) + " 0\ncurve\n";
            if (row.m_positions[0] != '\0')
            {
                std::string positions = row.m_positions;
                for (std::size_t begin = 0; begin != std::string::npos; )
                {
                    const std::size_t end = positions.find('|', begin);
                    // At the last piece, end is npos and substr() takes the rest. The temporary
                    // string lives until vertex() has returned.
                    expected += vertex(positions.substr(begin, end == std::string::npos ? end : end - begin).c_str(), "2");
                    begin = end == std::string::npos ? end : end + 1;
                }
                expected += "end curve\ncurve\n";
            }
            expected += "end object\n";

            std::string failure;
            EXPECT_EQ(expected, read_hair(2.0f, row.m_basis, failure));
            EXPECT_EQ("", failure);
        }
    }

    TEST_CASE(Read_GivenFaultyFile_ThrowsAndHandsNothingOn)
    {
        const std::vector<float> strand = { 1, 2, 3, 4, 5, 6, Inf };

        // The strand holds three entries, so a count of 4 asks for one more than the file has. The
        // huge count must fail in the same way, at the end of the data.
        const struct { const char* m_case; Bytes m_bytes; const char* m_failure; } Rows[] =
        {
            { "empty file", Bytes(), "EOF" },
            { "short signature", Bytes().text("BINARY_HAI"), "i/o error" },
            { "wrong signature", Bytes().text("BINARY_HAIX").u32(0), "invalid mitshair format signature" },
            { "half a count", Bytes().text("BINARY_HAIR").u16(0), "i/o error" },
            { "entries missing", Bytes().text("BINARY_HAIR").u32(4).f32s(strand), "i/o error" },
            { "point cut", Bytes().text("BINARY_HAIR").u32(4).f32s(strand).f32s({ 7, 8 }), "i/o error" },
            { "huge count", Bytes().text("BINARY_HAIR").u32(0xFFFFFFFF).f32s(strand), "i/o error" },
        };

        for (const auto& row : Rows)
        {
            write_bytes(Filename, row.m_bytes.m_bytes);

            std::string failure;
            const std::string calls = read_hair(0.5f, 1, failure);
            // The case name is put before both strings so that a mismatch tells which row failed.
            EXPECT_EQ(std::string(row.m_case) + ": " + row.m_failure, std::string(row.m_case) + ": " + failure);
            // Some rows contain a complete strand before the fault, so the reader has to read the
            // whole file before it calls the builder.
            EXPECT_EQ("", calls);
        }
    }

    TEST_CASE(Read_GivenMissingFile_ThrowsIOError)
    {
        RecordingCurveBuilder builder;
        // The constructor runs outside the expectation, so the error has to come from read().
        MitsHairFileReader reader("unit tests/outputs/test_mitshairfile_missing.mitshair", 1.0f, 1);
        EXPECT_EXCEPTION(ExceptionIOError, reader.read(builder));
    }
}
