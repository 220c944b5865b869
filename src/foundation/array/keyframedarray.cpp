/*
 * Manages one array per key frame in a heap block that the object owns, with the key count beside
 * it. The constructors that create keys, and both resizing methods, build the block through one
 * helper, which keeps the first array and zero-fills the rest. Resizing builds the new block
 * before freeing the old one, since the new keys take their type or content from old key 0.
 * Writable access to single keys can break the common type and size, which check_consistency()
 * tests.
 */
#include "foundation/array/keyframedarray.h"

#include <memory>
#include <utility>

namespace foundation
{

namespace
{
    // key_count arrays; key 0 from the given array, the others zero-filled of its type and size.
    Array* make_keys(Array&& first, const std::size_t key_count)
    {
        // The smart pointer frees the keys built so far if a later allocation throws. key_count
        // must be at least 1, because key 0 is written unconditionally.
        std::unique_ptr<Array[]> keys(new Array[key_count]);

        // This loop must run before the move below, which leaves first without a type or size to
        // read. For three keys it fills keys 1 and 2.
        for (std::size_t i = 1; i < key_count; ++i)
            keys[i] = Array(first.type(), first.size());

        keys[0] = std::move(first);

        return keys.release();
    }
}

KeyFramedArray::KeyFramedArray()
  : m_keys(nullptr)
  , m_key_count(0)
{
}

KeyFramedArray::KeyFramedArray(const ArrayType type, const std::size_t size, const std::size_t key_count)
  : m_keys(make_keys(Array(type, size), key_count))
  , m_key_count(key_count)
{
}

KeyFramedArray::KeyFramedArray(Array&& array, const std::size_t key_count)
  : m_keys(make_keys(std::move(array), key_count))
  , m_key_count(key_count)
{
}

KeyFramedArray::KeyFramedArray(const KeyFramedArray& other)
  : m_keys(nullptr)
  , m_key_count(0)
{
    // A source without keys is legal here and gives another object without keys.
    if (other.m_keys != nullptr)
    {
        std::unique_ptr<Array[]> keys(new Array[other.m_key_count]);
        for (std::size_t i = 0; i < other.m_key_count; ++i)
            keys[i] = other.m_keys[i];

        m_keys = keys.release();
        m_key_count = other.m_key_count;
    }
}

KeyFramedArray::KeyFramedArray(KeyFramedArray&& other) noexcept
  : m_keys(other.m_keys)
  , m_key_count(other.m_key_count)
{
    other.m_keys = nullptr;
    other.m_key_count = 0;
}

KeyFramedArray::~KeyFramedArray()
{
    delete[] m_keys;
}

KeyFramedArray& KeyFramedArray::operator=(const KeyFramedArray& other)
{
    // The copy is complete before this object changes, so a failed allocation leaves the old keys
    // in place.
    KeyFramedArray copy(other);
    return *this = std::move(copy);
}

KeyFramedArray& KeyFramedArray::operator=(KeyFramedArray&& other) noexcept
{
    if (this != &other)
    {
        delete[] m_keys;
        m_keys = other.m_keys;
        m_key_count = other.m_key_count;
        other.m_keys = nullptr;
        other.m_key_count = 0;
    }
    return *this;
}

// Reads key 0, so at least one key must exist.
ArrayType KeyFramedArray::type() const
{
    return m_keys[0].type();
}

std::size_t KeyFramedArray::get_key_count() const
{
    return m_key_count;
}

Array& KeyFramedArray::get_key(const std::size_t i)
{
    return m_keys[i];
}

const Array& KeyFramedArray::get_key(const std::size_t i) const
{
    return m_keys[i];
}

Array* KeyFramedArray::begin() { return m_keys; }
Array* KeyFramedArray::end() { return m_keys + m_key_count; }
const Array* KeyFramedArray::begin() const { return m_keys; }
const Array* KeyFramedArray::end() const { return m_keys + m_key_count; }

// Only key 0 survives, even when the count grows: data in keys 1 and up is discarded. Needs an
// existing key 0 and a count of at least 1.
void KeyFramedArray::set_key_count(const std::size_t count)
{
    Array* keys = make_keys(std::move(m_keys[0]), count);
    delete[] m_keys;
    m_keys = keys;
    m_key_count = count;
}

void KeyFramedArray::resize(const std::size_t size, const std::size_t key_count)
{
    Array* keys = make_keys(Array(type(), size), key_count);
    delete[] m_keys;
    m_keys = keys;
    m_key_count = key_count;
}

void KeyFramedArray::shrink_to_fit()
{
    for (Array& key : *this)
        key.shrink_to_fit();
}

bool KeyFramedArray::check_consistency() const
{
    // Starts at 1 because key 0 is the reference; with no key or one key the result is true.
    for (std::size_t i = 1; i < m_key_count; ++i)
    {
        if (m_keys[i].type() != m_keys[0].type() || m_keys[i].size() != m_keys[0].size())
            return false;
    }

    return true;
}

bool KeyFramedArray::all_keyframes_equal() const
{
    if (m_key_count < 2)
        return true;

    // Empty keys count as equal even when their types differ, whereas comparing the arrays
    // directly would report a difference.
    bool all_empty = true;
    for (const Array& key : *this)
        all_empty = all_empty && key.empty();

    if (all_empty)
        return true;

    for (std::size_t i = 1; i < m_key_count; ++i)
    {
        if (m_keys[i] != m_keys[0])
            return false;
    }

    return true;
}

bool KeyFramedArray::operator==(const KeyFramedArray& other) const
{
    // Equal counts keep the index below in range for both sides; two objects without keys are
    // equal.
    if (m_key_count != other.m_key_count)
        return false;

    for (std::size_t i = 0; i < m_key_count; ++i)
    {
        if (m_keys[i] != other.m_keys[i])
            return false;
    }

    return true;
}

bool KeyFramedArray::operator!=(const KeyFramedArray& other) const
{
    return !(*this == other);
}

bool KeyFramedArray::is_moved() const
{
    return m_keys == nullptr;
}

}   // namespace foundation
