#pragma once

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/log/stringlogtarget.h"
#include "foundation/utility/tostring.h"

#include <functional>
#include <string>

namespace renderer {
namespace global_log_test {

// Everything the action writes to the global logger, debug messages included, one
// line "<category>: <message>" per message line.
inline std::string logged(const std::function<void()>& action)
{
    foundation::StringLogTarget target;
    foundation::Logger& logger = global_logger();

    // Restores the logger, without the target, however the action ends.
    foundation::SaveLogFormatterConfig saved_config(logger);

    logger.set_enabled(true);
    logger.set_verbosity_level(foundation::LogMessage::Debug);
    logger.set_all_formats("{category}: {message}");
    logger.add_target(&target);

    action();

    return target.get_string();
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
