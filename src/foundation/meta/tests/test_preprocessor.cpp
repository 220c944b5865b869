#include "foundation/utility/preprocessor.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <limits>
#include <string>

using namespace foundation;

namespace preprocessor_test
{
    // What one run of a fresh preprocessor gives, X predefined on request.
    struct Outcome
    {
        bool            m_succeeded;
        std::string     m_text;
        std::string     m_message;
        std::size_t     m_location;
    };

    inline Outcome preprocess(const char* input, const bool define_x = false)
    {
        Preprocessor preprocessor;

        if (define_x)
            preprocessor.define_symbol("X");

        preprocessor.process(input);

        Outcome outcome;
        outcome.m_succeeded = preprocessor.succeeded();
        outcome.m_text = preprocessor.get_processed_text();
        outcome.m_message = preprocessor.get_error_message() ? preprocessor.get_error_message() : "";
        outcome.m_location = preprocessor.get_error_location();
        return outcome;
    }
}

TEST_SUITE(Foundation_Utility_Preprocessor)
{
    using preprocessor_test::Outcome;
    using preprocessor_test::preprocess;

    TEST_CASE(Process_GivenEmptyString_ReturnsEmptyString)
    {
        const Outcome outcome = preprocess("");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("", outcome.m_text);
    }

    TEST_CASE(Process_GivenPlainString_ReturnsInputString)
    {
        const Outcome outcome = preprocess("hello world");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("hello world", outcome.m_text);
    }

    TEST_CASE(Process_GivenPlainMultilineString_ReturnsInputString)
    {
        const Outcome outcome = preprocess("hello\nworld");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("hello\nworld", outcome.m_text);
    }

    TEST_CASE(Process_GivenPlainStringWithLeadingEOL_ReturnsInputString)
    {
        const Outcome outcome = preprocess("\nhello world");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("\nhello world", outcome.m_text);
    }

    TEST_CASE(Process_GivenPlainStringWithTrailingEOL_ReturnsInputString)
    {
        const Outcome outcome = preprocess("hello world\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("hello world\n", outcome.m_text);
    }

    TEST_CASE(Process_GivenStringWithEOLOnly_ReturnsInputString)
    {
        const Outcome outcome = preprocess("\n\n\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("\n\n\n", outcome.m_text);
    }

    TEST_CASE(Process_IfdefWithUndefinedSymbol_SkipsIfdefSection)
    {
        const Outcome outcome = preprocess("#ifdef X\nignore\n#endif\nmore\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("more\n", outcome.m_text);
    }

    TEST_CASE(Process_IfdefWithPredefinedSymbol_KeepsIfdefSection)
    {
        const Outcome outcome = preprocess("#ifdef X\nkeep\n#endif\nmore\n", true);
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("keep\nmore\n", outcome.m_text);
    }

    TEST_CASE(Process_IfdefWithDefinedSymbol_KeepsIfdefSection)
    {
        const Outcome outcome = preprocess("#define X\n#ifdef X\nkeep\n#endif\nmore\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("keep\nmore\n", outcome.m_text);
    }

    TEST_CASE(Process_IfdefWithValuedSymbol_KeepsIfdefSection)
    {
        const Outcome outcome = preprocess("#define X 42\n#ifdef X\nkeep\n#endif\nmore\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("keep\nmore\n", outcome.m_text);
    }

    TEST_CASE(Process_SymbolDefinitionGuardedByIfDefWithFalseCondition_SymbolIsNotDefined)
    {
        const Outcome outcome = preprocess("#ifdef X\n#define Y 42\n#endif\nY");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("Y", outcome.m_text);
    }

    TEST_CASE(Process_UnknownKeyword_GeneratesError)
    {
        const Outcome outcome = preprocess("#stuff X Y");
        ASSERT_FALSE(outcome.m_succeeded);
        EXPECT_EQ("Unknown directive: #stuff", outcome.m_message);
        EXPECT_EQ(1, outcome.m_location);
    }

    TEST_CASE(Process_MissingEndIf_GeneratesError)
    {
        const Outcome outcome = preprocess("#ifdef X\nkeep\n");
        ASSERT_FALSE(outcome.m_succeeded);
        EXPECT_EQ("Expected directive: #endif", outcome.m_message);
        EXPECT_EQ(3, outcome.m_location);
    }

    TEST_CASE(Process_GivenSymbolsDefinitions_SubstitutesSymbolsWithValues)
    {
        const Outcome outcome = preprocess("#define X 42\n#define Y bun\nfoo X bar X Y Y\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("foo 42 bar 42 bun bun\n", outcome.m_text);
    }

    TEST_CASE(Process_GivenSymbolDefinition_OnySubstitutesSymbolsSurroundedByDelimiters)
    {
        const Outcome outcome = preprocess("#define X 42\nX fooX\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("42 fooX\n", outcome.m_text);
    }

    TEST_CASE(Process_GivenSymbolDefinitionUsingAnotherSymbol_SubstitutesInChain)
    {
        const Outcome outcome = preprocess("#define X 42\n#define Y X\nY\n");
        ASSERT_TRUE(outcome.m_succeeded);
        EXPECT_EQ("42\n", outcome.m_text);
    }
}

TEST_SUITE(Foundation_Utility_Preprocessor_Rules)
{
    using preprocessor_test::Outcome;
    using preprocessor_test::preprocess;

    TEST_CASE(Process_GivenTexts_ProducesExpectedText)
    {
        static const struct { const char* m_input; const char* m_expected; } Rows[] =
        {
            // Blanks around the '#' and after the keyword.
            { "   #define X 1\n#   ifdef X\na X\n   #   endif   \n", "a 1\n" },
            // A kept section holds nested sections and definitions.
            { "#define A\n#ifdef A\n#define B 2\n#ifdef B\nB\n#endif\n#endif\nB", "2\n2" },
            // Nested sections of a skipped section are skipped with it.
            { "#ifdef U\n#ifdef V\nx\n#endif\ny", "y" },
            // Directives in a skipped section are ignored, unknown ones too.
            { "#ifdef U\n#stuff\n#define Z 1\n#endif\nZ", "Z" },
            // Only whole words are replaced; '_' and digits belong to words.
            { "#define X 42\nX_ _X X1 1X (X) X-X X", "X_ _X X1 1X (42) 42-42 42" },
            // A value longer than its name is not substituted into itself.
            { "#define X XX X\naX X", "aX XX X" },
            // An empty value removes the word; a glued one stays.
            { "#define E\nfooE E bar", "fooE  bar" },
            // Symbols are substituted in ascending name order, each once.
            { "#define B A\n#define A 1\nB A", "A 1" },
            // A redefinition replaces the value; the old one expands into the new.
            { "#define X 1\n#define X X2 X\nX", "X2 1" },
            // The value keeps its inner blanks and loses its outer ones.
            { "#define X  a  b  \n[X]", "[a  b]" },
            // #ifdef looks up its whole argument text.
            { "#define A\n#ifdef A B\nx\n#endif\ny", "y" },
            // A #define without a name defines nothing.
            { "#define\nok", "ok" },
        };

        for (const auto& row : Rows)
        {
            const Outcome outcome = preprocess(row.m_input);
            EXPECT_TRUE(outcome.m_succeeded);
            EXPECT_EQ(row.m_expected, outcome.m_text);
        }
    }

    TEST_CASE(Process_GivenFaultyTexts_ReportsMessageAndLine)
    {
        static const struct { const char* m_input; const char* m_message; std::size_t m_line; const char* m_text; } Rows[] =
        {
            // The lines before the error stay in the processed text.
            { "a\nb\n#stuff\nc", "Unknown directive: #stuff", 3, "a\nb" },
            { "#", "Unknown directive: #", 1, "" },
            { "#endif", "Unknown directive: #endif", 1, "" },
            // A skipped section ends at its first #endif, even after a nested #ifdef.
            { "#ifdef U\n#ifdef V\nx\n#endif\ny\n#endif\nz", "Unknown directive: #endif", 6, "y" },
            // An unknown directive inside a kept section is reported at its own line.
            { "#define A\n#ifdef A\nx\n#bad arg\n#endif", "Unknown directive: #bad", 4, "x" },
            // An open section fails at the line count, nested or not.
            { "#define A\n#ifdef A\n#ifdef B\n#endif", "Expected directive: #endif", 4, "" },
            { "#ifdef A", "Expected directive: #endif", 1, "" },
        };

        for (const auto& row : Rows)
        {
            const Outcome outcome = preprocess(row.m_input);
            EXPECT_FALSE(outcome.m_succeeded);
            EXPECT_EQ(row.m_message, outcome.m_message);
            EXPECT_EQ(row.m_line, outcome.m_location);
            EXPECT_EQ(row.m_text, outcome.m_text);
        }
    }

    TEST_CASE(ErrorAccessors_ReportNothingBeforeFailure)
    {
        Preprocessor fresh;
        EXPECT_FALSE(fresh.succeeded());
        EXPECT_TRUE(fresh.failed());

        Preprocessor preprocessor;
        preprocessor.define_symbol("X", "1");
        preprocessor.process("X");

        EXPECT_TRUE(preprocessor.succeeded());
        EXPECT_FALSE(preprocessor.failed());
        EXPECT_EQ("1", preprocessor.get_processed_text());
        EXPECT_TRUE(preprocessor.get_error_message() == nullptr);
        EXPECT_EQ(std::numeric_limits<std::size_t>::max(), preprocessor.get_error_location());
    }
}
