#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

namespace foundation
{

//
// Incremental 128-bit hash built on MurmurHash3 (x64, 128-bit variant). Each
// append runs the whole algorithm over its bytes, its two lanes starting from
// the current value: the first append equals MurmurHash3 with seed 0.
//

class MurmurHash
{
  public:
    MurmurHash();

    // Sizes stay below 2^31.
    MurmurHash& append(const void* data, const std::size_t size);

    // The characters, without terminator.
    MurmurHash& append(const char* s)
    {
        return append(s, std::strlen(s));
    }

    MurmurHash& append(const std::string& s)
    {
        return append(s.data(), s.size());
    }

    // The bytes of a plain value, in memory order.
    template <typename T>
    MurmurHash& append(const T& value)
    {
        return append(&value, sizeof(T));
    }

    std::uint64_t get_h1() const { return m_h1; }
    std::uint64_t get_h2() const { return m_h2; }

    bool operator==(const MurmurHash& rhs) const
    {
        return m_h1 == rhs.m_h1 && m_h2 == rhs.m_h2;
    }

    bool operator!=(const MurmurHash& rhs) const
    {
        return !(*this == rhs);
    }

    bool operator<(const MurmurHash& rhs) const
    {
        return m_h1 != rhs.m_h1 ? m_h1 < rhs.m_h1 : m_h2 < rhs.m_h2;
    }

    // 32 lower-case hexadecimal digits, h1 first.
    std::string to_string() const;

  private:
    std::uint64_t m_h1;
    std::uint64_t m_h2;
};

std::ostream& operator<<(std::ostream& s, const MurmurHash& hash);

// The published MurmurHash3, x86 32-bit variant: the hash of the len bytes at key with
// the given seed, written to the 4 bytes at out in native byte order.
void MurmurHash3_x86_32(const void* key, const int len, const std::uint32_t seed, void* out);

}   // namespace foundation
