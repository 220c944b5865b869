#pragma once

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace foundation
{

//
// Value of a text. Strict: the whole text must be one value of the type (leading white
// space is skipped, nothing may follow); otherwise ExceptionStringConversionError.
// Booleans accept 1, true, on, yes, 0, false, off and no in any letter case.
// A type with its own stream extraction (vectors, value arrays) converts too.
//

namespace impl
{
    // Runs extract on a fresh classic-locale stream over the text; true when the
    // extraction succeeded and consumed the whole text.
    bool extract_whole(const std::string& text, void (*extractor)(std::istream&, void*), void* value);

    // One value of T by stream extraction, or ExceptionStringConversionError.
    template <typename T>
    T extract(const std::string& text)
    {
        T value;

        const bool succeeded =
            extract_whole(
                text,
                [](std::istream& stream, void* destination) { stream >> *static_cast<T*>(destination); },
                &value);

        if (!succeeded)
            throw ExceptionStringConversionError();

        return value;
    }

    template <typename T>
    struct FromString
    {
        static T from_string(const std::string& text) { return extract<T>(text); }
    };

#define FOUNDATION_DECLARE_FROMSTRING(T)                                \
    template <> struct FromString<T>                                    \
    {                                                                   \
        static T from_string(const std::string& text);                  \
    }

    FOUNDATION_DECLARE_FROMSTRING(bool);
    FOUNDATION_DECLARE_FROMSTRING(signed char);
    FOUNDATION_DECLARE_FROMSTRING(unsigned char);
    FOUNDATION_DECLARE_FROMSTRING(short);
    FOUNDATION_DECLARE_FROMSTRING(unsigned short);
    FOUNDATION_DECLARE_FROMSTRING(int);
    FOUNDATION_DECLARE_FROMSTRING(unsigned int);
    FOUNDATION_DECLARE_FROMSTRING(long);
    FOUNDATION_DECLARE_FROMSTRING(unsigned long);
    FOUNDATION_DECLARE_FROMSTRING(long long);
    FOUNDATION_DECLARE_FROMSTRING(unsigned long long);
    FOUNDATION_DECLARE_FROMSTRING(float);
    FOUNDATION_DECLARE_FROMSTRING(double);

#undef FOUNDATION_DECLARE_FROMSTRING

    template <>
    struct FromString<std::string>
    {
        static std::string from_string(const std::string& text) { return text; }
    };
}

template <typename T>
T from_string(const std::string& text)
{
    return impl::FromString<T>::from_string(text);
}

template <typename T>
T from_string(const char* text)
{
    return impl::FromString<T>::from_string(std::string(text));
}


//
// Substitution.
//

// Replaces every occurrence of search, scanning left to right; the inserted text is
// never rescanned. An empty search text leaves the text unchanged.
std::string replace(const std::string& text, const std::string& search, const std::string& replacement);

// Replaces "{0}" ... "{3}" by the texts of the arguments, one placeholder after the
// other, so an earlier argument's text may hold a later placeholder.
template <typename T0>
std::string format(const std::string& pattern, const T0& a0)
{
    return replace(pattern, "{0}", to_string(a0));
}

template <typename T0, typename T1>
std::string format(const std::string& pattern, const T0& a0, const T1& a1)
{
    return replace(format(pattern, a0), "{1}", to_string(a1));
}

template <typename T0, typename T1, typename T2>
std::string format(const std::string& pattern, const T0& a0, const T1& a1, const T2& a2)
{
    return replace(format(pattern, a0, a1), "{2}", to_string(a2));
}

template <typename T0, typename T1, typename T2, typename T3>
std::string format(const std::string& pattern, const T0& a0, const T1& a1, const T2& a2, const T3& a3)
{
    return replace(format(pattern, a0, a1, a2), "{3}", to_string(a3));
}


//
// Human-readable numbers for messages and statistics.
//

// Digits grouped by thousands: "1,000,000".
std::string pretty_uint(const std::uint64_t value);

inline std::string pretty_int(const std::int64_t value)
{
    return value < 0
        ? "-" + pretty_uint(std::uint64_t(0) - static_cast<std::uint64_t>(value))
        : pretty_uint(static_cast<std::uint64_t>(value));
}

// The word that follows a count in a message: the singular one for counts of 0 and 1.
inline const char* plural(const std::uint64_t count, const char* singular, const char* plural_form)
{
    return count > 1 ? plural_form : singular;
}

// Fixed-point text with the given number of decimals.
std::string pretty_scalar(const double value, const long precision = 1);

// "0 byte", "1 byte", "1,023 bytes", then KB, MB, GB and TB by powers of 1024.
std::string pretty_size(const std::uint64_t bytes, const long precision = 1);


//
// Text utilities.
//

// The six white-space characters: blank, tab, newline, vertical tab, form feed, carriage return.
extern const char* Blanks;

namespace impl
{
    // Calls visitor(token) for each maximal run of non-delimiter characters, in order,
    // until it returns false.
    template <typename Visitor>
    void for_each_token(const std::string& text, const std::string& delimiters, Visitor visitor)
    {
        std::size_t begin = text.find_first_not_of(delimiters);

        while (begin != std::string::npos)
        {
            const std::size_t end = text.find_first_of(delimiters, begin);

            if (!visitor(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin)))
                return;

            if (end == std::string::npos)
                return;

            begin = text.find_first_not_of(delimiters, end);
        }
    }
}

// Appends the non-empty tokens of the text, each converted with from_string to the
// container's value type (strings stay unchanged): runs of delimiters count as one.
template <typename Container>
void tokenize(const std::string& text, const std::string& delimiters, Container& tokens)
{
    impl::for_each_token(text, delimiters,
        [&tokens](const std::string& token)
        {
            tokens.push_back(from_string<typename Container::value_type>(token));
            return true;
        });
}

// Stores at most capacity converted tokens into values; returns how many were stored.
std::size_t tokenize(
    const std::string&  text,
    const std::string&  delimiters,
    double              values[],
    const std::size_t   capacity);

// Appends every field of the text, empty ones included: k delimiters give k + 1 fields.
template <typename Container>
void split(const std::string& text, const std::string& delimiters, Container& fields)
{
    std::size_t position = 0;

    while (position < text.size() && !delimiters.empty())
    {
        const std::size_t delimiter = text.find_first_of(delimiters, position);

        if (delimiter == std::string::npos)
            break;

        fields.push_back(text.substr(position, delimiter - position));
        position = delimiter + 1;
    }

    fields.push_back(text.substr(position));
}

// The texts one after the other, with the separator between two of them.
std::string join(const std::vector<std::string>& texts, const std::string& separator);

// ' (did you mean "closest"?)', or nothing when no name is close.
std::string did_you_mean(const std::string& closest);

// ', but "given" was given', or nothing when no given name is close.
std::string but_was_given(const std::string& given);

// Remove the leading, trailing, or both runs of the given characters.
std::string trim_left(const std::string& text, const std::string& characters = Blanks);
std::string trim_right(const std::string& text, const std::string& characters = Blanks);
std::string trim_both(const std::string& text, const std::string& characters = Blanks);

// The prefix, then the text with the prefix after every line feed, so that every line
// starts with it.
std::string prefix_all_lines(const std::string& text, const std::string& prefix);

bool starts_with(const std::string& text, const std::string& prefix);
bool ends_with(const std::string& text, const std::string& suffix);

// Upper-case first letter and lower-case other letters of every word (ASCII only).
std::string capitalize(const std::string& text);

// Escapes &, ", ', < and > as XML entities ("&" first, so entities are not escaped twice).
std::string replace_special_xml_characters(const std::string& text);

// Replaces every run of as many "#" as the first run by the value, zero-padded to that
// many digits: "frame.###.exr" with 5 gives "frame.005.exr". A pattern without "#" is
// returned unchanged.
std::string get_numbered_string(const std::string& pattern, const std::uint64_t value);

// Largest value the first run of "#" can hold in full: 10^n - 1; 0 without "#".
std::uint64_t get_numbered_string_max_value(const std::string& pattern);

// Replaces every character but ASCII letters, digits, "-", "." and "_" by "_".
std::string make_safe_filename(const std::string& name);

// Fill characters in front of the text up to the given width.
std::string pad_left(const std::string& text, const char fill, const std::size_t width);

// Case-insensitive comparison: -1, 0 or 1.
int strcmp_nocase(const char* lhs, const char* rhs);

// The fewest insertions, deletions, substitutions and swaps of two neighbouring
// characters that turn one text into the other.
std::size_t edit_distance(const std::string& lhs, const std::string& rhs);

// The most edits a slip of the keyboard makes in the text: a quarter of its characters,
// at least 1 and at most 3.
std::size_t get_max_slip_distance(const std::string& text);

// The candidate string nearest to the text by edit distance (the first of equals) when it
// is near enough to be a slip of the keyboard; else empty.
template <typename Container>
std::string find_closest(const std::string& text, const Container& candidates);

// Fast parsers for bulk numeric text: no white space skipping, no locale, no
// allocation, no range check. The end pointer receives the first character not consumed.
std::int64_t fast_strtol_base10(const char* text, const char** end = nullptr);
double fast_strtod(const char* text, const char** end = nullptr);

// Copies of character strings allocated and freed by the library itself, for strings
// that cross the library interface. free_string accepts null.
char* duplicate_string(const char* text);
void free_string(const char* text);


//
// find_closest() function implementation.
//

template <typename Container>
std::string find_closest(const std::string& text, const Container& candidates)
{
    const std::string* closest = nullptr;
    std::size_t closest_distance = get_max_slip_distance(text) + 1;

    for (const std::string& candidate : candidates)
    {
        const std::size_t distance = edit_distance(text, candidate);
        if (distance < closest_distance)
        {
            closest = &candidate;
            closest_distance = distance;
        }
    }

    return closest != nullptr ? *closest : std::string();
}

}   // namespace foundation
