#pragma once

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/log/stringlogtarget.h"

#include <string>

namespace renderer {
namespace log_test {

// What the global logger writes while this object lives, debug messages included, each
// message as "<category>: <message>". The logger's configuration is restored afterwards.
class CapturedGlobalLog
{
  public:
    CapturedGlobalLog()
      : m_saved_config(global_logger())
    {
        global_logger().set_verbosity_level(foundation::LogMessage::Debug);
        global_logger().set_all_formats("{category}: {message}");
        global_logger().add_target(&m_target);
    }

    ~CapturedGlobalLog()
    {
        global_logger().remove_target(&m_target);
    }

    bool contains(const std::string& text) const
    {
        return std::string(m_target.get_string()).find(text) != std::string::npos;
    }

  private:
    foundation::SaveLogFormatterConfig  m_saved_config;
    foundation::StringLogTarget         m_target;
};

}   // namespace log_test
}   // namespace renderer
