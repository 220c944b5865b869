#pragma once

#include "foundation/math/vector.h"

namespace foundation
{

//
// Plane of points p with dot(n, p) + d = 0 for a unit normal n. The signed distance of
// a point is positive on the side the normal points to.
//

template <typename T>
class Plane
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, 3>;

    VectorType  m_normal;
    T           m_d;

    Plane() = default;

    // The plane through point with the given unit normal.
    Plane(const VectorType& normal, const VectorType& point)
      : m_normal(normal)
      , m_d(-dot(normal, point))
    {
    }

    T signed_distance(const VectorType& p) const
    {
        return dot(m_normal, p) + m_d;
    }
};

using Planef = Plane<float>;
using Planed = Plane<double>;

}   // namespace foundation
