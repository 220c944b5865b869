#pragma once

#include "renderer/modeling/scene/visibilityflags.h"

#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_compactnode.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_tree.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/vector.h"
#include "foundation/utility/alignedvector.h"
#include "foundation/utility/lazy.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace foundation { class ParallelLoop; }
namespace foundation { class Statistics; }
namespace renderer { class Assembly; }
namespace renderer { class IntersectionFilter; }
namespace renderer { class ParamArray; }
namespace renderer { class Scene; }

namespace renderer
{

// A static triangle as its first vertex and its two edges from it.
typedef foundation::TriangleMT<float> GTriangleType;

// The identity of one triangle reference in a leaf.
class TriangleKey
{
  public:
    std::uint32_t   m_object_instance_index;    // among the assembly's object instances
    std::uint16_t   m_triangle_pa;              // the material slot, its low 16 bits
    std::uint32_t   m_triangle_index;           // in its mesh's static tessellation

    TriangleKey() = default;

    TriangleKey(
        const std::size_t   object_instance_index,
        const std::size_t   triangle_pa,
        const std::size_t   triangle_index)
      : m_object_instance_index(static_cast<std::uint32_t>(object_instance_index))
      , m_triangle_pa(static_cast<std::uint16_t>(triangle_pa))
      , m_triangle_index(static_cast<std::uint32_t>(triangle_index))
    {
    }
};

// Four static triangles of a leaf of the compact form, lane by lane: the first vertex
// and the two edges of each, as in the leaf records, and the key of each, so that the
// key of a hit is read from the lines that its test has just read. Lanes past the
// leaf's triangles have no visibility flags, so that no ray sees them.
struct alignas(64) TrianglePacket
{
    static constexpr std::size_t Lanes = 4;

    // The visibility flags take the low bits of a lane's m_vis_flags_pa, the material
    // slot's low 16 bits the high ones.
    static constexpr std::uint32_t VisFlagsMask = 0xFFFFu;
    static constexpr int PaShift = 16;

    float           m_v0[3][4];
    float           m_e0[3][4];
    float           m_e1[3][4];
    std::uint32_t   m_vis_flags_pa[4];
    std::uint32_t   m_object_instance_index[4];
    std::uint32_t   m_triangle_index[4];

    TriangleKey get_key(const std::size_t lane) const
    {
        return TriangleKey(m_object_instance_index[lane], m_vis_flags_pa[lane] >> PaShift, m_triangle_index[lane]);
    }
};

static_assert(
    VisibilityFlags::AllRays <= TrianglePacket::VisFlagsMask,
    "the visibility flags do not fit below the material slot");

// A collected triangle's vertices and visibility, during a build.
class TriangleVertexInfo
{
  public:
    std::size_t     m_vertex_index;             // of its first vertex in the collected vertices
    std::size_t     m_motion_segment_count;     // 0 for a static triangle
    std::uint32_t   m_vis_flags;                // of its object instance
};


//
// The acceleration structure of the triangles of one assembly's mesh object instances,
// taken to the assembly's space: a hierarchy of double-precision boxes built by the
// surface area heuristic ("bvh") or with spatial splits ("sbvh"), as the assembly's
// "acceleration_structure" parameters say, whose leaves hold their triangles encoded.
//
// Leaf encoding: one record per item, back to back in item order, host byte order:
// the visibility flags of the triangle's object instance (32 bits), its motion segment
// count m (32 bits), then for m = 0 the triangle as a GTriangleType, for m > 0 the three
// vertices of each of the m + 1 motion steps, in single precision: 44 bytes for a static
// triangle, 44 + 36 m for a moving one. A leaf's user data starts with a 32-bit offset
// of its records in m_leaf_data, or all ones when they follow in the node itself, from
// byte 4: the records of up to 92 bytes live there.
//
// A tree without moving triangles also gets a compact form for traversal, derived from
// the hierarchy once it is built: 8-wide single-precision nodes (one or two CompactNode
// halves each) whose leaves are runs of TrianglePacket. In a tree of more than
// CompactSmallTreeItems triangle references a compact leaf holds up to four triangles
// of one or more leaves of the hierarchy, which keeps nodes and packets few; in a
// smaller one, whose compact form stays in the cache, each leaf of the hierarchy is a
// compact leaf of its own: there the tests alone count, and the boxes of the extra
// nodes cost far less than the triangle tests they spare. A compact leaf refers to its
// first packet (the low 24 bits) and to its packet count (the next 7). A tree too large
// for these fields keeps no compact form and is traversed through its hierarchy.
//
// The tree is complete when its constructor returns, which the settings never fail (each
// problem is logged and the default used); only the intersection filters change later,
// through update_non_geometry(), between renders. Built by one thread, under the lock of
// its lazy holder; then read by any number of rendering threads without locks.
//

class TriangleTree
  : public foundation::bvh::Tree<foundation::AlignedVector<foundation::bvh::Node<foundation::AABB3d>>>
{
  public:
    struct Arguments
    {
        const Scene&            m_scene;
        foundation::UniqueID    m_triangle_tree_uid;    // printed after "#" in messages
        foundation::AABB3f      m_bbox;                 // triangles not touching it are not stored
        const Assembly&         m_assembly;
        std::size_t             m_thread_count;         // of the build; 0 is taken as 1
        bool                    m_keep_hierarchy;       // for a static tree, beside its compact form

        // Builds on one thread by default; a static tree keeps its compact form alone.
        Arguments(
            const Scene&                scene,
            const foundation::UniqueID  triangle_tree_uid,
            const foundation::AABB3f&   bbox,
            const Assembly&             assembly,
            const std::size_t           thread_count = 1,
            const bool                  keep_hierarchy = false);
    };

    // The user data of a leaf whose records follow in the node.
    static constexpr std::uint32_t RecordsInNode = 0xFFFFFFFFu;

    // The most bytes of records that a node holds.
    static constexpr std::size_t MaxRecordsInNode = NodeType::UserDataSize - sizeof(std::uint32_t);

    const Arguments                 m_arguments;
    std::size_t                     m_static_triangle_count;
    std::size_t                     m_moving_triangle_count;
    std::vector<TriangleKey>        m_triangle_keys;
    std::vector<std::uint8_t>       m_leaf_data;

    // The compact form; both empty when the tree has none. Its leaves are apart, each a
    // leaf of the hierarchy, in a tree small enough to stay in the cache.
    foundation::AlignedVector<foundation::bvh::CompactNode> m_compact_nodes;
    foundation::AlignedVector<TrianglePacket>   m_triangle_packets;
    bool                                        m_compact_leaves_apart;

    static constexpr std::uint32_t CompactLeafFirstBits = 24;
    static constexpr std::uint32_t CompactLeafMaxPackets = 127;
    static constexpr std::size_t CompactSmallTreeItems = 1024;

    // The filters by filter key hash, and the one of each object instance (or null).
    std::map<std::uint64_t, std::unique_ptr<IntersectionFilter>>    m_intersection_filters_repository;
    std::vector<const IntersectionFilter*>                          m_intersection_filters;

    explicit TriangleTree(const Arguments& arguments);

    ~TriangleTree();

    // The tree object, its nodes, keys and leaf data.
    std::size_t get_memory_size() const;

    // Refreshes the intersection filters, or removes them unless they are enabled both
    // by the caller and by the assembly's "enable_intersection_filters".
    void update_non_geometry(const bool enable_intersection_filters);

    // The first record of a leaf.
    const std::uint8_t* get_leaf_records(const NodeType& leaf) const;

  private:
    // Counts the collected triangles of each kind and announces the build.
    void count_triangles(const std::vector<TriangleVertexInfo>& vertex_infos, const char* algorithm);

    void build_bvh(
        const ParamArray&           params,
        const double                time,
        const bool                  save_temporary_memory,
        foundation::ParallelLoop&   loop,
        foundation::Statistics&     statistics);

    void build_sbvh(
        const ParamArray&           params,
        const double                time,
        const bool                  save_temporary_memory,
        foundation::ParallelLoop&   loop,
        foundation::Statistics&     statistics);

    // The hierarchy that the BVH build makes, over single-precision boxes.
    class BinaryTree;

    // Makes the tree's hierarchy from the build's.
    void copy_hierarchy(const BinaryTree& binary);

    // The motion boxes of the node's subtree at evenly spaced times, after filling the
    // motion box references of its interior nodes.
    std::vector<foundation::AABB3f> compute_motion_bboxes(
        const std::vector<std::size_t>&         ordering,
        const std::vector<TriangleVertexInfo>&  vertex_infos,
        const std::vector<foundation::Vector3f>& vertices,
        const std::size_t                       node_index);

    // Computes the motion boxes, then puts the keys in leaf order and encodes the leaves.
    void store_triangles(
        const std::vector<std::size_t>&         ordering,
        const std::vector<TriangleVertexInfo>&  vertex_infos,
        const std::vector<foundation::Vector3f>& vertices,
        const std::vector<TriangleKey>&         keys,
        foundation::Statistics&                 statistics);

    void update_intersection_filters();
    void delete_intersection_filters();
};


//
// Builds triangle trees for the lazy holders of the assembly tree.
//

class TriangleTreeFactory
  : public foundation::ILazyFactory<TriangleTree>
{
  public:
    explicit TriangleTreeFactory(const TriangleTree::Arguments& arguments);

    std::unique_ptr<TriangleTree> create() override;

  private:
    const TriangleTree::Arguments m_arguments;
};


//
// TriangleTree class implementation.
//

inline const std::uint8_t* TriangleTree::get_leaf_records(const NodeType& leaf) const
{
    const std::uint8_t* user_data = &leaf.get_user_data<std::uint8_t>();

    std::uint32_t offset;
    std::memcpy(&offset, user_data, sizeof(offset));

    return offset == RecordsInNode ? user_data + sizeof(offset) : m_leaf_data.data() + offset;
}

}   // namespace renderer
