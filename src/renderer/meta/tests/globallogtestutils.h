#pragma once

#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/stringlogtarget.h"
#include "foundation/utility/tostring.h"

#include <functional>
#include <string>

namespace renderer {
namespace global_log_test {

// What the global logger writes while this object lives, debug messages included, one
// line "<category>: <message>" per message line. The logger is restored afterwards.
class CapturedGlobalLog
{
  public:
    CapturedGlobalLog();

    ~CapturedGlobalLog();

    std::string text() const;

    bool contains(const std::string& text) const;

  private:
    foundation::SaveLogFormatterConfig  m_saved_config;
    foundation::StringLogTarget         m_target;
};

// Everything the action writes to the global logger.
std::string logged(const std::function<void()>& action);

// The warning and error lines of a captured log.
std::string problems(const std::string& log);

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
