/*
 * Exercises a parser for IES photometric files, from single steps up to whole files. The step
 * tests call reset(), which loads the first line into m_line and sets the line counter, then drive
 * the parsing methods by hand, with m_line as the state they share. The whole-file tests call
 * parse() on sample files or on text built by FileText, and compare the values read or the exact
 * exception text. The last two tests cover number parsing under a different global locale and a
 * tilted type A file.
 */
#include "foundation/utility/iesparser.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <cstddef>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Iesparser)
{
    TEST_CASE(ReadLine_IgnoreEmptyLines)
    {
        std::istringstream input(" \n\t\t\r\n    \nline1\n  \tline2  ");
        IESParser parser;
        parser.m_ignore_empty_lines = true;

        // reset() already reads a line, so m_ignore_empty_lines has to be set before it.
        parser.reset(input);
        EXPECT_EQ("line1", parser.m_line);
        EXPECT_EQ(4, parser.m_line_counter);

        parser.read_trimmed_line(input);
        EXPECT_EQ("line2", parser.m_line);
        EXPECT_EQ(5, parser.m_line_counter);
    }

    TEST_CASE(ReadLine_DoNotIgnoreEmptyLines)
    {
        std::istringstream input(" \tline1\n \t \nline2");
        IESParser parser;
        parser.m_ignore_empty_lines = false;

        parser.reset(input);
        EXPECT_EQ("line1", parser.m_line);
        EXPECT_EQ(1, parser.m_line_counter);

        parser.read_trimmed_line(input);
        EXPECT_EQ("", parser.m_line);
        EXPECT_EQ(2, parser.m_line_counter);

        parser.read_trimmed_line(input);
        EXPECT_EQ("line2", parser.m_line);
        EXPECT_EQ(3, parser.m_line_counter);
    }

    TEST_CASE(CheckEmpty)
    {
        std::istringstream input(" \tline1\n \t \nline2");
        IESParser parser;
        parser.m_ignore_empty_lines = false;

        parser.reset(input);
        // check_empty() throws when the current line is empty and returns quietly when it holds
        // text.
        parser.check_empty(input);

        parser.read_trimmed_line(input);
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.check_empty(input));

        parser.read_trimmed_line(input);
        parser.check_empty(input);

        // The input has three lines, so this fourth read runs into the end, which check_empty()
        // treats like an empty line.
        parser.read_trimmed_line(input);
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.check_empty(input));
    }

    TEST_CASE(ParseFormat)
    {
        // A first line that matches no known header is not an error: it selects format 1.
        const struct { const char* m_input; int m_format; } Rows[] =
        {
            { "IESNA91\n", 2 },
            { "IESNA:LM-63-1995\n", 3 },
            { "IESNA:LM-63-2002\n", 4 },
            { "Some string\n", 1 }
        };

        IESParser parser;

        for (const auto& row : Rows)
        {
            std::istringstream input(row.m_input);
            parser.reset(input);
            parser.parse_format_version(input);
            EXPECT_EQ(row.m_format, parser.m_format);
        }
    }

    TEST_CASE(ParseKeywords)
    {
        // The calls below consume these lines in step, so adding or moving a line shifts what they
        // see. Blanks, tabs and the carriage return around some lines are there to be trimmed.
        std::istringstream input(
            "[KEYWORD] Value\n"
            "1986 standard allows any text in keywords section\n"
            "TILT=NONE\n"
            "[MANUFAC] Manufac is required by 1991 and 2002\n"
            "[TEST]\t   \tTest is required by 1991 and 2002\n"
            "   [ISSUEDATE] Issue date is required by 2002   \n"
            "[TESTLAB] Testlab is required by 2002\r\n"
            "\t[_USER]  User       \n"
            "\t[MORE]   More       \n"
            "\t[MORE]   More       \n"
            "[BAD] BadNot a [keyword] - value pair[KEYWORD] Duplicate value\n");

        IESParser parser;

        parser.reset(input);
        // The format is set by hand because parse_format_version() is not called here. The 1986
        // format is needed for the free text on the second line. After parse_keywords_and_tilt(),
        // m_line holds the [MANUFAC] line that follows TILT.
        parser.m_format = IESParser::IESNA86;
        parser.parse_keywords_and_tilt(input);

        // At this point just [KEYWORD] has been stored, which is enough for the 1995 format: it
        // requires neither TEST nor MANUFAC.
        parser.m_format = IESParser::IESNA95;
        parser.check_required_keywords();

        parser.m_format = IESParser::IESNA91;
        // parse_keyword_line() works on the string it is given and does not advance the input, so
        // a read has to follow before the next keyword can be parsed.
        parser.parse_keyword_line(parser.m_line);
        parser.read_trimmed_line(input);
        // MANUFAC is stored by now but TEST is not, and the 1991 format requires both.
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.check_required_keywords());

        parser.parse_keyword_line(parser.m_line);
        parser.read_trimmed_line(input);
        parser.check_required_keywords();

        parser.m_format = IESParser::IESNA02;
        parser.parse_keyword_line(parser.m_line);
        parser.read_trimmed_line(input);
        // The 2002 format also requires ISSUEDATE and TESTLAB. The first has just been stored, the
        // second is still the current line.
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.check_required_keywords());

        parser.parse_keyword_line(parser.m_line);
        parser.read_trimmed_line(input);
        parser.check_required_keywords();

        parser.parse_keyword_line(parser.m_line);
        parser.read_trimmed_line(input);
        parser.parse_keyword_line(parser.m_line);
        parser.read_trimmed_line(input);
        parser.parse_keyword_line(parser.m_line);
        parser.read_trimmed_line(input);
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse_keyword_line(parser.m_line));

        parser.read_trimmed_line(input);
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse_keyword_line(parser.m_line));

        parser.read_trimmed_line(input);
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse_keyword_line(parser.m_line));

        parser.read_trimmed_line(input);
        EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse_keyword_line(parser.m_line));

        EXPECT_EQ("Value", parser.m_keywords_dictionary.at("KEYWORD"));
        EXPECT_EQ("Manufac is required by 1991 and 2002", parser.m_keywords_dictionary.at("MANUFAC"));
        // [MORE] extends the value of the keyword before it, joined by a newline. It gets no entry
        // of its own, as the lookup of MORE below shows.
        EXPECT_EQ("User\nMore\nMore", parser.m_keywords_dictionary.at("_USER"));
        // A rejected keyword line leaves nothing behind in the dictionary.
        EXPECT_EXCEPTION(std::out_of_range, parser.m_keywords_dictionary.at("BAD"));
        EXPECT_EXCEPTION(std::out_of_range, parser.m_keywords_dictionary.at("MORE"));
    }

    TEST_CASE(ParseToVector_Empty)
    {
        IESParser parser;

        {
            std::istringstream input("");
            parser.reset(input);
            // A count of zero returns an empty vector without needing any input, so the end of the
            // stream is no error here.
            const std::vector<int> result = parser.parse_to_vector<int>(input, 0);
            EXPECT_EQ(std::vector<int>(), result);
        }

        {
            std::istringstream input("test");
            parser.reset(input);
            const std::vector<double> result = parser.parse_to_vector<double>(input, 0);
            // With a count of zero the current line is neither converted nor consumed: "test" is
            // not a number, yet it causes no exception and stays in m_line for the next step.
            EXPECT_EQ("test", parser.m_line);
            EXPECT_EQ(std::vector<double>(), result);
        }
    }

    TEST_CASE(ParseToVector_Good)
    {
        IESParser parser;

        {
            // The values of one vector may spread over several lines, with any run of blanks
            // between them. "-0" converts to the integer 0, so it matches the loop index.
            std::istringstream input("\n-0 1    2  3 \n\t4");
            parser.reset(input);
            const std::vector<int> result = parser.parse_to_vector<int>(input, 5);
            ASSERT_EQ(5, result.size());
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(i, result[i]);
        }

        {
            std::istringstream input("\n1e-1\n\n\n0.2\n\n0.3 0.4\n\n\n0.5\n\n\n");
            parser.reset(input);
            const std::vector<double> result = parser.parse_to_vector<double>(input, 5);
            ASSERT_EQ(5, result.size());
            // The expected value is computed, and 3 * 0.1 is not exactly the double nearest to
            // 0.3, so a small tolerance is needed.
            for (int i = 0; i < 5; ++i)
                EXPECT_FEQ_EPS(static_cast<double>(i + 1) * 0.1, result[i], 1.0e-14);
        }

        {
            std::istringstream input("0");
            parser.reset(input);
            const std::vector<int> result = parser.parse_to_vector<int>(input, 1);
            ASSERT_EQ(1, result.size());
            EXPECT_EQ(0, result[0]);
        }
    }

    TEST_CASE(ParseToVector_Bad)
    {
        IESParser parser;

        {
            // Four values for a count of five: the input ends before the vector is full.
            std::istringstream input("0 1 2 3");
            parser.reset(input);
            EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse_to_vector<int>(input, 5));
        }

        {
            // The second line brings the total to six where five are wanted. Surplus values on a
            // line are an error and are not left for the next section.
            std::istringstream input("0 1 2 3 \n 4 5");
            parser.reset(input);
            EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse_to_vector<int>(input, 5));
        }

        {
            // "2.0" is not accepted as an integer, even though its value is whole. Called
            // directly, parse_to_vector() lets the conversion exception through.
            std::istringstream input("0 1 2.0 3 4");
            parser.reset(input);
            EXPECT_EXCEPTION(boost::bad_lexical_cast, parser.parse_to_vector<int>(input, 5));
        }

        {
            // The lone plus sign is split off by the blank and becomes a token of its own, which
            // is no number.
            std::istringstream input("0.0\n1.0\n+ 3.0\n4.0");
            parser.reset(input);
            EXPECT_EXCEPTION(boost::bad_lexical_cast, parser.parse_to_vector<double>(input, 4));
        }
    }

    TEST_CASE(Parse_GoodExamples)
    {
        // One parser reads the three files in turn, so results of one parse must not leak into the
        // next.
        IESParser parser;

        {
            // The path is relative, so the tests have to run from the directory that holds "unit
            // tests".
            std::ifstream input("unit tests/inputs/test_iesparser_1.ies");
            parser.parse(input);

            EXPECT_EQ(1, parser.get_photometric_type());
            EXPECT_EQ(1, parser.get_symmetry());
            EXPECT_EQ("LTL29483P14", parser.get_keyword_value("TEST"));
            EXPECT_EQ(170, parser.get_input_watts());
            EXPECT_FEQ_EPS(0.184397039525045, parser.get_candela_multiplier(), 1.0e-14);
            EXPECT_EQ(73, parser.get_vertical_angles().size());
            // The expected angles fit steps of 2.5 degrees: index 3 gives 7.5, index 41 gives
            // 102.5, and index 72, the last of 73, gives 180.
            EXPECT_FEQ_EPS(7.5, parser.get_vertical_angles()[3], 1.0e-14);
            EXPECT_EQ(73, parser.get_number_of_horizontal_angles());
            EXPECT_FEQ_EPS(102.5, parser.get_horizontal_angles()[41], 1.0e-14);
            EXPECT_FEQ_EPS(177.5, parser.get_horizontal_angles()[71], 1.0e-14);
            EXPECT_FEQ_EPS(180.0, parser.get_horizontal_angles()[72], 1.0e-14);
            // Candela values are indexed by horizontal angle first, then by vertical angle.
            EXPECT_FEQ_EPS(4086.0, parser.get_candela_values()[0][0], 1.0e-14);
            EXPECT_FEQ_EPS(0.0, parser.get_candela_values()[72][72], 1.0e-14);
        }

        {
            std::ifstream input("unit tests/inputs/test_iesparser_2.ies");
            parser.parse(input);

            EXPECT_EQ(2, parser.get_photometric_type());
            EXPECT_EQ(1, parser.get_symmetry());
            EXPECT_EQ("6 X 6", parser.get_keyword_value("DISTRIBUTION"));
            EXPECT_EQ("0 , 0", parser.get_keyword_value("_LAMPPOSITION"));
            EXPECT_FEQ_EPS(1.0, parser.get_candela_multiplier(), 1.0e-14);
            // Vertical angles have to increase, so a value of 0 at index 22 means that the angles
            // before it are negative.
            EXPECT_FEQ_EPS(0.0, parser.get_vertical_angles()[22], 1.0e-14);
            EXPECT_FEQ_EPS(3.0, parser.get_horizontal_angles()[2], 1.0e-14);
            EXPECT_FEQ_EPS(80.0, parser.get_candela_values()[0][3], 1.0e-14);
            EXPECT_FEQ_EPS(1.0, parser.get_candela_values()[22][44], 1.0e-14);
        }

        {
            std::ifstream input("unit tests/inputs/test_iesparser_3.ies");
            parser.parse(input);
        }
    }

    TEST_CASE(Parse_BadExamples)
    {
        IESParser parser;

        {
            std::ifstream input("unit tests/inputs/test_iesparser_4.ies");
            EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse(input));
        }

        {
            std::ifstream input("unit tests/inputs/test_iesparser_5.ies");
            EXPECT_EXCEPTION(IESParser::ParsingException, parser.parse(input));
        }
    }
}

TEST_SUITE(Foundation_Utility_Iesparser_Files)
{
    // A valid 1995 file: three vertical angles, one horizontal angle; each part can be
    // replaced to make a faulty file. Line numbers: 1 format, 2-3 keywords, 4 TILT,
    // 5 lamp values, 6 ballast values, 7 vertical angles, 8 horizontal angles, 9 candela.
    struct FileText
    {
        std::string m_format = "IESNA:LM-63-1995\n";
        std::string m_keywords = "[TEST] T1\n[MANUFAC] M\n";
        std::string m_tilt = "TILT=NONE\n";
        // In order: number of lamps, lumens per lamp, candela multiplier, number of vertical
        // angles, number of horizontal angles, photometric type, units type, then width, length
        // and height of the opening. A row that changes the fourth or fifth value usually has to
        // change the angle and candela lines to match.
        std::string m_lamp = "1 1000 1 3 1 1 1 0 0 0\n";
        // The third value is the input watts.
        std::string m_ballast = "1 1 100\n";
        std::string m_vertical = "0 45 90\n";
        std::string m_horizontal = "0\n";
        std::string m_candela = "10 20 30\n";
        // Empty by default; rows use it to put text after the candela values.
        std::string m_trailer;

        std::string text() const
        {
            // The order of the parts is fixed by the file format, and the line numbers expected in
            // the rows depend on it.
            return
                m_format + m_keywords + m_tilt + m_lamp + m_ballast +
                m_vertical + m_horizontal + m_candela + m_trailer;
        }
    };

    // "ok", or the kind and the text of the exception that parse() threw.
    std::string parse_outcome(const std::string& text)
    {
        std::istringstream input(text);
        IESParser parser;

        try
        {
            parser.parse(input);
            return "ok";
        }
        catch (const IESParser::NotSupportedException& e)
        {
            return std::string("not supported: ") + e.what();
        }
        catch (const IESParser::ParsingException& e)
        {
            return std::string("parsing: ") + e.what();
        }
        catch (const boost::bad_lexical_cast&)
        {
            // No row below expects this outcome: parse() reports a failed conversion as a
            // ParsingException that names the section and the line, unlike a direct call to
            // parse_to_vector().
            return "bad_lexical_cast";
        }
    }

    TEST_CASE(Parse_GivenFaultyFiles_ReportsFaultAndLine)
    {
        struct Row
        {
            FileText    m_file;
            const char* m_outcome;
        };

        std::vector<Row> rows;
        // Appends a valid file with its expected outcome and returns the file, so that a row can
        // change just the part it is about.
        auto add = [&rows](const char* outcome) -> FileText&
        {
            rows.push_back(Row{ FileText(), outcome });
            // The reference holds until the next add(), since push_back() may move the rows.
            // Finish changing one file before adding another.
            return rows.back().m_file;
        };

        add("ok");
        add("ok").m_trailer = "\n\n   \n";
        add("ok").m_candela = "10 20 30";
        // Candela values may be split over lines, with a blank line and a carriage return in
        // between.
        add("ok").m_candela = "10\n20\n\n30\r\n";
        add("parsing: Expected end of file (line 10)").m_trailer = "junk\n";
        add("parsing: Expected end of file (line 10)").m_trailer = "junk";
        add("parsing: End of file is not expectied (line 9)").m_candela = "";
        add("parsing: End of file is not expectied (line 10)").m_candela = "10 20\n";
        add("parsing: Expected keyword line or TILT line (line 4)").m_tilt = "";
        // Free text among the keywords is refused in a 1995 file, but the next row accepts it:
        // without a format line the file counts as the 1986 format.
        add("parsing: Expected keyword line or TILT line (line 3)").m_keywords = "[TEST] T1\nfree text\n";
        {
            FileText& f = add("ok");
            f.m_format = "";
            f.m_keywords = "free text\n[TEST] T1\n";
        }
        // The hyphen makes the bracketed name no valid keyword, so the line is not seen as a
        // keyword line at all.
        add("parsing: Expected keyword line or TILT line (line 2)").m_keywords = "[LAMP-CAT] a\n";
        add("parsing: Keyword TEST is duplicated (line 3)").m_keywords = "[TEST] a\n[TEST] b\n";
        add("parsing: Keyword MORE occured before any other keyword (line 2)").m_keywords = "[MORE] a\n";
        add("parsing: Keyword is empty (line 2)").m_keywords = "[] a\n";
        add("not supported: Block keywords are not supported (line 2)").m_keywords = "[BLOCK]\n";
        // The match is case-sensitive: "none" is not NONE, so it is taken as the name of a tilt
        // file.
        add("not supported: TILT specification from file is not supported (line 4)").m_tilt = "TILT=none\n";
        {
            FileText& f = add("parsing: Keyword ISSUEDATE, required by IESNA LM-63-2002 standard, was not found (line 5)");
            f.m_format = "IESNA:LM-63-2002\n";
            f.m_keywords = "[TEST] T\n[TESTLAB] L\n[MANUFAC] M\n";
        }
        {
            // The rule of the 2002 format is applied before the general lack of support for
            // blocks, so the same line gives a different kind of exception than in the 1995 file
            // above.
            FileText& f = add("parsing: Keyword BLOCK is not allowed by IESNA LM-63-2002 standard (line 2)");
            f.m_format = "IESNA:LM-63-2002\n";
            f.m_keywords = "[BLOCK]\n";
        }
        {
            FileText& f = add("parsing: User keywords are not allowed by IESNA LM-63-91 standard (line 2)");
            f.m_format = "IESNA91\n";
            f.m_keywords = "[_USER] u\n";
        }
        // The ballast values have to start on a new line: 13 values on the lamp line are refused,
        // not split into 10 and 3.
        add("parsing: Too many values in the line, expected 10 (line 5)").m_lamp = "1 1000 1 3 1 1 1 0 0 0 1 1 100\n";
        // Here -1 stands in place of the lumens, and the tenth value may follow on a line of its
        // own.
        add("ok").m_lamp = "1 -1 1 3 1 1 1 0 0\n0\n";
        add("parsing: Lumens per lamp are expected to be a positive floating point number or -1 (line 6)").m_lamp = "1 -1.0 1 3 1 1 1 0 0 0\n";
        add("parsing: Number of vertical angles is expected to be a positive integer number (line 6)").m_lamp = "1 1000 1 3.0 1 1 1 0 0 0\n";
        add("parsing: Wrong photometric type: expected 1, 2 or 3 (line 6)").m_lamp = "1 1000 1 3 1 4 1 0 0 0\n";
        add("parsing: Input watts are expected to be a positive floating point number (line 7)").m_ballast = "1 1 0\n";
        {
            // With a single vertical angle the first and the last are the same, so one angle can
            // never be enough.
            FileText& f = add("parsing: First and last vertical angles must be different (line 8)");
            f.m_lamp = "1 1000 1 1 1 1 1 0 0 0\n";
            f.m_vertical = "90\n";
            f.m_candela = "10\n";
        }
        // The end angle is compared with a tolerance: an excess of 1e-13 passes, while 0.001 in
        // the next row does not.
        add("ok").m_vertical = "0 45 90.0000000000001\n";
        add("parsing: With photometric type C, last vertical angle must be either 90 or 180 degrees (line 8)").m_vertical = "0 45 90.001\n";
        // The order is strict, so two equal neighbours fail as well.
        add("parsing: Vertical angles must be mentioned in increasing order (line 8)").m_vertical = "0 0 90\n";
        // Conversion faults are raised while the line is still current, so the number is that of
        // the faulty line itself, 7 and not 8.
        add("parsing: Error while parsing vertical angles: value is not a floating point number (line 7)").m_vertical = "0 4,5 90\n";
        {
            // A last angle of 270 is refused when the first is 0, but the next row accepts it when
            // the first is 90. Two horizontal angles need two candela rows of three values.
            FileText& f = add("parsing: With photometric type C, the last horizontal angle can be only 0, 90, 180 or 360 degrees (line 9)");
            f.m_lamp = "1 1000 1 3 2 1 1 0 0 0\n";
            f.m_horizontal = "0 270\n";
            f.m_candela = "1 2 3\n4 5 6\n";
        }
        {
            FileText& f = add("ok");
            f.m_lamp = "1 1000 1 3 2 1 1 0 0 0\n";
            f.m_horizontal = "90 270\n";
            f.m_candela = "1 2 3\n4 5 6\n";
        }
        add("parsing: With photometric type C, the first horizontal angle can be only 0 or 90 degrees (line 9)").m_horizontal = "45\n";
        add("parsing: Error while parsing candela values: value is not a floating point number (line 9)").m_candela = "10 x 30\n";
        {
            FileText& f = add("parsing: Error while parsing tilt multipliers: value must be non-negative (line 8)");
            f.m_tilt = "TILT=INCLUDE\n1\n2\n0 90\n1 -0.5\n";
        }
        {
            FileText& f = add("parsing: The specified number of tilt entries does not match the actual number of entries in the line (line 7)");
            f.m_tilt = "TILT=INCLUDE\n1\n0\n0 90\n1 1\n";
        }
        {
            // A count far beyond the file: reading stops at the end of the input.
            FileText& f = add("parsing: End of file is not expectied (line 10)");
            f.m_lamp = "1 1000 1 2000000000 1 1 1 0 0 0\n";
        }
        {
            FileText& f = add("parsing: End of file is not expectied (line 10)");
            f.m_lamp = "1 1000 1 3 2147483647 1 1 0 0 0\n";
        }

        // The whole text is compared, line number included, so a change to a message in the parser
        // has to be made in the rows too.
        for (const Row& row : rows)
            EXPECT_EQ(row.m_outcome, parse_outcome(row.m_file.text()));
    }

    // Decimal comma and digit grouping, as some user locales have.
    struct CommaNumpunct
      : public std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The character with value 3 asks for groups of three digits, as in 1.000.
        std::string do_grouping() const override { return "\3"; }
    };

    TEST_CASE(Parse_GivenUserLocale_ReadsNumbersLocaleFree)
    {
        FileText file;
        file.m_lamp = "1 1000.5 0.25 3 1 1 1 0 0 0\n";
        file.m_vertical = "0 22.5 90\n";

        struct GlobalLocale
        {
            const std::locale m_previous;

            // The new locale owns the facet and deletes it with its last copy.
            // std::locale::global() returns the locale it replaces, which is kept for the
            // destructor.
            GlobalLocale()
              : m_previous(std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct())))
            {
            }

            // Restoring in a destructor also covers an exception from parse(), so later tests do
            // not inherit the comma.
            ~GlobalLocale()
            {
                std::locale::global(m_previous);
            }
        };

        // This has to come before the stream and the parser: a stream takes the global locale when
        // it is constructed.
        const GlobalLocale user_locale;

        std::istringstream input(file.text());
        IESParser parser;
        parser.parse(input);

        // The three expected numbers are exact in binary, so plain equality works. With the locale
        // above, a dot would be a digit separator and not the decimal point.
        EXPECT_EQ(1000.5, parser.m_lumens_per_lamp);
        EXPECT_EQ(0.25, parser.get_candela_multiplier());
        EXPECT_EQ(22.5, parser.get_vertical_angles()[1]);
    }

    TEST_CASE(Parse_GivenTiltedTypeAFileWithCarriageReturns_ReadsEverySection)
    {
        std::ifstream input("unit tests/inputs/test_iesparser_3.ies");
        IESParser parser;
        parser.parse(input);

        const double TiltAngles[] = { 0.0, 15.0, 30.0, 45.0, 60.0 };
        const double TiltMultipliers[] = { 1.0, 0.98, 0.95, 0.9, 0.82 };
        const double VerticalAngles[] = { 0.0, 22.5, 45.0, 67.5, 90.0 };
        const double HorizontalAngles[] = { -90.0, 0.0, 90.0 };
        const double MiddleRow[] = { 120.0, 100.0, 75.0, 45.0, 12.0 };

        EXPECT_EQ(IESParser::IESNA86, parser.get_format());
        EXPECT_EQ("A-86", parser.get_keyword_value("TEST"));
        EXPECT_EQ(IESParser::TiltInclude, parser.m_tilt_specification);
        EXPECT_EQ(1, parser.m_lamp_to_luminaire_geometry);
        // The size is asserted first because the sequence comparison reads five elements without
        // knowing where the vector ends.
        ASSERT_EQ(5, parser.m_tilt_angles.size());
        EXPECT_SEQUENCE_EQ(5, TiltAngles, parser.m_tilt_angles);
        ASSERT_EQ(5, parser.m_tilt_multipliers.size());
        EXPECT_SEQUENCE_EQ(5, TiltMultipliers, parser.m_tilt_multipliers);
        EXPECT_EQ(IESParser::PhotometricTypeA, parser.get_photometric_type());
        EXPECT_EQ(IESParser::Meters, parser.get_units_type());
        EXPECT_EQ(2500.0, parser.m_lumens_per_lamp);
        // The lumens are a positive number here, not the special value -1.
        EXPECT_FALSE(parser.m_absolute_photometry);
        EXPECT_EQ(0.05, parser.m_luminous_opening_height);
        ASSERT_EQ(5, parser.get_vertical_angles().size());
        EXPECT_SEQUENCE_EQ(5, VerticalAngles, parser.get_vertical_angles());
        ASSERT_EQ(3, parser.get_horizontal_angles().size());
        EXPECT_SEQUENCE_EQ(3, HorizontalAngles, parser.get_horizontal_angles());
        EXPECT_EQ(IESParser::NoSymmetry, parser.get_symmetry());
        ASSERT_EQ(3, parser.get_candela_values().size());
        // Row 1 belongs to the horizontal angle 0 and has one value for each of the five vertical
        // angles.
        EXPECT_SEQUENCE_EQ(5, MiddleRow, parser.get_candela_values()[1]);
        EXPECT_EQ(60.0, parser.get_input_watts());
    }
}
