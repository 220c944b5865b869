#include "foundation/utility/dictionary.h"

#include <map>
#include <string>

namespace foundation
{

namespace
{
    // What the three iterators share: each holds a null Impl or one wrapping a map iterator.
    template <typename Impl>
    Impl* clone(const Impl* impl)
    {
        return impl != nullptr ? new Impl(*impl) : nullptr;
    }

    template <typename Impl>
    void assign(Impl*& impl, const Impl* rhs)
    {
        if (impl != rhs)
        {
            Impl* copy = clone(rhs);
            delete impl;
            impl = copy;
        }
    }

    template <typename Impl>
    bool same_position(const Impl* lhs, const Impl* rhs)
    {
        if (lhs == nullptr || rhs == nullptr)
            return lhs == rhs;

        return lhs->m_it == rhs->m_it;
    }

    // The entry of a key; a missing key throws ExceptionDictionaryKeyNotFound.
    template <typename Map>
    auto find_existing(Map& map, const char* key) -> decltype(map.find(key))
    {
        const auto it = map.find(key);

        if (it == map.end())
            throw ExceptionDictionaryKeyNotFound(key);

        return it;
    }
}


//
// StringDictionary class implementation.
//

// std::string compares as unsigned bytes, which is the order the dictionaries keep.
typedef std::map<std::string, std::string> StringMap;

struct StringDictionary::const_iterator::Impl
{
    StringMap::const_iterator m_it;
};

StringDictionary::const_iterator::const_iterator()
  : impl(nullptr)
{
}

StringDictionary::const_iterator::const_iterator(const const_iterator& rhs)
  : impl(clone(rhs.impl))
{
}

StringDictionary::const_iterator::~const_iterator()
{
    delete impl;
}

StringDictionary::const_iterator& StringDictionary::const_iterator::operator=(const const_iterator& rhs)
{
    assign(impl, rhs.impl);
    return *this;
}

bool StringDictionary::const_iterator::operator==(const const_iterator& rhs) const
{
    return same_position(impl, rhs.impl);
}

bool StringDictionary::const_iterator::operator!=(const const_iterator& rhs) const
{
    return !(*this == rhs);
}

StringDictionary::const_iterator& StringDictionary::const_iterator::operator++()
{
    ++impl->m_it;
    return *this;
}

StringDictionary::const_iterator& StringDictionary::const_iterator::operator--()
{
    --impl->m_it;
    return *this;
}

const StringDictionary::const_iterator& StringDictionary::const_iterator::operator*() const
{
    return *this;
}

const char* StringDictionary::const_iterator::key() const
{
    return impl->m_it->first.c_str();
}

const char* StringDictionary::const_iterator::value() const
{
    return impl->m_it->second.c_str();
}

struct StringDictionary::Impl
{
    StringMap m_map;
};

StringDictionary::StringDictionary()
  : impl(new Impl())
{
}

StringDictionary::StringDictionary(const StringDictionary& rhs)
  : impl(new Impl(*rhs.impl))
{
}

StringDictionary::~StringDictionary()
{
    delete impl;
}

StringDictionary& StringDictionary::operator=(const StringDictionary& rhs)
{
    if (this != &rhs)
        impl->m_map = rhs.impl->m_map;

    return *this;
}

bool StringDictionary::operator==(const StringDictionary& rhs) const
{
    return impl->m_map == rhs.impl->m_map;
}

bool StringDictionary::operator!=(const StringDictionary& rhs) const
{
    return !(*this == rhs);
}

std::size_t StringDictionary::size() const
{
    return impl->m_map.size();
}

bool StringDictionary::empty() const
{
    return impl->m_map.empty();
}

void StringDictionary::clear()
{
    impl->m_map.clear();
}

StringDictionary& StringDictionary::insert(const char* key, const char* value)
{
    impl->m_map[key] = value;
    return *this;
}

StringDictionary& StringDictionary::set(const char* key, const char* value)
{
    const auto it = find_existing(impl->m_map, key);
    it->second = value;
    return *this;
}

const char* StringDictionary::get(const char* key) const
{
    return find_existing(impl->m_map, key)->second.c_str();
}

bool StringDictionary::exist(const char* key) const
{
    return impl->m_map.find(key) != impl->m_map.end();
}

StringDictionary& StringDictionary::remove(const char* key)
{
    impl->m_map.erase(key);
    return *this;
}

StringDictionary::const_iterator StringDictionary::begin() const
{
    const_iterator it;
    it.impl = new const_iterator::Impl{ impl->m_map.begin() };
    return it;
}

StringDictionary::const_iterator StringDictionary::end() const
{
    const_iterator it;
    it.impl = new const_iterator::Impl{ impl->m_map.end() };
    return it;
}


//
// DictionaryDictionary class implementation.
//

typedef std::map<std::string, Dictionary> DictionaryMap;

struct DictionaryDictionary::iterator::Impl
{
    DictionaryMap::iterator m_it;
};

struct DictionaryDictionary::const_iterator::Impl
{
    DictionaryMap::const_iterator m_it;
};

DictionaryDictionary::iterator::iterator()
  : impl(nullptr)
{
}

DictionaryDictionary::iterator::iterator(const iterator& rhs)
  : impl(clone(rhs.impl))
{
}

DictionaryDictionary::iterator::~iterator()
{
    delete impl;
}

DictionaryDictionary::iterator& DictionaryDictionary::iterator::operator=(const iterator& rhs)
{
    assign(impl, rhs.impl);
    return *this;
}

bool DictionaryDictionary::iterator::operator==(const iterator& rhs) const
{
    return same_position(impl, rhs.impl);
}

bool DictionaryDictionary::iterator::operator!=(const iterator& rhs) const
{
    return !(*this == rhs);
}

DictionaryDictionary::iterator& DictionaryDictionary::iterator::operator++()
{
    ++impl->m_it;
    return *this;
}

DictionaryDictionary::iterator& DictionaryDictionary::iterator::operator--()
{
    --impl->m_it;
    return *this;
}

const DictionaryDictionary::iterator& DictionaryDictionary::iterator::operator*() const
{
    return *this;
}

const char* DictionaryDictionary::iterator::key() const
{
    return impl->m_it->first.c_str();
}

Dictionary& DictionaryDictionary::iterator::value() const
{
    return impl->m_it->second;
}

DictionaryDictionary::const_iterator::const_iterator()
  : impl(nullptr)
{
}

DictionaryDictionary::const_iterator::const_iterator(const const_iterator& rhs)
  : impl(clone(rhs.impl))
{
}

DictionaryDictionary::const_iterator::const_iterator(const iterator& rhs)
  : impl(rhs.impl != nullptr ? new Impl{ rhs.impl->m_it } : nullptr)
{
}

DictionaryDictionary::const_iterator::~const_iterator()
{
    delete impl;
}

DictionaryDictionary::const_iterator& DictionaryDictionary::const_iterator::operator=(const const_iterator& rhs)
{
    assign(impl, rhs.impl);
    return *this;
}

bool DictionaryDictionary::const_iterator::operator==(const const_iterator& rhs) const
{
    return same_position(impl, rhs.impl);
}

bool DictionaryDictionary::const_iterator::operator!=(const const_iterator& rhs) const
{
    return !(*this == rhs);
}

DictionaryDictionary::const_iterator& DictionaryDictionary::const_iterator::operator++()
{
    ++impl->m_it;
    return *this;
}

DictionaryDictionary::const_iterator& DictionaryDictionary::const_iterator::operator--()
{
    --impl->m_it;
    return *this;
}

const DictionaryDictionary::const_iterator& DictionaryDictionary::const_iterator::operator*() const
{
    return *this;
}

const char* DictionaryDictionary::const_iterator::key() const
{
    return impl->m_it->first.c_str();
}

const Dictionary& DictionaryDictionary::const_iterator::value() const
{
    return impl->m_it->second;
}

struct DictionaryDictionary::Impl
{
    DictionaryMap m_map;
};

DictionaryDictionary::DictionaryDictionary()
  : impl(new Impl())
{
}

DictionaryDictionary::DictionaryDictionary(const DictionaryDictionary& rhs)
  : impl(new Impl(*rhs.impl))
{
}

DictionaryDictionary::~DictionaryDictionary()
{
    delete impl;
}

DictionaryDictionary& DictionaryDictionary::operator=(const DictionaryDictionary& rhs)
{
    if (this != &rhs)
    {
        // Copy first: rhs may be one of our own sub-dictionaries.
        DictionaryMap copy = rhs.impl->m_map;
        impl->m_map.swap(copy);
    }

    return *this;
}

bool DictionaryDictionary::operator==(const DictionaryDictionary& rhs) const
{
    return impl->m_map == rhs.impl->m_map;
}

bool DictionaryDictionary::operator!=(const DictionaryDictionary& rhs) const
{
    return !(*this == rhs);
}

std::size_t DictionaryDictionary::size() const
{
    return impl->m_map.size();
}

bool DictionaryDictionary::empty() const
{
    return impl->m_map.empty();
}

void DictionaryDictionary::clear()
{
    impl->m_map.clear();
}

DictionaryDictionary& DictionaryDictionary::insert(const char* key, const Dictionary& value)
{
    // Copy first: value may live inside this map.
    Dictionary copy = value;
    impl->m_map[key] = copy;
    return *this;
}

DictionaryDictionary& DictionaryDictionary::set(const char* key, const Dictionary& value)
{
    const auto it = find_existing(impl->m_map, key);
    Dictionary copy = value;
    it->second = copy;
    return *this;
}

Dictionary& DictionaryDictionary::get(const char* key)
{
    return find_existing(impl->m_map, key)->second;
}

const Dictionary& DictionaryDictionary::get(const char* key) const
{
    return find_existing(impl->m_map, key)->second;
}

bool DictionaryDictionary::exist(const char* key) const
{
    return impl->m_map.find(key) != impl->m_map.end();
}

DictionaryDictionary& DictionaryDictionary::remove(const char* key)
{
    impl->m_map.erase(key);
    return *this;
}

DictionaryDictionary::iterator DictionaryDictionary::begin()
{
    iterator it;
    it.impl = new iterator::Impl{ impl->m_map.begin() };
    return it;
}

DictionaryDictionary::iterator DictionaryDictionary::end()
{
    iterator it;
    it.impl = new iterator::Impl{ impl->m_map.end() };
    return it;
}

DictionaryDictionary::const_iterator DictionaryDictionary::begin() const
{
    const_iterator it;
    it.impl = new const_iterator::Impl{ impl->m_map.cbegin() };
    return it;
}

DictionaryDictionary::const_iterator DictionaryDictionary::end() const
{
    const_iterator it;
    it.impl = new const_iterator::Impl{ impl->m_map.cend() };
    return it;
}


//
// Dictionary class implementation.
//

Dictionary& Dictionary::merge(const Dictionary& other)
{
    // Merging a dictionary into itself changes nothing.
    if (&other == this)
        return *this;

    for (const auto& item : other.strings())
        m_strings.insert(item.key(), item.value());

    for (const auto& item : other.dictionaries())
    {
        if (m_dictionaries.exist(item.key()))
            m_dictionaries.get(item.key()).merge(item.value());
        else m_dictionaries.insert(item.key(), item.value());
    }

    return *this;
}

}   // namespace foundation
