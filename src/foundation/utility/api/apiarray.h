#pragma once

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace foundation
{

class Dictionary;

//
// Arrays handed across the library interface. The elements live in a standard
// container behind one pointer, created and freed inside the library. Indexes are
// not range-checked.
//

template <typename T>
class APIArray
{
  public:
    typedef T value_type;

    APIArray();
    APIArray(const APIArray& rhs);

    // Copies of count values.
    APIArray(const std::size_t count, const T* values);

    ~APIArray();

    APIArray& operator=(const APIArray& rhs);

    // Same size and every pair of elements equal.
    bool operator==(const APIArray& rhs) const;
    bool operator!=(const APIArray& rhs) const;

    std::size_t size() const;
    bool empty() const;
    void clear();
    void reserve(const std::size_t count);

    // Removes trailing elements or appends default ones.
    void resize(const std::size_t count);

    void push_back(const T& value);

    // Appends copies of every element of the other array.
    void append(const APIArray& rhs);

    T& operator[](const std::size_t i);
    const T& operator[](const std::size_t i) const;

  private:
    struct Impl;
    Impl* impl;
};

class FloatArray
  : public APIArray<float>
{
  public:
    using APIArray<float>::APIArray;
};

class DoubleArray
  : public APIArray<double>
{
  public:
    using APIArray<double>::APIArray;
};

class DictionaryArray
  : public APIArray<Dictionary>
{
  public:
    using APIArray<Dictionary>::APIArray;
};

class LibraryVersionArray
  : public APIArray<APIStringPair>
{
  public:
    using APIArray<APIStringPair>::APIArray;
};

// An array of the elements of a container that has size() and operator[], in order.
template <typename Array, typename Container>
Array make_api_array(const Container& container)
{
    Array array;
    array.reserve(container.size());

    for (std::size_t i = 0; i < container.size(); ++i)
        array.push_back(container[i]);

    return array;
}

// Array of strings, given and read as character strings.
class StringArray
{
  public:
    typedef std::string value_type;

    StringArray();
    StringArray(const StringArray& rhs);

    // Copies of count strings.
    StringArray(const std::size_t count, const char* const* values);

    ~StringArray();

    StringArray& operator=(const StringArray& rhs);

    std::size_t size() const;
    bool empty() const;
    void clear();
    void reserve(const std::size_t count);

    // Removes trailing strings or appends empty ones.
    void resize(const std::size_t count);

    void push_back(const char* s);
    void set(const std::size_t i, const char* s);

    const char* operator[](const std::size_t i) const;

  private:
    struct Impl;
    Impl* impl;
};

// Appends the white-space separated numbers of the stream; a word that is not a number
// throws ExceptionStringConversionError. Reading up to the end leaves only eofbit set,
// so that from_string of an array succeeds.
std::istream& operator>>(std::istream& stream, FloatArray& array);
std::istream& operator>>(std::istream& stream, DoubleArray& array);

namespace impl
{
    // The values separated by one blank.
    template <>
    struct ToString<FloatArray, false>
    {
        static std::string to_string(const FloatArray& array);
    };

    template <>
    struct ToString<DoubleArray, false>
    {
        static std::string to_string(const DoubleArray& array);
    };
}

}   // namespace foundation
