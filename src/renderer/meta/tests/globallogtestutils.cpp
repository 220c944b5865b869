/*
 * Attaches a string target to the global logger while a capture object lives, so that tests can
 * read what code logs. logged() wraps one action in such a capture, and problems() filters the
 * text it returns.
 */
#include "renderer/meta/tests/globallogtestutils.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logmessage.h"

#include <cstddef>

namespace renderer {
namespace global_log_test {

CapturedGlobalLog::CapturedGlobalLog()
  : m_saved_config(global_logger())
{
    foundation::Logger& logger = global_logger();
    logger.set_enabled(true);
    logger.set_verbosity_level(foundation::LogMessage::Debug);
    logger.set_all_formats("{category}: {message}");
    logger.add_target(&m_target);
}

CapturedGlobalLog::~CapturedGlobalLog()
{
    // The logger holds the address of m_target, so the target must be detached before that member
    // is destroyed.
    global_logger().remove_target(&m_target);
}

std::string CapturedGlobalLog::text() const
{
    return m_target.get_string();
}

bool CapturedGlobalLog::contains(const std::string& text) const
{
    return this->text().find(text) != std::string::npos;
}

std::string logged(const std::function<void()>& action)
{
    const CapturedGlobalLog log;
    action();
    return log.text();
}

std::string problems(const std::string& log)
{
    std::string result;
    std::size_t begin = 0;

    while (begin < log.size())
    {
        // The newline stays with its line. In "info: a\nerror: b" the first line ends at 8, and
        // the second, which has no newline, ends at the text's size, 16.
        std::size_t end = log.find('\n', begin);
        end = end == std::string::npos ? log.size() : end + 1;

        if (log.compare(begin, 9, "warning: ") == 0 || log.compare(begin, 7, "error: ") == 0)
            result.append(log, begin, end - begin);

        begin = end;
    }

    return result;
}

}   // namespace global_log_test
}   // namespace renderer
