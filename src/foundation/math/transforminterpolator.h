#pragma once

#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"

namespace foundation
{

//
// Interpolates between two transforms for motion blur: both are taken apart once
// into scaling, rotation and translation, then any intermediate transform is built
// without trigonometry and without inverting a matrix.
//

template <typename T>
class TransformInterpolator
{
  public:
    using TransformType = Transform<T>;
    using VectorType = Vector<T, 3>;
    using QuaternionType = Quaternion<T>;

    // Returns false when a rotation is not a unit quaternion (shear, a zero column,
    // non-finite values); the members are set in any case.
    bool set_transforms(const TransformType& from, const TransformType& to)
    {
        const Matrix<T, 4, 4>& from_matrix = from.get_local_to_parent();
        const Matrix<T, 4, 4>& to_matrix = to.get_local_to_parent();

        from_matrix.decompose(m_s0, m_q0, m_t0);
        to_matrix.decompose(m_s1, m_q1, m_t1);

        // Shorter arc.
        if (dot(m_q0, m_q1) < T(0.0))
            m_q1 = -m_q1;

        return is_normalized(m_q0, T(1.0e-6)) && is_normalized(m_q1, T(1.0e-6));
    }

    // t is not clamped; 0 gives the first transform, 1 the second.
    void evaluate(const T t, TransformType& result) const
    {
        const QuaternionType q = fast_slerp(m_q0, m_q1, t);
        const Matrix<T, 3, 3> r = Matrix<T, 3, 3>::make_rotation(q);

        const VectorType s = m_s1 * t + m_s0 * (T(1.0) - t);
        const VectorType tr = m_t1 * t + m_t0 * (T(1.0) - t);

        Matrix<T, 4, 4> local_to_parent;
        Matrix<T, 4, 4> parent_to_local;

        for (std::size_t i = 0; i < 3; ++i)
        {
            for (std::size_t j = 0; j < 3; ++j)
                local_to_parent(i, j) = r(i, j) * s[j];
            local_to_parent(i, 3) = tr[i];
        }

        for (std::size_t i = 0; i < 3; ++i)
        {
            const T rcp_s = T(1.0) / s[i];
            for (std::size_t j = 0; j < 3; ++j)
                parent_to_local(i, j) = r(j, i) * rcp_s;
        }

        for (std::size_t i = 0; i < 3; ++i)
        {
            parent_to_local(i, 3) =
                -(parent_to_local(i, 0) * tr[0] + parent_to_local(i, 1) * tr[1] + parent_to_local(i, 2) * tr[2]);
        }

        for (std::size_t j = 0; j < 4; ++j)
        {
            local_to_parent(3, j) = j == 3 ? T(1.0) : T(0.0);
            parent_to_local(3, j) = j == 3 ? T(1.0) : T(0.0);
        }

        result = TransformType(local_to_parent, parent_to_local);
    }

    // The decomposition made by the last set_transforms(); q1 is on q0's hemisphere.
    const VectorType& get_s0() const { return m_s0; }
    const VectorType& get_s1() const { return m_s1; }
    const QuaternionType& get_q0() const { return m_q0; }
    const QuaternionType& get_q1() const { return m_q1; }

  private:
    VectorType      m_s0, m_s1;
    QuaternionType  m_q0, m_q1;
    VectorType      m_t0, m_t1;
};

using TransformInterpolatord = TransformInterpolator<double>;

}   // namespace foundation
