#pragma once

#include "renderer/utility/messagecontext.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/core/exceptions/stringexception.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostring.h"

#include <memory>
#include <string>
#include <vector>

namespace foundation { class QuietThreadScope; }

namespace renderer
{

// "invalid parameter path: <path>", with the path as string: a path that names no
// value, being empty or made of dots only.
class ExceptionInvalidParameterPath
  : public foundation::StringException
{
  public:
    explicit ExceptionInvalidParameterPath(const char* path)
      : StringException("invalid parameter path", path)
    {
    }
};

//
// The parameter set of an entity, a configuration, a factory call or a render: a
// dictionary whose child dictionaries are parameter sets too, addressed by dotted
// paths ("a.b.c": the value c of the child b of the child a; empty names are
// skipped, and a name holding a dot is reached only by the plain operations). A path
// made of empty names only names no value: it exists nowhere, is never found, and
// cannot be inserted.
//
// A copy is deep. Several threads may read one set at once; none may write it then.
//
// Typed reads never fail: a missing required value or a value that does not convert
// is logged at error level through the global logger, and the default is returned.
// An optional read of a missing value does one lookup and logs nothing.
//

class ParamArray
  : public foundation::Dictionary
{
  public:
    ParamArray() = default;
    ParamArray(const foundation::Dictionary& dictionary);

    // A parameter set goes in as a child, any other value as its text.
    template <typename T>
    ParamArray& insert(const char* key, const T& value);

    template <typename T>
    ParamArray& insert(const std::string& key, const T& value);

    // Stores the text of the value at the path, creating the missing child sets; a path
    // that names no value throws ExceptionInvalidParameterPath and changes nothing.
    template <typename T>
    ParamArray& insert_path(const char* path, const T& value);

    // True when a value (not a child set) exists at the path.
    bool exist_path(const char* path) const;

    // The text at the path; a missing child set or value throws
    // foundation::ExceptionDictionaryKeyNotFound.
    const char* get_path(const char* path) const;

    // Removes the value at the path if there is one; child sets are never removed.
    ParamArray& remove_path(const char* path);

    // The child set of that name, created empty when missing.
    ParamArray& push(const char* name);

    // The child set of that name, or a shared empty set.
    const ParamArray& child(const char* name) const;

    // The typed read: the value at the path (is_path) or of the own value of that name,
    // converted with foundation::from_string. A missing value yields the default, with
    // a message when is_required; a value that does not convert yields the default with
    // a message. Messages are prefixed with the context's text.
    template <typename T>
    T get_helper(
        const char*                     name,
        const bool                      is_path,
        const bool                      is_required,
        const T&                        default_value,
        const MessageContext&           context = MessageContext()) const;

    // The same for texts restricted to a list of allowed values; a value outside a
    // non-empty list counts as a value that does not convert.
    std::string get_helper(
        const char*                     name,
        const bool                      is_path,
        const bool                      is_required,
        const std::string&              default_value,
        const std::vector<std::string>& allowed_values,
        const MessageContext&           context = MessageContext()) const;

    template <typename T>
    T get_optional(
        const char*                     name,
        const T&                        default_value = T(),
        const MessageContext&           context = MessageContext()) const;

    template <typename T>
    T get_optional(
        const char*                     name,
        const T&                        default_value,
        const std::vector<std::string>& allowed_values,
        const MessageContext&           context = MessageContext()) const;

    template <typename T>
    T get_required(
        const char*                     name,
        const T&                        default_value = T(),
        const MessageContext&           context = MessageContext()) const;

    template <typename T>
    T get_required(
        const char*                     name,
        const T&                        default_value,
        const std::vector<std::string>& allowed_values,
        const MessageContext&           context = MessageContext()) const;

    template <typename T>
    T get_path_optional(
        const char*                     path,
        const T&                        default_value = T(),
        const MessageContext&           context = MessageContext()) const;

    // The typed read of an optional limit whose default means no limit: a value that
    // does not convert, or that is_valid refuses, yields the default with the message
    // that names "unlimited" as the value used.
    template <typename T, typename IsValid>
    T get_optional_limit(
        const char*                     name,
        const T&                        unlimited,
        IsValid                         is_valid,
        const MessageContext&           context = MessageContext()) const;

    // True when the text equals one of the entries of the list.
    static bool contains(const std::vector<std::string>& list, const std::string& s);

    // Logs the message of a value that does not convert, for reads that check what
    // they converted (a range, for example) themselves.
    static void report_invalid_value(
        const char*                     value,
        const char*                     name,
        const std::string&              default_value,
        const MessageContext&           context);

    // Logs the warning for a parameter that is accepted but does nothing, since the
    // feature it controls is not part of this build yet.
    static void report_without_effect(
        const char*                     name,
        const MessageContext&           context = MessageContext());

    // Logs a message about a setting, as the reports above do.
    static void report(const foundation::LogMessage::Category category, const std::string& message);

    // While one lives, a message of the reads and reports above that was logged already,
    // on any thread, is not logged again: a render reads the same parameters once per
    // thread and component. Scopes nest; the messages are forgotten when the last ends.
    class ReportOnceScope
    {
      public:
        ReportOnceScope();
        ~ReportOnceScope();

        ReportOnceScope(const ReportOnceScope&) = delete;
        ReportOnceScope& operator=(const ReportOnceScope&) = delete;
    };

    // While one lives, the errors that its thread logs to the global logger, those of the
    // reads and reports above among them, are appended to the list instead of logged, each
    // every time, also inside a report-once scope; its thread's other messages but fatal
    // ones are dropped: for a check that tells what a read would refuse. Scopes nest on
    // a thread.
    class CollectErrorsScope
    {
      public:
        explicit CollectErrorsScope(std::vector<std::string>& errors);
        ~CollectErrorsScope();

        CollectErrorsScope(const CollectErrorsScope&) = delete;
        CollectErrorsScope& operator=(const CollectErrorsScope&) = delete;

      private:
        std::unique_ptr<foundation::QuietThreadScope> m_quiet;
    };

  private:
    void insert_path_text(const char* path, const char* value);

    // The stored text, or null when there is none.
    const char* find_value(const char* name, const bool is_path) const;

    // The message names a given parameter whose name is close to the missing one, which
    // is likely misspelt.
    void report_missing_value(
        const char*                     name,
        const bool                      is_path,
        const std::string&              default_value,
        const MessageContext&           context) const;

};

// True when no dot-separated part of the parameter path is empty: "a.b", not "", ".a",
// "a." or "a..b". Project files name parameters only by such paths.
bool has_no_empty_part(const std::string& path);


//
// ParamArray class implementation.
//

template <typename T>
inline ParamArray& ParamArray::insert(const char* key, const T& value)
{
    foundation::Dictionary::insert(key, value);
    return *this;
}

template <typename T>
inline ParamArray& ParamArray::insert(const std::string& key, const T& value)
{
    return insert(key.c_str(), value);
}

template <typename T>
inline ParamArray& ParamArray::insert_path(const char* path, const T& value)
{
    insert_path_text(path, foundation::to_string(value).c_str());
    return *this;
}

template <typename T>
T ParamArray::get_helper(
    const char*             name,
    const bool              is_path,
    const bool              is_required,
    const T&                default_value,
    const MessageContext&   context) const
{
    const char* value = find_value(name, is_path);

    if (value == nullptr)
    {
        // The default's text is made only for the message.
        if (is_required)
            report_missing_value(name, is_path, foundation::to_string(default_value), context);
        return default_value;
    }

    try
    {
        return foundation::from_string<T>(value);
    }
    catch (const foundation::ExceptionStringConversionError&)
    {
        report_invalid_value(value, name, foundation::to_string(default_value), context);
        return default_value;
    }
}

template <typename T>
inline T ParamArray::get_optional(
    const char*             name,
    const T&                default_value,
    const MessageContext&   context) const
{
    return get_helper<T>(name, false, false, default_value, context);
}

template <typename T>
inline T ParamArray::get_optional(
    const char*                     name,
    const T&                        default_value,
    const std::vector<std::string>& allowed_values,
    const MessageContext&           context) const
{
    return get_helper(name, false, false, default_value, allowed_values, context);
}

template <typename T>
inline T ParamArray::get_required(
    const char*             name,
    const T&                default_value,
    const MessageContext&   context) const
{
    return get_helper<T>(name, false, true, default_value, context);
}

template <typename T>
inline T ParamArray::get_required(
    const char*                     name,
    const T&                        default_value,
    const std::vector<std::string>& allowed_values,
    const MessageContext&           context) const
{
    return get_helper(name, false, true, default_value, allowed_values, context);
}

template <typename T>
inline T ParamArray::get_path_optional(
    const char*             path,
    const T&                default_value,
    const MessageContext&   context) const
{
    return get_helper<T>(path, true, false, default_value, context);
}

template <typename T, typename IsValid>
T ParamArray::get_optional_limit(
    const char*             name,
    const T&                unlimited,
    IsValid                 is_valid,
    const MessageContext&   context) const
{
    const char* value = find_value(name, false);
    if (value == nullptr)
        return unlimited;

    try
    {
        const T limit = foundation::from_string<T>(value);
        if (is_valid(limit))
            return limit;
    }
    catch (const foundation::ExceptionStringConversionError&)
    {
    }

    report_invalid_value(value, name, "unlimited", context);
    return unlimited;
}

}   // namespace renderer
