#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/log/logmessage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace foundation { class ILogTarget; }

namespace foundation
{

//
// The thread-safe message channel. A message is dropped below the verbosity level,
// formatted once, given a header built from its category's format, and handed to
// every target in order of addition. Targets are not owned.
//
// Format tokens: "{category}", "{padded-category}", "{datetime-utc}", "{thread}",
// "{process-size}" and "{message}". The default format of every category is
// "{datetime-utc} <{thread}> {process-size} {padded-category} | {message}".
//
// A fatal message ends the process with exit status 1 once it has been written,
// also when the logger is disabled. A message whose format cannot be applied to its
// arguments is written as "(failed to format message, format string is "...".)", and one
// longer than 1 MiB is cut; either keeps its category, but a fatal one is written as an
// error and does not end the process. A target's write may call the logger's methods on
// its own thread; a message that it logs there is dropped.
//

class Logger
  : public NonCopyable
{
  public:
    Logger();
    virtual ~Logger();

    // Copies the enabled flag, the verbosity level, the targets and the formats.
    void initialize_from(const Logger& source);

    void set_enabled(const bool enabled);

    void set_verbosity_level(const LogMessage::Category level);
    LogMessage::Category get_verbosity_level() const;

    void set_format(const LogMessage::Category category, const char* format);
    void set_all_formats(const char* format);
    void reset_format(const LogMessage::Category category);
    void reset_all_formats();

    // Valid until this category's format changes or the logger is destroyed.
    const char* get_format(const LogMessage::Category category) const;

    // A target added twice receives every message twice.
    void add_target(ILogTarget* target);

    // Removes every occurrence of the target; false when it gave up waiting for the lock
    // (see bound_lock_waits), the target left as it was.
    bool remove_target(ILogTarget* target);

    // From then on, write() and remove_target() wait for the lock until milliseconds from
    // now at most, then give up: the message is dropped. For a process that ends while a
    // thread it leaves behind may hold the lock forever, in a target that blocks.
    void bound_lock_waits(const std::uint32_t milliseconds);

    void write(
        const LogMessage::Category  category,
        const char*                 file,
        const std::size_t           line,
        const char*                 format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 5, 6)))
#endif
        ;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// While it lives, the messages that its thread writes to the logger, but a fatal one, are
// dropped: for a task that reads a file only to look at it. Given errors, the text of each
// error message dropped is appended to it: for a check that runs what a read runs, to tell
// what the read would refuse. Scopes nest on a thread.
class QuietThreadScope
  : public NonCopyable
{
  public:
    explicit QuietThreadScope(const Logger& logger, std::vector<std::string>* errors = nullptr);
    ~QuietThreadScope();

  private:
    const Logger*               m_previous;
    std::vector<std::string>*   m_previous_errors;
};

// Saves the configuration of a logger and restores it at the end of the scope.
class SaveLogFormatterConfig
  : public NonCopyable
{
  public:
    explicit SaveLogFormatterConfig(Logger& logger);
    ~SaveLogFormatterConfig();

  private:
    Logger&                 m_logger;
    std::unique_ptr<Logger> m_saved;
};

}   // namespace foundation

// Log with the caller's source location.
#define LOG(logger, category, ...) \
    (logger).write((category), __FILE__, __LINE__, __VA_ARGS__)
#define LOG_DEBUG(logger, ...) LOG(logger, foundation::LogMessage::Debug, __VA_ARGS__)
#define LOG_INFO(logger, ...) LOG(logger, foundation::LogMessage::Info, __VA_ARGS__)
#define LOG_WARNING(logger, ...) LOG(logger, foundation::LogMessage::Warning, __VA_ARGS__)
#define LOG_ERROR(logger, ...) LOG(logger, foundation::LogMessage::Error, __VA_ARGS__)
#define LOG_FATAL(logger, ...) LOG(logger, foundation::LogMessage::Fatal, __VA_ARGS__)
