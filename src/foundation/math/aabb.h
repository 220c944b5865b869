#pragma once

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <Imath/ImathForward.h>

#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace foundation
{

//
// Axis-aligned box of dimension N: the min and max corners. A box is valid when
// min <= max on every axis. The invalid box, the neutral element of insert(), has the
// largest value of T in every coordinate of min and the lowest in every one of max.
//

template <typename T, std::size_t N>
class AABBBase
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, N>;
    static constexpr std::size_t Dimension = N;

    VectorType min;
    VectorType max;

    // Corners are left uninitialized.
    AABBBase() = default;

    AABBBase(const VectorType& min_, const VectorType& max_)
      : min(min_), max(max_) {}
};

template <typename T, std::size_t N>
class AABB
  : public AABBBase<T, N>
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, N>;
    using ImathBoxType = Imath::Box<typename std::conditional<N == 2, Imath::Vec2<T>, Imath::Vec3<T>>::type>;

    using AABBBase<T, N>::min;
    using AABBBase<T, N>::max;

    AABB() = default;

    AABB(const VectorType& min_, const VectorType& max_)
      : AABBBase<T, N>(min_, max_) {}

    // Each coordinate converted from another component type.
    template <typename U>
    explicit AABB(const AABB<U, N>& rhs)
      : AABBBase<T, N>(VectorType(rhs.min), VectorType(rhs.max)) {}

    // Imath interoperability in 2 and 3 dimensions (needs <Imath/ImathBox.h> where used).
    template <std::size_t K = N, typename std::enable_if<K == 2 || K == 3, int>::type = 0>
    explicit AABB(const ImathBoxType& rhs)
      : AABBBase<T, N>(VectorType(rhs.min), VectorType(rhs.max)) {}

    template <std::size_t K = N, typename std::enable_if<K == 2 || K == 3, int>::type = 0>
    operator ImathBoxType() const
    {
        return ImathBoxType(min, max);
    }

    static AABB invalid()
    {
        return AABB(
            VectorType(std::numeric_limits<T>::max()),
            VectorType(std::numeric_limits<T>::lowest()));
    }

    void invalidate()
    {
        *this = invalid();
    }

    // The min corner for 0, the max corner for 1.
    VectorType& operator[](const std::size_t i)
    {
        assert(i < 2);
        return i == 0 ? min : max;
    }

    const VectorType& operator[](const std::size_t i) const
    {
        assert(i < 2);
        return i == 0 ? min : max;
    }

    // Grow to enclose a point or a box.
    void insert(const VectorType& point)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (point[i] < min[i]) min[i] = point[i];
            if (point[i] > max[i]) max[i] = point[i];
        }
    }

    void insert(const AABB& box)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (box.min[i] < min[i]) min[i] = box.min[i];
            if (box.max[i] > max[i]) max[i] = box.max[i];
        }
    }

    // Move every face outwards by the matching component of v.
    void grow(const VectorType& v)
    {
        min -= v;
        max += v;
    }

    // Move every face outwards by eps times the largest of 1, the box's extent and the
    // magnitude of its centre along that axis, so that the growth survives rounding
    // however large or far from the origin the box is.
    void robust_grow(const T eps)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            T m = max[i] - min[i];
            const T c = std::abs((min[i] + max[i]) / T(2));
            if (c > m) m = c;
            if (T(1) > m) m = T(1);
            m *= eps;
            min[i] -= m;
            max[i] += m;
        }
    }

    bool is_valid() const
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (!(min[i] <= max[i]))
                return false;
        }

        return true;
    }

    // Number of axes along which the box has a nonzero extent.
    std::size_t rank() const
    {
        std::size_t r = 0;
        for (std::size_t i = 0; i < N; ++i)
        {
            if (min[i] < max[i])
                ++r;
        }
        return r;
    }

    VectorType center() const
    {
        return (min + max) / T(2);
    }

    VectorType extent() const
    {
        return max - min;
    }

    T square_diameter() const
    {
        return square_norm(extent());
    }

    T diameter() const
    {
        return std::sqrt(square_diameter());
    }

    T square_radius() const
    {
        return square_diameter() / T(4);
    }

    T radius() const
    {
        return diameter() / T(2);
    }

    T volume() const
    {
        const VectorType e = extent();
        T result = e[0];
        for (std::size_t i = 1; i < N; ++i)
            result *= e[i];
        return result;
    }

    // Sum over the pairs of axes of the products of their extents.
    T half_surface_area() const
    {
        static_assert(N == 2 || N == 3, "half_surface_area is defined in 2 and 3 dimensions");
        const VectorType e = extent();
        if constexpr (N == 2)
            return e[0] + e[1];
        else return e[0] * e[1] + e[0] * e[2] + e[1] * e[2];
    }

    T surface_area() const
    {
        return T(2) * half_surface_area();
    }

    // Ratio of the largest extent to the smallest one.
    T extent_ratio() const
    {
        const VectorType e = extent();
        return max_value(e) / min_value(e);
    }

    static constexpr std::size_t get_corner_count()
    {
        return std::size_t(1) << N;
    }

    // Bit d of the index selects the max coordinate on axis d.
    VectorType compute_corner(const std::size_t index) const
    {
        assert(index < get_corner_count());
        VectorType corner;
        for (std::size_t i = 0; i < N; ++i)
            corner[i] = (index >> i) & 1 ? max[i] : min[i];
        return corner;
    }

    // Points on the boundary are inside.
    bool contains(const VectorType& point) const
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (point[i] < min[i] || point[i] > max[i])
                return false;
        }

        return true;
    }

    // Boxes that touch overlap.
    static bool overlap(const AABB& a, const AABB& b)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (a.min[i] > b.max[i] || a.max[i] < b.min[i])
                return false;
        }

        return true;
    }

    // The common part of two boxes; invalid when they do not overlap.
    static AABB intersect(const AABB& a, const AABB& b)
    {
        AABB result;
        for (std::size_t i = 0; i < N; ++i)
        {
            result.min[i] = a.min[i] > b.min[i] ? a.min[i] : b.min[i];
            result.max[i] = a.max[i] < b.max[i] ? a.max[i] : b.max[i];
        }
        return result;
    }

    // Volume of the common part relative to the volume of the smaller box: 0 for
    // disjoint boxes, 1 when one contains the other. Boxes without volume that overlap
    // give 1.
    static T overlap_ratio(const AABB& a, const AABB& b)
    {
        if (!overlap(a, b))
            return T(0);

        const T common = intersect(a, b).volume();
        const T va = a.volume();
        const T vb = b.volume();
        const T smaller = va < vb ? va : vb;

        return smaller > T(0) ? common / smaller : T(1);
    }
};

using AABB1i = AABB<int, 1>;
using AABB2i = AABB<int, 2>;
using AABB3i = AABB<int, 3>;
using AABB2u = AABB<std::size_t, 2>;
using AABB3u = AABB<std::size_t, 3>;
using AABB2f = AABB<float, 2>;
using AABB3f = AABB<float, 3>;
using AABB2d = AABB<double, 2>;
using AABB3d = AABB<double, 3>;

template <typename T, std::size_t N>
inline bool operator==(const AABB<T, N>& lhs, const AABB<T, N>& rhs)
{
    return lhs.min == rhs.min && lhs.max == rhs.max;
}

template <typename T, std::size_t N>
inline bool operator!=(const AABB<T, N>& lhs, const AABB<T, N>& rhs)
{
    return !(lhs == rhs);
}

template <typename T, std::size_t N>
inline bool feq(const AABB<T, N>& lhs, const AABB<T, N>& rhs, const T eps)
{
    return feq(lhs.min, rhs.min, eps) && feq(lhs.max, rhs.max, eps);
}

template <typename T, std::size_t N>
inline bool feq(const AABB<T, N>& lhs, const AABB<T, N>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}

}   // namespace foundation
