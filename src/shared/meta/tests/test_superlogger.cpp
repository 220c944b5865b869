/*
 * Checks the logger's default output, its choice of a colored target, its ownership of the target
 * and its handling of verbosity names and settings. Tests that depend on the real standard error
 * run in a child process, which reports through its exit status or its captured text. The others
 * replace the logger's target with one held in memory and read the messages back from it, or with
 * one that records its own release.
 */
#include "shared/application/superlogger.h"
#include "shared/meta/tests/childprocesstestutils.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log.h"
#include "foundation/utility/log/stringlogtarget.h"
#include "foundation/utility/test.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

TEST_SUITE(Shared_Application_SuperLogger)
{
    using lanterrow::shared::SuperLogger;
    using lanterrow::shared::child_process_test::ChildOutcome;
    using lanterrow::shared::child_process_test::run_in_child;
    using foundation::LogMessage;

    const char* StdErrPath = "unit tests/outputs/test_superlogger_stderr.txt";

    // Gives the logger a target that keeps its messages, and returns it.
    foundation::StringLogTarget& capture(SuperLogger& logger)
    {
        // Created on the heap because the logger takes ownership. The returned reference is valid
        // only as long as the logger lives and keeps this target.
        foundation::StringLogTarget* target = foundation::create_string_log_target();
        logger.set_log_target(target);
        logger.set_all_formats("{category}: {message}");
        return *target;
    }

    // Sets a flag when released.
    class ReleaseRecordingTarget
      : public foundation::ILogTarget
    {
      public:
        // The flag belongs to the caller, since the object no longer exists when the test looks at
        // it.
        explicit ReleaseRecordingTarget(bool& released)
          : m_released(released)
        {
        }

        // Deletes the object, so instances must come from new, and no member may be used after
        // this call.
        void release() override
        {
            m_released = true;
            delete this;
        }

        // Messages are dropped, as only the target's lifetime is of interest.
        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
        }

      private:
        // Must outlive the target, which is why the test declares its flags outside the block that
        // holds the logger.
        bool& m_released;
    };

    TEST_CASE(Constructor_WritesInfoAndAboveToStdErrWithoutColors)
    {
        const ChildOutcome outcome =
            run_in_child(StdErrPath, []()
            {
                SuperLogger logger;
                logger.set_all_formats("{category}: {message}");
                LOG_DEBUG(logger, "hidden");
                LOG_INFO(logger, "shown");
                LOG_ERROR(logger, "failed");
            });

        EXPECT_EQ(0, outcome.m_exit_status);
        // Exact equality covers three things at once: the debug message is filtered out by the
        // default level, the others arrive in order, and no color codes surround them.
        EXPECT_EQ(std::string("info: shown\nerror: failed\n"), outcome.m_stderr);
    }

    TEST_CASE(EnableMessageColoring_GivenStdErrRedirectedToFile_KeepsPlainTarget)
    {
        const ChildOutcome outcome =
            run_in_child(StdErrPath, []()
            {
                SuperLogger logger;
                const foundation::ILogTarget* plain = logger.get_log_target();
                logger.enable_message_coloring();
                LOG_ERROR(logger, "plain");
                // The result leaves the child as its status: 0 if the target is still the same
                // object, 2 if it was replaced.
                std::exit(logger.get_log_target() == plain ? 0 : 2);
            });

        EXPECT_EQ(0, outcome.m_exit_status);
        // The escape character starts each terminal color sequence, so its absence means plain
        // text.
        EXPECT_EQ(std::string::npos, outcome.m_stderr.find('\033'));
    }

    TEST_CASE(EnableMessageColoring_GivenStdErrOnTerminal_InstallsColoredTarget)
    {
        const ChildOutcome outcome =
            run_in_child(StdErrPath, []()
            {
                // A pseudo-terminal as standard error.
                const int master = posix_openpt(O_RDWR | O_NOCTTY);
                // The other end of the terminal can be opened only after access to it has been
                // granted and unlocked. Status 3 marks a failed setup and stays distinct from 2,
                // which means that the logger kept its plain target.
                if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
                    std::exit(3);
                const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
                // From here on the child's standard error is the terminal and no longer the
                // captured file, so this test can check the exit status only. O_NOCTTY above keeps
                // the terminal from becoming the controlling one of the process.
                if (slave < 0 || dup2(slave, STDERR_FILENO) < 0)
                    std::exit(3);

                // Created after the redirection, so that the logger meets a terminal from the
                // start.
                SuperLogger logger;
                const foundation::ILogTarget* plain = logger.get_log_target();
                logger.enable_message_coloring();
                std::exit(logger.get_log_target() != plain ? 0 : 2);
            });

        EXPECT_EQ(0, outcome.m_exit_status);
    }

    TEST_CASE(SetLogTarget_DestroysPreviousTargetAndOwnsNewOne)
    {
        bool first_released = false;
        bool second_released = false;

        {
            // The inner block ends the logger's life before the last check, which can then tell
            // that its destructor released the second target.
            SuperLogger logger;
            ReleaseRecordingTarget* first = new ReleaseRecordingTarget(first_released);
            logger.set_log_target(first);
            EXPECT_EQ(static_cast<foundation::ILogTarget*>(first), logger.get_log_target());

            ReleaseRecordingTarget* second = new ReleaseRecordingTarget(second_released);
            logger.set_log_target(second);
            // The first target goes as soon as it is replaced, not when the logger is destroyed.
            EXPECT_TRUE(first_released);
            EXPECT_FALSE(second_released);
            EXPECT_EQ(static_cast<foundation::ILogTarget*>(second), logger.get_log_target());
        }

        EXPECT_TRUE(second_released);
    }

    struct VerbosityCase
    {
        const char*             m_name;
        // When false, an unknown name is ignored without a message.
        bool                    m_report_error;
        LogMessage::Category    m_expected_level;
        const char*             m_expected_log;
    };

    TEST_CASE(SetVerbosityLevelFromString_GivenLevelNames_SetsExactMatchesOnly)
    {
        // Names must match in full and in case: "Debug" is refused although "debug" is known. A
        // refused name leaves the level as it was.
        const VerbosityCase Cases[] =
        {
            { "debug",      true,   LogMessage::Debug,      "" },
            { "info",       true,   LogMessage::Info,       "" },
            { "warning",    true,   LogMessage::Warning,    "" },
            { "error",      true,   LogMessage::Error,      "" },
            { "fatal",      true,   LogMessage::Fatal,      "" },
            { "Debug",      false,  LogMessage::Warning,    "" },
            { "Debug",      true,   LogMessage::Warning,    "error: invalid message verbosity level \"Debug\".\n" },
            { "",           true,   LogMessage::Warning,    "error: invalid message verbosity level \"\".\n" }
        };

        for (const VerbosityCase& c : Cases)
        {
            SuperLogger logger;
            foundation::StringLogTarget& target = capture(logger);
            // A level other than the default info, so that a refused name shows whether the level
            // was kept or reset. Error messages still pass at this level.
            logger.set_verbosity_level(LogMessage::Warning);

            logger.set_verbosity_level_from_string(c.m_name, c.m_report_error);

            EXPECT_EQ(c.m_expected_level, logger.get_verbosity_level());
            EXPECT_EQ(std::string(c.m_expected_log), std::string(target.get_string()));
        }
    }

    // Settings given as text, and the level and messages they must lead to. A null pointer leaves
    // the key out altogether, which is not the same as an invalid value.
    struct SettingsCase
    {
        const char*             m_coloring;     // null when absent
        const char*             m_verbosity;    // null when absent
        LogMessage::Category    m_expected_level;
        const char*             m_expected_log;
    };

    TEST_CASE(ConfigureFromSettings_GivenSettings_AppliesValidValuesAndReportsInvalidOnes)
    {
        // The two settings are independent: "maybe" is reported, yet "warning" beside it still
        // takes effect. An unknown level leaves the default info. "No" is accepted as false with
        // its capital letter, unlike the names of levels, which must match exactly.
        const SettingsCase Cases[] =
        {
            { nullptr,  nullptr,    LogMessage::Info,       "" },
            { "maybe",  "warning",  LogMessage::Warning,    "error: invalid value \"maybe\" for parameter \"message_coloring\".\n" },
            { "false",  "loud",     LogMessage::Info,       "error: invalid message verbosity level \"loud\".\n" },
            { "No",     "debug",    LogMessage::Debug,      "" }
        };

        for (const SettingsCase& c : Cases)
        {
            SuperLogger logger;
            foundation::StringLogTarget& target = capture(logger);

            foundation::Dictionary settings;
            if (c.m_coloring != nullptr)
                settings.insert("message_coloring", c.m_coloring);
            if (c.m_verbosity != nullptr)
                settings.insert("message_verbosity", c.m_verbosity);

            // Values of sub-dictionaries are not read.
            settings.insert("sub", foundation::Dictionary().insert("message_verbosity", "fatal"));

            logger.configure_from_settings(settings);

            // No case expects the fatal level, so a value read from the sub-dictionary would fail
            // here.
            EXPECT_EQ(c.m_expected_level, logger.get_verbosity_level());
            EXPECT_EQ(std::string(c.m_expected_log), std::string(target.get_string()));

            // A false or invalid coloring value leaves the target in place.
            EXPECT_EQ(static_cast<foundation::ILogTarget*>(&target), logger.get_log_target());
        }
    }
}
