#pragma once

#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/log/stringlogtarget.h"

#include <functional>
#include <string>

namespace foundation {
namespace log_test {

// Everything the action writes to a fresh logger, debug messages included, each
// message in the given format.
inline std::string logged(const char* format, const std::function<void(Logger&)>& action)
{
    StringLogTarget target;
    Logger logger;
    logger.set_verbosity_level(LogMessage::Debug);
    logger.set_all_formats(format);
    logger.add_target(&target);
    action(logger);
    return target.get_string();
}

}   // namespace log_test
}   // namespace foundation
