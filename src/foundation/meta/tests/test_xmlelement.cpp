/*
 * Checks the text that XMLElement writes through a C file and a shared Indenter, and the helpers
 * that escape text and decide whether XML can hold it. The writing cases keep their elements in an
 * inner block, so that the destructors run before the file is closed and read back.
 */
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/indenter.h"
#include "foundation/utility/test.h"
#include "foundation/utility/xmlelement.h"

#include <cstdio>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_XMLElement)
{
    const char* Filename = "unit tests/outputs/test_xmlelement.xml";

    TEST_CASE(Write_GivenNestedElements_IndentsChildrenAndClosesAtOpeningLevel)
    {
        std::FILE* file = std::fopen(Filename, "wt");
        ASSERT_TRUE(file != nullptr);

        {
            Indenter indenter(4);
            // Not closed by hand: root is destroyed last, as it was declared first, and its
            // destructor writes the closing tag after both children.
            XMLElement root("root", file, indenter);
            root.add_attribute("count", 2);
            root.write(XMLElement::ElementContent);

            XMLElement text("text", file, indenter);
            text.write(XMLElement::TextContent);
            // Goes straight to the file between write() and close(). With TextContent no line
            // break or indentation is added around it, as either would become part of the text.
            std::fputs("body", file);
            text.close();

            XMLElement empty("empty", file, indenter);
            empty.add_attribute("a", "1");
            empty.add_attribute("b", "2");
            empty.write(XMLElement::NoContent);
        }

        std::fclose(file);

        EXPECT_EQ(
            "<root count=\"2\">\n"
            "    <text>body</text>\n"
            "    <empty a=\"1\" b=\"2\" />\n"
            "</root>\n",
            file_test::read_file(Filename));
    }

    TEST_CASE(Close_GivenElementNotOpened_WritesNothing)
    {
        std::FILE* file = std::fopen(Filename, "wt");
        ASSERT_TRUE(file != nullptr);

        {
            Indenter indenter(4);
            XMLElement element("element", file, indenter);
            // Neither a close() before write() nor one after an element without content may add
            // output: one line is expected in all.
            element.close();
            element.write(XMLElement::NoContent);
            element.close();
        }

        std::fclose(file);

        EXPECT_EQ("<element />\n", file_test::read_file(Filename));
    }

    TEST_CASE(Escape_GivenWhiteSpaceAParserWouldNormalise_WritesCharacterReferences)
    {
        // A parser turns a carriage return into a line feed, and in attribute values also tabs and
        // line feeds into spaces. Hence text escapes only the first, attributes all three.
        EXPECT_EQ("a&lt;b&amp;c&#13;\n\td", escape_xml_text("a<b&c\r\n\td"));
        EXPECT_EQ("&quot;a&#9;b&#10;c&#13;d&quot;", escape_xml_attribute("\"a\tb\nc\rd\""));
    }

    TEST_CASE(IsValidXMLText_GivenTexts_AcceptsWhatXMLCanHold)
    {
        struct Row
        {
            const char* text;
            bool        valid;
        };

        // The literal "a\x01" "b" is split because a hexadecimal escape takes in every hex digit
        // that follows, and b is one.
        const Row rows[] =
        {
            { "",                           true },
            { "plain \t\r\n<&>\"'",         true },
            { "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true },     // 2-, 3- and 4-byte forms
            { "\xEF\xBF\xBD",                true },     // U+FFFD
            { "a\x01" "b",                 false },    // control character
            { "\x1F",                        false },
            { "\xC3",                        false },    // cut sequence
            { "\xC3\x28",                    false },    // bad continuation
            { "\x80",                        false },    // continuation without lead
            { "\xC0\xAF",                    false },    // overlong
            { "\xED\xA0\x80",                false },    // surrogate
            { "\xEF\xBF\xBE",                false },    // U+FFFE
            { "\xF4\x90\x80\x80",            false },    // past U+10FFFF
            { "\xFF",                        false }
        };

        for (const Row& row : rows)
            EXPECT_EQ(row.valid, is_valid_xml_text(row.text));
    }
}
