#pragma once

#include "foundation/platform/system.h"

#include <cstddef>
#include <vector>

namespace foundation {
namespace bvh {

//
// The base of the bounding volume hierarchies, over an AlignedVector of nodes: the node array, root at index 0, aligned
// to the level-1 data cache line, and the motion boxes referenced by the interior nodes
// of trees over moving items. A tree is built on one thread and only read afterwards,
// by any number of threads at once.
//

template <typename NodeVector>
class Tree
{
  public:
    using NodeVectorType = NodeVector;
    using NodeType = typename NodeVector::value_type;
    using AABBType = typename NodeType::AABBType;
    using AABBVectorType = std::vector<AABBType>;

    NodeVector      m_nodes;
    AABBVectorType  m_motion_bboxes;

    // The tree object's own size and its node array; deriving trees add their own arrays.
    std::size_t get_memory_size() const
    {
        return sizeof(*this) + m_nodes.capacity() * sizeof(NodeType);
    }

  protected:
    Tree()
      : m_nodes(typename NodeVector::allocator_type(node_alignment()))
    {
    }

    ~Tree() = default;

  private:
    static std::size_t node_alignment()
    {
        // The platform may not know the line size: fall back on the common one.
        const std::size_t line_size = static_cast<std::size_t>(System::get_l1_data_cache_line_size());
        return line_size >= 16 && (line_size & (line_size - 1)) == 0 ? line_size : 64;
    }
};

}   // namespace bvh
}   // namespace foundation
