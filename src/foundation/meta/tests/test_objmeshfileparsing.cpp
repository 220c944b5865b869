/*
 * Feeds small OBJ texts to OBJMeshFileReader and checks what reaches the mesh builder, or which
 * error is thrown. Most cases go through read_calls, which writes the text to a file, reads it
 * back into a RecordingMeshBuilder and returns the recorded calls as text; error_line and
 * error_message wrap it and turn an exception into a value to compare. Cases that need a special
 * file, a directory or another locale drive the reader themselves. The cases share one output
 * file, so they must not run at the same time.
 */
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/mesh/objmeshfilewriter.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <clocale>
#include <cstddef>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace foundation;
using namespace foundation::mesh_test;

// How the OBJ reader turns statements into builder calls.
TEST_SUITE(Foundation_Mesh_OBJMeshFileReader_Parsing)
{
    const char* Filename = "unit tests/outputs/test_objmeshfileparsing.obj";

    // In the returned text, f, fn and ft list a face's position, normal and texture coordinate
    // indices, and fm its material slot. These are numbered from 0 within each mesh, while OBJ
    // counts from 1 over the whole file.
    std::string read_calls(const std::string& contents, const int options = 0)
    {
        file_test::write_file(Filename, contents);

        RecordingMeshBuilder builder;
        OBJMeshFileReader reader(Filename, options);
        reader.read(builder);

        return builder.calls();
    }

    // The line number of the parse error, 0 when there is none.
    template <typename ExceptionType>
    std::size_t error_line(const std::string& contents, const int options = 0)
    {
        try
        {
            read_calls(contents, options);
        }
        catch (const ExceptionType& e)
        {
            // Other exception types pass through and fail the case, so the template argument also
            // checks the type thrown.
            return e.m_line;
        }
        // Cannot be mistaken for a real line, since the reader counts lines from 1.
        return 0;
    }

    // The message of the parse error, empty when there is none.
    std::string error_message(const std::string& contents, const int options = 0)
    {
        try
        {
            // Strict face errors are expected through this function too, which requires
            // ExceptionInvalidFaceDef to be caught as an ExceptionParseError.
            read_calls(contents, options);
        }
        catch (const OBJMeshFileReader::ExceptionParseError& e)
        {
            return e.what();
        }
        return "";
    }

    // The locale case indexes this array with 0 and 1, so a mode added here is not covered there
    // until its loop and its calls array grow.
    const int BothNumberModes[] = { OBJMeshFileReader::Defaults, OBJMeshFileReader::FastNumberParsing };

    TEST_CASE(Read_GivenPositionsOnly_CallsNothing)
    {
        // A mesh begins with its first face, so positions alone produce no calls at all.
        EXPECT_EQ("", read_calls("v 1 2 3\nv 4 5 6\n"));
    }

    TEST_CASE(Read_GivenFacesBeforeAnyName_MakesOneMeshWithEmptyName)
    {
        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nend\n",
            read_calls("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"));
    }

    TEST_CASE(Read_GivenSameNameTwice_MakesOneMesh)
    {
        // Both o and g set the mesh name, and repeating the current name continues the mesh
        // instead of starting another.
        EXPECT_EQ(
            "mesh a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nf 2 1 0\nfm 0\nend\n",
            read_calls("v 0 0 0\nv 1 0 0\nv 1 1 0\no a\nf 1 2 3\ng a\nf 3 2 1\n"));
    }

    TEST_CASE(Read_GivenTwoNames_MakesTwoMeshesNumberedFromZero)
    {
        // Position 3 is used by both meshes, so it is delivered twice: as index 2 in a and as
        // index 0 in b.
        EXPECT_EQ(
            "mesh a\nv 1 0 0\nv 2 0 0\nv 3 0 0\nf 0 1 2\nfm 0\nend\n"
            "mesh b\nv 3 0 0\nv 4 0 0\nv 5 0 0\nf 0 1 2\nfm 0\nend\n",
            read_calls(
                "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\n"
                "o a\nf 1 2 3\no b\nf 3 4 5\n"));
    }

    TEST_CASE(Read_GivenQuad_DeliversOneFaceOfFourCorners)
    {
        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 0 1 2 3\nfm 0\nend\n",
            read_calls("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"));
    }

    TEST_CASE(Read_GivenAllCornerForms_DeliversMatchingIndices)
    {
        const std::string elements =
            "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n";

        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\n"
            "f 0 1 2\nfn 0 0 0\nft 0 1 2\nfm 0\nend\n",
            read_calls(elements + "f 1/1/1 2/2/1 3/3/1\n"));

        // Only elements that a face refers to are delivered, so the vt lines of the input leave no
        // trace here.
        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\nf 0 1 2\nfn 0 0 0\nfm 0\nend\n",
            read_calls(elements + "f 1//1 2//1 3//1\n"));

        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nf 0 1 2\nft 0 1 2\nfm 0\nend\n",
            read_calls(elements + "f 1/1 2/2 3/3\n"));
    }

    TEST_CASE(Read_GivenTexCoordsOnSomeCorners_DropsFaceOrThrowsWhenStrict)
    {
        const std::string contents =
            "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2//1 3/1/1\n";

        // The dropped face was the only one, so no mesh is begun either.
        EXPECT_EQ("", read_calls(contents));
        EXPECT_EQ(6, error_line<OBJMeshFileReader::ExceptionInvalidFaceDef>(
            contents, OBJMeshFileReader::StrictFaceDefinitions));
    }

    TEST_CASE(Read_GivenFaceOfTwoCorners_DropsFaceOrThrowsWhenStrict)
    {
        const std::string contents = "v 0 0 0\nv 1 0 0\nf 1 2\n";

        EXPECT_EQ("", read_calls(contents));
        EXPECT_EQ(3, error_line<OBJMeshFileReader::ExceptionInvalidFaceDef>(
            contents, OBJMeshFileReader::StrictFaceDefinitions));
    }

    TEST_CASE(Read_GivenNegativeIndices_CountsFromLastElementRead)
    {
        // With five positions read, -1 means the fifth. Positions are delivered in order of first
        // use, so 5, 4, 3 become 0, 1, 2.
        EXPECT_EQ(
            "mesh \nv 5 0 0\nv 4 0 0\nv 3 0 0\nf 0 1 2\nfm 0\nend\n",
            read_calls("v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\nf -1 -2 -3\n"));
    }

    TEST_CASE(Read_GivenIndexZeroOrBeyondElementsRead_ThrowsParseErrorWithLine)
    {
        EXPECT_EQ(4, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n"));
        // Position 3 does exist, but one line after the face: indices are checked against what has
        // been read so far.
        EXPECT_EQ(3, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nv 1 0 0\nf 1 2 3\nv 1 1 0\n"));
        EXPECT_EQ(3, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nv 1 0 0\nf -1 -2 -3\n"));
    }

    TEST_CASE(Read_GivenUnexpectedByteAfterIndex_ThrowsParseError)
    {
        EXPECT_EQ(2, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nf 1x 1 1\n"));
    }

    TEST_CASE(Read_GivenVertexWithFourNumbers_DropsW)
    {
        // Corner indices may repeat within a face; the position is still delivered once.
        EXPECT_EQ(
            "mesh \nv 1 2 3\nf 0 0 0\nfm 0\nend\n",
            read_calls("v 1 2 3 0.5\nf 1 1 1\n"));
    }

    TEST_CASE(Read_GivenVertexWithTwoNumbers_ReadsZeroForZ)
    {
        EXPECT_EQ(
            "mesh \nv 1 2 0\nf 0 0 0\nfm 0\nend\n",
            read_calls("v 1 2\nf 1 1 1\n"));
    }

    TEST_CASE(Read_GivenTooManyNumbers_ThrowsParseError)
    {
        EXPECT_EQ(2, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nv 1 2 3 4 5\n"));
        EXPECT_EQ(1, error_line<OBJMeshFileReader::ExceptionParseError>("vn 1 2 3 4\n"));
        EXPECT_EQ(1, error_line<OBJMeshFileReader::ExceptionParseError>("vt 1 2 3 4\n"));
    }

    TEST_CASE(Read_GivenCommentsBlankLinesAndUnusedStatements_SkipsThem)
    {
        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nend\n",
            read_calls(
                "# a comment\n\n   \t\nmtllib scene.mtl\ns 1\n"
                "v 0 0 0 # trailing comment\nv 1 0 0\nv 1 1 0\nl 1 2\nf 1 2 3\n"));
    }

    TEST_CASE(Read_GivenMaterials_CreatesOneSlotPerName)
    {
        // A slot is created when a face first uses the name. Runs of blanks inside a name collapse
        // to one space, so the third usemtl finds slot 0 again although its spacing differs from
        // the first.
        EXPECT_EQ(
            "mesh \nmaterial my red paint\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\n"
            "material blue\nf 0 1 2\nfm 1\nf 0 1 2\nfm 0\nend\n",
            read_calls(
                "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
                "usemtl   my  red\tpaint\nf 1 2 3\nusemtl blue\nf 1 2 3\nusemtl my red paint\nf 1 2 3\n"));
    }

    TEST_CASE(Read_GivenCarriageReturnLineFeeds_ParsesLikeLineFeeds)
    {
        // The carriage return must not end up in the name, or the mesh would not be called plain
        // "a".
        EXPECT_EQ(
            "mesh a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nend\n",
            read_calls("o a\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf 1 2 3\r\n"));
    }

    TEST_CASE(Read_GivenLastLineWithoutLineFeed_ReadsIt)
    {
        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nend\n",
            read_calls("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3"));
    }

    TEST_CASE(Read_GivenLineLongerThanLineBuffer_ReadsItWhole)
    {
        // A face of 3000 corners (over 20 KB on one line) after a long comment.
        std::string contents = "# " + std::string(10000, 'x') + "\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf";
        std::string expected_face = "f";
        // Each corner adds a space and one digit, so the face line comes to 6001 bytes; the
        // comment line before it is longer still.
        for (std::size_t i = 0; i < 3000; ++i)
        {
            contents += " " + std::to_string(i % 3 + 1);
            expected_face += " " + std::to_string(i % 3);
        }
        // Shows that reading resumes properly after the long line. No face uses this position, so
        // it is absent from the expected calls.
        contents += "\nv 2 2 2\n";

        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\n" + expected_face + "\nfm 0\nend\n",
            read_calls(contents));
    }

    TEST_CASE(Read_GivenFastNumberParsing_ReadsSameSimpleValues)
    {
        const std::string contents = "v 0.5 -1.25 3e2\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";

        EXPECT_EQ(read_calls(contents), read_calls(contents, OBJMeshFileReader::FastNumberParsing));
    }

    TEST_CASE(Read_GivenErrors_ThrowsMessageNamingLineAndFault)
    {
        const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
        const int Strict = OBJMeshFileReader::StrictFaceDefinitions;

        const struct { std::string m_contents; int m_options; const char* m_message; } Cases[] =
        {
            { "v 0 0 0\nvn 1 2 3 4\n", 0, "parse error on line 2: unexpected \"4\"" },
            { "v 0 0 0\nf 1x 1 1\n", 0, "parse error on line 2: unexpected \"x\"" },
            { "v 0 0 0\nv 1 2 3 4 5\n", 0, "parse error on line 2: vertex of 5 values (3, 4 or 6 expected)" },
            { "v 1.5.2 0 0\n", 0, "parse error on line 1: malformed number \"1.5.2\"" },
            { "v 0 0 0\nf a 1 1\n", 0, "parse error on line 2: malformed index \"a\"" },
            { Triangle + "f 0 1 2\n", 0, "parse error on line 4: position index 0 out of range (3 read so far)" },
            { Triangle + "f -4 1 2\n", 0, "parse error on line 4: position index -4 out of range (3 read so far)" },
            { Triangle + "vt 0 0\nf 1/1 4/1 2/1\n", 0, "parse error on line 5: position index 4 out of range (3 read so far)" },
            { Triangle + "vt 0 0\nf 1/1 2/2 3/1\n", 0,
              "parse error on line 5: texture coordinate index 2 out of range (1 read so far)" },
            { Triangle + "f 1//1 2//1 3//1\n", 0, "parse error on line 4: normal index 1 out of range (0 read so far)" },
            // 2^64 + 1, which a wrapping parser reads as 1.
            { Triangle + "f 18446744073709551617 2 3\n", 0,
              "parse error on line 4: position index 18446744073709551617 out of range (3 read so far)" },
            { Triangle + "f 1 2\n", Strict, "invalid face definition on line 4: fewer than 3 vertices" },
            { Triangle + "vt 0 0\nf 1/1 2 3/1\n", Strict,
              "invalid face definition on line 5: texture coordinates on only some vertices" },
            { Triangle + "vn 0 0 1\nf 1//1 2//1 3\n", Strict,
              "invalid face definition on line 5: normals on only some vertices" }
        };

        for (const auto& c : Cases)
            EXPECT_EQ(c.m_message, error_message(c.m_contents, c.m_options));
    }

    TEST_CASE(Read_GivenMalformedNumber_RefusesItInBothModes)
    {
        // Each text starts like a number or resembles one. The whole token must be refused and
        // quoted: stopping at the longest valid prefix would read "2.5x" as 2.5 and "1,5" as 1.
        const char* Numbers[] =
        {
            "3.1+e2", "1e", "1e+", "+e2", "e2", ".", "-", "+-1", "--1", "1.5.2", "1e5.5",
            "0x10", "inf", "nan", "1,5", "1d5", "2.5x"
        };

        for (const int options : BothNumberModes)
        {
            for (const char* number : Numbers)
            {
                EXPECT_EQ(
                    std::string("parse error on line 2: malformed number \"") + number + "\"",
                    error_message(std::string("v 0 0 0\nv 1 ") + number + " 0\n", options));
            }
        }
    }

    TEST_CASE(Read_GivenWellFormedNumbers_ReadsSameValuesInBothModes)
    {
        // 1e-400 is below the smallest double and becomes zero, with its sign kept as -0. The
        // comment sign directly after the last 0 ends the number without a blank.
        const std::string contents =
            "v +1.5 1. .5\nv -0.25e+2 1E3 7e-1\nv 1e-400 -1e-400 0#comment\nf 1 2 3\n";
        const std::string Expected =
            "mesh \nv 1.5 1 0.5\nv -25 1000 0.7\nv 0 -0 0\nf 0 1 2\nfm 0\nend\n";

        for (const int options : BothNumberModes)
        {
            EXPECT_EQ(Expected, read_calls(contents, options));
            // Underflow is accepted but overflow is not: a value too large for a double is an
            // error rather than infinity.
            EXPECT_EQ("parse error on line 1: number out of range \"-1e400\"", error_message("v 0 -1e400 0\n", options));
        }
    }

    TEST_CASE(Read_GivenVertexColours_ReadsPositionsAndIgnoresColours)
    {
        EXPECT_EQ(
            "mesh \nv 1 2 3\nv 4 5 6\nv 7 8 9\nf 0 1 2\nfm 0\nend\n",
            read_calls("v 1 2 3 0.5 0.25 1\nv 4 5 6 1 0 0\nv 7 8 9 0 1 0 # rgb\nf 1 2 3\n"));

        // Five values are reported as a wrong count, but a seventh is reported as an unexpected
        // token.
        EXPECT_EQ("parse error on line 1: unexpected \"7\"", error_message("v 1 2 3 4 5 6 7\n"));
    }

    TEST_CASE(Read_GivenObjectsSharingElements_NumbersEachMeshFromZero)
    {
        // Each mesh numbers positions, normals and texture coordinates separately, by first use.
        // In b, corner 4/2/2 comes first and so becomes 0 in all three lists. Mesh c uses the same
        // elements as a and must receive them again, so nothing may carry over between meshes. Its
        // second face adds position 4 alone, as index 3, and reuses the rest.
        EXPECT_EQ(
            "mesh a\nv 1 0 0\nv 2 0 0\nv 3 0 0\nvn 0 0 1\nvn 0 1 0\nvt 0.1 0\nvt 0.2 0\n"
            "f 0 1 2\nfn 0 1 0\nft 0 1 0\nfm 0\nend\n"
            "mesh b\nv 4 0 0\nv 3 0 0\nv 2 0 0\nvn 0 1 0\nvn 0 0 1\nvt 0.2 0\nvt 0.1 0\n"
            "f 0 1 2\nfn 0 1 0\nft 0 1 0\nfm 0\nend\n"
            "mesh c\nv 1 0 0\nv 2 0 0\nv 3 0 0\nvn 0 0 1\nvn 0 1 0\nvt 0.1 0\nvt 0.2 0\n"
            "f 0 1 2\nfn 0 1 0\nft 0 1 0\nfm 0\n"
            "v 4 0 0\nf 0 2 3\nfn 0 1 0\nft 0 1 0\nfm 0\nend\n",
            read_calls(
                "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nvt 0.1 0\nvt 0.2 0\nvn 0 0 1\nvn 0 1 0\n"
                "o a\nf 1/1/1 2/2/2 3/1/1\n"
                "o b\nf 4/2/2 3/1/1 2/2/2\n"
                "o c\nf 1/1/1 2/2/2 3/1/1\nf 1/1/1 3/2/2 4/1/1\n"));
    }

    TEST_CASE(Read_GivenUtf16Text_ThrowsParseError)
    {
        const std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n";

        // Little-endian with a byte order mark, big-endian without.
        std::string little_endian = "\xFF\xFE", big_endian;
        for (const char c : text)
        {
            // Each character becomes two bytes, the low one first here and the zero one first in
            // the other string. Appending characters keeps the zeros, where a C string would end
            // at the first.
            little_endian += c;
            little_endian += '\0';
            big_endian += '\0';
            big_endian += c;
        }

        for (const std::string& contents : { little_endian, big_endian })
        {
            EXPECT_EQ(
                "parse error on line 1: zero byte in the text: the file is not ASCII or UTF-8 text "
                "(UTF-16 is not supported)",
                error_message(contents));
        }
    }

    // Lines of the bound's length and beyond, their bytes left as holes of the file so
    // that they take no room on disk.
    TEST_CASE(Read_GivenLineLongerThanTheBound_ThrowsParseErrorNamingTheLine)
    {
        // The leading line feed ends the long line. The face uses positions 2 to 4, all from this
        // tail, so the expected calls prove that the text after the long line was read.
        const std::string Tail = "\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 2 3 4\n";

        struct Case
        {
            std::size_t     m_line_length;
            const char*     m_message;
        };

        // The bound itself is allowed and one byte more is not. The largest case is 16 * 64 MiB =
        // 1 GiB, far past the bound.
        const Case cases[] =
        {
            { OBJMeshFileReader::MaxLineLength, "" },
            { OBJMeshFileReader::MaxLineLength + 1, "parse error on line 2: the line is longer than 64 MiB, the most that an OBJ line may hold" },
            { 16 * OBJMeshFileReader::MaxLineLength, "parse error on line 2: the line is longer than 64 MiB, the most that an OBJ line may hold" }
        };

        for (const Case& c : cases)
        {
            file_test::write_file(Filename, "v 0 0 0\n#");
            ASSERT_EQ(0, ::truncate(Filename, static_cast<off_t>(8 + c.m_line_length)));
            // Append mode keeps the hole and writes the tail after it; opening with "wb" would
            // empty the file.
            std::FILE* file = std::fopen(Filename, "ab");
            ASSERT_NEQ(nullptr, file);
            std::fwrite(Tail.data(), 1, Tail.size(), file);
            std::fclose(file);

            RecordingMeshBuilder builder;
            std::string message;
            try
            {
                OBJMeshFileReader(Filename, 0).read(builder);
            }
            catch (const OBJMeshFileReader::ExceptionParseError& e)
            {
                message = e.what();
            }

            EXPECT_EQ(c.m_message, message);
            // The only face follows the long line, so an error there must leave the builder
            // without a single call.
            EXPECT_EQ(message.empty() ? "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nend\n" : "", builder.calls());
        }

        // The last case leaves a file with an apparent size of about 1 GiB.
        std::remove(Filename);
    }

    TEST_CASE(Read_GivenUtf8ByteOrderMark_SkipsIt)
    {
        // The last hex escape ends at v because that is not a hex digit. A text starting with f
        // here would be taken into the escape.
        EXPECT_EQ(
            "mesh \nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nend\n",
            read_calls("\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"));
    }

    TEST_CASE(Read_GivenDirectory_ThrowsIOError)
    {
        const char* Directory = "unit tests/outputs/test_objmeshfileparsing_directory.obj";
        // Does not fail when the directory is left from an earlier run. Opening a directory for
        // reading can succeed on some platforms, so the reader cannot rely on the open failing.
        boost::filesystem::create_directories(Directory);

        OBJMeshFileReader reader(Directory, 0);
        RecordingMeshBuilder builder;

        std::string message;
        try
        {
            reader.read(builder);
        }
        catch (const ExceptionIOError& e)
        {
            message = e.what();
        }

        EXPECT_EQ("is a directory", message);
    }

    // Numbers are read and written with a point in every locale. Only a machine with
    // a comma-decimal locale installed shows the difference.
    TEST_CASE(ReadAndWrite_GivenCommaDecimalLocale_UsePoint)
    {
        const char* CommaLocales[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR" };
        for (const char* name : CommaLocales)
        {
            // setlocale returns null for a locale that is not installed. If none is, the case runs
            // in the current locale.
            if (std::setlocale(LC_ALL, name) != nullptr)
                break;
        }

        mesh_test::MemoryMesh mesh;
        mesh.m_name = "m";
        mesh.m_vertices = { Vector3d(0.5, -1.25, 2.0), Vector3d(1.0, 0.0, 0.0), Vector3d(1.0, 1.0, 0.0) };
        mesh.m_faces.resize(1);
        mesh.m_faces[0].m_vertices = { 0, 1, 2 };

        {
            // The writer is closed and destroyed in this block, so the file is complete before it
            // is read below.
            OBJMeshFileWriter writer(Filename);
            writer.write(mesh_test::MemoryMeshWalker(mesh));
            writer.close();
        }

        const std::string written = file_test::read_file(Filename);

        std::string calls[2];
        for (std::size_t i = 0; i < 2; ++i)
        {
            RecordingMeshBuilder builder;
            OBJMeshFileReader reader(Filename, BothNumberModes[i]);
            reader.read(builder);
            calls[i] = builder.calls();
        }

        // The locale belongs to the whole process, so it is put back before later cases format or
        // parse numbers.
        std::setlocale(LC_ALL, "C");

        // The line feed at the front ties the match to the start of a statement. A decimal comma
        // from the locale would break it.
        EXPECT_TRUE(written.find("\nv 0.50000000000000000 -1.25000000000000000 2.00000000000000000\n") != std::string::npos);
        EXPECT_EQ("mesh m\nv 0.5 -1.25 2\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nend\n", calls[0]);
        EXPECT_EQ(calls[0], calls[1]);
    }

    TEST_CASE(Read_GivenMissingFile_ThrowsIOError)
    {
        OBJMeshFileReader reader("unit tests/inputs/no such file.obj", 0);
        RecordingMeshBuilder builder;

        // The constructor sits outside the checked block, so a missing file must be reported by
        // read and not on construction.
        EXPECT_EXCEPTION(ExceptionIOError, { reader.read(builder); });
    }
}
