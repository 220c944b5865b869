#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"
#include "foundation/utility/attributeset.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace renderer
{

//
// One attribute channel found by name: its attributes read in place, zero past its end.
//

struct TessChannelView
{
    const unsigned char*    m_data = nullptr;
    std::size_t             m_count = 0;

    bool exists() const { return m_data != nullptr; }

    template <typename T>
    T get(const std::size_t index) const
    {
        // Zero bytes, which read as zero for every numeric and vector type.
        T value;
        if (index < m_count)
            std::memcpy(&value, m_data + index * sizeof(T), sizeof(T));
        else std::memset(&value, 0, sizeof(T));
        return value;
    }
};

//
// The channels of a tessellation that shading reads at every hit, found once: valid
// until a channel of the tessellation is created, deleted or grown.
//

struct TessShadingView
{
    std::size_t         m_motion_segment_count = 0;
    TessChannelView     m_uvs;
    TessChannelView     m_tangents;
    TessChannelView     m_vertex_poses;
    TessChannelView     m_vertex_normal_poses;
    TessChannelView     m_vertex_tangent_poses;
};


//
// The geometry of a mesh, read in place by the ray-intersection kernel: base-pose
// vertices and vertex normals, primitives indexing them, and named attribute channels.
// A channel exists only once it has been written or reserved; a missing channel reads
// as empty.
//
// Motion: with s motion segments (the "motion_segment_count" channel; 0 when missing),
// pose p of element i is stored at index i * s + p of the element's pose channel, so
// all poses of one element are adjacent.
//

template <typename Primitive>
class StaticTessellation
  : public foundation::NonCopyable
{
  public:
    // Channels of the tessellation attributes.
    static constexpr const char* MotionSegmentCountChannel = "motion_segment_count";   // one uint32

    // Channels of the vertex attributes.
    static constexpr const char* UVChannel = "uv_0";                                    // Vector2f per texture coordinate
    static constexpr const char* TangentChannel = "tangents";                           // Vector3f per vertex
    static constexpr const char* VertexPoseChannel = "vertex_poses";                    // Vector3f per pose

    // Channels of the vertex normal and vertex tangent attributes.
    static constexpr const char* VertexNormalPoseChannel = "vertex_normal_poses";       // Vector3f per pose
    static constexpr const char* VertexTangentPoseChannel = "vertex_tangent_poses";     // Vector3f per pose

    std::vector<foundation::Vector3f>   m_vertices;
    std::vector<foundation::Vector3f>   m_vertex_normals;
    std::vector<Primitive>              m_primitives;

    foundation::AttributeSet            m_tess_attributes;
    foundation::AttributeSet            m_vertex_attributes;
    foundation::AttributeSet            m_vertex_normal_attributes;
    foundation::AttributeSet            m_vertex_tangent_attributes;

    std::size_t get_motion_segment_count() const;

    // Texture coordinates and tangents; counts are 0 and values zero without a channel.
    std::size_t get_uv_vertex_count() const;
    foundation::Vector2f get_uv_vertex(const std::size_t index) const;
    std::size_t get_tangent_count() const;
    foundation::Vector3f get_tangent(const std::size_t index) const;

    // The channels that shading reads at every hit, found once.
    TessShadingView make_shading_view() const;

    // Whether a pose channel exists, and pose p of element i, zero when never set.
    bool has_vertex_poses() const;
    bool has_vertex_normal_poses() const;
    bool has_vertex_tangent_poses() const;
    foundation::Vector3f get_vertex_pose(const std::size_t vertex_index, const std::size_t segment_index) const;
    foundation::Vector3f get_vertex_normal_pose(const std::size_t normal_index, const std::size_t segment_index) const;
    foundation::Vector3f get_vertex_tangent_pose(const std::size_t tangent_index, const std::size_t segment_index) const;

    // The number of elements of a channel; 0 when it is missing.
    static std::size_t get_attribute_count(
        const foundation::AttributeSet&     attributes,
        const char*                         channel);

    static TessChannelView find_channel(
        const foundation::AttributeSet&     attributes,
        const char*                         channel);

    // Element i of a channel; zero when the channel is missing or shorter.
    template <typename T>
    static T get_attribute(
        const foundation::AttributeSet&     attributes,
        const char*                         channel,
        const std::size_t                   index);
};


//
// StaticTessellation class implementation.
//

template <typename Primitive>
std::size_t StaticTessellation<Primitive>::get_motion_segment_count() const
{
    return get_attribute<std::uint32_t>(m_tess_attributes, MotionSegmentCountChannel, 0);
}

template <typename Primitive>
inline std::size_t StaticTessellation<Primitive>::get_uv_vertex_count() const
{
    return get_attribute_count(m_vertex_attributes, UVChannel);
}

template <typename Primitive>
inline foundation::Vector2f StaticTessellation<Primitive>::get_uv_vertex(const std::size_t index) const
{
    return get_attribute<foundation::Vector2f>(m_vertex_attributes, UVChannel, index);
}

template <typename Primitive>
inline std::size_t StaticTessellation<Primitive>::get_tangent_count() const
{
    return get_attribute_count(m_vertex_attributes, TangentChannel);
}

template <typename Primitive>
inline foundation::Vector3f StaticTessellation<Primitive>::get_tangent(const std::size_t index) const
{
    return get_attribute<foundation::Vector3f>(m_vertex_attributes, TangentChannel, index);
}

template <typename Primitive>
inline bool StaticTessellation<Primitive>::has_vertex_poses() const
{
    return m_vertex_attributes.find_channel(VertexPoseChannel) != foundation::AttributeSet::InvalidChannelID;
}

template <typename Primitive>
inline bool StaticTessellation<Primitive>::has_vertex_normal_poses() const
{
    return m_vertex_normal_attributes.find_channel(VertexNormalPoseChannel) != foundation::AttributeSet::InvalidChannelID;
}

template <typename Primitive>
inline bool StaticTessellation<Primitive>::has_vertex_tangent_poses() const
{
    return m_vertex_tangent_attributes.find_channel(VertexTangentPoseChannel) != foundation::AttributeSet::InvalidChannelID;
}

template <typename Primitive>
inline foundation::Vector3f StaticTessellation<Primitive>::get_vertex_pose(
    const std::size_t   vertex_index,
    const std::size_t   segment_index) const
{
    return get_attribute<foundation::Vector3f>(
        m_vertex_attributes,
        VertexPoseChannel,
        vertex_index * get_motion_segment_count() + segment_index);
}

template <typename Primitive>
inline foundation::Vector3f StaticTessellation<Primitive>::get_vertex_normal_pose(
    const std::size_t   normal_index,
    const std::size_t   segment_index) const
{
    return get_attribute<foundation::Vector3f>(
        m_vertex_normal_attributes,
        VertexNormalPoseChannel,
        normal_index * get_motion_segment_count() + segment_index);
}

template <typename Primitive>
inline foundation::Vector3f StaticTessellation<Primitive>::get_vertex_tangent_pose(
    const std::size_t   tangent_index,
    const std::size_t   segment_index) const
{
    return get_attribute<foundation::Vector3f>(
        m_vertex_tangent_attributes,
        VertexTangentPoseChannel,
        tangent_index * get_motion_segment_count() + segment_index);
}

template <typename Primitive>
TessShadingView StaticTessellation<Primitive>::make_shading_view() const
{
    TessShadingView view;
    view.m_motion_segment_count = get_motion_segment_count();
    view.m_uvs = find_channel(m_vertex_attributes, UVChannel);
    view.m_tangents = find_channel(m_vertex_attributes, TangentChannel);
    view.m_vertex_poses = find_channel(m_vertex_attributes, VertexPoseChannel);
    view.m_vertex_normal_poses = find_channel(m_vertex_normal_attributes, VertexNormalPoseChannel);
    view.m_vertex_tangent_poses = find_channel(m_vertex_tangent_attributes, VertexTangentPoseChannel);
    return view;
}

template <typename Primitive>
TessChannelView StaticTessellation<Primitive>::find_channel(
    const foundation::AttributeSet&     attributes,
    const char*                         channel)
{
    TessChannelView view;
    const foundation::AttributeSet::ChannelID id = attributes.find_channel(channel);
    if (id != foundation::AttributeSet::InvalidChannelID)
    {
        // A channel that holds nothing yet still exists.
        static const unsigned char Empty = 0;
        view.m_count = attributes.get_attribute_count(id);
        view.m_data = view.m_count > 0 ? attributes.get_storage(id) : &Empty;
    }
    return view;
}

template <typename Primitive>
std::size_t StaticTessellation<Primitive>::get_attribute_count(
    const foundation::AttributeSet&     attributes,
    const char*                         channel)
{
    const foundation::AttributeSet::ChannelID id = attributes.find_channel(channel);
    return id == foundation::AttributeSet::InvalidChannelID ? 0 : attributes.get_attribute_count(id);
}

template <typename Primitive>
template <typename T>
T StaticTessellation<Primitive>::get_attribute(
    const foundation::AttributeSet&     attributes,
    const char*                         channel,
    const std::size_t                   index)
{
    // Zero bytes, which read as zero for every numeric and vector type.
    T value;
    std::memset(&value, 0, sizeof(T));

    const foundation::AttributeSet::ChannelID id = attributes.find_channel(channel);
    if (id != foundation::AttributeSet::InvalidChannelID && index < attributes.get_attribute_count(id))
        attributes.get_attribute(id, index, value);

    return value;
}

}   // namespace renderer
