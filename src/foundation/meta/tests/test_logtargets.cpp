/*
 * Checks the text produced by log targets that write to a string, to a file they open, or to a
 * stream owned by the caller, chiefly that a multi-line message gets its header on every line.
 * Each target sits in a unique_ptr whose deleter calls release(), so it is given back however the
 * test ends. The file tests write under a relative output directory and read the result back with
 * read_file().
 */
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/log.h"
#include "foundation/utility/test.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace foundation;
using namespace foundation::file_test;

namespace foundation_logtargets_test
{
    // Lets std::unique_ptr give targets back through release() instead of delete. Taking the
    // ILogTarget base makes it usable for the string and file targets as well.
    struct ReleaseTarget
    {
        void operator()(ILogTarget* target) const { target->release(); }
    };
}

TEST_SUITE(Foundation_Utility_Log_StringLogTarget)
{
    using namespace foundation_logtargets_test;

    TEST_CASE(Write_GivenMultiLineMessage_RepeatsHeaderOnEveryLine)
    {
        std::unique_ptr<StringLogTarget, ReleaseTarget> target(create_string_log_target());
        // The header has no trailing space, so "ha" shows that the target puts no separator
        // between header and text.
        target->write(LogMessage::Info, __FILE__, __LINE__, "h", "a\nb");

        EXPECT_EQ("ha\nhb\n", std::string(target->get_string()));
    }

    TEST_CASE(Write_GivenEmptyLine_WritesHeaderAlone)
    {
        std::unique_ptr<StringLogTarget, ReleaseTarget> target(create_string_log_target());
        // The two newlines in a row enclose an empty line, which still yields "h " with its
        // trailing space.
        target->write(LogMessage::Info, __FILE__, __LINE__, "h ", "a\n\nb");

        EXPECT_EQ("h a\nh \nh b\n", std::string(target->get_string()));
    }

    TEST_CASE(Write_ThroughLogger_AccumulatesMessages)
    {
        std::unique_ptr<StringLogTarget, ReleaseTarget> target(create_string_log_target());
        // Declared after the target, so the logger is destroyed first and never outlives the
        // target it points to, which is not removed explicitly.
        Logger logger;
        logger.set_all_formats("{category}: {message}");
        logger.add_target(target.get());

        LOG_INFO(logger, "first");
        LOG_ERROR(logger, "second\nthird");

        EXPECT_EQ("info: first\nerror: second\nerror: third\n", std::string(target->get_string()));
    }
}

TEST_SUITE(Foundation_Utility_Log_FileLogTarget)
{
    using namespace foundation_logtargets_test;

    TEST_CASE(Open_GivenPathInMissingDirectory_ReturnsFalse)
    {
        std::unique_ptr<FileLogTarget, ReleaseTarget> target(create_file_log_target());

        // Relies on this directory not existing. If another test created it, the open could
        // succeed and this check would fail.
        EXPECT_FALSE(target->open("unit tests/outputs/missing directory/test_filelogtarget.txt"));
        EXPECT_FALSE(target->is_open());
    }

    TEST_CASE(Write_GivenFlushAfterEachMessage_FileHoldsMessageBeforeClose)
    {
        const char* path = "unit tests/outputs/test_filelogtarget_flush.txt";

        std::unique_ptr<FileLogTarget, ReleaseTarget> target(
            create_file_log_target(FileLogTarget::FlushAfterEachMessage));
        ASSERT_TRUE(target->open(path));
        target->write(LogMessage::Info, __FILE__, __LINE__, "h ", "a\n\nb");

        // The file is read while the target is still open, so the text must already have left the
        // stream buffer.
        EXPECT_EQ("h a\nh \nh b\n", read_file(path));
    }

    TEST_CASE(Close_WritesPendingMessages)
    {
        const char* path = "unit tests/outputs/test_filelogtarget_close.txt";

        std::unique_ptr<FileLogTarget, ReleaseTarget> target(create_file_log_target());
        ASSERT_TRUE(target->open(path));
        target->write(LogMessage::Info, __FILE__, __LINE__, "h ", "text");
        // Must come before read_file(), because without the flush option the text may still be
        // buffered until the file is closed.
        target->close();

        EXPECT_FALSE(target->is_open());
        EXPECT_EQ("h text\n", read_file(path));
    }

    TEST_CASE(Write_GivenClosedTarget_DropsMessage)
    {
        std::unique_ptr<FileLogTarget, ReleaseTarget> target(create_file_log_target());
        // There is no output to compare: the test passes if the call returns normally and the
        // target is still closed afterwards.
        target->write(LogMessage::Info, __FILE__, __LINE__, "h ", "text");

        EXPECT_FALSE(target->is_open());
    }
}

TEST_SUITE(Foundation_Utility_Log_OpenFileLogTarget)
{
    using namespace foundation_logtargets_test;

    TEST_CASE(Write_WritesLinesToCallersStream)
    {
        const char* path = "unit tests/outputs/test_openfilelogtarget.txt";

        std::FILE* file = std::fopen(path, "wt");
        ASSERT_TRUE(file != nullptr);

        {
            // The inner block releases the target before the stream is used again, so the "end"
            // line written later shows that the stream survived.
            std::unique_ptr<ILogTarget, ReleaseTarget> target(create_open_file_log_target(file));
            target->write(LogMessage::Warning, __FILE__, __LINE__, "h ", "a\nb");
        }

        // The target never closes the stream.
        std::fputs("end\n", file);
        // Closing flushes the stream, so this has to precede read_file().
        std::fclose(file);

        EXPECT_EQ("h a\nh b\nend\n", read_file(path));
    }
}
