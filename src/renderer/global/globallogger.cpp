/*
 * Keeps the logger in a function-local static, whose initialization C++ makes thread-safe.
 */
#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"

namespace renderer
{

foundation::Logger& global_logger()
{
    static foundation::Logger logger;
    return logger;
}

}   // namespace renderer
