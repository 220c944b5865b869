/*
 * Sends messages through a Logger to targets that record them, and checks what arrives. A message
 * first has to pass the enabled flag, the verbosity level and any QuietThreadScope of its thread;
 * it is then formatted, split into header and message at the {message} token, and passed to each
 * target. Most tests share a fixture with one logger and one recording target. Fatal messages end
 * the process, so their tests log from a forked child and examine its exit status, which ties this
 * code to POSIX.
 */
#include "foundation/utility/log.h"
#include "foundation/utility/test.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/thread.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Log_Logger)
{
    // Records every call it receives.
    struct RecordingLogTarget
      : public ILogTarget
    {
        struct Entry
        {
            LogMessage::Category    m_category;
            std::string             m_header;
            std::string             m_message;
        };

        std::vector<Entry> m_entries;

        // Deleting itself is valid only for a target made with new. The targets here are members
        // or local variables, so release must not be called on them.
        void release() override
        {
            delete this;
        }

        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
            // The header and message are copied into strings, so the entries do not depend on the
            // caller's buffers after the call. File and line are not recorded.
            m_entries.push_back(Entry{ category, header, message });
        }
    };

    struct Fixture
    {
        Logger              m_logger;
        RecordingLogTarget  m_target;

        Fixture()
        {
            m_logger.add_target(&m_target);
        }
    };

    TEST_CASE_F(Write_GivenDefaultFormat_WritesHeaderWithExactLayout, Fixture)
    {
        // The clock is read on both sides of the call, so the time in the header can be checked
        // against an interval without knowing it exactly. This clock counts microseconds, as the
        // header does, so no rounding can push the stamp outside.
        const boost::posix_time::ptime before = boost::posix_time::microsec_clock::universal_time();
        LOG_WARNING(m_logger, "hello");
        const boost::posix_time::ptime after = boost::posix_time::microsec_clock::universal_time();

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ("hello", m_target.m_entries[0].m_message);
        EXPECT_EQ(LogMessage::Warning, m_target.m_entries[0].m_category);

        // Date and time to the microsecond, thread number, process size, padded category.
        const std::string& header = m_target.m_entries[0].m_header;
        // Group 1 is the time without its Z, group 2 the whole padded size field and group 3 its
        // digits. The thread is 001 because it is the first to write to this logger.
        const std::regex layout(
            "(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{6})Z <001> ( *([0-9]+) MB) warning \\| ");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(header, match, layout));

        // The time of the call, in UTC.
        const boost::posix_time::ptime stamp = boost::posix_time::from_iso_extended_string(match[1].str());
        EXPECT_TRUE(before <= stamp && stamp <= after);

        // The size in MiB and " MB", padded on the left to 8 characters.
        std::string size = match[3].str() + " MB";
        // A longer text is left as it is. The condition also protects the subtraction, which is
        // unsigned and would wrap to a huge padding. As an example, "123 MB" has 6 characters and
        // gets two spaces.
        if (size.size() < 8)
            size.insert(0, 8 - size.size(), ' ');
        EXPECT_EQ(size, match[2].str());
        // A size of zero would satisfy the layout above, so it is ruled out separately.
        EXPECT_NEQ("0", match[3].str());
    }

    TEST_CASE_F(Write_GivenDefaultFormat_PadsCategoryNameToSevenCharacters, Fixture)
    {
        LOG_INFO(m_logger, "hello");

        ASSERT_EQ(1, m_target.m_entries.size());

        const std::string& header = m_target.m_entries[0].m_header;
        // The last 14 characters are " MB ", the name padded to 7 and " | ", or 4 + 7 + 3.
        EXPECT_EQ(" MB info    | ", header.substr(header.size() - 14));
    }

    TEST_CASE_F(Write_GivenNewLogger_DropsDebugAndWritesInfo, Fixture)
    {
        LOG_DEBUG(m_logger, "debug");
        LOG_INFO(m_logger, "info");

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ("info", m_target.m_entries[0].m_message);
    }

    TEST_CASE_F(Write_GivenVerbosityLevelWarning_DropsInfo, Fixture)
    {
        // The level is a threshold: categories below it are dropped, those at or above it are
        // written.
        m_logger.set_verbosity_level(LogMessage::Warning);
        LOG_INFO(m_logger, "info");
        LOG_ERROR(m_logger, "error");

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ("error", m_target.m_entries[0].m_message);
        EXPECT_EQ(LogMessage::Warning, m_logger.get_verbosity_level());
    }

    TEST_CASE_F(Write_GivenMultiLineMessage_RemovesTrailingNewlines, Fixture)
    {
        // Only newlines at the end are removed; the one between the two lines stays.
        LOG_INFO(m_logger, "a\nb\n");

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ("a\nb", m_target.m_entries[0].m_message);
    }

    TEST_CASE_F(Write_GivenEmptyOrNewlineOnlyMessage_WritesNothing, Fixture)
    {
        // The format string is not empty but its result is. The second message becomes empty once
        // its trailing newlines are removed, and both are dropped before reaching a target.
        LOG_INFO(m_logger, "%s", "");
        LOG_INFO(m_logger, "\n\n");

        EXPECT_TRUE(m_target.m_entries.empty());
    }

    TEST_CASE_F(Write_GivenCustomFormat_EvaluatesHeaderAndMessageParts, Fixture)
    {
        m_logger.set_format(LogMessage::Info, "{category}: {message} [{thread}]");
        LOG_INFO(m_logger, "text");

        ASSERT_EQ(1, m_target.m_entries.size());
        // The format is cut where {message} begins. What precedes it forms the header, and the
        // token with all that follows forms the message, so the thread number ends up in the
        // message.
        EXPECT_EQ("info: ", m_target.m_entries[0].m_header);
        EXPECT_EQ("text [001]", m_target.m_entries[0].m_message);
        EXPECT_EQ("{category}: {message} [{thread}]", std::string(m_logger.get_format(LogMessage::Info)));
    }

    TEST_CASE_F(Write_GivenTokensInAnyArrangement_EvaluatesEveryOccurrenceAndNothingElse, Fixture)
    {
        struct Row
        {
            const char* m_format;
            const char* m_header;
            const char* m_message;
        };

        // The cut is at the first {message}; a second one repeats the text. Only exact tokens are
        // replaced: in {{category}} the outer braces stay, and unknown or unclosed tokens are kept
        // as plain text. The third row has no complete {message}, so nothing is to be written for
        // it.
        const Row Rows[] =
        {
            { "{category}{category}|{message}{message}", "infoinfo|", "texttext" },
            { "{{category}} {message}", "{info} ", "text" },
            { "{unknown} {categ {message", "{unknown} {categ {message", "" },
            { "{category {message}", "{category ", "text" },
            { "{message} {padded-category}.", "", "text info   ." },
            { "[{thread}] {message} <{thread}>", "[001] ", "text <001>" }
        };

        for (const Row& row : Rows)
        {
            m_target.m_entries.clear();
            m_logger.set_format(LogMessage::Info, row.m_format);
            LOG_INFO(m_logger, "text");

            // An empty expected message marks a format without a {message} token. The row's header
            // is not checked in that case, as no entry exists to compare it with.
            if (row.m_message[0] == '\0')
                EXPECT_TRUE(m_target.m_entries.empty());
            else
            {
                ASSERT_EQ(1, m_target.m_entries.size());
                EXPECT_EQ(row.m_header, m_target.m_entries[0].m_header);
                EXPECT_EQ(row.m_message, m_target.m_entries[0].m_message);
            }
        }
    }

    TEST_CASE_F(Write_AfterFormatChanges_EvaluatesTheFieldsOfTheFormatInForce, Fixture)
    {
        // The whole header in the two formats that use time and size; a field left unfilled would
        // not match.
        const std::regex time_and_size("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{6}Z +[0-9]+ MB \\| ");

        // A fatal message whose formatting fails turns into an error, under the error format.
        m_logger.set_all_formats("{message}");
        m_logger.set_format(LogMessage::Error, "{datetime-utc} {process-size} | {message}");
        // Builds "%99999999999d", whose width does not fit in an int, so formatting fails.
        const std::string format = "%" + std::string(11, '9') + "d";
        // This call returns because the failed message is written as an error. A fatal message
        // that could be formatted would end the process.
        m_logger.write(LogMessage::Fatal, __FILE__, __LINE__, format.c_str(), 1);

        // The format now needs neither time nor size, and the next one needs both again. Whatever
        // the logger works out about the fields it needs must therefore follow each format change.
        m_logger.set_all_formats("{message}");
        LOG_INFO(m_logger, "bare");

        m_logger.reset_all_formats();
        m_logger.set_format(LogMessage::Info, "{datetime-utc} {process-size} | {message}");
        LOG_INFO(m_logger, "full");

        ASSERT_EQ(3, m_target.m_entries.size());
        EXPECT_EQ(LogMessage::Error, m_target.m_entries[0].m_category);
        EXPECT_TRUE(std::regex_match(m_target.m_entries[0].m_header, time_and_size));
        EXPECT_EQ("", m_target.m_entries[1].m_header);
        EXPECT_EQ("bare", m_target.m_entries[1].m_message);
        EXPECT_TRUE(std::regex_match(m_target.m_entries[2].m_header, time_and_size));
    }

    TEST_CASE_F(Write_GivenMessageFormatOnly_WritesBareText, Fixture)
    {
        m_logger.set_all_formats("{message}");
        LOG_ERROR(m_logger, "text");

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ("text", m_target.m_entries[0].m_message);
    }

    TEST_CASE_F(Write_GivenBracesInMessage_DoesNotTakeThemForTokens, Fixture)
    {
        m_logger.set_all_formats("[{category}] {message}");
        // Tokens are looked up in the format only, so text that happens to look like one reaches
        // the target unchanged.
        LOG_INFO(m_logger, "{category} {thread}");

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ("{category} {thread}", m_target.m_entries[0].m_message);
    }

    TEST_CASE_F(Write_GivenFormatWithoutMessageToken_WritesNothing, Fixture)
    {
        // With no {message} token there is no message part, and the whole entry is dropped, header
        // included.
        m_logger.set_format(LogMessage::Info, "{category}");
        LOG_INFO(m_logger, "text");

        EXPECT_TRUE(m_target.m_entries.empty());
    }

    TEST_CASE_F(ResetFormat_RestoresDefaultFormat, Fixture)
    {
        m_logger.set_all_formats("{message}");
        // Resets one category; the error format checked below keeps the value set for all of them.
        m_logger.reset_format(LogMessage::Info);

        EXPECT_EQ(
            "{datetime-utc} <{thread}> {process-size} {padded-category} | {message}",
            std::string(m_logger.get_format(LogMessage::Info)));
        EXPECT_EQ("{message}", std::string(m_logger.get_format(LogMessage::Error)));
    }

    TEST_CASE_F(Write_GivenLongMessage_WritesItWhole, Fixture)
    {
        m_logger.set_all_formats("{message}");
        // 2000 characters is far below the 1 MiB at which messages are cut, so every character
        // must arrive.
        const std::string text(2000, 'x');
        LOG_INFO(m_logger, "%s", text.c_str());

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ(text, m_target.m_entries[0].m_message);
        EXPECT_EQ(LogMessage::Info, m_target.m_entries[0].m_category);
    }

    // A message that cannot be formatted whole, cut beyond 1 MiB or of a format that
    // cannot be applied to its arguments, keeps its category: a load counting errors does
    // not fail for a line it logs. A fatal one is written as an error, and the process goes on.
    TEST_CASE(Write_GivenMessageThatCannotBeFormattedWhole_KeepsItsCategoryButFatal)
    {
        const std::string long_text(2 * 1024 * 1024, 'x');

        // A field width beyond the range of int cannot be formatted.
        const std::string bad_format = "%" + std::string(11, '9') + "d\n";

        const LogMessage::Category categories[] =
            { LogMessage::Debug, LogMessage::Info, LogMessage::Warning, LogMessage::Error, LogMessage::Fatal };

        for (const LogMessage::Category category : categories)
        {
            Logger logger;
            RecordingLogTarget target;
            logger.add_target(&target);
            // Without this the Debug messages would be dropped by the default level, and the count
            // of two would fail for that category.
            logger.set_verbosity_level(LogMessage::Debug);
            logger.set_all_formats("{message}");

            // In the Fatal round both calls must return: cutting the text and failing to format it
            // each turn the message into an error.
            logger.write(category, __FILE__, __LINE__, "%s", long_text.c_str());
            logger.write(category, __FILE__, __LINE__, bad_format.c_str(), 1);

            const LogMessage::Category expected = category == LogMessage::Fatal ? LogMessage::Error : category;
            const std::string name = LogMessage::get_category_name(category);

            ASSERT_EQ(2, target.m_entries.size());
            // The 2 MiB text is cut to 1,048,575 characters, one less than 1 MiB. The category
            // name is put before both operands so that a failure tells which round of the loop it
            // came from.
            EXPECT_EQ(
                name + ": " + std::to_string(1024 * 1024 - 1),
                name + ": " + std::to_string(target.m_entries[0].m_message.size()));
            // The replacement text quotes the format string with its newline written as a
            // backslash and an n, so the entry stays on one line.
            EXPECT_EQ(
                name + ": (failed to format message, format string is \"%99999999999d\\n\".)",
                name + ": " + target.m_entries[1].m_message);
            EXPECT_EQ(expected, target.m_entries[0].m_category);
            EXPECT_EQ(expected, target.m_entries[1].m_category);
        }
    }

    TEST_CASE_F(Write_FromTwoThreads_NumbersThreadsInOrderOfFirstMessage, Fixture)
    {
        m_logger.set_all_formats("{thread} {message}");
        LOG_INFO(m_logger, "a");

        boost::thread thread([this]() { LOG_INFO(m_logger, "b"); });
        // Joining before the next message fixes the order of the three entries. The first thread
        // then logs again to show that it keeps its number, 001.
        thread.join();

        LOG_INFO(m_logger, "c");

        ASSERT_EQ(3, m_target.m_entries.size());
        EXPECT_EQ("001 a", m_target.m_entries[0].m_header + m_target.m_entries[0].m_message);
        EXPECT_EQ("002 b", m_target.m_entries[1].m_header + m_target.m_entries[1].m_message);
        EXPECT_EQ("001 c", m_target.m_entries[2].m_header + m_target.m_entries[2].m_message);
    }

    // Only the quiet thread's messages to that logger are dropped, until the scope ends;
    // scopes nest.
    TEST_CASE_F(Write_InQuietThreadScope_DropsOnlyThatThreadsMessagesToThatLogger, Fixture)
    {
        m_logger.set_all_formats("{message}");
        Logger other_logger;
        // Both loggers write to the same target, so a single list shows what got through and in
        // which order.
        other_logger.add_target(&m_target);
        other_logger.set_all_formats("{message}");

        {
            const QuietThreadScope quiet(m_logger);
            LOG_ERROR(m_logger, "dropped");
            LOG_INFO(other_logger, "other logger");

            boost::thread thread([this]() { LOG_INFO(m_logger, "other thread"); });
            thread.join();

            {
                // The inner scope silences the other logger only while it lasts. When it ends,
                // m_logger must still be silent, which the two messages after it check.
                const QuietThreadScope nested(other_logger);
                LOG_INFO(other_logger, "dropped");
            }

            LOG_INFO(other_logger, "other logger again");
            LOG_WARNING(m_logger, "dropped");
        }

        LOG_INFO(m_logger, "after");

        std::vector<std::string> messages;
        for (const RecordingLogTarget::Entry& entry : m_target.m_entries)
            messages.push_back(entry.m_message);

        EXPECT_EQ(
            (std::vector<std::string>{ "other logger", "other thread", "other logger again", "after" }),
            messages);
    }

    // Of the messages dropped, only the errors of the scope's logger are kept, formatted, in
    // the innermost scope's list; the outer scope keeps collecting once it ends.
    TEST_CASE_F(Write_InQuietThreadScopeGivenErrors_KeepsTheTextOfEachErrorDropped, Fixture)
    {
        Logger other_logger;
        // The scope receives a pointer to this list, so the list is declared outside the block and
        // outlives it.
        std::vector<std::string> errors;
        std::vector<std::string> nested_errors;

        {
            const QuietThreadScope quiet(m_logger, &errors);
            LOG_ERROR(m_logger, "first %d", 1);
            LOG_WARNING(m_logger, "a warning");
            LOG_INFO(m_logger, "information");
            // This logger has no target and is not the one being silenced, so its error is neither
            // written nor collected.
            LOG_ERROR(other_logger, "other logger");

            {
                const QuietThreadScope nested(m_logger, &nested_errors);
                LOG_ERROR(m_logger, "nested %s", "error");
            }

            LOG_ERROR(m_logger, "second");
        }

        LOG_ERROR(m_logger, "after");

        // The stored text is the formatted one, "first 1" and not "first %d". The warning and the
        // information message are dropped without being kept.
        EXPECT_EQ((std::vector<std::string>{ "first 1", "second" }), errors);
        EXPECT_EQ((std::vector<std::string>{ "nested error" }), nested_errors);
        // Only the error logged after both scopes ended reached the target.
        EXPECT_EQ(1, m_target.m_entries.size());
    }

    TEST_CASE_F(AddTarget_GivenSameTargetTwice_DeliversMessageTwice, Fixture)
    {
        // Targets form a list, not a set: each registration brings one delivery of each message.
        m_logger.add_target(&m_target);
        LOG_INFO(m_logger, "text");

        EXPECT_EQ(2, m_target.m_entries.size());
    }

    TEST_CASE_F(RemoveTarget_GivenTargetAddedTwice_RemovesBoth, Fixture)
    {
        m_logger.add_target(&m_target);
        m_logger.remove_target(&m_target);
        LOG_INFO(m_logger, "text");

        EXPECT_TRUE(m_target.m_entries.empty());
    }

    // Runs an action from its write.
    struct ActingLogTarget
      : public ILogTarget
    {
        // Must be set before the target receives a message, since calling an empty std::function
        // throws.
        std::function<void()>   m_action;
        std::size_t             m_count = 0;

        void release() override
        {
            delete this;
        }

        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
            // Counted before the action runs, so a write that blocks in its action is included.
            ++m_count;
            m_action();
        }
    };

    TEST_CASE_F(Write_GivenTargetThatLogsAndChangesTheLoggerInItsWrite_DropsItsMessageAndAppliesTheChanges, Fixture)
    {
        RecordingLogTarget added;
        ActingLogTarget acting;
        acting.m_action = [&]
        {
            // Logging from inside a target's write, on the same thread, must drop the message;
            // delivering it would enter this action again without end.
            LOG_ERROR(m_logger, "nested");
            m_logger.remove_target(&acting);
            m_logger.add_target(&added);
            m_logger.set_all_formats("{message}");
        };
        m_logger.add_target(&acting);

        LOG_INFO(m_logger, "first");
        LOG_INFO(m_logger, "second");

        // During "first" the action removes its own target, adds another and changes the formats,
        // but these changes take effect with the next message. So "first" keeps its default header
        // and does not reach the added target, while "second" has an empty header and is delivered
        // there. The nested error appears nowhere.
        EXPECT_EQ(1, acting.m_count);
        ASSERT_EQ(2, m_target.m_entries.size());
        EXPECT_EQ("first", m_target.m_entries[0].m_message);
        EXPECT_NEQ("", m_target.m_entries[0].m_header);
        EXPECT_EQ("second", m_target.m_entries[1].m_message);
        EXPECT_EQ("", m_target.m_entries[1].m_header);
        ASSERT_EQ(1, added.m_entries.size());
        EXPECT_EQ("second", added.m_entries[0].m_message);
    }

    // A target that blocks on another thread holds the lock: once the waits are bounded,
    // a message is dropped and the target stays at the bound; the free lock is taken again.
    TEST_CASE_F(WriteAndRemoveTarget_GivenBoundedLockWaitsAndTargetBlockingOnAnotherThread_GiveUpAtTheBound, Fixture)
    {
        m_logger.set_all_formats("{message}");

        std::mutex mutex;
        std::condition_variable changed;
        // The two flags form a handshake, both guarded by the mutex: entered says that the target
        // is inside its write, released lets it leave.
        bool entered = false;
        bool released = false;

        ActingLogTarget blocking;
        blocking.m_action = [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            // The predicate guards against spurious wake-ups. The flag stays true once set, so a
            // later write passes through here without blocking.
            changed.wait(lock, [&] { return released; });
        };
        m_logger.add_target(&blocking);

        std::thread thread([this] { LOG_INFO(m_logger, "blocked"); });
        {
            // Waits until the other thread is inside the target, and so holds the logger's lock.
            // Without this the next calls could find the lock free and succeed.
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return entered; });
        }

        const auto begin = std::chrono::steady_clock::now();
        m_logger.bound_lock_waits(50);
        LOG_INFO(m_logger, "dropped");
        // The result is kept and checked later, because the blocked thread has to be released and
        // joined whatever it is.
        const bool removed_while_blocked = m_logger.remove_target(&blocking);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

        {
            // The flag changes under the mutex, so the waiting thread cannot test it and then miss
            // the notification.
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        thread.join();

        LOG_INFO(m_logger, "free again");
        const bool removed_once_free = m_logger.remove_target(&blocking);

        EXPECT_FALSE(removed_while_blocked);
        // The bound comes first in this macro: the message and the removal together must take less
        // than 5 seconds. With unbounded waits neither would return, since the lock is released
        // only further down.
        EXPECT_LT(5.0, seconds);
        EXPECT_TRUE(removed_once_free);
        // One write for "blocked" and one for "free again". The second shows that the failed
        // removal had left the target registered.
        EXPECT_EQ(2, blocking.m_count);

        std::vector<std::string> messages;
        for (const RecordingLogTarget::Entry& entry : m_target.m_entries)
            messages.push_back(entry.m_message);

        EXPECT_EQ((std::vector<std::string>{ "blocked", "free again" }), messages);
    }

    TEST_CASE_F(Write_GivenDisabledLogger_WritesNothing, Fixture)
    {
        m_logger.set_enabled(false);
        LOG_ERROR(m_logger, "text");

        EXPECT_TRUE(m_target.m_entries.empty());
    }

    // The child process logs a fatal message. Its exit handler reports whether the
    // message was written and logs again through the same logger, which would deadlock
    // if the logger still held its lock; it ends the child before the exit handlers of
    // other libraries, which do not survive a fork.
    Logger* g_exit_logger = nullptr;
    // An exit handler takes no arguments, so the child passes its logger, its target and the
    // expected outcome through these variables.
    RecordingLogTarget* g_exit_target = nullptr;
    bool g_expect_message = false;

    void report_at_exit()
    {
        const std::size_t expected_count = g_expect_message ? 1 : 0;
        // Counted before the handler logs its own message, which could add an entry.
        const bool written = g_exit_target->m_entries.size() == expected_count;

        LOG_INFO(*g_exit_logger, "at exit");

        // This status is the one the parent sees: 1 if the number of entries is as expected, 3 if
        // not.
        _exit(written ? 1 : 3);
    }

    // Returns 1 when the child ended through its exit handler with the expected entries, 3 when
    // the entries were wrong, 2 when the fatal call returned, and -1 when the child did not exit
    // normally, for instance because of a signal.
    int exit_status_of_fatal_message(const bool enabled, const bool quiet = false)
    {
        // The child's exit would write out the parent's pending output a second time.
        std::fflush(nullptr);

        const pid_t pid = fork();
        if (pid == 0)
        {
            // These are locals, yet the exit handler can use them: std::exit does not unwind the
            // stack, so they are not destroyed before it runs.
            Logger logger;
            RecordingLogTarget target;
            logger.add_target(&target);
            logger.set_enabled(enabled);

            g_exit_logger = &logger;
            g_exit_target = &target;
            g_expect_message = enabled;
            std::atexit(report_at_exit);

            // The scope is held through a pointer so that it can be created conditionally and
            // still last until the fatal message is logged.
            const std::unique_ptr<QuietThreadScope> quiet_scope(quiet ? std::make_unique<QuietThreadScope>(logger) : nullptr);
            LOG_FATAL(logger, "fatal");
            // Reached only if the fatal message failed to end the process.
            _exit(2);
        }

        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TEST_CASE(Write_GivenFatalMessage_WritesItAndExitsWithStatusOne)
    {
        EXPECT_EQ(1, exit_status_of_fatal_message(true));
    }

    TEST_CASE(Write_GivenFatalMessageAndDisabledLogger_ExitsWithStatusOne)
    {
        // Disabling the logger suppresses the text but not the exit, so the child expects no
        // entry.
        EXPECT_EQ(1, exit_status_of_fatal_message(false));
    }

    TEST_CASE(Write_GivenFatalMessageInQuietThreadScope_WritesItAndExitsWithStatusOne)
    {
        // A quiet scope does not hold back a fatal message: the child still expects one entry.
        EXPECT_EQ(1, exit_status_of_fatal_message(true, true));
    }

    TEST_CASE_F(InitializeFrom_CopiesConfiguration, Fixture)
    {
        m_logger.set_verbosity_level(LogMessage::Debug);
        m_logger.set_format(LogMessage::Debug, "[{category}] {message}");

        Logger copy;
        // Targets are copied along with the level and formats: m_target receives the message
        // although it was never added to the copy.
        copy.initialize_from(m_logger);
        LOG_DEBUG(copy, "text");

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ("[debug] ", m_target.m_entries[0].m_header);
    }

    TEST_CASE_F(SaveLogFormatterConfig_RestoresConfigurationAtEndOfScope, Fixture)
    {
        {
            // Saves the formats, the level and the list of targets, and puts them back when the
            // block ends. The three changes below touch one of each.
            SaveLogFormatterConfig save(m_logger);
            m_logger.set_all_formats("{message}");
            m_logger.set_verbosity_level(LogMessage::Error);
            m_logger.remove_target(&m_target);
        }

        LOG_INFO(m_logger, "text");

        ASSERT_EQ(1, m_target.m_entries.size());
        EXPECT_EQ(LogMessage::Info, m_logger.get_verbosity_level());
        // A header that is not empty shows that "{message}" is no longer the format.
        EXPECT_NEQ("", m_target.m_entries[0].m_header);
    }

    TEST_CASE(GetCategoryValue_GivenNames_ReturnsCategories)
    {
        EXPECT_EQ(LogMessage::Debug, LogMessage::get_category_value("debug"));
        EXPECT_EQ(LogMessage::Fatal, LogMessage::get_category_value("fatal"));
        // Names must match in case as well: "Info" is not recognised, and 5 is returned in place
        // of a category.
        EXPECT_EQ(5, LogMessage::get_category_value("Info"));
    }

    TEST_CASE(GetPaddedCategoryName_ReturnsSevenCharacters)
    {
        // Seven is the length of "warning", so that name gets no padding and "error" gets two
        // spaces.
        EXPECT_EQ("error  ", std::string(LogMessage::get_padded_category_name(LogMessage::Error)));
        EXPECT_EQ("warning", std::string(LogMessage::get_padded_category_name(LogMessage::Warning)));
    }
}
