/*
 * Checks the exact bytes that the console and the console log target write to the standard
 * streams. capture() points the stream's descriptor at a file, runs the action, restores the
 * descriptor and returns the file's content. The tests share one output path, so each capture
 * overwrites the one before.
 */
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/console.h"
#include "foundation/utility/log.h"
#include "foundation/utility/test.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace foundation;

namespace foundation_console_test
{
    // Runs the action with the stream sent to a file, and returns what it wrote there.
    std::string capture(std::FILE* stream, const std::function<void()>& action)
    {
        const char* path = "unit tests/outputs/test_console_capture.txt";

        // Text buffered earlier must go to its old destination, or it would end up in the file.
        std::fflush(stream);
        // This duplicate keeps the original destination open while the descriptor is redirected,
        // and is what restores it later.
        const int saved = dup(fileno(stream));
        std::FILE* file = std::fopen(path, "w");
        dup2(fileno(file), fileno(stream));

        action();

        // Flush before switching back, otherwise output still in the buffer would miss the file.
        std::fflush(stream);
        dup2(saved, fileno(stream));
        close(saved);
        std::fclose(file);

        return file_test::read_file(path);
    }
}

TEST_SUITE(Foundation_Platform_Console)
{
    using namespace foundation_console_test;

    TEST_CASE(SetTextColor_GivenStdErrAndBrightRed_WritesSequenceToStdErr)
    {
        const std::string written = capture(stderr, []() { console().set_text_color(Console::StdErr, Console::BrightRed); });

        EXPECT_EQ("\033[1;31m", written);
    }

    TEST_CASE(SetTextColor_GivenUnknownColor_WritesNothing)
    {
        const std::string written = capture(stdout, []() { console().set_text_color(Console::StdOut, 17); });

        EXPECT_EQ("", written);
    }

    TEST_CASE(ResetTextColor_WritesDefaultSequence)
    {
        const std::string written = capture(stdout, []() { console().reset_text_color(Console::StdOut); });

        EXPECT_EQ("\033[0m", written);
    }
}

TEST_SUITE(Foundation_Utility_Log_ConsoleLogTarget)
{
    using namespace foundation_console_test;

    // Standard error goes to a file here, so no colour may be written.
    TEST_CASE(Write_GivenStdErrIsNotTerminal_WritesPlainLines)
    {
        const std::string written = capture(stderr, []()
        {
            ILogTarget* target = create_console_log_target(stderr);
            target->write(LogMessage::Error, __FILE__, __LINE__, "h ", "a\nb");
            target->release();
        });

        // The header is repeated for the line after the embedded newline.
        EXPECT_EQ("h a\nh b\n", written);
    }
}
