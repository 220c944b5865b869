/*
 * Parsing runs in two phases over state kept in Impl. The argument vector is first sorted into
 * option occurrences with their values, plus a separate list of positional values, and handlers
 * are called only after that. Problems go to the parse results as counted messages, so one run can
 * report several of them. The two printing methods read the same handler list: usage text needs
 * only registration, while the recognized options are meaningful after parse().
 */
#include "foundation/utility/commandlineparser/commandlineparser.h"

#include "foundation/utility/commandlineparser/optionhandler.h"
#include "foundation/utility/commandlineparser/parseresults.h"
#include "foundation/utility/log/logger.h"

#include <algorithm>
#include <string>
#include <vector>

namespace foundation
{

struct CommandLineParser::Impl
{
    struct Option
    {
        std::string                 m_name;
        OptionHandler*              m_handler;
        std::vector<std::string>    m_values;
    };

    std::vector<OptionHandler*>     m_handlers;
    std::vector<Option>             m_options;
    const std::string               m_positional_name;
    OptionHandler*                  m_positional_handler = nullptr;
    std::vector<std::string>        m_positional_values;

    // Names are compared whole and case-sensitively. If two handlers share a name, the one
    // registered first gets it; null means that the argument is not an option name.
    OptionHandler* find_handler(const std::string& name) const
    {
        for (OptionHandler* handler : m_handlers)
        {
            const std::vector<std::string>& names = handler->get_names();
            if (std::find(names.begin(), names.end(), name) != names.end())
                return handler;
        }

        return nullptr;
    }

    // Compares handlers rather than names, so an option typed under any of its names counts.
    bool is_collected(const OptionHandler* handler) const
    {
        for (const Option& option : m_options)
        {
            if (option.m_handler == handler)
                return true;
        }

        return false;
    }

    static std::string joined_names(const OptionHandler& handler)
    {
        std::string text;

        for (const std::string& name : handler.get_names())
        {
            if (!text.empty())
                text += ", ";
            text += name;
        }

        return text;
    }
};

CommandLineParser::CommandLineParser()
  : impl(new Impl())
{
}

CommandLineParser::~CommandLineParser() = default;

void CommandLineParser::add_option_handler(OptionHandler* handler)
{
    impl->m_handlers.push_back(handler);
}

void CommandLineParser::set_positional_argument_handler(OptionHandler* handler)
{
    impl->m_positional_handler = handler;
}

void CommandLineParser::parse(const int argc, const char* const argv[], ParseResults& results)
{
    // Collect the options and their values.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        // The order of the tests matters. An option name always opens a new occurrence, even where
        // the previous option could still take a value. Other arguments fill the latest option up
        // to its maximum, then the positional list. With "-o" taking one value, "-o a b" gives a
        // to "-o" and b to the positional handler, or a warning if there is none or it is full.
        if (OptionHandler* handler = impl->find_handler(arg))
            impl->m_options.push_back(Impl::Option{ arg, handler, {} });
        else if (!impl->m_options.empty() &&
                 impl->m_options.back().m_values.size() < impl->m_options.back().m_handler->get_max_value_count())
            impl->m_options.back().m_values.push_back(arg);
        else if (impl->m_positional_handler != nullptr &&
                 impl->m_positional_values.size() < impl->m_positional_handler->get_max_value_count())
            impl->m_positional_values.push_back(arg);
        else
        {
            results.m_messages.add(LogMessage::Warning, "unknown option: '%s'.", arg.c_str());
            ++results.m_warnings;
        }
    }

    // Looks at what was typed, not at is_set(), so default values do not satisfy a required
    // option. The message uses the first name, so a required handler needs at least one.
    for (const OptionHandler* handler : impl->m_handlers)
    {
        if ((handler->get_flags() & OptionHandler::Required) != 0 && !impl->is_collected(handler))
        {
            results.m_messages.add(
                LogMessage::Error,
                "required option missing: '%s'.",
                handler->get_names().front().c_str());
            ++results.m_errors;
        }
    }

    // Runs in command-line order, one call per occurrence, once each value list is complete.
    // Handlers see repeats and deal with them themselves.
    for (const Impl::Option& option : impl->m_options)
        option.m_handler->parse(option.m_name, option.m_values, results);

    // Called even when no positional value was collected, which lets the handler report too few.
    if (impl->m_positional_handler != nullptr)
        impl->m_positional_handler->parse(impl->m_positional_name, impl->m_positional_values, results);
}

void CommandLineParser::print_usage(Logger& logger) const
{
    std::size_t max_width = 0;

    // A first pass finds the widest list of names, so that descriptions line up. Hidden handlers
    // are skipped here too, or a long hidden name would widen the column.
    for (const OptionHandler* handler : impl->m_handlers)
    {
        if ((handler->get_flags() & OptionHandler::Hidden) == 0)
            max_width = std::max(max_width, Impl::joined_names(*handler).size());
    }

    for (const OptionHandler* handler : impl->m_handlers)
    {
        if ((handler->get_flags() & OptionHandler::Hidden) != 0)
            continue;

        std::string line = Impl::joined_names(*handler);
        line.resize(max_width, ' ');
        line += "  ";
        line += handler->get_description();

        LOG_INFO(logger, "  %s", line.c_str());
    }
}

void CommandLineParser::print_recognized_options(Logger& logger) const
{
    bool printed = false;

    // Goes by occurrence count, so an option that merely has defaults is not listed.
    for (const OptionHandler* handler : impl->m_handlers)
    {
        if (handler->get_occurrence_count() == 0)
            continue;

        std::string text;
        handler->print(text);
        LOG_INFO(logger, "  %s", text.c_str());
        printed = true;
    }

    if (impl->m_positional_handler != nullptr)
    {
        // Prints the arguments as typed, including those that the positional handler rejected.
        for (const std::string& value : impl->m_positional_values)
        {
            LOG_INFO(logger, "  positional argument: %s", value.c_str());
            printed = true;
        }
    }

    if (!printed)
        LOG_INFO(logger, "  (none)");
}

}   // namespace foundation
