#pragma once

#include "foundation/array/arraytype.h"

#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// A growable array whose element type is one of the ArrayType values, chosen
// at run time. A default-constructed or moved-from array has no storage
// (is_moved()); it may only be assigned to, tested or destroyed.
//

class Array
{
  public:
    // The storage, implemented once per element type by Model.
    class Concept;

    template <typename T>
    class Model;

    Array();

    // size zero elements of the type.
    explicit Array(const ArrayType type, const std::size_t size = 0);

    Array(const Array& other);
    Array(Array&& other) noexcept;
    ~Array();

    Array& operator=(const Array& other);
    Array& operator=(Array&& other) noexcept;

    ArrayType type() const;
    std::size_t item_size() const;

    bool empty() const;
    std::size_t size() const;
    std::size_t capacity() const;

    void clear();
    void reserve(const std::size_t count);
    void resize(const std::size_t count);   // new elements are zero
    void shrink_to_fit();

    // Appends a copy of the pointed-to element, of the array's type.
    void push_back(const void* element);

    void* data();
    const void* data() const;

    std::uint8_t* begin();
    std::uint8_t* end();
    const std::uint8_t* begin() const;
    const std::uint8_t* end() const;

    // Same type and equal elements (floating-point ==, so a NaN is never equal).
    bool operator==(const Array& other) const;
    bool operator!=(const Array& other) const;

    bool is_moved() const;

  private:
    Concept* m_self;
};

}   // namespace foundation
