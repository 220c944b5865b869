/*
 * Registers a set of standard command line options, parses the arguments and acts on them in two
 * stages. The add_ methods describe the handlers held in Impl and give their addresses to the
 * parser. parse() fills the handlers, answers a help request by ending the process, and otherwise
 * sets message coloring and verbosity early. apply() relies on parse() having run: it sets both
 * again, prints the requested information and finally reports the parser's messages.
 */
#include "shared/application/commandlinehandlerbase.h"

#include "shared/application/superlogger.h"

#include "foundation/core/lanterrow.h"
#include "foundation/core/thirdparties.h"
#include "foundation/platform/compiler.h"
#include "foundation/platform/system.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/commandlineparser.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdlib>
#include <string>

namespace lanterrow {
namespace shared {

// Keeps the handlers together with the parser that is given their addresses. The object is
// allocated on the heap, so those addresses stay the same for as long as it exists.
struct CommandLineHandlerBase::Impl
{
    const std::string                               m_application_name;

    foundation::FlagOptionHandler                   m_help;
    foundation::FlagOptionHandler                   m_version;
    foundation::FlagOptionHandler                   m_libraries;
    foundation::FlagOptionHandler                   m_system;
    foundation::ValueOptionHandler<std::string>     m_message_verbosity;
    foundation::FlagOptionHandler                   m_message_coloring;
    foundation::FlagOptionHandler                   m_display_options;

    std::string                                     m_executable_name;
    foundation::CommandLineParser                   m_parser;
    foundation::ParseResults                        m_parse_results;

    // The name is copied into a std::string, so it must not be null.
    explicit Impl(const char* application_name)
      : m_application_name(application_name)
    {
    }

    // Used by both stages. An option that was not given leaves the logger's present setting alone.
    void apply_coloring_and_verbosity(SuperLogger& logger, const bool report_invalid_level)
    {
        if (m_message_coloring.get_occurrence_count() > 0)
            logger.enable_message_coloring();

        if (m_message_verbosity.is_set())
            logger.set_verbosity_level_from_string(m_message_verbosity.value().c_str(), report_invalid_level);
    }

    void print_version_information(SuperLogger& logger) const
    {
        using foundation::Lanterrow;
        using foundation::Compiler;

        LOG_INFO(
            logger,
            "%s, using %s version %s, %s configuration\n"
            "compiled on %s at %s using %s version %s\n"
            "made by the Lanterrow developers\n"
            "released under the terms of the Lanterrow license\n"
            "see the Lanterrow project's web site for documentation and updates",
            m_application_name.c_str(),
            Lanterrow::get_lib_name(),
            Lanterrow::get_lib_version(),
            Lanterrow::get_lib_configuration(),
            Lanterrow::get_lib_compilation_date(),
            Lanterrow::get_lib_compilation_time(),
            Compiler::get_compiler_name(),
            Compiler::get_compiler_version());

        // The instruction sets are asked from the library; the other four states are literals,
        // matched to their rows by position.
        LOG_INFO(
            logger,
            "library features:\n"
            "  Instruction sets              %s\n"
            "  Disney material with SeExpr   %s\n"
            "  Embree                        %s\n"
            "  Spectral support              %s\n"
            "  GPU support                   %s",
            Lanterrow::get_lib_cpu_features(),
            "enabled",
            "enabled",
            "enabled",
            "disabled");
    }

    static void print_libraries_information(SuperLogger& logger)
    {
        LOG_INFO(logger, "third party libraries:");

        // Library names are padded to 30 characters.
        const foundation::LibraryVersionArray versions = foundation::ThirdParties::get_versions();
        // The format pads on the right and never cuts: a name of 6 characters gets 24 spaces,
        // while one of 35 pushes its version out of the column.
        for (std::size_t i = 0; i < versions.size(); ++i)
            LOG_INFO(logger, "  %-30s%s", versions[i].first.c_str(), versions[i].second.c_str());
    }
};

CommandLineHandlerBase::CommandLineHandlerBase(const char* application_name)
  : impl(std::make_unique<Impl>(application_name))
{
}

// Defined here because destroying the owned Impl needs its complete type.
CommandLineHandlerBase::~CommandLineHandlerBase() = default;

// Calling one of the single methods as well would register its handler a second time.
void CommandLineHandlerBase::add_default_options()
{
    add_help_option();
    add_version_option();
    add_libraries_option();
    add_system_option();
    add_message_verbosity_option();
    add_message_coloring_option();
    add_display_options_option();
}

void CommandLineHandlerBase::add_help_option()
{
    add_option(impl->m_help, "--help", "-h", "print program usage and exit");
}

void CommandLineHandlerBase::add_version_option()
{
    add_option(impl->m_version, "--version", "-v", "print program version");
}

void CommandLineHandlerBase::add_libraries_option()
{
    add_option(impl->m_libraries, "--libraries", nullptr, "print third party libraries information");
}

void CommandLineHandlerBase::add_system_option()
{
    add_option(impl->m_system, "--system", nullptr, "print system information");
}

void CommandLineHandlerBase::add_message_verbosity_option()
{
    impl->m_message_verbosity.set_syntax("level");
    // Exactly one value, because apply_coloring_and_verbosity() reads the level as a single
    // string.
    impl->m_message_verbosity.set_exact_value_count(1);
    add_option(impl->m_message_verbosity, "--message-verbosity", nullptr, "set message verbosity");
}

void CommandLineHandlerBase::add_message_coloring_option()
{
    add_option(impl->m_message_coloring, "--message-coloring", nullptr, "enable message coloring");
}

void CommandLineHandlerBase::add_display_options_option()
{
    add_option(impl->m_display_options, "--display-options", nullptr, "display the recognized command line options");
}

// The short name may be null. The parser receives the handler's address, not a copy, so the
// handler must stay alive until parsing is over.
void CommandLineHandlerBase::add_option(
    foundation::OptionHandler&  handler,
    const char*                 name,
    const char*                 short_name,
    const char*                 description)
{
    handler.add_name(name);
    if (short_name != nullptr)
        handler.add_name(short_name);
    handler.set_description(description);
    impl->m_parser.add_option_handler(&handler);
}

foundation::CommandLineParser& CommandLineHandlerBase::parser()
{
    return impl->m_parser;
}

const foundation::CommandLineParser& CommandLineHandlerBase::parser() const
{
    return impl->m_parser;
}

void CommandLineHandlerBase::parse(const int argc, char* argv[], SuperLogger& logger)
{
    // With argc 0 there is no program name to read and the stored one stays empty; /opt/x/bin/tool
    // is stored as tool.
    if (argc > 0)
        impl->m_executable_name = boost::filesystem::path(argv[0]).filename().string();

    impl->m_parser.parse(argc, argv, impl->m_parse_results);

    // Tested before parser messages are reported, so --help next to a faulty option still prints
    // the usage and exits with 0. Coloring and verbosity from the command line are not in effect
    // yet at this point.
    if (impl->m_help.get_occurrence_count() > 0)
    {
        print_program_usage(impl->m_executable_name.c_str(), logger);
        std::exit(0);
    }

    // An unknown level name is reported by apply().
    impl->apply_coloring_and_verbosity(logger, false);
}

void CommandLineHandlerBase::apply(SuperLogger& logger)
{
    // Repeated so that the command line wins over logger settings changed since parse().
    impl->apply_coloring_and_verbosity(logger, true);

    if (impl->m_version.get_occurrence_count() > 0)
        impl->print_version_information(logger);

    if (impl->m_libraries.get_occurrence_count() > 0)
        Impl::print_libraries_information(logger);

    if (impl->m_system.get_occurrence_count() > 0)
        foundation::System::print_information(logger);

    if (impl->m_display_options.get_occurrence_count() > 0)
    {
        LOG_INFO(logger, "recognized options:");
        impl->m_parser.print_recognized_options(logger);
    }

    const foundation::ParseResults& results = impl->m_parse_results;
    // The single messages go out before the summary, because a fatal summary ends the process and
    // they would be lost.
    results.m_messages.print(logger);

    // One error and two warnings give a fatal "1 error, 2 warnings"; two warnings alone give "0
    // error, 2 warnings" as a warning, and the program goes on. With neither, no summary is
    // written.
    if (results.m_errors > 0 || results.m_warnings > 0)
    {
        // Fatal ends the process with status 1 once written.
        LOG(
            logger,
            results.m_errors > 0 ? foundation::LogMessage::Fatal : foundation::LogMessage::Warning,
            "%zu error%s, %zu warning%s encountered while parsing the command line.",
            results.m_errors,
            results.m_errors > 1 ? "s" : "",
            results.m_warnings,
            results.m_warnings > 1 ? "s" : "");
    }
}

}   // namespace shared
}   // namespace lanterrow
