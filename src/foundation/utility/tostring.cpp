/*
 * Turns built-in values into text that does not depend on the process locale. Numbers go through
 * stream_to_string, while booleans, plain characters and pointers have their own forms. A
 * RoundTripFloatText object changes how floating-point values print on its thread for as long as
 * it lives.
 */
#include "foundation/utility/tostring.h"

#include "foundation/utility/roundtripfloattext.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

namespace foundation {

namespace
{
    // Per thread, so that one thread's choice does not alter the numbers another is writing.
    thread_local bool t_round_trip_float_text = false;
}

// Remembers the earlier setting, so scopes can nest: leaving an inner one keeps the outer one in
// force. The objects must be destroyed in reverse order, on the thread that made them.
RoundTripFloatText::RoundTripFloatText()
  : m_previous(t_round_trip_float_text)
{
    t_round_trip_float_text = true;
}

RoundTripFloatText::~RoundTripFloatText()
{
    t_round_trip_float_text = m_previous;
}

namespace impl {

namespace
{
    template <typename T>
    std::string stream_to_string(const T value)
    {
        std::ostringstream stream;
        // A new stream takes the global locale, which could write 1.5 as "1,5" or group the digits
        // of 1000000.
        stream.imbue(std::locale::classic());
        // max_digits10 is 9 for an IEEE float and 17 for a double, enough to read back the same
        // value. The double 0.1 then prints as 0.10000000000000001, where the default six digits
        // give 0.1.
        if (std::is_floating_point<T>::value && t_round_trip_float_text)
            stream.precision(std::numeric_limits<T>::max_digits10);
        stream << value;
        return stream.str();
    }
}

std::string pointer_to_string(const void* pointer)
{
    if (pointer == nullptr)
        return "<null>";

    // Needs 19 characters: the prefix, 16 digits and the terminator.
    char buffer[32];
    std::snprintf(
        buffer,
        sizeof(buffer),
        "0x%016llX",
        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
    return buffer;
}

std::string ToString<bool, false>::to_string(const bool value)
{
    return value ? "true" : "false";
}

std::string ToString<char, false>::to_string(const char value)
{
    return std::string(1, value);
}

// 8-bit integers print as numbers, not as characters.
std::string ToString<signed char, false>::to_string(const signed char value)
{
    // Widened first, since a stream would write the value 65 as "A".
    return stream_to_string(static_cast<int>(value));
}

std::string ToString<unsigned char, false>::to_string(const unsigned char value)
{
    return stream_to_string(static_cast<unsigned int>(value));
}

// Defines the members that the header declares for the types listed below; a type declared there
// but defined nowhere fails at link time.
#define FOUNDATION_DEFINE_STREAM_TOSTRING(T)                        \
    std::string ToString<T, false>::to_string(const T value)        \
    {                                                               \
        return stream_to_string(value);                             \
    }

FOUNDATION_DEFINE_STREAM_TOSTRING(short)
FOUNDATION_DEFINE_STREAM_TOSTRING(unsigned short)
FOUNDATION_DEFINE_STREAM_TOSTRING(int)
FOUNDATION_DEFINE_STREAM_TOSTRING(unsigned int)
FOUNDATION_DEFINE_STREAM_TOSTRING(long)
FOUNDATION_DEFINE_STREAM_TOSTRING(unsigned long)
FOUNDATION_DEFINE_STREAM_TOSTRING(long long)
FOUNDATION_DEFINE_STREAM_TOSTRING(unsigned long long)
FOUNDATION_DEFINE_STREAM_TOSTRING(float)
FOUNDATION_DEFINE_STREAM_TOSTRING(double)

#undef FOUNDATION_DEFINE_STREAM_TOSTRING

}   // namespace impl
}   // namespace foundation
