/*
 * Declares which arguments the application accepts and prints the usage text. The constructor
 * registers the two public value handlers with the inherited parser, parse() fills them, and the
 * caller then reads their values; an absent argument leaves its list empty.
 */
#include "commandlinehandler.h"

#include "shared/application/superlogger.h"

#include "foundation/utility/commandlineparser/commandlineparser.h"
#include "foundation/utility/log/logger.h"

namespace lanterrow {
namespace studio {

CommandLineHandler::CommandLineHandler()
  : CommandLineHandlerBase("lanterrow.studio")
{
    add_help_option();

    // The minimum of 0 makes the project file optional; the maximum of 1 lets callers look at the
    // first value only.
    m_filename.set_min_value_count(0);
    m_filename.set_max_value_count(1);
    parser().set_positional_argument_handler(&m_filename);

    m_render.set_min_value_count(1);
    m_render.set_max_value_count(1);
    add_option(m_render, "--render", nullptr, "start rendering using the specified configuration");
}

void CommandLineHandler::parse(const int argc, char* argv[])
{
    // The parse messages go with this logger: apply() is never called.
    shared::SuperLogger logger;
    CommandLineHandlerBase::parse(argc, argv, logger);
}

void CommandLineHandler::print_program_usage(const char* executable_name, shared::SuperLogger& logger) const
{
    foundation::SaveLogFormatterConfig save_config(logger);
    logger.set_verbosity_level(foundation::LogMessage::Info);
    // Prints the bare message, with no prefix before it.
    logger.set_format(foundation::LogMessage::Info, "{message}");

    LOG_INFO(logger, "usage: %s [project.lanterrow]", executable_name);
    LOG_INFO(logger, "options:");

    parser().print_usage(logger);
}

}   // namespace studio
}   // namespace lanterrow
