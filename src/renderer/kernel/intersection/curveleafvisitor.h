#pragma once

#include "renderer/kernel/intersection/curvetree.h"
#include "renderer/kernel/shading/shadingpoint.h"

#include "foundation/math/beziercurve.h"
#include "foundation/math/beziercurveintersector.h"
#include "foundation/math/matrix.h"
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>

namespace renderer
{

namespace curve_leaf_impl
{
    // Subdivision tolerance (a fraction of the curve's largest width) and depth.
    constexpr float Epsilon = 0.05f;
    constexpr std::size_t MaxDepth = 5;

    // Calls f(curve, key, primitive type) for the curves of a leaf, linear ones first,
    // until f returns false; returns whether all were called.
    template <typename Function>
    inline bool for_each_curve(const CurveTree& tree, const CurveTree::NodeType& leaf, const Function& f)
    {
        const CurveLeafData& data = tree.get_leaf_data(leaf);
        const CurveKey* keys = tree.m_curve_keys.data() + leaf.get_item_index();

        for (std::size_t i = 0; i < data.m_curve1_count; ++i)
        {
            if (!f(tree.m_curves1[data.m_first_curve1 + i], keys[i], ShadingPoint::PrimitiveCurve1))
                return false;
        }

        keys += data.m_curve1_count;

        for (std::size_t j = 0; j < data.m_curve3_count; ++j)
        {
            if (!f(tree.m_curves3[data.m_first_curve3 + j], keys[j], ShadingPoint::PrimitiveCurve3))
                return false;
        }

        return true;
    }
}

//
// The closest hit of a ray among the curves of the leaves of a curve tree that the
// traversal hands over, written into the shading point whose ray is the assembly-space
// ray: its tmax is the closest hit so far (of curves, of earlier leaves or of
// triangles) and only a hit not beyond it is kept, the one tested last on a tie. The
// ray handed to the traversal is that ray in single precision; the ray-space matrix
// takes it to the positive z axis from the origin.
//
// Lives on the stack of one query; reads the tree only.
//

class CurveLeafVisitor
{
  public:
    CurveLeafVisitor(
        const CurveTree&                tree,
        const foundation::Matrix4f&     ray_space_matrix,
        ShadingPoint&                   shading_point)
      : m_tree(tree)
      , m_ray_space_matrix(ray_space_matrix)
      , m_shading_point(shading_point)
    {
    }

    bool visit(
        const CurveTree::NodeType&      node,
        const foundation::Ray3f&        ray,
        const foundation::RayInfo3f&    ray_info,
        float&                          distance)
    {
        const CurveKey* hit_key = nullptr;

        curve_leaf_impl::for_each_curve(
            m_tree, node,
            [&](const auto& curve, const CurveKey& key, const ShadingPoint::PrimitiveType primitive_type)
            {
                if (test_curve(curve, key, ray, primitive_type))
                    hit_key = &key;
                return true;
            });

        if (hit_key != nullptr)
        {
            m_shading_point.m_object_instance_index = hit_key->m_object_instance_index;
            m_shading_point.m_primitive_index = hit_key->m_curve_index;
        }

        distance = static_cast<float>(m_shading_point.m_ray.m_tmax);
        return true;
    }

  private:
    const CurveTree&                    m_tree;
    const foundation::Matrix4f&         m_ray_space_matrix;
    ShadingPoint&                       m_shading_point;

    template <typename Curve>
    bool test_curve(
        const Curve&                    curve,
        const CurveKey&                 key,
        const foundation::Ray3f&        ray,
        const ShadingPoint::PrimitiveType primitive_type)
    {
        if ((key.m_vis_flags & m_shading_point.m_ray.m_flags) == 0)
            return false;

        float u, v;
        float t = static_cast<float>(m_shading_point.m_ray.m_tmax);

        if (!foundation::BezierCurveIntersector<Curve>::intersect(
                curve, ray, m_ray_space_matrix, u, v, t, curve_leaf_impl::Epsilon, curve_leaf_impl::MaxDepth))
            return false;

        // The limit was rounded to single precision: a hit past the closest one in
        // double precision, of a triangle say, stays behind it.
        if (static_cast<double>(t) > m_shading_point.m_ray.m_tmax)
            return false;

        m_shading_point.m_ray.m_tmax = static_cast<double>(t);
        m_shading_point.m_primitive_type = primitive_type;
        m_shading_point.m_bary = foundation::Vector2f(u, v);
        m_shading_point.m_members &= ~ShadingPoint::HasTriangleSupportPlane;

        return true;
    }
};


//
// Whether a ray that its flags let see them hits any curve of the leaves of a curve
// tree; stops the traversal at the first hit.
//

class CurveLeafProbeVisitor
{
  public:
    CurveLeafProbeVisitor(
        const CurveTree&                tree,
        const foundation::Matrix4f&     ray_space_matrix,
        const std::uint32_t             ray_flags)
      : m_hit(false)
      , m_tree(tree)
      , m_ray_space_matrix(ray_space_matrix)
      , m_ray_flags(ray_flags)
    {
    }

    bool visit(
        const CurveTree::NodeType&      node,
        const foundation::Ray3f&        ray,
        const foundation::RayInfo3f&    ray_info,
        float&                          distance)
    {
        const bool missed = curve_leaf_impl::for_each_curve(
            m_tree, node,
            [&](const auto& curve, const CurveKey& key, const ShadingPoint::PrimitiveType)
            {
                return !hits(curve, key, ray);
            });

        if (!missed)
            return false;

        distance = ray.m_tmax;
        return true;
    }

    bool hit() const
    {
        return m_hit;
    }

  private:
    bool                                m_hit;
    const CurveTree&                    m_tree;
    const foundation::Matrix4f&         m_ray_space_matrix;
    const std::uint32_t                 m_ray_flags;

    template <typename Curve>
    bool hits(const Curve& curve, const CurveKey& key, const foundation::Ray3f& ray)
    {
        m_hit =
            (key.m_vis_flags & m_ray_flags) != 0 &&
            foundation::BezierCurveIntersector<Curve>::intersect(
                curve, ray, m_ray_space_matrix, curve_leaf_impl::Epsilon, curve_leaf_impl::MaxDepth);

        return m_hit;
    }
};

}   // namespace renderer
