#include "renderer/kernel/rendering/oiioerrorhandler.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

void OIIOErrorHandler::operator()(int errcode, const std::string& msg)
{
    LogMessage::Category category;

    switch (errcode >> 16)
    {
      case EH_WARNING >> 16:
        category = LogMessage::Warning;
        break;

      case EH_ERROR >> 16:
        category = LogMessage::Error;
        break;

      case EH_SEVERE >> 16:
        // A shader that went beyond OSL's bounds: its run ends, and the failure is
        // reported where the run is.
        if (OSLShaderGroupExec::fail_running_group(trim_both(msg).c_str()))
            return;
        category = LogMessage::Error;
        break;

      default:
        category = LogMessage::Debug;
        break;
    }

    const std::string text = prefix_all_lines(trim_both(msg), "osl: ");
    LOG(global_logger(), category, "%s", text.c_str());
}

}   // namespace renderer
