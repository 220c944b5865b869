/*
 * Checks how command line arguments reach the option handlers, and what the parser then reports
 * and prints. The fixture holds one parser, three handlers and one result object; its constructor
 * registers the flag and the value option, while the positional handler waits for a test to attach
 * it. Handlers are registered by address, so a test can still change their flags or value counts
 * afterwards, as long as it does so before parse(). After parsing, the values are read from the
 * handlers, and the counts and messages from the shared results.
 */
#include "foundation/meta/tests/logtestutils.h"
#include "foundation/utility/commandlineparser.h"
#include "foundation/utility/log.h"
#include "foundation/utility/makevector.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <string>
#include <vector>

using namespace foundation;
using namespace foundation::log_test;

TEST_SUITE(Foundation_Utility_CommandLineParser_ValueOptionHandler)
{
    TEST_CASE(Parse_GivenMultipleInvocations_AccumulateValues)
    {
        ValueOptionHandler<std::string> handler;
        // Through the parser, an option without this flag keeps its first value and ignores later
        // ones, as the test with three occurrences shows.
        handler.set_flags(OptionHandler::Repeatable);

        ParseResults results;
        handler.parse("-opt", make_vector("val1"), results);
        handler.parse("-opt", make_vector("val2"), results);

        EXPECT_EQ(make_vector("val1", "val2"), handler.values());
    }
}

TEST_SUITE(Foundation_Utility_CommandLineParser_CommandLineParser)
{
    struct Fixture
    {
        CommandLineParser                   m_parser;
        FlagOptionHandler                   m_flag;
        ValueOptionHandler<std::string>     m_value;
        // The constructor doesn't attach this handler, so a stray argument counts as an unknown
        // option unless a test attaches it.
        ValueOptionHandler<std::string>     m_positional;
        ParseResults                        m_results;

        Fixture()
        {
            // Both names lead to the same handler. Usage text shows them as "--flag, -f", and the
            // list of recognized options shows --flag even when -f was typed.
            m_flag.add_name("--flag");
            m_flag.add_name("-f");
            m_flag.set_description("a flag");
            m_parser.add_option_handler(&m_flag);

            m_value.add_name("--value");
            m_value.set_description("a value");
            // This word stands for the value in error messages, as in "(syntax: --value level)".
            m_value.set_syntax("level");
            m_parser.add_option_handler(&m_value);
        }

        void parse(const std::vector<const char*>& args)
        {
            // By convention argv[0] is the program name, so a placeholder goes in front of the
            // arguments: { "--flag" } reaches the parser with a count of 2.
            std::vector<const char*> argv = args;
            argv.insert(argv.begin(), "program");
            m_parser.parse(static_cast<int>(argv.size()), argv.data(), m_results);
        }

        // The messages, one per line, each behind its category.
        std::string messages()
        {
            // Parsing stores the messages in the results and they reach a logger only here, so
            // call this after parse().
            return logged("{category}: {message}", [this](Logger& logger) { m_results.m_messages.print(logger); });
        }
    };

    TEST_CASE_F(Parse_GivenRepeatableValueOptionTwice_KeepsBothValuesInOrder, Fixture)
    {
        m_value.set_flags(OptionHandler::Repeatable);
        parse({ "--value", "a", "--value", "b" });

        EXPECT_EQ(make_vector("a", "b"), m_value.values());
        EXPECT_EQ(0, m_results.m_warnings);
    }

    TEST_CASE_F(Parse_GivenNonRepeatableValueOptionThreeTimes_KeepsFirstValuesAndWarnsOnce, Fixture)
    {
        parse({ "--value", "a", "--value", "b", "--value", "c" });

        EXPECT_EQ(make_vector("a"), m_value.values());
        // Both b and c are dropped, yet a single warning covers them.
        EXPECT_EQ(1, m_results.m_warnings);
        EXPECT_EQ("warning: option '--value' already specified, ignoring all extra occurrences.\n", messages());
    }

    TEST_CASE_F(Parse_GivenNonRepeatableFlagTwice_ReportsOneError, Fixture)
    {
        // The second name counts as a repeat of the first. A repeated flag is an error, whereas a
        // repeated value option is a warning, and the message quotes the name as typed.
        parse({ "--flag", "-f" });

        EXPECT_TRUE(m_flag.is_set());
        EXPECT_EQ(1, m_results.m_errors);
        EXPECT_EQ("error: flag '-f' already specified, ignoring all extra occurrences.\n", messages());
    }

    TEST_CASE_F(Parse_GivenArgumentMatchingNoOption_WarnsAboutUnknownOption, Fixture)
    {
        // The value option takes a and stops there, which leaves extra without a handler.
        parse({ "--value", "a", "extra" });

        EXPECT_EQ(1, m_results.m_warnings);
        EXPECT_EQ("warning: unknown option: 'extra'.\n", messages());
    }

    TEST_CASE_F(Parse_GivenMissingRequiredOption_ReportsError, Fixture)
    {
        m_value.set_flags(OptionHandler::Required);
        parse({ "--flag", "--flag" });

        EXPECT_EQ(2, m_results.m_errors);
        // The whole text is compared, so order counts: the missing option comes before the
        // repeated flag.
        EXPECT_EQ(
            "error: required option missing: '--value'.\n"
            "error: flag '--flag' already specified, ignoring all extra occurrences.\n",
            messages());
    }

    TEST_CASE_F(Parse_GivenValueOptionWithoutValue_ReportsWrongNumberOfValues, Fixture)
    {
        m_value.set_exact_value_count(1);
        parse({ "--value" });

        EXPECT_EQ(1, m_results.m_errors);
        // An occurrence rejected for its value count leaves the option unset.
        EXPECT_FALSE(m_value.is_set());
        EXPECT_EQ(
            "error: option '--value': wrong number of values, expected exactly 1 but 0 given (syntax: --value level).\n",
            messages());
    }

    TEST_CASE_F(Parse_GivenValueThatDoesNotConvert_ReportsTypeMismatch, Fixture)
    {
        ValueOptionHandler<int> count;
        count.add_name("--count");
        m_parser.add_option_handler(&count);

        parse({ "--count", "many" });

        EXPECT_EQ(1, m_results.m_errors);
        EXPECT_TRUE(count.values().empty());
        EXPECT_EQ("error: option '--count': type mismatch.\n", messages());
    }

    TEST_CASE_F(Parse_GivenPositionalHandler_CollectsArgumentsMatchingNoOption, Fixture)
    {
        // The option consumes a, so three arguments are left for at most two places: one and two
        // are stored, and three causes the warning.
        m_positional.set_min_value_count(0);
        m_positional.set_max_value_count(2);
        m_parser.set_positional_argument_handler(&m_positional);

        parse({ "one", "--value", "a", "two", "three" });

        EXPECT_EQ(make_vector("one", "two"), m_positional.values());
        EXPECT_EQ(1, m_results.m_warnings);
    }

    TEST_CASE_F(PrintUsage_PadsNamesAndSkipsHiddenOptions, Fixture)
    {
        FlagOptionHandler hidden;
        // At 25 characters this name would push the descriptions to the right if hidden options
        // counted towards the column width. The width comes from "--flag, -f" instead: 10
        // characters, so "--value" gets 3 spaces of padding plus the gap of 2.
        hidden.add_name("--a-very-long-hidden-flag");
        hidden.set_flags(OptionHandler::Hidden);
        m_parser.add_option_handler(&hidden);

        m_value.set_default_values(make_vector("info"));

        const std::string text = logged("{message}", [this](Logger& logger) { m_parser.print_usage(logger); });

        EXPECT_EQ(
            "  --flag, -f  a flag\n"
            "  --value     a value (default: \"info\")\n",
            text);
        // With nothing parsed, value() falls back to the default.
        EXPECT_EQ("info", m_value.value());
    }

    TEST_CASE_F(PrintRecognizedOptions_GivenNothingSet_PrintsNone, Fixture)
    {
        parse({});

        const std::string text = logged("{message}", [this](Logger& logger) { m_parser.print_recognized_options(logger); });

        EXPECT_EQ("  (none)\n", text);
    }

    TEST_CASE_F(PrintRecognizedOptions_PrintsOptionsWithTheirValues, Fixture)
    {
        parse({ "--value", "x", "-f" });

        const std::string text = logged("{message}", [this](Logger& logger) { m_parser.print_recognized_options(logger); });

        // The typed order isn't kept: --value came first on the command line but is listed second.
        EXPECT_EQ("  --flag\n  --value x\n", text);
    }

    TEST_CASE(MessageList_GivenLongText_CutsItTo4095Characters)
    {
        MessageList messages;
        // Of the 5000 characters 905 are cut, and the newline comes on top of the 4095 that
        // remain.
        const std::string text(5000, 'x');
        messages.add(LogMessage::Info, "%s", text.c_str());

        const std::string printed = logged("{message}", [&messages](Logger& logger) { messages.print(logger); });

        EXPECT_EQ(std::string(4095, 'x') + "\n", printed);
    }
}
