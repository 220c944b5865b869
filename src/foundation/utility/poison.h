#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace foundation
{

//
// Overwrites a value with an easily recognised bit pattern, so that a value read
// before it was properly set stands out: 0xAD bytes for integers and enumerations,
// 0xDEADBEEFDEADBEEF for pointers, a quiet NaN with every payload bit set for
// floating-point values. Aggregates specialize PoisonImpl member by member.
//

template <typename T>
class PoisonImpl
{
  public:
    static void do_poison(T& x)
    {
        static_assert(
            std::is_integral<T>::value || std::is_enum<T>::value,
            "no poison pattern for this type; specialize PoisonImpl");
        std::memset(&x, 0xAD, sizeof(T));
    }
};

template <typename T>
class PoisonImpl<T*>
{
  public:
    static void do_poison(T*& x)
    {
        const std::uintptr_t pattern = 0xDEADBEEFDEADBEEFull;
        std::memcpy(&x, &pattern, sizeof(x));
    }
};

template <>
class PoisonImpl<float>
{
  public:
    static void do_poison(float& x)
    {
        const std::uint32_t pattern = 0x7FFFFFFFu;
        std::memcpy(&x, &pattern, sizeof(x));
    }
};

template <>
class PoisonImpl<double>
{
  public:
    static void do_poison(double& x)
    {
        const std::uint64_t pattern = 0x7FFFFFFFFFFFFFFFull;
        std::memcpy(&x, &pattern, sizeof(x));
    }
};

template <typename T>
inline void always_poison(T& x)
{
    PoisonImpl<T>::do_poison(x);
}

}   // namespace foundation
