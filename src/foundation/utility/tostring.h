#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

namespace foundation
{

//
// Text of a value, as a standard output string stream with default settings writes it.
// A type becomes printable by specializing impl::ToString for it.
//

namespace impl
{

template <typename T, bool IsPointer = std::is_pointer<T>::value>
struct ToString
{
    // Enumerations print as their numeric value.
    static std::string to_string(const T& value)
    {
        static_assert(std::is_enum<T>::value, "this type has no text form");
        using Underlying = typename std::underlying_type<T>::type;
        return ToString<Underlying, false>::to_string(static_cast<Underlying>(value));
    }
};

// "0x" and 16 upper-case hexadecimal digits, or "<null>".
std::string pointer_to_string(const void* pointer);

template <typename T>
struct ToString<T, true>
{
    static std::string to_string(const T value)
    {
        return pointer_to_string(static_cast<const void*>(value));
    }
};

#define FOUNDATION_DECLARE_TOSTRING(T)                          \
    template <> struct ToString<T, false>                       \
    {                                                           \
        static std::string to_string(const T value);            \
    }

FOUNDATION_DECLARE_TOSTRING(bool);
FOUNDATION_DECLARE_TOSTRING(char);
FOUNDATION_DECLARE_TOSTRING(signed char);
FOUNDATION_DECLARE_TOSTRING(unsigned char);
FOUNDATION_DECLARE_TOSTRING(short);
FOUNDATION_DECLARE_TOSTRING(unsigned short);
FOUNDATION_DECLARE_TOSTRING(int);
FOUNDATION_DECLARE_TOSTRING(unsigned int);
FOUNDATION_DECLARE_TOSTRING(long);
FOUNDATION_DECLARE_TOSTRING(unsigned long);
FOUNDATION_DECLARE_TOSTRING(long long);
FOUNDATION_DECLARE_TOSTRING(unsigned long long);
FOUNDATION_DECLARE_TOSTRING(float);
FOUNDATION_DECLARE_TOSTRING(double);

#undef FOUNDATION_DECLARE_TOSTRING

template <>
struct ToString<std::string, false>
{
    static std::string to_string(const std::string& value) { return value; }
};

// Character strings print as their text, not as an address.
template <>
struct ToString<char*, true>
{
    static std::string to_string(const char* value) { return value != nullptr ? value : "<null>"; }
};

template <>
struct ToString<const char*, true>
{
    static std::string to_string(const char* value) { return value != nullptr ? value : "<null>"; }
};

// Character arrays print as their text.
template <std::size_t N>
struct ToString<char[N], false>
{
    static std::string to_string(const char* value) { return ToString<const char*>::to_string(value); }
};

}   // namespace impl

template <typename T>
std::string to_string(const T& value)
{
    return impl::ToString<typename std::remove_cv<T>::type>::to_string(value);
}

inline std::string to_string(const char* value)
{
    return impl::ToString<const char*>::to_string(value);
}

inline std::string to_string(std::nullptr_t)
{
    return "<null>";
}

// The texts of count values joined by the separator.
template <typename T>
std::string to_string(const T values[], const std::size_t count, const std::string& separator = " ")
{
    std::string result;

    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            result += separator;
        result += to_string(values[i]);
    }

    return result;
}

}   // namespace foundation
