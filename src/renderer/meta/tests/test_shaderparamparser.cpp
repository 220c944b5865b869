/*
 * Checks how text such as "float 1.0" is split into a type keyword and its values. The constructor
 * reads the keyword and throws when it knows none; the caller then picks the parse method that
 * fits param_type(). A parser moves forward through its text, so a second parse call goes on where
 * the first one stopped. Bad input of either kind raises ExceptionOSLParamParseError.
 */
#include "renderer/modeling/shadergroup/shaderparamparser.h"

#include "foundation/utility/test.h"

#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_ShaderParamParser)
{
    TEST_CASE(ShaderParamParser3Values)
    {
        float r, g, b;

        {
            ShaderParamParser parser("color 1.0");
            EXPECT_EQ(OSLParamTypeColor, parser.param_type());
            // The last argument lets a single number stand for all three, so "1.0" gives 1, 1, 1.
            // It is off unless passed.
            parser.parse_three_values<float>(r, g, b, true);
            EXPECT_EQ(1.0f, r);
            EXPECT_EQ(1.0f, g);
            EXPECT_EQ(1.0f, b);
        }

        {
            ShaderParamParser parser("color 1.0 0.5 0.0");
            EXPECT_EQ(OSLParamTypeColor, parser.param_type());
            // With three numbers present the same flag changes nothing, and each variable gets its
            // own number.
            parser.parse_three_values<float>(r, g, b, true);
            EXPECT_EQ(1.0f, r);
            EXPECT_EQ(0.5f, g);
            EXPECT_EQ(0.0f, b);
        }
    }

    TEST_CASE(ShaderParamParser1Value)
    {
        ShaderParamParser parser("float 1.0");
        EXPECT_EQ(OSLParamTypeFloat, parser.param_type());
        EXPECT_EQ(1.0f, parser.parse_one_value<float>());
    }

    TEST_CASE(ShaderParamParserString)
    {
        ShaderParamParser parser("string test_string");
        EXPECT_EQ("test_string", parser.parse_string_value());
    }

    TEST_CASE(ShaderParamParserEmptyString)
    {
        // A string may be empty: the keyword alone, or followed by blanks only, gives an empty
        // text and no exception. Numeric arrays differ, as the empty float array below shows.
        for (const char* text : { "string", "string ", "string      " })
        {
            ShaderParamParser parser(text);
            EXPECT_EQ("", parser.parse_string_value());
        }
    }

    TEST_CASE(ShaderParamParserStringWithSpaces)
    {
        // Everything after the keyword is one value, so a path with blanks needs no quotes, and
        // its backslashes are kept as they are.
        ShaderParamParser parser("string c:\\Some Windows Filename.tiff");
        EXPECT_EQ("c:\\Some Windows Filename.tiff", parser.parse_string_value());
    }

    TEST_CASE(ShaderParamParserFloatArray)
    {
        ShaderParamParser parser("float[] 1.0 2.0 3.0 4.0 5.0 6.0 7.0");
        EXPECT_EQ(OSLParamTypeFloatArray, parser.param_type());

        std::vector<float> values;
        parser.parse_float_array(values);
        EXPECT_EQ(7, values.size());
    }

    TEST_CASE(ShaderParamParserIntArray)
    {
        ShaderParamParser parser("int[] 1 2 3 4 5 6 7");
        EXPECT_EQ(OSLParamTypeIntArray, parser.param_type());

        std::vector<int> values;
        parser.parse_int_array(values);
        EXPECT_EQ(7, values.size());
    }

    TEST_CASE(ShaderParamParserEmptyFloatArray)
    {
        // The constructor needs only a known keyword and accepts this text. The exception comes
        // from the parse call, which wants at least one number.
        ShaderParamParser parser("float[] ");
        std::vector<float> values;
        EXPECT_EXCEPTION(ExceptionOSLParamParseError, { parser.parse_float_array(values); });
    }

    TEST_CASE(ShaderParamParserColorArray)
    {
        ShaderParamParser parser("color[] 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0");
        EXPECT_EQ(OSLParamTypeColorArray, parser.param_type());

        std::vector<float> values;
        parser.parse_float3_array(values);
        // The result is a flat list of floats, not of colors: three colors of three channels make
        // 9 entries.
        EXPECT_EQ(9, values.size());
    }

    TEST_CASE(ShaderParamParserVectorArrayWrongLength)
    {
        ShaderParamParser parser("vector[] 1.0 2.0 3.0 4.0 5.0");
        std::vector<float> values;
        // Five numbers make one vector and leave two over. The length must be a multiple of three.
        EXPECT_EXCEPTION(ExceptionOSLParamParseError, { parser.parse_float3_array(values); });
    }

    TEST_CASE(ShaderParamParserUnknownType)
    {
        // Here the constructor itself throws, so the parser has to be created inside the checked
        // block.
        EXPECT_EXCEPTION(ExceptionOSLParamParseError, { ShaderParamParser parser("unknown-type 77"); });
    }

    TEST_CASE(ShaderParamParserInvalidSyntax)
    {
        {
            // Two numbers are neither one to spread over all three variables nor a full set, so
            // the flag does not help.
            ShaderParamParser parser("color 1.0 0.5");
            float r, g, b;
            EXPECT_EXCEPTION(ExceptionOSLParamParseError, { parser.parse_three_values<float>(r, g, b, true); });
        }

        {
            ShaderParamParser parser("vector 77.0 33.2");
            float x, y, z;
            EXPECT_EXCEPTION(ExceptionOSLParamParseError, { parser.parse_three_values<float>(x, y, z); });
        }

        {
            // A number left over after the one asked for is an error by default.
            ShaderParamParser parser("float 1.0 0.5");
            EXPECT_EXCEPTION(ExceptionOSLParamParseError, { parser.parse_one_value<float>(); });
        }
    }
}

TEST_SUITE(Renderer_Modeling_ShaderParamParser_Rules)
{
    TEST_CASE(Constructor_RecognisesOnlyExactKeywords)
    {
        struct Row
        {
            const char*     m_text;
            OSLParamType    m_type;
        };

        // There is one row per keyword, and the last row adds blanks, a tab and a line break
        // around the keyword to show that they all act as separators.
        const Row rows[] =
        {
            { "color 1",            OSLParamTypeColor },
            { "color[] 1 2 3",      OSLParamTypeColorArray },
            { "float 1",            OSLParamTypeFloat },
            { "float[] 1",          OSLParamTypeFloatArray },
            { "int 1",              OSLParamTypeInt },
            { "int[] 1",            OSLParamTypeIntArray },
            { "matrix 1",           OSLParamTypeMatrix },
            { "matrix[] 1",         OSLParamTypeMatrixArray },
            { "normal 1",           OSLParamTypeNormal },
            { "normal[] 1",         OSLParamTypeNormalArray },
            { "point 1",            OSLParamTypePoint },
            { "point[] 1",          OSLParamTypePointArray },
            { "string s",           OSLParamTypeString },
            { "vector 1",           OSLParamTypeVector },
            { "vector[] 1",         OSLParamTypeVectorArray },
            { "\t float \n 1",      OSLParamTypeFloat }
        };

        for (const Row& row : rows)
            EXPECT_EQ(row.m_type, ShaderParamParser(row.m_text).param_type());

        // The keyword must match as a whole word and in lower case. "float1" is not read as
        // "float" followed by 1, "float[" is not taken for either float type, and blank text has
        // no keyword at all.
        for (const char* text : { "", "   ", "Float 1", "float1", "colour 1", "float[ 1" })
            EXPECT_EXCEPTION(ExceptionOSLParamParseError, { ShaderParamParser parser(text); });
    }

    TEST_CASE(ParseOneValue_RejectsWhatIsNotOneNumberOfTheType)
    {
        // The number must use up its whole word: "1.0f", "1,0" and "2x" begin with a readable
        // number and are still refused. A missing number is refused too.
        for (const char* text : { "float", "float 1.0f", "float 1,0", "float abc", "int 1.5", "int 2x" })
        {
            ShaderParamParser parser(text);
            // The type read must follow the keyword, because "int 1.5" would be a valid number if
            // it were read as a float.
            EXPECT_EXCEPTION(ExceptionOSLParamParseError,
            {
                if (parser.param_type() == OSLParamTypeInt)
                    parser.parse_one_value<int>();
                else parser.parse_one_value<float>();
            });
        }

        ShaderParamParser parser("float 1.0 0.5");
        // Passing false drops the check that nothing follows, which allows reading value by value.
        // The next call picks up 0.5 and, with the check back on, finds the end of the text.
        EXPECT_EQ(1.0f, parser.parse_one_value<float>(false));
        EXPECT_EQ(0.5f, parser.parse_one_value<float>());
    }

    TEST_CASE(ParseThreeValues_KeepsTheValuesReadBeforeAFailure)
    {
        // The start value -1 occurs nowhere in the text, so it shows whether z was written.
        float x = 0.0f, y = 0.0f, z = -1.0f;

        // The surplus 4 raises the exception when x and y already hold 1 and 2 but z has not been
        // stored. After a failure the outputs can thus be a mix of new and old values.
        ShaderParamParser parser("vector 1 2 3 4");
        EXPECT_EXCEPTION(ExceptionOSLParamParseError, { parser.parse_three_values<float>(x, y, z); });

        EXPECT_EQ(1.0f, x);
        EXPECT_EQ(2.0f, y);
        EXPECT_EQ(-1.0f, z);
    }

    TEST_CASE(ParseMatrixArray_AcceptsOnlyWholeMatrices)
    {
        std::string text = "matrix[]";
        // 32 numbers make two matrices of 16, returned as one flat list.
        for (int i = 0; i < 32; ++i)
            text += " 1";

        ShaderParamParser parser(text);
        std::vector<float> values;
        parser.parse_matrix_array(values);
        EXPECT_EQ(32, values.size());

        // 20 numbers are one whole matrix and four left over, which is refused.
        ShaderParamParser short_parser("matrix[] 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");
        EXPECT_EXCEPTION(ExceptionOSLParamParseError, { short_parser.parse_matrix_array(values); });
    }

    TEST_CASE(ExceptionOSLParamParseError_HasTheDefaultMessage)
    {
        // The exception carries no text of its own, so what() says nothing about the parameter.
        // Code that reports it has to add the name and value itself.
        EXPECT_EQ(std::string("foundation::Exception"), std::string(ExceptionOSLParamParseError().what()));
    }

    TEST_CASE(ParseStringValue_GivenLeadingBlanks_ReturnsTheTextAfterTheKeyword)
    {
        {
            // Blanks before the keyword, between keyword and text, and at the end are dropped,
            // while the two between "a" and "b" stay.
            ShaderParamParser parser("  string  a  b ");
            EXPECT_EQ("a  b", parser.parse_string_value());
        }

        {
            ShaderParamParser parser("  string foo");
            EXPECT_EQ("foo", parser.parse_string_value());
        }

        {
            // Tabs and line breaks count as blanks here too, and a tab may separate the keyword
            // from the text.
            ShaderParamParser parser("\t\n string\tc:\\a b.tif ");
            EXPECT_EQ("c:\\a b.tif", parser.parse_string_value());
        }
    }
}
