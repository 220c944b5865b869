/*
 * Collects typed values for one option across its occurrences. The parser limits how many
 * arguments an occurrence receives through get_max_value_count(); parse() then checks the minimum,
 * converts the texts and appends them only if all convert. Defaults are kept apart as text and
 * never enter values(), so only value(), is_set() and the description reflect them.
 */
#pragma once

#include "foundation/utility/commandlineparser/optionhandler.h"
#include "foundation/utility/commandlineparser/parseresults.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>
#include <vector>

namespace foundation
{

// An option with values, converted to T with from_string(). Final, as the base
// destructor is not virtual.
template <typename T>
class ValueOptionHandler final
  : public OptionHandler
{
  public:
    void set_min_value_count(const std::size_t count) { m_min_value_count = count; }
    void set_max_value_count(const std::size_t count) { m_max_value_count = count; }

    // The minimum must not exceed the maximum: the parser never hands over more than the maximum,
    // so every occurrence would be rejected.
    void set_exact_value_count(const std::size_t count)
    {
        m_min_value_count = count;
        m_max_value_count = count;
    }

    void set_default_values(const std::vector<std::string>& values) { m_default_values = values; }

    // The values of all accepted occurrences, in order.
    const std::vector<T>& values() const { return m_values; }

    // The first accepted value, or the first default value when none was accepted
    // (a value-initialized T when there is neither).
    T value() const
    {
        if (!m_values.empty())
            return m_values.front();

        // The default is converted on each call, outside the error handling of parse(), so a
        // default text must be convertible to T.
        return !m_default_values.empty() ? from_string<T>(m_default_values.front()) : T();
    }

    // An option with default values always counts as set.
    bool is_set() const override
    {
        return !m_default_values.empty() || m_occurrence_count > 0;
    }

    std::string get_description() const override
    {
        std::string description = m_description;

        if (!m_default_values.empty())
            description += " (default: " + to_string(m_default_values) + ")";

        return description;
    }

    std::size_t get_max_value_count() const override
    {
        return m_max_value_count;
    }

    void parse(
        const std::string&              name,
        const std::vector<std::string>& values,
        ParseResults&                   results) override;

    void print(std::string& text) const override
    {
        text += m_names.front();

        for (const T& value : m_values)
        {
            text += ' ';
            text += to_string(value);
        }
    }

  private:
    // Unless changed, an occurrence takes exactly one value.
    std::size_t                 m_min_value_count = 1;
    std::size_t                 m_max_value_count = 1;
    std::vector<std::string>    m_default_values;
    std::vector<T>              m_values;
};

template <typename T>
void ValueOptionHandler<T>::parse(
    const std::string&              name,
    const std::vector<std::string>& values,
    ParseResults&                   results)
{
    // Only accepted occurrences have been counted at this point, so an option whose first use was
    // rejected can still be given again.
    if ((m_flags & Repeatable) == 0 && m_occurrence_count > 0)
    {
        if (m_occurrence_count == 1)
        {
            results.m_messages.add(
                LogMessage::Warning,
                "option '%s' already specified, ignoring all extra occurrences.",
                name.c_str());
            ++results.m_warnings;
        }

        // Ignored repeats are counted too, which moves the count past 1 and keeps the warning to
        // one per option.
        ++m_occurrence_count;
        return;
    }

    // An occurrence with wrong values stores nothing and leaves the option unset.
    if (values.size() < m_min_value_count)
    {
        std::string error =
            name.empty() ? "wrong number of positional arguments" : "option '" + name + "': wrong number of values";
        error += ", expected ";
        // A minimum of 2 and a maximum of 3 with one value gives "expected at least 2 but 1
        // given"; with both at 2 it reads "exactly 2".
        error += m_min_value_count == m_max_value_count ? "exactly " : "at least ";
        error += to_string(m_min_value_count) + " but " + to_string(values.size()) + " given";
        if (!m_syntax.empty())
            error += " (syntax: " + name + " " + m_syntax + ")";
        error += ".";

        results.m_messages.add(LogMessage::Error, "%s", error.c_str());
        ++results.m_errors;
        return;
    }

    // Values are gathered here first, so that a failure on a later one leaves m_values untouched.
    // For an int option given "1 x", the 1 is dropped as well.
    std::vector<T> converted;

    try
    {
        for (const std::string& value : values)
            converted.push_back(from_string<T>(value));
    }
    catch (const ExceptionStringConversionError&)
    {
        std::string error = name.empty() ? "positional arguments: " : "option '" + name + "': ";
        error += "type mismatch.";
        if (!m_syntax.empty())
            error += " syntax: " + name + " " + m_syntax + ".";

        // The text is passed as an argument, not as the format, since the name or syntax may
        // contain percent signs.
        results.m_messages.add(LogMessage::Error, "%s", error.c_str());
        ++results.m_errors;
        return;
    }

    // Appending keeps the values of earlier occurrences of a repeatable option.
    m_values.insert(m_values.end(), converted.begin(), converted.end());
    ++m_occurrence_count;
}

}   // namespace foundation
