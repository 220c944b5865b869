#include "foundation/utility/log/logger.h"

#include "foundation/platform/snprintf.h"
#include "foundation/platform/system.h"
#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/string.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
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

    // A format split at its first "{message}" token.
    struct FormatInfo
    {
        std::string m_format;
        std::string m_header;
        std::string m_message;

        void set(const char* format)
        {
            m_format = format;

            const std::size_t p = m_format.find("{message}");
            if (p != std::string::npos)
            {
                m_header = m_format.substr(0, p);
                m_message = m_format.substr(p);
            }
            else
            {
                m_header = m_format;
                m_message = m_format.empty() ? "" : "\n";
            }
        }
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
}

struct Logger::Impl
{
    typedef std::map<std::thread::id, std::uint64_t> ThreadMap;

    mutable boost::mutex        m_mutex;
    bool                        m_enabled;
    LogMessage::Category        m_verbosity_level;
    std::vector<ILogTarget*>    m_targets;
    std::vector<char>           m_message_buffer;
    std::uint64_t               m_thread_counter;
    ThreadMap                   m_thread_numbers;
    FormatInfo                  m_formats[LogMessage::NumMessageCategories];

    Impl()
      : m_enabled(true)
      , m_verbosity_level(LogMessage::Info)
      , m_message_buffer(InitialBufferSize)
      , m_thread_counter(0)
    {
        for (FormatInfo& format : m_formats)
            format.set(DefaultFormat);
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

    // Formats the message into the buffer; may turn the category into Error.
    void format_message(LogMessage::Category& category, const char* format, va_list args)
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
                category = LogMessage::Error;
                return;
            }

            const std::size_t needed = static_cast<std::size_t>(result) + 1;
            if (needed <= m_message_buffer.size())
                return;

            if (m_message_buffer.size() >= MaxBufferSize)
            {
                // The text was cut to the buffer's capacity.
                category = LogMessage::Error;
                return;
            }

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

    boost::mutex::scoped_lock source_lock(source.impl->m_mutex);
    boost::mutex::scoped_lock lock(impl->m_mutex);

    impl->m_enabled = source.impl->m_enabled;
    impl->m_verbosity_level = source.impl->m_verbosity_level;
    impl->m_targets = source.impl->m_targets;

    for (int i = 0; i < LogMessage::NumMessageCategories; ++i)
        impl->m_formats[i].set(source.impl->m_formats[i].m_format.c_str());
}

void Logger::set_enabled(const bool enabled)
{
    boost::mutex::scoped_lock lock(impl->m_mutex);
    impl->m_enabled = enabled;
}

void Logger::set_verbosity_level(const LogMessage::Category level)
{
    boost::mutex::scoped_lock lock(impl->m_mutex);
    impl->m_verbosity_level = level;
}

LogMessage::Category Logger::get_verbosity_level() const
{
    boost::mutex::scoped_lock lock(impl->m_mutex);
    return impl->m_verbosity_level;
}

void Logger::set_format(const LogMessage::Category category, const char* format)
{
    boost::mutex::scoped_lock lock(impl->m_mutex);
    impl->m_formats[category].set(format);
}

void Logger::set_all_formats(const char* format)
{
    boost::mutex::scoped_lock lock(impl->m_mutex);
    for (FormatInfo& info : impl->m_formats)
        info.set(format);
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
    boost::mutex::scoped_lock lock(impl->m_mutex);
    return impl->m_formats[category].m_format.c_str();
}

void Logger::add_target(ILogTarget* target)
{
    boost::mutex::scoped_lock lock(impl->m_mutex);
    impl->m_targets.push_back(target);
}

void Logger::remove_target(ILogTarget* target)
{
    boost::mutex::scoped_lock lock(impl->m_mutex);
    impl->m_targets.erase(
        std::remove(impl->m_targets.begin(), impl->m_targets.end(), target),
        impl->m_targets.end());
}

void Logger::write(
    LogMessage::Category        category,
    const char*                 file,
    const std::size_t           line,
    const char*                 format, ...)
{
    bool is_fatal = false;

    {
        boost::mutex::scoped_lock lock(impl->m_mutex);

        if (category < impl->m_verbosity_level)
            return;

        if (impl->m_enabled)
        {
            va_list args;
            va_start(args, format);
            impl->format_message(category, format, args);
            va_end(args);

            const std::string datetime =
                boost::posix_time::to_iso_extended_string(
                    boost::posix_time::microsec_clock::universal_time()) + "Z";

            char thread[32];
            portable_snprintf(thread, sizeof(thread), "%03" PRIu64, impl->get_thread_number());

            char process_size[32];
            portable_snprintf(process_size, sizeof(process_size), "%5" PRIu64 " MB",
                System::get_process_virtual_memory_size() >> 20);

            const FormatInfo& info = impl->m_formats[category];
            std::string header = info.m_header;
            std::string message = info.m_message;

            // The message text goes in last, so that braces in it are never taken for tokens.
            for (std::string* text : { &header, &message })
            {
                *text = replace(*text, "{category}", LogMessage::get_category_name(category));
                *text = replace(*text, "{padded-category}", LogMessage::get_padded_category_name(category));
                *text = replace(*text, "{datetime-utc}", datetime);
                *text = replace(*text, "{thread}", thread);
                *text = replace(*text, "{process-size}", process_size);
                *text = replace(*text, "{message}", impl->m_message_buffer.data());
            }

            const std::size_t end = message.find_last_not_of('\n');
            message.erase(end == std::string::npos ? 0 : end + 1);

            if (!message.empty())
            {
                for (ILogTarget* target : impl->m_targets)
                    target->write(category, file, line, header.c_str(), message.c_str());
            }
        }

        is_fatal = category == LogMessage::Fatal;
    }

    // The lock is released first, so that exit handlers may still log.
    if (is_fatal)
        std::exit(EXIT_FAILURE);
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
