#pragma once

#include "foundation/array/array.h"

#include <cstddef>

namespace foundation
{

// A read-only typed view of an array whose element type is T (not checked).
template <typename T>
class ArrayView
{
  public:
    explicit ArrayView(const Array& array)
      : m_begin(reinterpret_cast<const T*>(array.begin()))
      , m_end(reinterpret_cast<const T*>(array.end()))
    {
    }

    const T* begin() const { return m_begin; }
    const T* end() const { return m_end; }

    std::size_t size() const { return static_cast<std::size_t>(m_end - m_begin); }
    bool empty() const { return m_begin == m_end; }

    const T& operator[](const std::size_t i) const { return m_begin[i]; }

  private:
    const T* m_begin;
    const T* m_end;
};

// A writable typed view of an array whose element type is T (not checked).
template <typename T>
class MutableArrayView
{
  public:
    explicit MutableArrayView(Array& array)
      : m_array(array)
    {
    }

    T* begin() { return reinterpret_cast<T*>(m_array.begin()); }
    T* end() { return reinterpret_cast<T*>(m_array.end()); }

    std::size_t size() const { return m_array.size(); }
    bool empty() const { return m_array.empty(); }

    T& operator[](const std::size_t i) { return begin()[i]; }

    void push_back(const T& element) { m_array.push_back(&element); }

  private:
    Array& m_array;
};

}   // namespace foundation
