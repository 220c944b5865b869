/*
 * Turns the program's arguments into checked settings for a render. The constructor registers one
 * handler per option with the base class's parser, and parsing fills those handlers with raw text.
 * check() then validates that text, logs what is wrong and stores the converted resolution and
 * parameter overrides, which two of the accessors return. The other accessors read the handlers
 * directly, so their results are only known to be valid once check() has returned true.
 */
#include "cli/commandlinehandler.h"

#include "shared/application/superlogger.h"

#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/commandlineparser.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace lanterrow {
namespace cli {

namespace
{
    // A dotted path whose every name is not empty.
    bool is_valid_path(const std::string& path)
    {
        if (path.empty())
            return false;

        std::size_t begin = 0;
        while (true)
        {
            const std::size_t end = path.find('.', begin);
            // The first test catches a leading or doubled dot: in "a..b" the second search starts
            // at 2 and finds a dot at 2. The second catches a trailing one: after "a." begin is 2,
            // the size of the path.
            if (end == begin || begin == path.size())
                return false;
            if (end == std::string::npos)
                return true;
            begin = end + 1;
        }
    }

    // A whole number above 0 written with digits only.
    bool parse_positive(const std::string& text, std::uint64_t& value)
    {
        // Refusing all but digits up front rules out signs, spaces and fractions, whatever the
        // conversion below would accept.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return false;

        try
        {
            value = foundation::from_string<std::uint64_t>(text);
        }
        catch (const foundation::ExceptionStringConversionError&)
        {
            // Digits alone do not guarantee a conversion; a failed one is reported like any other
            // bad text, so no exception leaves check().
            return false;
        }

        return value > 0;
    }

    // "WxH", such as "640x480".
    bool parse_resolution(const std::string& text, std::uint64_t& width, std::uint64_t& height)
    {
        const std::size_t x = text.find('x');

        // The split is at the first 'x', so "640x480x2" leaves "480x2" for the height, which the
        // digit test refuses; "x480" fails on its empty width. On false, either output may be
        // unset.
        return
            x != std::string::npos &&
            parse_positive(text.substr(0, x), width) &&
            parse_positive(text.substr(x + 1), height);
    }
}

// Options are kept as text, not numbers, so that check() does the validation and can quote the
// faulty value in its message.
struct CommandLineHandler::Impl
{
    // Every argument that names no option lands here, unknown options included, so that
    // check() can name them as errors.
    foundation::ValueOptionHandler<std::string>     m_positional;

    foundation::ValueOptionHandler<std::string>     m_output;
    foundation::ValueOptionHandler<std::string>     m_configuration;
    foundation::ValueOptionHandler<std::string>     m_threads;
    foundation::ValueOptionHandler<std::string>     m_resolution;
    foundation::ValueOptionHandler<std::string>     m_set;

    // What check() read from the options above.
    std::string                                     m_frame_resolution;
    std::vector<ParameterOverride>                  m_parameter_overrides;
};

CommandLineHandler::CommandLineHandler()
  : CommandLineHandlerBase("lanterrow-render")
  , impl(new Impl())
{
    const auto add = [this](
        foundation::ValueOptionHandler<std::string>&    handler,
        const char*                                     name,
        const char*                                     short_name,
        const char*                                     syntax,
        const char*                                     description)
    {
        handler.set_syntax(syntax);
        handler.set_exact_value_count(1);
        add_option(handler, name, short_name, description);
    };

    add(impl->m_output, "--output", "-o", "image",
        "the image file to write; its extension names the format");
    add(impl->m_configuration, "--configuration", "-c", "name",
        "the configuration to render");
    // Lets get_configuration() return "final" when the option is not given.
    impl->m_configuration.set_default_values({ "final" });
    add(impl->m_threads, "--threads", "-t", "count",
        "the number of rendering threads");
    add(impl->m_resolution, "--resolution", nullptr, "WxH",
        "WxH: the frame's resolution, in place of the project's");
    add(impl->m_set, "--set", nullptr, "path=value",
        "PATH=VALUE: a parameter of the configuration by its dotted path (repeatable)");
    impl->m_set.set_flags(foundation::OptionHandler::Repeatable);

    add_default_options();

    impl->m_positional.set_min_value_count(0);
    // With no upper limit, surplus arguments and unknown options reach check(), which reports each
    // of them.
    impl->m_positional.set_max_value_count(std::numeric_limits<std::size_t>::max());
    parser().set_positional_argument_handler(&impl->m_positional);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
CommandLineHandler::~CommandLineHandler() = default;

bool CommandLineHandler::is_informational() const
{
    // Occurrences are counted because the configuration has a default value even when the user
    // gave none. An unknown option is a positional value, so it makes this false and check() gets
    // to report it.
    return
        impl->m_positional.values().empty() &&
        impl->m_output.get_occurrence_count() == 0 &&
        impl->m_configuration.get_occurrence_count() == 0 &&
        impl->m_threads.get_occurrence_count() == 0 &&
        impl->m_resolution.get_occurrence_count() == 0 &&
        impl->m_set.get_occurrence_count() == 0;
}

bool CommandLineHandler::check(shared::SuperLogger& logger)
{
    bool valid = true;

    // Records the failure without returning, so that one run reports every problem. The message
    // goes through "%s" because it quotes user text, in which a '%' must not act as a format.
    const auto error = [&logger, &valid](const std::string& message)
    {
        LOG_ERROR(logger, "%s", message.c_str());
        valid = false;
    };

    std::string project;

    for (const std::string& argument : impl->m_positional.values())
    {
        // The order matters: an argument with a leading dash is reported as an unknown option and
        // never becomes the project. A lone "-" passes the size test and counts as a project name.
        if (argument.empty())
            error("empty argument given: a project is a file name or builtin:NAME.");
        else if (argument.size() > 1 && argument[0] == '-')
            error("unknown option: '" + argument + "'.");
        else if (!project.empty())
            error("more than one project given: " + project + " and " + argument + ".");
        else project = argument;
    }

    if (project.empty())
        error("no project given; see --help.");

    if (!impl->m_output.is_set())
        error("no output image given (--output image).");

    // Results of an earlier call are dropped, so a missing or invalid option leaves the resolution
    // empty.
    impl->m_frame_resolution.clear();
    if (impl->m_resolution.is_set())
    {
        // Not initialized: they are read only in the branch where parse_resolution() has set both.
        std::uint64_t width, height;
        // Rebuilding the text from the numbers also normalizes it: "0640x480" becomes "640 480".
        if (parse_resolution(impl->m_resolution.value(), width, height))
            impl->m_frame_resolution = foundation::to_string(width) + " " + foundation::to_string(height);
        else
        {
            error(
                "option '--resolution': invalid value \"" + impl->m_resolution.value() +
                "\"; expected WxH, the width and height in pixels, such as 640x480.");
        }
    }

    // The value is only validated and stays text, since "auto" has to pass through
    // get_thread_count() unchanged.
    if (impl->m_threads.is_set() && !renderer::is_valid_rendering_thread_count(impl->m_threads.value()))
    {
        error(
            "option '--threads': invalid value \"" + impl->m_threads.value() +
            "\"; expected auto or a number of threads other than 0, a negative one leaving that many cores unused.");
    }

    impl->m_parameter_overrides.clear();
    for (const std::string& assignment : impl->m_set.values())
    {
        // Only the first '=' separates, so "a.b=c=d" sets a.b to "c=d". "a.b=" is accepted with an
        // empty value, while "=5" fails below on its empty path.
        const std::size_t equal = assignment.find('=');
        if (equal == std::string::npos)
        {
            error("option '--set': expected path=value but got \"" + assignment + "\".");
            continue;
        }

        const std::string path = assignment.substr(0, equal);
        // Duplicate paths are kept in order; choosing between them is left to the caller.
        if (is_valid_path(path))
            impl->m_parameter_overrides.push_back(ParameterOverride{ path, assignment.substr(equal + 1) });
        else error("option '--set': invalid parameter path \"" + path + "\".");
    }

    return valid;
}

std::string CommandLineHandler::get_project() const
{
    const std::vector<std::string>& values = impl->m_positional.values();
    // The first value is the project because check() succeeds only with exactly one positional
    // argument. Before that, it may be an unknown option.
    return values.empty() ? std::string() : values.front();
}

std::string CommandLineHandler::get_output() const
{
    return impl->m_output.value();
}

std::string CommandLineHandler::get_configuration() const
{
    return impl->m_configuration.value();
}

std::string CommandLineHandler::get_thread_count() const
{
    return impl->m_threads.value();
}

const std::string& CommandLineHandler::get_resolution() const
{
    // The reference is to a member that check() clears and fills again, so a caller that needs the
    // value beyond another check() must copy it.
    return impl->m_frame_resolution;
}

const std::vector<CommandLineHandler::ParameterOverride>& CommandLineHandler::get_parameter_overrides() const
{
    return impl->m_parameter_overrides;
}

void CommandLineHandler::print_program_usage(const char* executable_name, shared::SuperLogger& logger) const
{
    std::string builtins;
    for (const std::string& name : renderer::ProjectFileReader::get_builtin_project_names())
    {
        // The separator goes before every name but the first, which leaves none at the end.
        if (!builtins.empty())
            builtins += ", ";
        builtins += name;
    }

    // Ends with the "options:" heading, so it must be logged before the parser prints its list.
    LOG_INFO(
        logger,
        "usage: %s PROJECT --output IMAGE [options]\n"
        "\n"
        "Renders the project's frame and writes it to the image file. PROJECT is a project file,\n"
        "a packed project or builtin:NAME, NAME one of the built-in projects: %s.\n"
        "\n"
        "options:",
        executable_name,
        builtins.c_str());

    parser().print_usage(logger);
}

}   // namespace cli
}   // namespace lanterrow
