/*
 * Checks what the command line handler prints, which verbosity it sets and with which status it
 * ends the process. Since the handler may end the process itself, parse_and_apply() runs each
 * command line in a child process and returns its exit status and standard error text. The child
 * parses, writes a marker line, then applies, so the marker's place in the text shows which of the
 * two steps wrote a message. The tests compare the whole text where it is fixed, and search for
 * parts of it where it depends on the build or the machine.
 */
#include "shared/application/commandlinehandlerbase.h"
#include "shared/application/superlogger.h"
#include "shared/meta/tests/childprocesstestutils.h"

#include "foundation/core/thirdparties.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/commandlineparser.h"
#include "foundation/utility/log.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

TEST_SUITE(Shared_Application_CommandLineHandlerBase)
{
    using lanterrow::shared::SuperLogger;
    using lanterrow::shared::child_process_test::ChildOutcome;
    using lanterrow::shared::child_process_test::run_in_child;

    class CommandLineHandler
      : public lanterrow::shared::CommandLineHandlerBase
    {
      public:
        CommandLineHandler()
          : CommandLineHandlerBase("test application")
        {
            // Registered in the constructor, so that the options are known before parse() looks at
            // an argument.
            add_default_options();
        }

      private:
        // The base class calls this for the help option and passes the bare file name: the program
        // path "/opt/x/bin/test.app" used below gives "usage: test.app [options]".
        void print_program_usage(const char* executable_name, SuperLogger& logger) const override
        {
            LOG_INFO(logger, "usage: %s [options]", executable_name);
            parser().print_usage(logger);
        }
    };

    // Parses the arguments in a child process whose logger writes "category|message" lines
    // to standard error, writes "parsed, verbosity N", applies the options and ends.
    ChildOutcome parse_and_apply(const std::vector<std::string>& arguments)
    {
        return
            run_in_child("unit tests/outputs/test_commandlinehandlerbase_stderr.txt", [&arguments]()
            {
                // A copy, because argv needs writable characters and the captured list is const.
                std::vector<std::string> texts = arguments;
                texts.insert(texts.begin(), "/opt/x/bin/test.app");
                std::vector<char*> argv;
                // Pointers are taken only after the insertion above, which may move the strings.
                // The loop variable must be a reference, or argv would point into a temporary copy
                // that is gone after each round.
                for (std::string& text : texts)
                    argv.push_back(&text[0]);

                SuperLogger logger;
                logger.set_all_formats("{category}|{message}");

                CommandLineHandler handler;
                handler.parse(static_cast<int>(argv.size()), argv.data(), logger);
                // Written past the logger, so the line has no category and appears whatever the
                // verbosity is. Messages of parse() that come after it were held back until
                // apply().
                std::fprintf(stderr, "parsed, verbosity %d\n", static_cast<int>(logger.get_verbosity_level()));
                handler.apply(logger);
            });
    }

    bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    // Stops at "using " because the rest of the line is not checked by these tests.
    const char* VersionLine = "info|test application, using ";

    TEST_CASE(Parse_GivenVerbosityAndVersion_SetsVerbosityAndApplyWritesNoSummary)
    {
        const ChildOutcome outcome = parse_and_apply({ "--message-verbosity", "warning", "--version" });

        EXPECT_EQ(0, outcome.m_exit_status);
        // Level 2 is warning, one above the default 1, info.
        EXPECT_TRUE(contains(outcome.m_stderr, "parsed, verbosity 2\n"));
        // The summary is written as a warning or a fatal message, which this verbosity lets
        // through. Its absence therefore means that parsing counted no error and no warning.
        EXPECT_FALSE(contains(outcome.m_stderr, "encountered while parsing"));
    }

    TEST_CASE(Apply_GivenVersion_WritesVersionAndLibraryFeatures)
    {
        const ChildOutcome outcome = parse_and_apply({ "--version" });

        EXPECT_EQ(0, outcome.m_exit_status);
        EXPECT_TRUE(contains(outcome.m_stderr, VersionLine));
        // Only the start is compared, since what follows changes with each build.
        EXPECT_TRUE(contains(outcome.m_stderr, "info|compiled on "));
        EXPECT_TRUE(contains(outcome.m_stderr, "info|library features:\n"));
        // The states expected here and on the next line tie the test to a build that has Embree
        // and lacks GPU support.
        EXPECT_TRUE(contains(outcome.m_stderr, "info|  Embree                        enabled\n"));
        EXPECT_TRUE(contains(outcome.m_stderr, "info|  GPU support                   disabled\n"));
    }

    TEST_CASE(Apply_GivenRepeatedFlag_WritesVersionOnceThenErrorAndEndsWithStatusOne)
    {
        const ChildOutcome outcome = parse_and_apply({ "-v", "-v" });

        EXPECT_EQ(1, outcome.m_exit_status);

        const std::size_t version = outcome.m_stderr.find(VersionLine);
        ASSERT_TRUE(version != std::string::npos);
        // The search resumes one character after the first match, so finding nothing proves that
        // the version was written once although the flag was given twice.
        EXPECT_EQ(std::string::npos, outcome.m_stderr.find(VersionLine, version + 1));

        // Only the end is compared, because the version text in front of it varies. The order
        // matters too: the flag is acted upon first, then the error is reported, and the fatal
        // summary ends the process with status 1.
        EXPECT_TRUE(foundation::ends_with(
            outcome.m_stderr,
            "error|flag '-v' already specified, ignoring all extra occurrences.\n"
            "fatal|1 error, 0 warning encountered while parsing the command line.\n"));
    }

    // A command line with the exact result it must give. The program name is left out of the
    // arguments, as parse_and_apply() puts it in front.
    struct OutputCase
    {
        std::vector<std::string>    m_arguments;
        int                         m_exit_status;
        // The complete standard error text, marker line included, not just a part to look for.
        const char*                 m_stderr;
    };

    TEST_CASE(ParseThenApply_GivenArguments_WritesMessagesAndEndsWithStatus)
    {
        const OutputCase Cases[] =
        {
            // An unknown option is a warning: the process goes on.
            {
                { "--foo" },
                0,
                "parsed, verbosity 1\n"
                "warning|unknown option: '--foo'.\n"
                "warning|0 error, 1 warning encountered while parsing the command line.\n"
            },
            // A missing value leaves the verbosity and is an error.
            {
                { "--message-verbosity" },
                1,
                "parsed, verbosity 1\n"
                "error|option '--message-verbosity': wrong number of values, expected exactly 1 but 0 given "
                "(syntax: --message-verbosity level).\n"
                "fatal|1 error, 0 warning encountered while parsing the command line.\n"
            },
            // Counts above 1 are plural.
            {
                { "--foo", "--bar", "--message-verbosity", "--message-verbosity" },
                1,
                "parsed, verbosity 1\n"
                "warning|unknown option: '--foo'.\n"
                "warning|unknown option: '--bar'.\n"
                "error|option '--message-verbosity': wrong number of values, expected exactly 1 but 0 given "
                "(syntax: --message-verbosity level).\n"
                "error|option '--message-verbosity': wrong number of values, expected exactly 1 but 0 given "
                "(syntax: --message-verbosity level).\n"
                "fatal|2 errors, 2 warnings encountered while parsing the command line.\n"
            },
            // An unknown level is reported by apply() only.
            {
                { "--message-verbosity", "loud" },
                0,
                "parsed, verbosity 1\n"
                "error|invalid message verbosity level \"loud\".\n"
            },
            // Help ends the process before any other option is acted upon.
            {
                { "--version", "--message-verbosity", "error", "-h", "--foo" },
                0,
                "info|usage: test.app [options]\n"
                "info|  --help, -h           print program usage and exit\n"
                "info|  --version, -v        print program version\n"
                "info|  --libraries          print third party libraries information\n"
                "info|  --system             print system information\n"
                "info|  --message-verbosity  set message verbosity\n"
                "info|  --message-coloring   enable message coloring\n"
                "info|  --display-options    display the recognized command line options\n"
            }
        };

        for (const OutputCase& c : Cases)
        {
            const ChildOutcome outcome = parse_and_apply(c.m_arguments);

            EXPECT_EQ(c.m_exit_status, outcome.m_exit_status);
            // Comparing the whole text also proves that nothing else was written and that the
            // order is right. In the help case the marker line is missing, which shows that
            // parse() itself ended the process, so neither the version nor the warning about
            // "--foo" appears.
            EXPECT_EQ(std::string(c.m_stderr), outcome.m_stderr);
        }
    }

    // The options are given in the reverse of their registration order, so the output can follow
    // that order only if the handler does not go by the command line.
    TEST_CASE(Apply_GivenDisplayOptionsAndSystem_WritesSystemThenOptionsInRegistrationOrder)
    {
        const ChildOutcome outcome = parse_and_apply({ "--display-options", "--system" });

        EXPECT_EQ(0, outcome.m_exit_status);

        const std::size_t system = outcome.m_stderr.find("info|system information:");
        const std::string options =
            "info|recognized options:\n"
            "info|  --system\n"
            "info|  --display-options\n";
        // An assertion, since the comparison of positions below means nothing unless the first
        // text was found.
        ASSERT_TRUE(system != std::string::npos);
        EXPECT_TRUE(outcome.m_stderr.find(options) > system);
        EXPECT_FALSE(contains(outcome.m_stderr, "(none)"));

        // Nothing follows the options.
        EXPECT_EQ(outcome.m_stderr.size() - options.size(), outcome.m_stderr.find(options));
    }

    // An option with a value is listed with that value behind its name, whereas a flag is listed
    // by its name alone.
    TEST_CASE(Apply_GivenDisplayOptionsWithValues_PrintsTheValues)
    {
        const ChildOutcome outcome = parse_and_apply({ "--message-verbosity", "debug", "--display-options" });

        EXPECT_EQ(0, outcome.m_exit_status);
        EXPECT_TRUE(contains(
            outcome.m_stderr,
            "info|recognized options:\n"
            "info|  --message-verbosity debug\n"
            "info|  --display-options\n"));
    }

    TEST_CASE(Apply_GivenLibraries_WritesEachLibraryWithNamePaddedToThirtyCharacters)
    {
        const ChildOutcome outcome = parse_and_apply({ "--libraries" });

        EXPECT_EQ(0, outcome.m_exit_status);

        std::string expected = "parsed, verbosity 1\ninfo|third party libraries:\n";
        // The expected text is built from the same list that the library reports about itself, so
        // the test needs no change when a library is updated.
        const foundation::LibraryVersionArray versions = foundation::ThirdParties::get_versions();
        // With an empty list the loop would add nothing and the test would check the heading only.
        ASSERT_TRUE(versions.size() > 0);
        for (std::size_t i = 0; i < versions.size(); ++i)
        {
            std::string name = versions[i].first.c_str();
            // Pads short names and would cut longer ones: a name of 6 characters gets 24 spaces,
            // one of 32 loses its last 2.
            name.resize(30, ' ');
            expected += "info|  " + name + versions[i].second.c_str() + "\n";
        }

        EXPECT_EQ(expected, outcome.m_stderr);
    }
}
