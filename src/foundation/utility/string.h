#pragma once

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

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

    template <typename T>
    struct FromString
    {
        static T from_string(const std::string& text)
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

// Fixed-point text with the given number of decimals.
std::string pretty_scalar(const double value, const long precision = 1);

// "0 byte", "1 byte", "1,023 bytes", then KB, MB, GB and TB by powers of 1024.
std::string pretty_size(const std::uint64_t bytes, const long precision = 1);

}   // namespace foundation
