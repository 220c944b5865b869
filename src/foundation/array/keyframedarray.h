#pragma once

#include "foundation/array/array.h"
#include "foundation/array/arraytype.h"

#include <cstddef>

namespace foundation
{

// One array per key frame (motion key), all of one element type. A
// default-constructed or moved-from key-framed array holds no keys (is_moved()).
class KeyFramedArray
{
  public:
    KeyFramedArray();

    // key_count arrays of size zero elements of the type.
    KeyFramedArray(const ArrayType type, const std::size_t size, const std::size_t key_count);

    // Key 0 takes the array's content; the other keys are zero-filled arrays of its type and size.
    KeyFramedArray(Array&& array, const std::size_t key_count);

    KeyFramedArray(const KeyFramedArray& other);
    KeyFramedArray(KeyFramedArray&& other) noexcept;
    ~KeyFramedArray();

    KeyFramedArray& operator=(const KeyFramedArray& other);
    KeyFramedArray& operator=(KeyFramedArray&& other) noexcept;

    ArrayType type() const;

    std::size_t get_key_count() const;

    Array& get_key(const std::size_t i);
    const Array& get_key(const std::size_t i) const;

    Array* begin();
    Array* end();
    const Array* begin() const;
    const Array* end() const;

    // Keeps key 0; the other keys become zero-filled arrays of its type and size.
    void set_key_count(const std::size_t count);

    // key_count zero-filled arrays of key 0's type, of size elements each.
    void resize(const std::size_t size, const std::size_t key_count);

    void shrink_to_fit();

    // Every key has key 0's type and size.
    bool check_consistency() const;

    // Every key is empty, or equals key 0.
    bool all_keyframes_equal() const;

    bool operator==(const KeyFramedArray& other) const;
    bool operator!=(const KeyFramedArray& other) const;

    bool is_moved() const;

  private:
    Array*      m_keys;
    std::size_t m_key_count;
};

}   // namespace foundation
