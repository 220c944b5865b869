/*
 * Reads, writes and reports on parameters held in nested dictionaries. A path such as "a.b.c" is
 * split at its dots: the leading names select child sets and the last one names a value. Lookups
 * stop at a missing child, while insertion creates it. The reports meet in log_once(), whose
 * filter for repeated messages depends on two scope counts, one shared by all threads under a
 * mutex and one kept per thread.
 */
#include "renderer/utility/paramarray.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // The names of the path, empty ones skipped; none when the path names no value.
    std::vector<std::string> split_path(const char* path)
    {
        std::vector<std::string> names;
        // "a..b" therefore gives the same two names as "a.b", and "." gives none.
        tokenize(path, ".", names);
        return names;
    }

    // The set that holds the last name of the path, or null when a child set on the
    // way is missing. DictionaryType is Dictionary or const Dictionary.
    template <typename DictionaryType>
    DictionaryType* find_innermost(DictionaryType& root, const std::vector<std::string>& names)
    {
        DictionaryType* current = &root;

        // Written as i + 1 < size() because size() - 1 would wrap around for an empty list; for
        // such a list the root itself is returned.
        for (std::size_t i = 0; i + 1 < names.size(); ++i)
        {
            if (!current->dictionaries().exist(names[i]))
                return nullptr;
            current = &current->dictionary(names[i]);
        }

        return current;
    }

    // The messages logged since the first of the live report-once scopes began.
    struct ReportedMessages
    {
        std::mutex              m_mutex;
        // Counts the live scopes of all threads. Like the set of messages, it is read and changed
        // only with m_mutex held.
        std::size_t             m_scope_count = 0;
        std::set<std::string>   m_messages;
    };

    ReportedMessages& reported_messages()
    {
        // A local static is built on first use, and only once even when several threads arrive
        // together.
        static ReportedMessages messages;
        return messages;
    }

    // The number of live error collection scopes of the thread.
    thread_local std::size_t t_collect_errors_scope_count = 0;

    // Drops a message only while a report-once scope is live and the same text was logged before.
    // The whole text is compared, context prefix included, but not the category.
    void log_once(const LogMessage::Category category, const std::string& message)
    {
        ReportedMessages& reported = reported_messages();

        // A thread that collects errors bypasses the filter: its messages are neither dropped as
        // repeats nor remembered, so an error it gathers does not later silence the same one in
        // the log.
        if (t_collect_errors_scope_count == 0)
        {
            std::lock_guard<std::mutex> lock(reported.m_mutex);
            // The second result of insert() tells whether the text was new, which makes the test
            // and the recording one step under the lock.
            if (reported.m_scope_count > 0 && !reported.m_messages.insert(message).second)
                return;
        }

        // The lock is released by now, so threads do not hold it while logging. The "%s" keeps a
        // percent sign in the message from being taken for a format.
        LOG(global_logger(), category, "%s", message.c_str());
    }
}

ParamArray::ParamArray(const Dictionary& dictionary)
  : Dictionary(dictionary)
{
}

void ParamArray::insert_path_text(const char* path, const char* value)
{
    const std::vector<std::string> names = split_path(path);
    if (names.empty())
        throw ExceptionInvalidParameterPath(path);

    Dictionary* current = this;

    for (std::size_t i = 0; i + 1 < names.size(); ++i)
    {
        // In an empty set, "a.b.c" creates "a", then "b" inside it, and the value "c" goes into
        // "b".
        if (!current->dictionaries().exist(names[i]))
            current->insert(names[i], Dictionary());
        current = &current->dictionary(names[i]);
    }

    current->strings().insert(names.back().c_str(), value);
}

// Only values count: a path whose last name is a child set gives false.
bool ParamArray::exist_path(const char* path) const
{
    const std::vector<std::string> names = split_path(path);
    if (names.empty())
        return false;

    const Dictionary* innermost = find_innermost<const Dictionary>(*this, names);
    return innermost != nullptr && innermost->strings().exist(names.back());
}

// Throws with the whole path when it holds no name or a child set is missing. find_value() asks
// exist_path() first to turn absence into null instead.
const char* ParamArray::get_path(const char* path) const
{
    const std::vector<std::string> names = split_path(path);
    if (names.empty())
        throw ExceptionDictionaryKeyNotFound(path);

    const Dictionary* innermost = find_innermost<const Dictionary>(*this, names);
    if (innermost == nullptr)
        throw ExceptionDictionaryKeyNotFound(path);

    return innermost->strings().get(names.back());
}

// Does nothing when a child set on the way is missing. Child sets that the removal leaves empty
// stay in place.
ParamArray& ParamArray::remove_path(const char* path)
{
    const std::vector<std::string> names = split_path(path);
    if (names.empty())
        return *this;

    Dictionary* innermost = find_innermost<Dictionary>(*this, names);
    if (innermost != nullptr)
        innermost->strings().remove(names.back());

    return *this;
}

// Returns a reference to the child held by this set, so that what the caller inserts lands here.
// An existing child keeps its contents.
ParamArray& ParamArray::push(const char* name)
{
    if (!dictionaries().exist(name))
        Dictionary::insert(name, Dictionary());

    // A parameter set adds no state to a dictionary.
    return static_cast<ParamArray&>(dictionary(name));
}

const ParamArray& ParamArray::child(const char* name) const
{
    // Static because the returned reference has to outlive the call. Unlike push(), this method
    // does not create the missing child.
    static const ParamArray empty_param_array;

    return dictionaries().exist(name)
        ? static_cast<const ParamArray&>(dictionary(name))
        : empty_param_array;
}

// A missing value is reported only when required, but a value outside the allowed list is reported
// even when optional. An empty list allows every value, and the default is not checked against the
// list.
std::string ParamArray::get_helper(
    const char*                     name,
    const bool                      is_path,
    const bool                      is_required,
    const std::string&              default_value,
    const std::vector<std::string>& allowed_values,
    const MessageContext&           context) const
{
    const char* value = find_value(name, is_path);

    if (value == nullptr)
    {
        if (is_required)
            report_missing_value(name, is_path, default_value, context);
        return default_value;
    }

    if (!allowed_values.empty() && !contains(allowed_values, value))
    {
        report_invalid_value(value, name, default_value, context);
        return default_value;
    }

    return value;
}

bool ParamArray::contains(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Without is_path the name is looked up whole in this set, so "a.b" is then a single key that
// contains a dot.
const char* ParamArray::find_value(const char* name, const bool is_path) const
{
    if (is_path)
        return exist_path(name) ? get_path(name) : nullptr;

    return strings().exist(name) ? strings().get(name) : nullptr;
}

void ParamArray::report_missing_value(
    const char*             name,
    const bool              is_path,
    const std::string&      default_value,
    const MessageContext&   context) const
{
    // A path's last name is looked for among the values of the set that would hold it.
    const std::vector<std::string> names = is_path ? split_path(name) : std::vector<std::string>{ name };
    const Dictionary* holder = names.empty() ? nullptr : find_innermost<const Dictionary>(*this, names);

    std::vector<std::string> given;
    // When a child set on the way is missing there are no neighbouring names to compare with, and
    // the list stays empty.
    if (holder != nullptr)
    {
        for (const auto& value : holder->strings())
            given.emplace_back(value.key());
    }

    // If "lights.radius" is required and "lights" holds "radus", then "radus" is among the
    // candidates for the hint in the message.
    const std::string misspelt = names.empty() ? std::string() : find_closest(names.back(), given);

    // The context is joined on without a separator, so its text has to end with its own.
    log_once(
        LogMessage::Error,
        std::string(context.get()) + "required parameter \"" + name + "\" not found" + but_was_given(misspelt) +
        "; continuing using value \"" + default_value + "\".");
}

void ParamArray::report_invalid_value(
    const char*             value,
    const char*             name,
    const std::string&      default_value,
    const MessageContext&   context)
{
    log_once(
        LogMessage::Error,
        std::string(context.get()) + "invalid value \"" + value + "\" for parameter \"" + name +
        "\"; continuing using value \"" + default_value + "\".");
}

void ParamArray::report(const LogMessage::Category category, const std::string& message)
{
    log_once(category, message);
}

void ParamArray::report_without_effect(
    const char*             name,
    const MessageContext&   context)
{
    log_once(
        LogMessage::Warning,
        std::string(context.get()) + "parameter \"" + name + "\" has no effect in this build.");
}

// Accepts "a.b" but not "", ".a", "a." or "a..b". split_path() would skip such gaps silently, so
// the check has to be made on the text itself.
bool has_no_empty_part(const std::string& path)
{
    return !path.empty() && path.front() != '.' && path.back() != '.' && path.find("..") == std::string::npos;
}

// Scopes may nest or overlap across threads, since only their number matters.
ParamArray::ReportOnceScope::ReportOnceScope()
{
    ReportedMessages& reported = reported_messages();
    std::lock_guard<std::mutex> lock(reported.m_mutex);
    ++reported.m_scope_count;
}

ParamArray::ReportOnceScope::~ReportOnceScope()
{
    ReportedMessages& reported = reported_messages();
    std::lock_guard<std::mutex> lock(reported.m_mutex);
    // With two overlapping scopes the count falls from 2 to 1 to 0, and the messages are forgotten
    // only at 0; the next scope starts with none.
    if (--reported.m_scope_count == 0)
        reported.m_messages.clear();
}

// The count is raised once m_quiet exists, so a failed construction leaves it unchanged. It is
// thread-local, which means the scope has to end on the thread that began it.
ParamArray::CollectErrorsScope::CollectErrorsScope(std::vector<std::string>& errors)
  : m_quiet(new QuietThreadScope(global_logger(), &errors))
{
    ++t_collect_errors_scope_count;
}

ParamArray::CollectErrorsScope::~CollectErrorsScope()
{
    --t_collect_errors_scope_count;
}

}   // namespace renderer
