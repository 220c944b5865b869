#include "foundation/utility/dictionary.h"

#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

namespace foundation
{

namespace
{
    // An iterator keeps its map iterator in place, as bytes.
    template <typename MapIterator>
    MapIterator get_position(const dictionary_impl::Position& position)
    {
        static_assert(sizeof(MapIterator) <= sizeof(position.m_bytes), "map iterator too large");
        static_assert(std::is_trivially_copyable<MapIterator>::value, "map iterator not trivially copyable");

        MapIterator it;
        std::memcpy(&it, position.m_bytes, sizeof(MapIterator));
        return it;
    }

    template <typename MapIterator>
    void set_position(dictionary_impl::Position& position, const MapIterator it)
    {
        std::memcpy(position.m_bytes, &it, sizeof(MapIterator));
    }

    template <typename MapIterator>
    void step_position(dictionary_impl::Position& position, const bool forward)
    {
        MapIterator it = get_position<MapIterator>(position);
        set_position(position, forward ? ++it : --it);
    }

    // A dictionary owns its Impl, or none once moved from.
    template <typename Impl>
    Impl& writable_impl(Impl*& impl)
    {
        if (impl == nullptr)
            impl = new Impl();
        return *impl;
    }

    template <typename Map, typename Impl>
    const Map& readable_map(const Impl* impl)
    {
        static const Map empty_map;
        return impl != nullptr ? impl->m_map : empty_map;
    }

    template <typename Impl>
    void move_impl(Impl*& impl, Impl*& rhs)
    {
        if (&impl == &rhs)
            return;

        // Take rhs first: it may live inside the map about to be destroyed.
        Impl* old = impl;
        impl = rhs;
        rhs = nullptr;
        delete old;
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

StringDictionary::const_iterator::const_iterator()
{
    set_position(m_position, StringMap::const_iterator());
}

bool StringDictionary::const_iterator::operator==(const const_iterator& rhs) const
{
    return get_position<StringMap::const_iterator>(m_position) == get_position<StringMap::const_iterator>(rhs.m_position);
}

bool StringDictionary::const_iterator::operator!=(const const_iterator& rhs) const
{
    return !(*this == rhs);
}

StringDictionary::const_iterator& StringDictionary::const_iterator::operator++()
{
    step_position<StringMap::const_iterator>(m_position, true);
    return *this;
}

StringDictionary::const_iterator& StringDictionary::const_iterator::operator--()
{
    step_position<StringMap::const_iterator>(m_position, false);
    return *this;
}

const StringDictionary::const_iterator& StringDictionary::const_iterator::operator*() const
{
    return *this;
}

const char* StringDictionary::const_iterator::key() const
{
    return get_position<StringMap::const_iterator>(m_position)->first.c_str();
}

const char* StringDictionary::const_iterator::value() const
{
    return get_position<StringMap::const_iterator>(m_position)->second.c_str();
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
  : impl(new Impl{ readable_map<StringMap>(rhs.impl) })
{
}

StringDictionary::StringDictionary(StringDictionary&& rhs) noexcept
  : impl(rhs.impl)
{
    rhs.impl = nullptr;
}

StringDictionary::~StringDictionary()
{
    delete impl;
}

StringDictionary& StringDictionary::operator=(const StringDictionary& rhs)
{
    if (this != &rhs)
        writable_impl(impl).m_map = readable_map<StringMap>(rhs.impl);

    return *this;
}

StringDictionary& StringDictionary::operator=(StringDictionary&& rhs) noexcept
{
    move_impl(impl, rhs.impl);
    return *this;
}

bool StringDictionary::operator==(const StringDictionary& rhs) const
{
    return readable_map<StringMap>(impl) == readable_map<StringMap>(rhs.impl);
}

bool StringDictionary::operator!=(const StringDictionary& rhs) const
{
    return !(*this == rhs);
}

std::size_t StringDictionary::size() const
{
    return readable_map<StringMap>(impl).size();
}

bool StringDictionary::empty() const
{
    return readable_map<StringMap>(impl).empty();
}

void StringDictionary::clear()
{
    if (impl != nullptr)
        impl->m_map.clear();
}

StringDictionary& StringDictionary::insert(const char* key, const char* value)
{
    writable_impl(impl).m_map[key] = value;
    return *this;
}

StringDictionary& StringDictionary::set(const char* key, const char* value)
{
    const auto it = find_existing(writable_impl(impl).m_map, key);
    it->second = value;
    return *this;
}

const char* StringDictionary::get(const char* key) const
{
    return find_existing(readable_map<StringMap>(impl), key)->second.c_str();
}

bool StringDictionary::exist(const char* key) const
{
    const StringMap& map = readable_map<StringMap>(impl);
    return map.find(key) != map.end();
}

StringDictionary& StringDictionary::remove(const char* key)
{
    if (impl != nullptr)
        impl->m_map.erase(key);

    return *this;
}

StringDictionary::const_iterator StringDictionary::begin() const
{
    const_iterator it;
    set_position(it.m_position, readable_map<StringMap>(impl).begin());
    return it;
}

StringDictionary::const_iterator StringDictionary::end() const
{
    const_iterator it;
    set_position(it.m_position, readable_map<StringMap>(impl).end());
    return it;
}


//
// DictionaryDictionary class implementation.
//

typedef std::map<std::string, Dictionary> DictionaryMap;

DictionaryDictionary::iterator::iterator()
{
    set_position(m_position, DictionaryMap::iterator());
}

bool DictionaryDictionary::iterator::operator==(const iterator& rhs) const
{
    return get_position<DictionaryMap::iterator>(m_position) == get_position<DictionaryMap::iterator>(rhs.m_position);
}

bool DictionaryDictionary::iterator::operator!=(const iterator& rhs) const
{
    return !(*this == rhs);
}

DictionaryDictionary::iterator& DictionaryDictionary::iterator::operator++()
{
    step_position<DictionaryMap::iterator>(m_position, true);
    return *this;
}

DictionaryDictionary::iterator& DictionaryDictionary::iterator::operator--()
{
    step_position<DictionaryMap::iterator>(m_position, false);
    return *this;
}

const DictionaryDictionary::iterator& DictionaryDictionary::iterator::operator*() const
{
    return *this;
}

const char* DictionaryDictionary::iterator::key() const
{
    return get_position<DictionaryMap::iterator>(m_position)->first.c_str();
}

Dictionary& DictionaryDictionary::iterator::value() const
{
    return get_position<DictionaryMap::iterator>(m_position)->second;
}

DictionaryDictionary::const_iterator::const_iterator()
{
    set_position(m_position, DictionaryMap::const_iterator());
}

DictionaryDictionary::const_iterator::const_iterator(const iterator& rhs)
{
    set_position(m_position, DictionaryMap::const_iterator(get_position<DictionaryMap::iterator>(rhs.m_position)));
}

bool DictionaryDictionary::const_iterator::operator==(const const_iterator& rhs) const
{
    return get_position<DictionaryMap::const_iterator>(m_position) == get_position<DictionaryMap::const_iterator>(rhs.m_position);
}

bool DictionaryDictionary::const_iterator::operator!=(const const_iterator& rhs) const
{
    return !(*this == rhs);
}

DictionaryDictionary::const_iterator& DictionaryDictionary::const_iterator::operator++()
{
    step_position<DictionaryMap::const_iterator>(m_position, true);
    return *this;
}

DictionaryDictionary::const_iterator& DictionaryDictionary::const_iterator::operator--()
{
    step_position<DictionaryMap::const_iterator>(m_position, false);
    return *this;
}

const DictionaryDictionary::const_iterator& DictionaryDictionary::const_iterator::operator*() const
{
    return *this;
}

const char* DictionaryDictionary::const_iterator::key() const
{
    return get_position<DictionaryMap::const_iterator>(m_position)->first.c_str();
}

const Dictionary& DictionaryDictionary::const_iterator::value() const
{
    return get_position<DictionaryMap::const_iterator>(m_position)->second;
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
  : impl(new Impl{ readable_map<DictionaryMap>(rhs.impl) })
{
}

DictionaryDictionary::DictionaryDictionary(DictionaryDictionary&& rhs) noexcept
  : impl(rhs.impl)
{
    rhs.impl = nullptr;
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
        DictionaryMap copy = readable_map<DictionaryMap>(rhs.impl);
        writable_impl(impl).m_map.swap(copy);
    }

    return *this;
}

DictionaryDictionary& DictionaryDictionary::operator=(DictionaryDictionary&& rhs) noexcept
{
    move_impl(impl, rhs.impl);
    return *this;
}

bool DictionaryDictionary::operator==(const DictionaryDictionary& rhs) const
{
    return readable_map<DictionaryMap>(impl) == readable_map<DictionaryMap>(rhs.impl);
}

bool DictionaryDictionary::operator!=(const DictionaryDictionary& rhs) const
{
    return !(*this == rhs);
}

std::size_t DictionaryDictionary::size() const
{
    return readable_map<DictionaryMap>(impl).size();
}

bool DictionaryDictionary::empty() const
{
    return readable_map<DictionaryMap>(impl).empty();
}

void DictionaryDictionary::clear()
{
    if (impl != nullptr)
        impl->m_map.clear();
}

DictionaryDictionary& DictionaryDictionary::insert(const char* key, const Dictionary& value)
{
    return insert(key, Dictionary(value));
}

DictionaryDictionary& DictionaryDictionary::insert(const char* key, Dictionary&& value)
{
    // Take the content first: value may live inside this map.
    Dictionary content = std::move(value);
    writable_impl(impl).m_map[key] = std::move(content);
    return *this;
}

DictionaryDictionary& DictionaryDictionary::set(const char* key, const Dictionary& value)
{
    const auto it = find_existing(writable_impl(impl).m_map, key);
    it->second = Dictionary(value);     // copied first: value may live inside the entry
    return *this;
}

Dictionary& DictionaryDictionary::get(const char* key)
{
    return find_existing(writable_impl(impl).m_map, key)->second;
}

const Dictionary& DictionaryDictionary::get(const char* key) const
{
    return find_existing(readable_map<DictionaryMap>(impl), key)->second;
}

bool DictionaryDictionary::exist(const char* key) const
{
    const DictionaryMap& map = readable_map<DictionaryMap>(impl);
    return map.find(key) != map.end();
}

DictionaryDictionary& DictionaryDictionary::remove(const char* key)
{
    if (impl != nullptr)
        impl->m_map.erase(key);

    return *this;
}

DictionaryDictionary::iterator DictionaryDictionary::begin()
{
    iterator it;
    set_position(it.m_position, writable_impl(impl).m_map.begin());
    return it;
}

DictionaryDictionary::iterator DictionaryDictionary::end()
{
    iterator it;
    set_position(it.m_position, writable_impl(impl).m_map.end());
    return it;
}

DictionaryDictionary::const_iterator DictionaryDictionary::begin() const
{
    const_iterator it;
    set_position(it.m_position, readable_map<DictionaryMap>(impl).cbegin());
    return it;
}

DictionaryDictionary::const_iterator DictionaryDictionary::end() const
{
    const_iterator it;
    set_position(it.m_position, readable_map<DictionaryMap>(impl).cend());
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
