#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using namespace foundation;
using namespace foundation::mesh_test;

// How the OBJ reader turns statements into builder calls.
TEST_SUITE(Foundation_Mesh_OBJMeshFileReader_Parsing)
{
    const char* Filename = "unit tests/outputs/test_objmeshfileparsing.obj";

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
            return e.m_line;
        }
        return 0;
    }

    TEST_CASE(Read_GivenPositionsOnly_CallsNothing)
    {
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
        EXPECT_EQ(
            "mesh a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\nf 2 1 0\nfm 0\nend\n",
            read_calls("v 0 0 0\nv 1 0 0\nv 1 1 0\no a\nf 1 2 3\ng a\nf 3 2 1\n"));
    }

    TEST_CASE(Read_GivenTwoNames_MakesTwoMeshesNumberedFromZero)
    {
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
        EXPECT_EQ(
            "mesh \nv 5 0 0\nv 4 0 0\nv 3 0 0\nf 0 1 2\nfm 0\nend\n",
            read_calls("v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\nf -1 -2 -3\n"));
    }

    TEST_CASE(Read_GivenIndexZeroOrBeyondElementsRead_ThrowsParseErrorWithLine)
    {
        EXPECT_EQ(4, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n"));
        EXPECT_EQ(3, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nv 1 0 0\nf 1 2 3\nv 1 1 0\n"));
        EXPECT_EQ(3, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nv 1 0 0\nf -1 -2 -3\n"));
    }

    TEST_CASE(Read_GivenUnexpectedByteAfterIndex_ThrowsParseError)
    {
        EXPECT_EQ(2, error_line<OBJMeshFileReader::ExceptionParseError>("v 0 0 0\nf 1x 1 1\n"));
    }

    TEST_CASE(Read_GivenVertexWithFourNumbers_DropsW)
    {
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
        EXPECT_EQ(
            "mesh \nmaterial my red paint\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\nfm 0\n"
            "material blue\nf 0 1 2\nfm 1\nf 0 1 2\nfm 0\nend\n",
            read_calls(
                "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
                "usemtl   my  red\tpaint\nf 1 2 3\nusemtl blue\nf 1 2 3\nusemtl my red paint\nf 1 2 3\n"));
    }

    TEST_CASE(Read_GivenCarriageReturnLineFeeds_ParsesLikeLineFeeds)
    {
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
        for (std::size_t i = 0; i < 3000; ++i)
        {
            contents += " " + std::to_string(i % 3 + 1);
            expected_face += " " + std::to_string(i % 3);
        }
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

    TEST_CASE(Read_GivenMissingFile_ThrowsIOError)
    {
        OBJMeshFileReader reader("unit tests/inputs/no such file.obj", 0);
        RecordingMeshBuilder builder;

        EXPECT_EXCEPTION(ExceptionIOError, { reader.read(builder); });
    }
}
