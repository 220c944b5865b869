#pragma once

#include "foundation/math/vector.h"

#include <cassert>
#include <cstddef>

namespace foundation
{

//
// Convex region bounded by N planes, each stored as its normal (x, y, z) and offset d.
// A point p is inside a plane when dot(normal, p) + d <= 0: the normals point out of the
// region. The planes are not checked to enclose anything.
//

template <typename T, std::size_t N>
class Frustum
{
  public:
    using ValueType = T;
    using PlaneType = Vector<T, 4>;
    static constexpr std::size_t PlaneCount = N;

    // The planes are left uninitialized.
    Frustum() = default;

    void set_plane(const std::size_t index, const PlaneType& plane)
    {
        assert(index < N);
        m_planes[index] = plane;
    }

    const PlaneType& get_plane(const std::size_t index) const
    {
        assert(index < N);
        return m_planes[index];
    }

    // Positive on the outer side of the plane.
    T get_plane_distance(const std::size_t index, const Vector<T, 3>& p) const
    {
        const PlaneType& plane = get_plane(index);
        return ((plane[0] * p[0] + plane[1] * p[1]) + plane[2] * p[2]) + plane[3];
    }

  private:
    PlaneType m_planes[N];
};

using Frustum4d = Frustum<double, 4>;

}   // namespace foundation
