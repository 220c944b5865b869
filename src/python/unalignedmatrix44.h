/*
 * Stores a 4x4 matrix as a plain array and gives it the arithmetic that the Python interface
 * needs. Simple factories and the extractions go through the library's Matrix and copy the result,
 * while the three-angle rotation, the look-at matrix, point transforms and products are computed
 * here through the (row, column) accessor. Vectors are columns on the right of the matrix, so in a
 * product the right-hand matrix acts first. Indices are not range-checked.
 */
#pragma once

#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/vector.h"

#include <Imath/ImathMatrix.h>

#include <cmath>
#include <cstddef>

namespace foundation
{

//
// The 4x4 matrix that crosses the Python interface: 16 elements in row-major order,
// translations in the last column, without alignment requirements. Converted to and
// from the library's matrices element by element, and transposed to and from Imath's,
// which keeps translations in its last row.
//

template <typename T>
class UnalignedMatrix44
{
  public:
    // All elements are zero, not the identity; use identity() for that.
    UnalignedMatrix44()
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_elements[i] = T(0);
    }

    // Fills all 16 elements, not just the diagonal: a value of 1 gives a matrix of ones, not the
    // identity.
    explicit UnalignedMatrix44(const T value)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_elements[i] = value;
    }

    template <typename U>
    explicit UnalignedMatrix44(const UnalignedMatrix44<U>& rhs)
    {
        // Converts between element types; going from double to float rounds each element.
        for (std::size_t i = 0; i < 16; ++i)
            m_elements[i] = static_cast<T>(rhs[i]);
    }

    explicit UnalignedMatrix44(const Matrix<T, 4, 4>& m)
    {
        // The flat index is shared by both matrices, so this relies on Matrix being stored row by
        // row too.
        for (std::size_t i = 0; i < 16; ++i)
            m_elements[i] = m[i];
    }

    explicit UnalignedMatrix44(const Imath::Matrix44<T>& m)
    {
        for (std::size_t i = 0; i < 4; ++i)
        {
            // The indices are swapped to transpose: the x translation, at (0, 3) here, comes from
            // m[3][0].
            for (std::size_t j = 0; j < 4; ++j)
                (*this)(i, j) = m[static_cast<int>(j)][static_cast<int>(i)];
        }
    }

    Matrix<T, 4, 4> as_foundation_matrix() const
    {
        return Matrix<T, 4, 4>::from_array(m_elements);
    }

    // Implicit, unlike the constructors, so a matrix can be passed directly where Imath's type is
    // expected.
    operator Imath::Matrix44<T>() const
    {
        Imath::Matrix44<T> result;
        for (std::size_t i = 0; i < 4; ++i)
        {
            for (std::size_t j = 0; j < 4; ++j)
                result[static_cast<int>(j)][static_cast<int>(i)] = (*this)(i, j);
        }
        return result;
    }

    static UnalignedMatrix44 identity()
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_identity());
    }

    static UnalignedMatrix44 make_translation(const Vector<T, 3>& t)
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_translation(t));
    }

    static UnalignedMatrix44 make_scaling(const Vector<T, 3>& s)
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_scaling(s));
    }

    static UnalignedMatrix44 make_rotation_x(const T angle)
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_rotation_x(angle));
    }

    static UnalignedMatrix44 make_rotation_y(const T angle)
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_rotation_y(angle));
    }

    static UnalignedMatrix44 make_rotation_z(const T angle)
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_rotation_z(angle));
    }

    // Rz(gamma) Rx(beta) Ry(alpha).
    static UnalignedMatrix44 make_rotation(const T alpha, const T beta, const T gamma)
    {
        // Angles are in radians. With alpha and beta 0, ca and cb are 1 and sa and sb are 0, so
        // the first row becomes cg, -sg, 0: a plain rotation about z.
        const T ca = std::cos(alpha), sa = std::sin(alpha);
        const T cb = std::cos(beta), sb = std::sin(beta);
        const T cg = std::cos(gamma), sg = std::sin(gamma);
        return from_rows(
            ca * cg - sa * sb * sg, -cb * sg, ca * sb * sg + sa * cg,
            sa * sb * cg + ca * sg, cb * cg, sa * sg - ca * sb * cg,
            -sa * cb, sb, ca * cb);
    }

    // The axis is used as given.
    static UnalignedMatrix44 make_rotation(const Vector<T, 3>& axis, const T angle)
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_rotation(axis, angle));
    }

    // The quaternion is used as given.
    static UnalignedMatrix44 make_rotation(const Quaternion<T>& q)
    {
        return UnalignedMatrix44(Matrix<T, 4, 4>::make_rotation(q));
    }

    // Columns x, y, z and origin, with z pointing from target to origin.
    static UnalignedMatrix44 make_lookat(const Vector<T, 3>& origin, const Vector<T, 3>& target, const Vector<T, 3>& up)
    {
        // The origin must differ from the target, and up must not be parallel to the line between
        // them, or a zero vector would be normalized. For origin (0, 0, 5), target (0, 0, 0) and
        // up (0, 1, 0), z is (0, 0, 1), x is (1, 0, 0) and y is (0, 1, 0), so only the translation
        // differs from the identity.
        const Vector<T, 3> z = normalize(origin - target);
        const Vector<T, 3> x = normalize(cross(up, z));
        // Needs no normalize(): z and x are perpendicular unit vectors.
        const Vector<T, 3> y = cross(z, x);

        UnalignedMatrix44 result = from_rows(
            x.x, y.x, z.x,
            x.y, y.y, z.y,
            x.z, y.z, z.z);
        result(0, 3) = origin.x;
        result(1, 3) = origin.y;
        result(2, 3) = origin.z;
        return result;
    }

    Matrix<T, 3, 3> extract_matrix3() const
    {
        return as_foundation_matrix().extract_matrix3();
    }

    Vector<T, 3> extract_translation() const
    {
        return as_foundation_matrix().extract_translation();
    }

    // False when the homogeneous coordinate of the result is exactly 0.
    bool transform_point(const Vector<T, 3>& p, Vector<T, 3>& result) const
    {
        // All four sums are finished before result is written, so p and result may be the same
        // vector.
        T h[4];
        for (std::size_t i = 0; i < 4; ++i)
            h[i] = (*this)(i, 0) * p.x + (*this)(i, 1) * p.y + (*this)(i, 2) * p.z + (*this)(i, 3);

        // Tested before the division; result is left untouched in this case.
        if (h[3] == T(0.0))
            return false;

        // An affine matrix gives h[3] = 1 and changes nothing here; a last row of 0, 0, 0, 2
        // halves the coordinates.
        const T r = T(1.0) / h[3];
        result = Vector<T, 3>(h[0] * r, h[1] * r, h[2] * r);
        return true;
    }

    T& operator[](const std::size_t i) { return m_elements[i]; }
    const T& operator[](const std::size_t i) const { return m_elements[i]; }

    // Row-major offset: (1, 3) is element 7, and the translation sits in elements 3, 7 and 11.
    T& operator()(const std::size_t row, const std::size_t column) { return m_elements[row * 4 + column]; }
    const T& operator()(const std::size_t row, const std::size_t column) const { return m_elements[row * 4 + column]; }

  private:
    T m_elements[16];

    // The upper-left 3x3 block by rows; the last row and column are those of the identity.
    static UnalignedMatrix44 from_rows(
        const T m00, const T m01, const T m02,
        const T m10, const T m11, const T m12,
        const T m20, const T m21, const T m22)
    {
        UnalignedMatrix44 result = identity();
        result(0, 0) = m00; result(0, 1) = m01; result(0, 2) = m02;
        result(1, 0) = m10; result(1, 1) = m11; result(1, 2) = m12;
        result(2, 0) = m20; result(2, 1) = m21; result(2, 2) = m22;
        return result;
    }
};

template <typename T>
UnalignedMatrix44<T> operator*(const UnalignedMatrix44<T>& lhs, const UnalignedMatrix44<T>& rhs)
{
    // A separate result keeps both operands intact while they are read, so m = m * m works.
    UnalignedMatrix44<T> result;
    for (std::size_t i = 0; i < 4; ++i)
    {
        for (std::size_t j = 0; j < 4; ++j)
        {
            T sum(0.0);
            for (std::size_t k = 0; k < 4; ++k)
                sum += lhs(i, k) * rhs(k, j);
            result(i, j) = sum;
        }
    }
    return result;
}

// Does not divide by the fourth coordinate, unlike transform_point(). With v[3] = 0 the
// translation column drops out, as suits a direction.
template <typename T>
Vector<T, 4> operator*(const UnalignedMatrix44<T>& m, const Vector<T, 4>& v)
{
    Vector<T, 4> result;
    for (std::size_t i = 0; i < 4; ++i)
    {
        T sum(0.0);
        for (std::size_t j = 0; j < 4; ++j)
            sum += m(i, j) * v[j];
        result[i] = sum;
    }
    return result;
}

}   // namespace foundation
