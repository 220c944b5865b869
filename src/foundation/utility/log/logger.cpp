#include "foundation/utility/log/logger.h"

#include "foundation/platform/snprintf.h"
#include "foundation/platform/system.h"
#include "foundation/utility/log/ilogtarget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace foundation
{

namespace
{
    const char* const DefaultFormat = "{datetime-utc} <{thread}> {process-size} {padded-category} | {message}";

    const std::size_t InitialBufferSize = 1024;
    const std::size_t MaxBufferSize = 1024 * 1024;

    // The tokens of a format, in the order in which their values are inserted.
    enum Field
    {
        CategoryField,
        PaddedCategoryField,
        DateTimeField,
        ThreadField,
        ProcessSizeField,
        MessageField,
        FieldCount,
        LiteralText = FieldCount
    };

    const char* const FieldTokens[FieldCount] =
    {
        "{category}",
        "{padded-category}",
        "{datetime-utc}",
        "{thread}",
        "{process-size}",
        "{message}"
    };

    typedef unsigned int FieldSet;

    FieldSet field_bit(const Field field)
    {
        return 1u << field;
    }

    // A part of a format cut into literal texts and tokens. Token values contain no
    // braces, so one pass over the part finds the same tokens as replacing each
    // token in turn would, and the message text is never searched.
    struct FormatPart
    {
        struct Piece
        {
            Field       m_field;
            std::string m_text;     // literal text only
        };

        std::vector<Piece>  m_pieces;
        FieldSet            m_fields = 0;

        void parse(const std::string& text)
        {
            m_pieces.clear();
            m_fields = 0;

            std::string literal;
            std::size_t i = 0;

            while (i < text.size())
            {
                int found = -1;

                if (text[i] == '{')
                {
                    for (int f = 0; f < FieldCount && found < 0; ++f)
                    {
                        if (text.compare(i, std::strlen(FieldTokens[f]), FieldTokens[f]) == 0)
                            found = f;
                    }
                }

                if (found < 0)
                {
                    literal += text[i++];
                    continue;
                }

                if (!literal.empty())
                {
                    m_pieces.push_back(Piece{ LiteralText, literal });
                    literal.clear();
                }

                m_pieces.push_back(Piece{ static_cast<Field>(found), std::string() });
                m_fields |= field_bit(static_cast<Field>(found));
                i += std::strlen(FieldTokens[found]);
            }

            if (!literal.empty())
                m_pieces.push_back(Piece{ LiteralText, literal });
        }

        // Appends the evaluated part to output.
        void evaluate(const char* const values[], std::string& output) const
        {
            for (const Piece& piece : m_pieces)
                output += piece.m_field == LiteralText ? piece.m_text.c_str() : values[piece.m_field];
        }
    };

    // A format split at its first "{message}" token.
    struct FormatInfo
    {
        std::string m_format;
        FormatPart  m_header;
        FormatPart  m_message;

        void set(const char* format)
        {
            m_format = format;

            const std::size_t p = m_format.find("{message}");
            if (p != std::string::npos)
            {
                m_header.parse(m_format.substr(0, p));
                m_message.parse(m_format.substr(p));
            }
            else
            {
                m_header.parse(m_format);
                m_message.parse(m_format.empty() ? "" : "\n");
            }
        }

        FieldSet fields() const
        {
            return m_header.m_fields | m_message.m_fields;
        }
    };

    // The logger whose targets the calling thread is writing to, if any.
    thread_local const Logger* t_writing_logger = nullptr;

    // The logger that the calling thread keeps quiet, if any, and where the errors
    // dropped go, if anywhere.
    thread_local const Logger* t_quiet_logger = nullptr;
    thread_local std::vector<std::string>* t_quiet_errors = nullptr;

    class WritingScope
    {
      public:
        explicit WritingScope(const Logger& logger)
          : m_previous(t_writing_logger)
        {
            t_writing_logger = &logger;
        }

        ~WritingScope()
        {
            t_writing_logger = m_previous;
        }

        WritingScope(const WritingScope&) = delete;
        WritingScope& operator=(const WritingScope&) = delete;

      private:
        const Logger* const m_previous;
    };

    std::string escape_newlines(const char* text)
    {
        std::string result;

        for (const char* p = text; *p != '\0'; ++p)
        {
            if (*p == '\n')
                result += "\\n";
            else result += *p;
        }

        return result;
    }

    // The values of the fields that do not need the logger's state, read outside
    // its lock when a format uses them.
    struct OutsideValues
    {
        FieldSet    m_fields = 0;
        char        m_datetime[40];
        char        m_process_size[32];

        void read(const FieldSet fields)
        {
            if ((fields & field_bit(DateTimeField)) != 0 && (m_fields & field_bit(DateTimeField)) == 0)
            {
                // ISO 8601 extended UTC time to the microsecond.
                const std::int64_t us =
                    std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch()).count();
                const std::time_t seconds = static_cast<std::time_t>(us / 1000000);
                std::tm utc;
                gmtime_r(&seconds, &utc);
                portable_snprintf(
                    m_datetime, sizeof(m_datetime), "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ",
                    utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                    utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(us % 1000000));
            }

            if ((fields & field_bit(ProcessSizeField)) != 0 && (m_fields & field_bit(ProcessSizeField)) == 0)
            {
                portable_snprintf(m_process_size, sizeof(m_process_size), "%5" PRIu64 " MB",
                    System::get_process_virtual_memory_size() >> 20);
            }

            m_fields |= fields;
        }
    };
}

struct Logger::Impl
{
    typedef std::map<std::thread::id, std::uint64_t> ThreadMap;

    typedef std::chrono::steady_clock Clock;
    static constexpr Clock::rep NoDeadline = 0;

    mutable std::recursive_timed_mutex  m_mutex;        // recursive: targets may add and remove targets
    std::atomic<Clock::rep>             m_lock_deadline;    // of write() and remove_target(), or NoDeadline
    std::atomic<bool>                   m_enabled;
    std::atomic<int>                    m_verbosity_level;
    std::atomic<FieldSet>               m_format_fields;    // used by any category's format
    std::vector<ILogTarget*>            m_targets;
    std::vector<char>                   m_message_buffer;
    std::string                         m_header;
    std::string                         m_message;
    std::uint64_t                       m_thread_counter;
    ThreadMap                           m_thread_numbers;
    FormatInfo                          m_formats[LogMessage::NumMessageCategories];

    Impl()
      : m_lock_deadline(NoDeadline)
      , m_enabled(true)
      , m_verbosity_level(LogMessage::Info)
      , m_message_buffer(InitialBufferSize)
      , m_thread_counter(0)
    {
        for (FormatInfo& format : m_formats)
            format.set(DefaultFormat);

        update_format_fields();
    }

    // Takes the lock, unless its waits are bounded and it is not free by the deadline.
    bool lock_within_bound(std::unique_lock<std::recursive_timed_mutex>& lock) const
    {
        const Clock::rep deadline = m_lock_deadline.load(std::memory_order_relaxed);
        if (deadline == NoDeadline)
        {
            lock.lock();
            return true;
        }

        return lock.try_lock_until(Clock::time_point(Clock::duration(deadline)));
    }

    // Called under the lock after any format changed.
    void update_format_fields()
    {
        FieldSet fields = 0;

        for (const FormatInfo& format : m_formats)
            fields |= format.fields();

        m_format_fields.store(fields);
    }

    std::uint64_t get_thread_number()
    {
        const std::thread::id id = std::this_thread::get_id();
        const ThreadMap::const_iterator i = m_thread_numbers.find(id);
        if (i != m_thread_numbers.end())
            return i->second;

        const std::uint64_t number = ++m_thread_counter;
        m_thread_numbers.insert(std::make_pair(id, number));
        return number;
    }

    // Formats the message into the buffer; false when it could not be formatted whole,
    // the buffer holding the failure or the text cut to its capacity.
    bool format_message(const char* format, va_list args)
    {
        while (true)
        {
            va_list args_copy;
            va_copy(args_copy, args);
            const int result = portable_vsnprintf(
                m_message_buffer.data(), m_message_buffer.size(), format, args_copy);
            va_end(args_copy);

            if (result < 0)
            {
                portable_snprintf(
                    m_message_buffer.data(), m_message_buffer.size(),
                    "(failed to format message, format string is \"%s\".)",
                    escape_newlines(format).c_str());
                return false;
            }

            const std::size_t needed = static_cast<std::size_t>(result) + 1;
            if (needed <= m_message_buffer.size())
                return true;

            if (m_message_buffer.size() >= MaxBufferSize)
                return false;

            m_message_buffer.resize(std::min(needed, MaxBufferSize));
        }
    }
};

Logger::Logger()
  : impl(new Impl())
{
}

Logger::~Logger() = default;

void Logger::initialize_from(const Logger& source)
{
    if (&source == this)
        return;

    std::lock_guard<std::recursive_timed_mutex> source_lock(source.impl->m_mutex);
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);

    impl->m_enabled.store(source.impl->m_enabled.load());
    impl->m_verbosity_level.store(source.impl->m_verbosity_level.load());
    impl->m_targets = source.impl->m_targets;

    for (int i = 0; i < LogMessage::NumMessageCategories; ++i)
        impl->m_formats[i] = source.impl->m_formats[i];

    impl->update_format_fields();
}

void Logger::set_enabled(const bool enabled)
{
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);
    impl->m_enabled.store(enabled);
}

void Logger::set_verbosity_level(const LogMessage::Category level)
{
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);
    impl->m_verbosity_level.store(level);
}

LogMessage::Category Logger::get_verbosity_level() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);
    return static_cast<LogMessage::Category>(impl->m_verbosity_level.load());
}

void Logger::set_format(const LogMessage::Category category, const char* format)
{
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);
    impl->m_formats[category].set(format);
    impl->update_format_fields();
}

void Logger::set_all_formats(const char* format)
{
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);
    for (FormatInfo& info : impl->m_formats)
        info.set(format);
    impl->update_format_fields();
}

void Logger::reset_format(const LogMessage::Category category)
{
    set_format(category, DefaultFormat);
}

void Logger::reset_all_formats()
{
    set_all_formats(DefaultFormat);
}

const char* Logger::get_format(const LogMessage::Category category) const
{
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);
    return impl->m_formats[category].m_format.c_str();
}

void Logger::add_target(ILogTarget* target)
{
    std::lock_guard<std::recursive_timed_mutex> lock(impl->m_mutex);
    impl->m_targets.push_back(target);
}

bool Logger::remove_target(ILogTarget* target)
{
    std::unique_lock<std::recursive_timed_mutex> lock(impl->m_mutex, std::defer_lock);
    if (!impl->lock_within_bound(lock))
        return false;

    impl->m_targets.erase(
        std::remove(impl->m_targets.begin(), impl->m_targets.end(), target),
        impl->m_targets.end());
    return true;
}

void Logger::bound_lock_waits(const std::uint32_t milliseconds)
{
    const Impl::Clock::time_point deadline = Impl::Clock::now() + std::chrono::milliseconds(milliseconds);
    impl->m_lock_deadline.store(deadline.time_since_epoch().count(), std::memory_order_relaxed);
}

void Logger::write(
    LogMessage::Category        category,
    const char*                 file,
    const std::size_t           line,
    const char*                 format, ...)
{
    // Dropped messages cost no more than this test, and the clock and the process
    // size are read before the lock; both are read again under it.
    if (category < impl->m_verbosity_level.load(std::memory_order_relaxed))
        return;

    OutsideValues outside;
    if (impl->m_enabled.load(std::memory_order_relaxed))
        outside.read(impl->m_format_fields.load(std::memory_order_relaxed));

    // A target that logs while it writes, on the same thread, would wait for the lock that
    // this thread holds: its message is dropped.
    if (t_writing_logger == this)
        return;

    if (t_quiet_logger == this && category != LogMessage::Fatal)
    {
        if (category == LogMessage::Error && t_quiet_errors != nullptr)
        {
            char* text = nullptr;
            va_list args;
            va_start(args, format);
            const int result = portable_vasprintf(&text, format, args);
            va_end(args);

            t_quiet_errors->emplace_back(result >= 0 ? text : format);
            std::free(text);
        }

        return;
    }

    bool is_fatal = false;

    {
        std::unique_lock<std::recursive_timed_mutex> lock(impl->m_mutex, std::defer_lock);
        if (!impl->lock_within_bound(lock))
        {
            if (category == LogMessage::Fatal)
                std::exit(EXIT_FAILURE);
            return;
        }

        if (category < impl->m_verbosity_level.load())
            return;

        if (impl->m_enabled.load())
        {
            va_list args;
            va_start(args, format);
            const bool whole = impl->format_message(format, args);
            va_end(args);

            // Such a message keeps its category, so that a log line never turns what logs
            // it into a failure; a fatal one does not end the process.
            if (!whole && category == LogMessage::Fatal)
                category = LogMessage::Error;

            const FormatInfo& info = impl->m_formats[category];
            const FieldSet fields = info.fields();

            // Only when the formats changed since the values were read.
            outside.read(fields);

            const std::uint64_t thread_number = impl->get_thread_number();
            char thread[32];
            if ((fields & field_bit(ThreadField)) != 0)
                portable_snprintf(thread, sizeof(thread), "%03" PRIu64, thread_number);

            const char* const values[FieldCount] =
            {
                LogMessage::get_category_name(category),
                LogMessage::get_padded_category_name(category),
                outside.m_datetime,
                thread,
                outside.m_process_size,
                impl->m_message_buffer.data()
            };

            impl->m_header.clear();
            info.m_header.evaluate(values, impl->m_header);

            impl->m_message.clear();
            info.m_message.evaluate(values, impl->m_message);

            const std::size_t end = impl->m_message.find_last_not_of('\n');
            impl->m_message.erase(end == std::string::npos ? 0 : end + 1);

            if (!impl->m_message.empty())
            {
                // By index, since a target may add or remove targets; those added miss
                // this message.
                const WritingScope writing(*this);
                const std::size_t target_count = impl->m_targets.size();
                for (std::size_t i = 0; i < target_count && i < impl->m_targets.size(); ++i)
                    impl->m_targets[i]->write(category, file, line, impl->m_header.c_str(), impl->m_message.c_str());
            }
        }

        is_fatal = category == LogMessage::Fatal;
    }

    // The lock is released first, so that exit handlers may still log.
    if (is_fatal)
        std::exit(EXIT_FAILURE);
}

QuietThreadScope::QuietThreadScope(const Logger& logger, std::vector<std::string>* errors)
  : m_previous(t_quiet_logger)
  , m_previous_errors(t_quiet_errors)
{
    t_quiet_logger = &logger;
    t_quiet_errors = errors;
}

QuietThreadScope::~QuietThreadScope()
{
    t_quiet_logger = m_previous;
    t_quiet_errors = m_previous_errors;
}

SaveLogFormatterConfig::SaveLogFormatterConfig(Logger& logger)
  : m_logger(logger)
  , m_saved(new Logger())
{
    m_saved->initialize_from(logger);
}

// The destructor is noexcept: a failure to restore ends the process.
SaveLogFormatterConfig::~SaveLogFormatterConfig()
{
    m_logger.initialize_from(*m_saved);
}

}   // namespace foundation
