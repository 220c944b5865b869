#pragma once

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/log/stringlogtarget.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <functional>
#include <string>

namespace renderer {
namespace global_log_test {

// What the global logger writes while this object lives, debug messages included, one
// line "<category>: <message>" per message line. The logger is restored afterwards.
class CapturedGlobalLog
{
  public:
    CapturedGlobalLog()
      : m_saved_config(global_logger())
    {
        foundation::Logger& logger = global_logger();
        logger.set_enabled(true);
        logger.set_verbosity_level(foundation::LogMessage::Debug);
        logger.set_all_formats("{category}: {message}");
        logger.add_target(&m_target);
    }

    ~CapturedGlobalLog()
    {
        global_logger().remove_target(&m_target);
    }

    std::string text() const
    {
        return m_target.get_string();
    }

    bool contains(const std::string& text) const
    {
        return this->text().find(text) != std::string::npos;
    }

  private:
    foundation::SaveLogFormatterConfig  m_saved_config;
    foundation::StringLogTarget         m_target;
};

// Everything the action writes to the global logger.
inline std::string logged(const std::function<void()>& action)
{
    const CapturedGlobalLog log;
    action();
    return log.text();
}

// The warning and error lines of a captured log.
inline std::string problems(const std::string& log)
{
    std::string result;
    std::size_t begin = 0;

    while (begin < log.size())
    {
        std::size_t end = log.find('\n', begin);
        end = end == std::string::npos ? log.size() : end + 1;

        if (log.compare(begin, 9, "warning: ") == 0 || log.compare(begin, 7, "error: ") == 0)
            result.append(log, begin, end - begin);

        begin = end;
    }

    return result;
}

// What the read logs, then "-> " and the text of its result.
template <typename Read>
std::string logged_read(const Read& read)
{
    std::string result;
    const std::string log = logged([&]() { result = foundation::to_string(read()); });
    return log + "-> " + result;
}

}   // namespace global_log_test
}   // namespace renderer
