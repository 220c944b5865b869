/*
 * Holds the state shared by option handlers, together with the handler for options that take no
 * value. The setters are meant to run before parsing, as the parser reads names and flags while it
 * works. The occurrence count is advanced by the derived parse() methods, and is_set() rests on
 * it.
 */
#include "foundation/utility/commandlineparser/optionhandler.h"

#include "foundation/utility/commandlineparser/flagoptionhandler.h"
#include "foundation/utility/commandlineparser/parseresults.h"

namespace foundation
{

void OptionHandler::add_name(const std::string& name)
{
    m_names.push_back(name);
}

void OptionHandler::set_description(const std::string& description)
{
    m_description = description;
}

void OptionHandler::set_syntax(const std::string& syntax)
{
    m_syntax = syntax;
}

void OptionHandler::set_flags(const int flags)
{
    m_flags = flags;
}

int OptionHandler::get_flags() const
{
    return m_flags;
}

const std::vector<std::string>& OptionHandler::get_names() const
{
    return m_names;
}

std::size_t OptionHandler::get_occurrence_count() const
{
    return m_occurrence_count;
}

bool OptionHandler::is_set() const
{
    return m_occurrence_count > 0;
}

std::string OptionHandler::get_description() const
{
    return m_description;
}

std::size_t FlagOptionHandler::get_max_value_count() const
{
    return 0;
}

void FlagOptionHandler::parse(
    const std::string&              name,
    const std::vector<std::string>& values,
    ParseResults&                   results)
{
    // Testing for exactly 1 reports the second occurrence only: three uses of a flag give a count
    // of 3 but a single error.
    if ((m_flags & Repeatable) == 0 && m_occurrence_count == 1)
    {
        results.m_messages.add(
            LogMessage::Error,
            "flag '%s' already specified, ignoring all extra occurrences.",
            name.c_str());
        ++results.m_errors;
    }

    ++m_occurrence_count;
}

void FlagOptionHandler::print(std::string& text) const
{
    // Needs at least one name.
    text += m_names.front();
}

}   // namespace foundation
