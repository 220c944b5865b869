#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace foundation
{

//
// Alignment of integers and pointers. Alignments are powers of two; pointers are
// aligned by their address.
//

namespace memory_impl
{
    template <typename T>
    inline std::uintptr_t bits_of(const T x, std::true_type /*is_pointer*/)
    {
        return reinterpret_cast<std::uintptr_t>(x);
    }

    template <typename T>
    inline std::uintptr_t bits_of(const T x, std::false_type /*is_pointer*/)
    {
        return static_cast<std::uintptr_t>(x);
    }

    template <typename T>
    inline std::uintptr_t bits_of(const T x)
    {
        return bits_of(x, std::is_pointer<T>());
    }

    template <typename T>
    inline T from_bits(const std::uintptr_t bits, std::true_type /*is_pointer*/)
    {
        return reinterpret_cast<T>(bits);
    }

    template <typename T>
    inline T from_bits(const std::uintptr_t bits, std::false_type /*is_pointer*/)
    {
        return static_cast<T>(bits);
    }
}

// The largest alignment that alignment() reports, that of zero and of the null pointer.
constexpr std::size_t MaxAlignment = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);

// x rounded up to the next multiple of the alignment.
template <typename T>
inline T align(const T x, const std::size_t alignment)
{
    const std::uintptr_t mask = static_cast<std::uintptr_t>(alignment) - 1;
    return memory_impl::from_bits<T>(
        (memory_impl::bits_of(x) + mask) & ~mask,
        std::is_pointer<T>());
}

// The largest power of two that divides x.
template <typename T>
inline std::size_t alignment(const T x)
{
    const std::uintptr_t bits = memory_impl::bits_of(x);
    if (bits == 0)
        return MaxAlignment;

    const std::uintptr_t lowest = bits & (~bits + 1);
    return lowest > MaxAlignment ? MaxAlignment : static_cast<std::size_t>(lowest);
}

template <typename T>
inline bool is_aligned(const T x, const std::size_t alignment)
{
    return (memory_impl::bits_of(x) & (static_cast<std::uintptr_t>(alignment) - 1)) == 0;
}

//
// A cursor that writes values one after another into a buffer of the caller, which
// must have room for them; values are copied byte by byte, whatever the alignment.
//

class MemoryWriter
{
  public:
    explicit MemoryWriter(void* dest)
      : m_base(static_cast<std::uint8_t*>(dest))
      , m_ptr(m_base)
    {
    }

    template <typename T>
    void write(const T& value)
    {
        std::memcpy(m_ptr, &value, sizeof(T));
        m_ptr += sizeof(T);
    }

    // The number of bytes written.
    std::size_t offset() const
    {
        return static_cast<std::size_t>(m_ptr - m_base);
    }

  private:
    std::uint8_t* m_base;
    std::uint8_t* m_ptr;
};


//
// Vector helpers.
//

// Grows the vector to at least the given size with value-initialized elements; never shrinks it.
template <typename T, typename A>
inline void ensure_minimum_size(std::vector<T, A>& v, const typename std::vector<T, A>::size_type minimum_size)
{
    if (v.size() < minimum_size)
        v.resize(minimum_size);
}

// Grows the vector to at least the given size with copies of the value; never shrinks it.
template <typename T, typename A>
inline void ensure_minimum_size(
    std::vector<T, A>&                          v,
    const typename std::vector<T, A>::size_type minimum_size,
    const T&                                    value)
{
    if (v.size() < minimum_size)
        v.resize(minimum_size, value);
}

// Empties the vector and gives its storage back.
template <typename T, typename A>
inline void clear_release_memory(std::vector<T, A>& v)
{
    std::vector<T, A>(v.get_allocator()).swap(v);
}

// Empties the vector and keeps its storage.
template <typename T, typename A>
inline void clear_keep_memory(std::vector<T, A>& v)
{
    v.clear();
}

}   // namespace foundation
