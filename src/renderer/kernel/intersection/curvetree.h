#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_tree.h"
#include "foundation/utility/alignedvector.h"
#include "foundation/utility/lazy.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace foundation { class Statistics; }
namespace renderer { class Assembly; }
namespace renderer { class ParamArray; }
namespace renderer { class Scene; }

namespace renderer
{

// The identity of one curve of a curve tree.
class CurveKey
{
  public:
    std::uint32_t   m_object_instance_index;    // among the assembly's object instances
    std::uint32_t   m_curve_index;              // among its object's curves of the same degree
    std::uint32_t   m_curve_index_in_tree;      // in the tree's array of curves of that degree
    std::uint16_t   m_curve_degree;             // 1 or 3
    std::uint32_t   m_vis_flags;                // of its object instance

    CurveKey() = default;

    CurveKey(
        const std::size_t   object_instance_index,
        const std::size_t   curve_index,
        const std::size_t   curve_index_in_tree,
        const std::size_t   curve_degree,
        const std::uint32_t vis_flags)
      : m_object_instance_index(static_cast<std::uint32_t>(object_instance_index))
      , m_curve_index(static_cast<std::uint32_t>(curve_index))
      , m_curve_index_in_tree(static_cast<std::uint32_t>(curve_index_in_tree))
      , m_curve_degree(static_cast<std::uint16_t>(curve_degree))
      , m_vis_flags(vis_flags)
    {
    }
};

// The user data of a leaf of a curve tree: its linear curves, then its cubic ones, each
// a run of the tree's array of that degree.
struct CurveLeafData
{
    std::uint32_t   m_first_curve1;
    std::uint32_t   m_curve1_count;
    std::uint32_t   m_first_curve3;
    std::uint32_t   m_curve3_count;
};


//
// The acceleration structure of the curves of one assembly's curve object instances: a
// hierarchy of single-precision boxes, at most one curve per leaf, over the linear and
// cubic Bezier curves taken to the assembly's space (control points only: widths,
// opacities and colours stay as the objects give them). The curves do not move.
//
// The keys are in leaf order, the linear keys of a leaf before its cubic ones, and a
// leaf's curves are consecutive in their arrays, in the order of its keys.
//
// The tree is complete when its constructor returns. Its settings never fail: each
// problem is logged and the default used, and "sbvh", which curve trees do not have,
// builds the hierarchy with "bvh". Built by one thread, under the lock of its lazy
// holder; then read by any number of rendering threads without locks.
//

class CurveTree
  : public foundation::bvh::Tree<foundation::AlignedVector<foundation::bvh::Node<foundation::AABB3f>>>
{
  public:
    struct Arguments
    {
        const Scene&            m_scene;
        foundation::UniqueID    m_curve_tree_uid;       // printed after "#" in messages
        foundation::AABB3f      m_bbox;                 // the root box of the statistics
        const Assembly&         m_assembly;

        Arguments(
            const Scene&                scene,
            const foundation::UniqueID  curve_tree_uid,
            const foundation::AABB3f&   bbox,
            const Assembly&             assembly);
    };

    const Arguments                             m_arguments;
    std::vector<foundation::BezierCurve1f>      m_curves1;
    std::vector<foundation::BezierCurve3f>      m_curves3;
    std::vector<CurveKey>                       m_curve_keys;

    explicit CurveTree(const Arguments& arguments);

    const CurveLeafData& get_leaf_data(const NodeType& leaf) const;

  private:
    void build_bvh(
        const ParamArray&               params,
        const double                    time,
        foundation::Statistics&         statistics);

    void collect_curves(std::vector<foundation::AABB3f>& bboxes);

    void reorder_curve_keys(const std::vector<std::size_t>& ordering);
    void reorder_curves(const std::vector<std::size_t>& ordering);
    void reorder_curve_keys_in_leaf_nodes();
};


//
// Builds curve trees for the lazy holders of the assembly tree.
//

class CurveTreeFactory
  : public foundation::ILazyFactory<CurveTree>
{
  public:
    explicit CurveTreeFactory(const CurveTree::Arguments& arguments);

    std::unique_ptr<CurveTree> create() override;

  private:
    const CurveTree::Arguments m_arguments;
};


//
// CurveTree class implementation.
//

inline const CurveLeafData& CurveTree::get_leaf_data(const NodeType& leaf) const
{
    return leaf.get_user_data<CurveLeafData>();
}

}   // namespace renderer
