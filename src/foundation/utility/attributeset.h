#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/numerictype.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

//
// Named, typed per-element attribute streams (channels) stored as raw bytes. The value
// types given to the attribute accessors must have the size of one element of the
// channel; channel and attribute indexes are not range-checked.
//

class AttributeSet
  : public NonCopyable
{
  public:
    typedef std::size_t ChannelID;

    static constexpr ChannelID InvalidChannelID = ~ChannelID(0);

    AttributeSet();
    ~AttributeSet();

    // Appends an empty channel and returns its index.
    ChannelID create_channel(
        const char*         name,
        const NumericTypeID type,
        const std::size_t   dimension);

    // Later channels move down by one index.
    void delete_channel(const ChannelID channel_id);

    // The first channel of that exact name, or InvalidChannelID.
    ChannelID find_channel(const char* name) const;

    std::size_t get_attribute_count(const ChannelID channel_id) const;

    // The channel's bytes, attribute after attribute; valid until the channel changes.
    const unsigned char* get_storage(const ChannelID channel_id) const;

    // Makes room for that many attributes in all; adds none.
    void reserve_attributes(const ChannelID channel_id, const std::size_t count);

    // Returns the index of the new attribute.
    template <typename T>
    std::size_t push_attribute(const ChannelID channel_id, const T& value);

    template <typename T>
    void get_attribute(const ChannelID channel_id, const std::size_t index, T& value) const;

    // Grows the channel with zero bytes when the index is beyond its end.
    template <typename T>
    void set_attribute(const ChannelID channel_id, const std::size_t index, const T& value);

  private:
    struct Channel
    {
        std::string                 m_name;
        NumericTypeID               m_type;
        std::size_t                 m_dimension;
        std::size_t                 m_element_size;
        std::vector<unsigned char>  m_storage;
    };

    std::vector<std::unique_ptr<Channel>> m_channels;
};


//
// AttributeSet class implementation.
//

template <typename T>
inline std::size_t AttributeSet::push_attribute(const ChannelID channel_id, const T& value)
{
    std::vector<unsigned char>& storage = m_channels[channel_id]->m_storage;
    const std::size_t index = storage.size() / sizeof(T);

    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    storage.insert(storage.end(), bytes, bytes + sizeof(T));

    return index;
}

template <typename T>
inline void AttributeSet::get_attribute(const ChannelID channel_id, const std::size_t index, T& value) const
{
    std::memcpy(&value, &m_channels[channel_id]->m_storage[index * sizeof(T)], sizeof(T));
}

template <typename T>
inline void AttributeSet::set_attribute(const ChannelID channel_id, const std::size_t index, const T& value)
{
    std::vector<unsigned char>& storage = m_channels[channel_id]->m_storage;

    const std::size_t end = (index + 1) * sizeof(T);
    if (storage.size() < end)
        storage.resize(end, 0);

    std::memcpy(&storage[index * sizeof(T)], &value, sizeof(T));
}

}   // namespace foundation
