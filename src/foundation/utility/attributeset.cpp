/*
 * Creates, removes and finds the channels of an attribute set and gives access to their raw bytes.
 * A channel id is simply a position in m_channels. The element size computed at creation later
 * converts between bytes and attributes.
 */
#include "foundation/utility/attributeset.h"

namespace foundation
{

AttributeSet::AttributeSet() = default;

AttributeSet::~AttributeSet() = default;

AttributeSet::ChannelID AttributeSet::create_channel(
    const char*         name,
    const NumericTypeID type,
    const std::size_t   dimension)
{
    std::unique_ptr<Channel> channel(new Channel());
    channel->m_name = name;
    channel->m_type = type;
    channel->m_dimension = dimension;
    // Bytes per attribute: a dimension of 3 with a 4-byte type gives 12, and 36 stored bytes then
    // count as 3 attributes.
    channel->m_element_size = dimension * numeric_type_size(type);

    m_channels.push_back(std::move(channel));

    return m_channels.size() - 1;
}

void AttributeSet::delete_channel(const ChannelID channel_id)
{
    // Destroys the channel with its bytes. Ids above this one that callers still hold must be
    // lowered by one.
    m_channels.erase(m_channels.begin() + channel_id);
}

AttributeSet::ChannelID AttributeSet::find_channel(const char* name) const
{
    // Names are not checked for duplicates at creation, so the lowest index wins.
    for (std::size_t i = 0; i < m_channels.size(); ++i)
    {
        if (m_channels[i]->m_name == name)
            return i;
    }

    return InvalidChannelID;
}

std::size_t AttributeSet::get_attribute_count(const ChannelID channel_id) const
{
    const Channel& channel = *m_channels[channel_id];

    // A channel of an unknown numeric type holds no attribute.
    return channel.m_element_size > 0 ? channel.m_storage.size() / channel.m_element_size : 0;
}

const unsigned char* AttributeSet::get_storage(const ChannelID channel_id) const
{
    return m_channels[channel_id]->m_storage.data();
}

void AttributeSet::reserve_attributes(const ChannelID channel_id, const std::size_t count)
{
    Channel& channel = *m_channels[channel_id];
    channel.m_storage.reserve(count * channel.m_element_size);
}

}   // namespace foundation
