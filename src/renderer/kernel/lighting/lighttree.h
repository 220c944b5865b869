#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_tree.h"
#include "foundation/math/vector.h"
#include "foundation/utility/alignedvector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace renderer { class EmittingShape; }
namespace renderer { class NonPhysicalLightInfo; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

enum LightType : std::uint32_t
{
    NonPhysicalLightType    = 0,
    EmittingShapeType       = 1
};

// A node of the light tree: a tree node with the summed energy of the emitters below it.
template <typename AABB>
class LightTreeNode
  : public foundation::bvh::Node<AABB>
{
  public:
    float           m_energy = 0.0f;
    std::uint64_t   m_depth = 0;
    std::uint64_t   m_parent = 0;
    bool            m_is_root = false;
};

//
// A bounding volume hierarchy over emitting shapes and light-tree eligible lights, one
// emitter per leaf, that chooses an emitter in proportion to an estimate of how much
// it contributes at a shading point. Built once by the backward light sampler, whose
// vectors it refers to; read-only and shared by every rendering thread afterwards.
//

class LightTree
  : public foundation::bvh::Tree<foundation::AlignedVector<LightTreeNode<foundation::AABB3d>>>
  , public foundation::NonCopyable
{
  public:
    struct Item
    {
        foundation::AABB3d  m_bbox;
        std::size_t         m_emitter_index;
        LightType           m_emitter_type;
    };

    LightTree(
        const std::vector<NonPhysicalLightInfo>&    non_physical_lights,
        const std::vector<EmittingShape>&           emitting_shapes);

    // One entry per emitting shape: the index of the leaf that holds it; empty when
    // there is nothing to build over.
    std::vector<std::size_t> build();

    bool is_built() const;

    void sample(
        const ShadingPoint&         shading_point,
        const float                 s,
        LightType&                  light_type,
        std::size_t&                emitter_index,
        float&                      probability) const;

    // The probability that sample() ends in the given leaf.
    float evaluate_node_pdf(
        const ShadingPoint&         shading_point,
        const std::size_t           node_index) const;

    void child_node_probabilites(
        const LightTreeNode<foundation::AABB3d>&    node,
        const ShadingPoint&                         shading_point,
        float&                                      left_probability,
        float&                                      right_probability) const;

    float compute_node_probability(
        const LightTreeNode<foundation::AABB3d>&    node,
        const foundation::AABB3d&                   bbox,
        const ShadingPoint&                         shading_point) const;

    // Writes the boxes of the tree as VPython scripts, in one file or one per level.
    void draw_tree_structure(
        const std::string&          filename_base,
        const foundation::AABB3d&   root_bbox,
        const bool                  separate_by_levels) const;

  private:
    const std::vector<NonPhysicalLightInfo>&    m_non_physical_lights;
    const std::vector<EmittingShape>&           m_emitting_shapes;
    std::vector<Item>                           m_items;
    std::size_t                                 m_tree_depth;
    bool                                        m_is_built;

    float recursive_node_update(
        const std::size_t           parent_index,
        const std::size_t           node_index,
        const std::size_t           node_depth,
        std::vector<std::size_t>&   shape_to_leaf);
};

inline bool LightTree::is_built() const
{
    return m_is_built;
}

}   // namespace renderer
