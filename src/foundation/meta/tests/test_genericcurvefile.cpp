#include "foundation/core/exceptions/exceptionunsupportedfileformat.h"
#include "foundation/curve/genericcurvefilereader.h"
#include "foundation/curve/genericcurvefilewriter.h"
#include "foundation/meta/tests/curvetestutils.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/test.h"

#include <limits>
#include <string>

using namespace foundation;
using namespace foundation::curve_test;

TEST_SUITE(Foundation_Curve_GenericCurveFile)
{
    MemoryCurveObject make_object()
    {
        MemoryCurveObject::Vertex a, b;
        a.m_position = Vector3f(0.0f, 1.0f, 2.0f);
        a.m_width = 0.5f;
        a.m_opacity = 0.25f;
        a.m_color = Color3f(1.0f, 0.5f, 0.0f);
        b.m_position = Vector3f(3.0f, 4.0f, 5.0f);
        b.m_width = 0.125f;
        b.m_opacity = 1.0f;
        b.m_color = Color3f(0.0f, 0.5f, 1.0f);

        MemoryCurveObject object;
        object.m_basis = CurveBasis::Linear;
        object.m_curves = { { a, b } };
        return object;
    }

    std::string read_calls(const std::string& filename, const float width = 1.0f, const std::size_t basis = 1)
    {
        RecordingCurveBuilder builder;
        GenericCurveFileReader reader(filename.c_str(), width, basis);
        reader.read(builder);
        return builder.calls();
    }

    std::string unsupported_format_message(const std::string& filename)
    {
        try
        {
            read_calls(filename);
        }
        catch (const ExceptionUnsupportedFileFormat& e)
        {
            return e.what();
        }
        return "";
    }

    TEST_CASE(RoundTrip_GivenBinaryCurveExtensionInAnyCase_UsesBinaryCurveFormat)
    {
        const MemoryCurveObject object = make_object();

        for (const char* filename : { "unit tests/outputs/test_genericcurvefile.binarycurve",
                                      "unit tests/outputs/test_genericcurvefile_upper.BINARYCURVE" })
        {
            {
                GenericCurveFileWriter writer(filename);
                writer.write(MemoryCurveWalker(object));
                writer.close();
            }

            EXPECT_EQ("BINARYCURVE", file_test::read_file(filename).substr(0, 11));
            EXPECT_EQ(object.expected_calls(), read_calls(filename));
        }
    }

    TEST_CASE(Read_GivenMitsHairExtensionInAnyCase_UsesHairReaderWithWidthAndBasis)
    {
        const char* filename = "unit tests/outputs/test_genericcurvefile_mixed.MitsHair";
        file_test::write_bytes(filename,
            Bytes().text("BINARY_HAIR").u32(3).f32s({ 1, 2, 3, 4, 5, 6, std::numeric_limits<float>::infinity() }).m_bytes);

        EXPECT_EQ(
            "object 1 0\ncurve\n"
            "v 1 2 3\nw 0.75\no 1\nc 0.200000003 0 0.699999988\n"
            "v 4 5 6\nw 0.75\no 1\nc 0.200000003 0 0.699999988\n"
            "end curve\ncurve\nend object\n",
            read_calls(filename, 0.75f, 1));

        // The same strand is too short for a cubic basis.
        EXPECT_EQ("object 3 0\ncurve\nend object\n", read_calls(filename, 0.75f, 3));
    }

    TEST_CASE(Read_GivenUnknownOrMissingExtension_ThrowsNamingFile)
    {
        const std::string Prefix = "could not determine the format of this file, or this format is unsupported: ";

        EXPECT_EQ(Prefix + "hair.ply", unsupported_format_message("hair.ply"));
        EXPECT_EQ(Prefix + "hair", unsupported_format_message("hair"));
        EXPECT_EQ(Prefix + "curves.binarycurve/hair", unsupported_format_message("curves.binarycurve/hair"));
    }

    TEST_CASE(Writer_GivenExtensionOtherThanBinaryCurve_ThrowsFromConstructor)
    {
        for (const char* filename : { "unit tests/outputs/test_genericcurvefile.MitsHair",
                                      "unit tests/outputs/test_genericcurvefile.obj",
                                      "unit tests/outputs/test_genericcurvefile" })
        {
            EXPECT_EXCEPTION(ExceptionUnsupportedFileFormat,
            {
                GenericCurveFileWriter writer(filename);
            });
        }
    }
}
