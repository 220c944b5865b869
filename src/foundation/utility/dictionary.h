#pragma once

#include "foundation/core/exceptions/stringexception.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace foundation
{

//
// The settings tree: a Dictionary is a StringDictionary of values plus a
// DictionaryDictionary of named sub-dictionaries. Values are stored as text and
// converted with to_string and from_string. Keys are kept in ascending byte order.
//
// Character pointers returned by get(), key() and value() point into the dictionary
// and stay valid until their entry is replaced or removed, or the dictionary is
// cleared or destroyed; moving a dictionary moves its entries, so they stay valid
// in the destination. A moved-from dictionary is empty. Iterators are plain values:
// copying or destroying one never allocates or frees.
//

class Dictionary;

namespace dictionary_impl
{
    // The position of an iterator in a dictionary's map, stored in place.
    struct Position
    {
        alignas(void*) unsigned char m_bytes[sizeof(void*)];
    };
}

// "dictionary key not found: <key>", with the key as string.
class ExceptionDictionaryKeyNotFound
  : public StringException
{
  public:
    explicit ExceptionDictionaryKeyNotFound(const char* key)
      : StringException("dictionary key not found", key)
    {
    }
};


//
// Ordered map from string keys to string values.
//

class StringDictionary
{
  public:
    class const_iterator
    {
      public:
        const_iterator();

        bool operator==(const const_iterator& rhs) const;
        bool operator!=(const const_iterator& rhs) const;

        const_iterator& operator++();
        const_iterator& operator--();

        // The iterator itself, on which key() and value() are called.
        const const_iterator& operator*() const;

        const char* key() const;
        const char* value() const;

      private:
        friend class StringDictionary;
        dictionary_impl::Position m_position;
    };

    StringDictionary();
    StringDictionary(const StringDictionary& rhs);
    StringDictionary(StringDictionary&& rhs) noexcept;
    ~StringDictionary();
    StringDictionary& operator=(const StringDictionary& rhs);
    StringDictionary& operator=(StringDictionary&& rhs) noexcept;

    bool operator==(const StringDictionary& rhs) const;
    bool operator!=(const StringDictionary& rhs) const;

    std::size_t size() const;
    bool empty() const;
    void clear();

    // Adds the entry, or replaces the value of an existing key.
    StringDictionary& insert(const char* key, const char* value);

    // Stores to_string of the value.
    template <typename T>
    StringDictionary& insert(const char* key, const T& value);

    template <typename T>
    StringDictionary& insert(const std::string& key, const T& value);

    // Replaces the value of an existing key; a missing key throws ExceptionDictionaryKeyNotFound.
    StringDictionary& set(const char* key, const char* value);

    template <typename T>
    StringDictionary& set(const char* key, const T& value);

    template <typename T>
    StringDictionary& set(const std::string& key, const T& value);

    // A missing key throws ExceptionDictionaryKeyNotFound.
    const char* get(const char* key) const;
    const char* get(const std::string& key) const;

    // The value converted with from_string; the key is looked up first.
    template <typename T>
    T get(const char* key) const;

    template <typename T>
    T get(const std::string& key) const;

    bool exist(const char* key) const;
    bool exist(const std::string& key) const;

    // Removing a missing key does nothing.
    StringDictionary& remove(const char* key);
    StringDictionary& remove(const std::string& key);

    const_iterator begin() const;
    const_iterator end() const;

  private:
    struct Impl;
    Impl* impl;     // null once moved from, which reads as empty
};


//
// Ordered map from names to dictionaries.
//

class DictionaryDictionary
{
  public:
    class iterator
    {
      public:
        iterator();

        bool operator==(const iterator& rhs) const;
        bool operator!=(const iterator& rhs) const;

        iterator& operator++();
        iterator& operator--();

        const iterator& operator*() const;

        const char* key() const;
        Dictionary& value() const;

      private:
        friend class DictionaryDictionary;
        dictionary_impl::Position m_position;
    };

    class const_iterator
    {
      public:
        const_iterator();
        const_iterator(const iterator& rhs);

        bool operator==(const const_iterator& rhs) const;
        bool operator!=(const const_iterator& rhs) const;

        const_iterator& operator++();
        const_iterator& operator--();

        const const_iterator& operator*() const;

        const char* key() const;
        const Dictionary& value() const;

      private:
        friend class DictionaryDictionary;
        dictionary_impl::Position m_position;
    };

    DictionaryDictionary();
    DictionaryDictionary(const DictionaryDictionary& rhs);
    DictionaryDictionary(DictionaryDictionary&& rhs) noexcept;
    ~DictionaryDictionary();
    DictionaryDictionary& operator=(const DictionaryDictionary& rhs);
    DictionaryDictionary& operator=(DictionaryDictionary&& rhs) noexcept;

    bool operator==(const DictionaryDictionary& rhs) const;
    bool operator!=(const DictionaryDictionary& rhs) const;

    std::size_t size() const;
    bool empty() const;
    void clear();

    // Stores a copy, or takes the content of a dictionary passed as an rvalue,
    // replacing the whole content of an existing entry (no merging).
    DictionaryDictionary& insert(const char* key, const Dictionary& value);
    DictionaryDictionary& insert(const char* key, Dictionary&& value);
    DictionaryDictionary& insert(const std::string& key, const Dictionary& value);
    DictionaryDictionary& insert(const std::string& key, Dictionary&& value);

    // Replaces the content of an existing entry; a missing key throws ExceptionDictionaryKeyNotFound.
    DictionaryDictionary& set(const char* key, const Dictionary& value);
    DictionaryDictionary& set(const std::string& key, const Dictionary& value);

    // A missing key throws ExceptionDictionaryKeyNotFound.
    Dictionary& get(const char* key);
    Dictionary& get(const std::string& key);
    const Dictionary& get(const char* key) const;
    const Dictionary& get(const std::string& key) const;

    bool exist(const char* key) const;
    bool exist(const std::string& key) const;

    // Removing a missing key does nothing.
    DictionaryDictionary& remove(const char* key);
    DictionaryDictionary& remove(const std::string& key);

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

  private:
    struct Impl;
    Impl* impl;     // null once moved from, which reads as empty
};


//
// A node of the settings tree.
//

class Dictionary
{
  public:
    Dictionary() = default;
    Dictionary(const Dictionary& rhs) = default;
    Dictionary(Dictionary&& rhs) noexcept = default;
    Dictionary& operator=(const Dictionary& rhs) = default;
    Dictionary& operator=(Dictionary&& rhs) noexcept = default;

    StringDictionary& strings();
    const StringDictionary& strings() const;

    DictionaryDictionary& dictionaries();
    const DictionaryDictionary& dictionaries() const;

    // Values plus sub-dictionaries.
    std::size_t size() const;
    bool empty() const;
    void clear();

    // A dictionary goes into dictionaries() (moved when passed as an rvalue); any
    // other value into strings(), as its text.
    Dictionary& insert(const char* key, const Dictionary& value);
    Dictionary& insert(const char* key, Dictionary&& value);
    Dictionary& insert(const std::string& key, const Dictionary& value);
    Dictionary& insert(const std::string& key, Dictionary&& value);

    template <
        typename T,
        typename = typename std::enable_if<!std::is_base_of<Dictionary, T>::value>::type>
    Dictionary& insert(const char* key, const T& value);

    template <
        typename T,
        typename = typename std::enable_if<!std::is_base_of<Dictionary, T>::value>::type>
    Dictionary& insert(const std::string& key, const T& value);

    // The value of strings() converted with from_string.
    template <typename T>
    T get(const char* key) const;

    template <typename T>
    T get(const std::string& key) const;

    // The sub-dictionary; a missing key throws ExceptionDictionaryKeyNotFound.
    Dictionary& dictionary(const char* key);
    Dictionary& dictionary(const std::string& key);
    const Dictionary& dictionary(const char* key) const;
    const Dictionary& dictionary(const std::string& key) const;

    bool operator==(const Dictionary& rhs) const;
    bool operator!=(const Dictionary& rhs) const;

    // Values of other overwrite values here; sub-dictionaries merge recursively.
    // Nothing of this dictionary is removed.
    Dictionary& merge(const Dictionary& other);

  private:
    StringDictionary        m_strings;
    DictionaryDictionary    m_dictionaries;
};


//
// StringDictionary class implementation.
//

template <typename T>
inline StringDictionary& StringDictionary::insert(const char* key, const T& value)
{
    return insert(key, to_string(value).c_str());
}

template <typename T>
inline StringDictionary& StringDictionary::insert(const std::string& key, const T& value)
{
    return insert(key.c_str(), value);
}

template <typename T>
inline StringDictionary& StringDictionary::set(const char* key, const T& value)
{
    return set(key, to_string(value).c_str());
}

template <typename T>
inline StringDictionary& StringDictionary::set(const std::string& key, const T& value)
{
    return set(key.c_str(), value);
}

inline const char* StringDictionary::get(const std::string& key) const
{
    return get(key.c_str());
}

template <typename T>
inline T StringDictionary::get(const char* key) const
{
    return from_string<T>(get(key));
}

template <typename T>
inline T StringDictionary::get(const std::string& key) const
{
    return get<T>(key.c_str());
}

inline bool StringDictionary::exist(const std::string& key) const
{
    return exist(key.c_str());
}

inline StringDictionary& StringDictionary::remove(const std::string& key)
{
    return remove(key.c_str());
}


//
// DictionaryDictionary class implementation.
//

inline DictionaryDictionary& DictionaryDictionary::insert(const std::string& key, const Dictionary& value)
{
    return insert(key.c_str(), value);
}

inline DictionaryDictionary& DictionaryDictionary::insert(const std::string& key, Dictionary&& value)
{
    return insert(key.c_str(), std::move(value));
}

inline DictionaryDictionary& DictionaryDictionary::set(const std::string& key, const Dictionary& value)
{
    return set(key.c_str(), value);
}

inline Dictionary& DictionaryDictionary::get(const std::string& key)
{
    return get(key.c_str());
}

inline const Dictionary& DictionaryDictionary::get(const std::string& key) const
{
    return get(key.c_str());
}

inline bool DictionaryDictionary::exist(const std::string& key) const
{
    return exist(key.c_str());
}

inline DictionaryDictionary& DictionaryDictionary::remove(const std::string& key)
{
    return remove(key.c_str());
}


//
// Dictionary class implementation.
//

inline StringDictionary& Dictionary::strings()
{
    return m_strings;
}

inline const StringDictionary& Dictionary::strings() const
{
    return m_strings;
}

inline DictionaryDictionary& Dictionary::dictionaries()
{
    return m_dictionaries;
}

inline const DictionaryDictionary& Dictionary::dictionaries() const
{
    return m_dictionaries;
}

inline std::size_t Dictionary::size() const
{
    return m_strings.size() + m_dictionaries.size();
}

inline bool Dictionary::empty() const
{
    return m_strings.empty() && m_dictionaries.empty();
}

inline void Dictionary::clear()
{
    m_strings.clear();
    m_dictionaries.clear();
}

inline Dictionary& Dictionary::insert(const char* key, const Dictionary& value)
{
    m_dictionaries.insert(key, value);
    return *this;
}

inline Dictionary& Dictionary::insert(const char* key, Dictionary&& value)
{
    m_dictionaries.insert(key, std::move(value));
    return *this;
}

inline Dictionary& Dictionary::insert(const std::string& key, const Dictionary& value)
{
    return insert(key.c_str(), value);
}

inline Dictionary& Dictionary::insert(const std::string& key, Dictionary&& value)
{
    return insert(key.c_str(), std::move(value));
}

template <typename T, typename>
inline Dictionary& Dictionary::insert(const char* key, const T& value)
{
    m_strings.insert(key, value);
    return *this;
}

template <typename T, typename>
inline Dictionary& Dictionary::insert(const std::string& key, const T& value)
{
    return insert(key.c_str(), value);
}

template <typename T>
inline T Dictionary::get(const char* key) const
{
    return m_strings.get<T>(key);
}

template <typename T>
inline T Dictionary::get(const std::string& key) const
{
    return m_strings.get<T>(key);
}

inline Dictionary& Dictionary::dictionary(const char* key)
{
    return m_dictionaries.get(key);
}

inline Dictionary& Dictionary::dictionary(const std::string& key)
{
    return m_dictionaries.get(key);
}

inline const Dictionary& Dictionary::dictionary(const char* key) const
{
    return m_dictionaries.get(key);
}

inline const Dictionary& Dictionary::dictionary(const std::string& key) const
{
    return m_dictionaries.get(key);
}

inline bool Dictionary::operator==(const Dictionary& rhs) const
{
    return m_strings == rhs.m_strings && m_dictionaries == rhs.m_dictionaries;
}

inline bool Dictionary::operator!=(const Dictionary& rhs) const
{
    return !(*this == rhs);
}

}   // namespace foundation
