/*
 * Each array operation forwards to a std::vector held in a heap-allocated Impl, so apiarray.h
 * exposes a single pointer and not the container. Every constructor creates an Impl of its own and
 * the destructor frees it. Copying and assignment duplicate the elements, so two arrays never
 * share storage.
 */
#pragma once

#include "foundation/utility/api/apiarray.h"

#include <vector>

//
// The member definitions of APIArray, for the source files that instantiate it for
// their own element types (template class foundation::APIArray<T>;).
//

namespace foundation
{

//
// APIArray class implementation.
//

template <typename T>
struct APIArray<T>::Impl
{
    // Explicit instantiation compiles every member, so T must be copyable, default constructible
    // for resize() and comparable with == for operator==.
    std::vector<T> m_items;
};

template <typename T>
APIArray<T>::APIArray()
  : impl(new Impl())
{
}

template <typename T>
APIArray<T>::APIArray(const APIArray& rhs)
  : impl(new Impl(*rhs.impl))
{
}

template <typename T>
APIArray<T>::APIArray(const std::size_t count, const T* values)
  : impl(new Impl())
{
    // The range is half-open: a count of 3 copies values[0] to values[2], and a count of 0 copies
    // nothing.
    impl->m_items.assign(values, values + count);
}

template <typename T>
APIArray<T>::~APIArray()
{
    delete impl;
}

template <typename T>
APIArray<T>& APIArray<T>::operator=(const APIArray& rhs)
{
    if (this != &rhs)
        impl->m_items = rhs.impl->m_items;

    return *this;
}

template <typename T>
bool APIArray<T>::operator==(const APIArray& rhs) const
{
    return impl->m_items == rhs.impl->m_items;
}

template <typename T>
bool APIArray<T>::operator!=(const APIArray& rhs) const
{
    return !(*this == rhs);
}

template <typename T>
std::size_t APIArray<T>::size() const
{
    return impl->m_items.size();
}

template <typename T>
bool APIArray<T>::empty() const
{
    return impl->m_items.empty();
}

template <typename T>
void APIArray<T>::clear()
{
    impl->m_items.clear();
}

template <typename T>
void APIArray<T>::reserve(const std::size_t count)
{
    impl->m_items.reserve(count);
}

template <typename T>
void APIArray<T>::resize(const std::size_t count)
{
    impl->m_items.resize(count);
}

// Growth may move the elements, which invalidates references obtained earlier from operator[]; a
// prior reserve() of enough room prevents that.
template <typename T>
void APIArray<T>::push_back(const T& value)
{
    impl->m_items.push_back(value);
}

template <typename T>
void APIArray<T>::append(const APIArray& rhs)
{
    // Copy first: rhs may be this array.
    const std::vector<T> items = rhs.impl->m_items;
    impl->m_items.insert(impl->m_items.end(), items.begin(), items.end());
}

template <typename T>
T& APIArray<T>::operator[](const std::size_t i)
{
    return impl->m_items[i];
}

template <typename T>
const T& APIArray<T>::operator[](const std::size_t i) const
{
    return impl->m_items[i];
}

}   // namespace foundation
