/*
 * Keeps one owned log target registered with the base logger and exchanges it on request.
 * Construction installs a plain target on standard error, and both coloring and callers replace it
 * through set_log_target(). Settings are applied by the same methods that callers use directly.
 */
#include "shared/application/superlogger.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/consolelogtarget.h"
#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/log/openfilelogtarget.h"
#include "foundation/utility/string.h"

#include <cstdio>
#include <unistd.h>

namespace lanterrow {
namespace shared {

SuperLogger::SuperLogger()
  : m_log_target(nullptr)
{
    // The null pointer set above makes this first call skip the removal of an old target.
    set_log_target(foundation::create_open_file_log_target(stderr));
}

SuperLogger::~SuperLogger()
{
    // Unregistered before it is released, so that the base logger, destroyed after this body,
    // holds no pointer to a destroyed target.
    remove_target(m_log_target);
    m_log_target->release();
}

void SuperLogger::set_log_target(foundation::ILogTarget* target)
{
    if (m_log_target != nullptr)
    {
        remove_target(m_log_target);
        m_log_target->release();
    }

    m_log_target = target;
    add_target(m_log_target);
}

foundation::ILogTarget* SuperLogger::get_log_target() const
{
    return m_log_target;
}

void SuperLogger::enable_message_coloring()
{
    if (isatty(STDERR_FILENO))
        set_log_target(foundation::create_console_log_target(stderr));
}

void SuperLogger::set_verbosity_level_from_string(const char* level_name, const bool report_error)
{
    const foundation::LogMessage::Category level = foundation::LogMessage::get_category_value(level_name);

    // An unknown name yields a value outside the valid categories.
    if (level < foundation::LogMessage::NumMessageCategories)
        set_verbosity_level(level);
    else if (report_error)
        LOG_ERROR(*this, "invalid message verbosity level \"%s\".", level_name);
}

void SuperLogger::configure_from_settings(const foundation::Dictionary& settings)
{
    if (settings.strings().exist("message_coloring"))
    {
        const char* value = settings.strings().get("message_coloring");

        try
        {
            // A false value leaves the current target in place; it does not turn coloring off
            // again.
            if (foundation::from_string<bool>(value))
                enable_message_coloring();
        }
        catch (const foundation::ExceptionStringConversionError&)
        {
            LOG_ERROR(*this, "invalid value \"%s\" for parameter \"message_coloring\".", value);
        }
    }

    // Done after the coloring, so that an invalid level is reported through the target just
    // chosen.
    if (settings.strings().exist("message_verbosity"))
        set_verbosity_level_from_string(settings.strings().get("message_verbosity"), true);
}

}   // namespace shared
}   // namespace lanterrow
