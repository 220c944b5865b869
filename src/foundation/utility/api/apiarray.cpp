/*
 * Stores strings behind a pointer to a private structure, so that callers pass and receive plain C
 * strings, and converts float and double arrays from and to text. Each StringArray owns its own
 * structure, and copying duplicates the strings. Both stream operators share one reader, and both
 * text conversions one formatter.
 */
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apiarrayimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"

#include <istream>
#include <string>
#include <vector>

namespace foundation
{

template class APIArray<float>;
template class APIArray<double>;
template class APIArray<Dictionary>;
template class APIArray<APIStringPair>;


//
// StringArray class implementation.
//

struct StringArray::Impl
{
    std::vector<std::string> m_items;
};

StringArray::StringArray()
  : impl(new Impl())
{
}

StringArray::StringArray(const StringArray& rhs)
  : impl(new Impl(*rhs.impl))
{
}

StringArray::StringArray(const std::size_t count, const char* const* values)
  : impl(new Impl())
{
    // Copies the strings, so the caller keeps ownership of values; no entry may be null.
    impl->m_items.assign(values, values + count);
}

StringArray::~StringArray()
{
    delete impl;
}

StringArray& StringArray::operator=(const StringArray& rhs)
{
    if (this != &rhs)
        impl->m_items = rhs.impl->m_items;

    return *this;
}

std::size_t StringArray::size() const
{
    return impl->m_items.size();
}

bool StringArray::empty() const
{
    return impl->m_items.empty();
}

void StringArray::clear()
{
    impl->m_items.clear();
}

void StringArray::reserve(const std::size_t count)
{
    impl->m_items.reserve(count);
}

void StringArray::resize(const std::size_t count)
{
    impl->m_items.resize(count);
}

void StringArray::push_back(const char* s)
{
    impl->m_items.push_back(s);
}

void StringArray::set(const std::size_t i, const char* s)
{
    // The index is not checked: it must be below size().
    impl->m_items[i] = s;
}

const char* StringArray::operator[](const std::size_t i) const
{
    // The pointer belongs to the array and is valid only until that string is changed or the array
    // is resized, cleared or destroyed.
    return impl->m_items[i].c_str();
}


//
// Value array extraction and text.
//

namespace impl
{
    template <typename Array>
    std::istream& read_array(std::istream& stream, Array& array)
    {
        std::string word;

        // Words are appended to what the array already holds: reading "3 4" into {1, 2} gives {1,
        // 2, 3, 4}.
        while (stream >> word)
            array.push_back(from_string<typename Array::value_type>(word));

        // The extraction that ends the loop sets failbit even at a normal end of input. Keeping
        // eofbit alone lets the caller's test of the stream succeed.
        if (stream.eof())
            stream.clear(std::ios::eofbit);

        return stream;
    }

    template <typename Array>
    std::string array_to_string(const Array& array)
    {
        // An empty array has no first element whose address could be taken.
        return array.empty() ? std::string() : foundation::to_string(&array[0], array.size());
    }

    std::string ToString<FloatArray, false>::to_string(const FloatArray& array)
    {
        return array_to_string(array);
    }

    std::string ToString<DoubleArray, false>::to_string(const DoubleArray& array)
    {
        return array_to_string(array);
    }
}

std::istream& operator>>(std::istream& stream, FloatArray& array)
{
    return impl::read_array(stream, array);
}

std::istream& operator>>(std::istream& stream, DoubleArray& array)
{
    return impl::read_array(stream, array);
}

}   // namespace foundation
