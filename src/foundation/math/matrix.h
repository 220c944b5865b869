/*
 * Provides fixed-size matrices, with arithmetic, products and inversion as free functions and
 * geometric constructions on the 3x3 and 4x4 specializations. A shared base holds the components
 * and supplies constructors and element access to every size. The 4x4 scaling and rotation
 * factories build a 3x3 matrix and embed it in an identity. Decomposition runs the other way: the
 * 4x4 version reads off the translation and hands its upper-left block to the 3x3 version, which
 * produces a scaling and a quaternion.
 */
#pragma once

#include "foundation/core/exceptions/exception.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <Imath/ImathForward.h>

#include <cassert>
#include <cmath>
#include <cstddef>

#include <xmmintrin.h>

namespace foundation
{

//
// M x N matrix of T, stored row-major as M x N contiguous components (component i
// is element (i / N, i % N)). Matrices that place points keep their translation in
// the last column and act on column vectors.
//

// Thrown by inverse() when a pivot falls below the tolerance.
class ExceptionSingularMatrix
  : public Exception
{
};

// Declared ahead because the base class names Matrix in its return types, while Matrix in turn
// derives from that base.
template <typename T, std::size_t M, std::size_t N> class Matrix;

namespace matrix_impl
{

// What matrices of every size share.
template <typename T, std::size_t M, std::size_t N>
class MatrixBase
{
  public:
    using ValueType = T;
    using MatrixType = Matrix<T, M, N>;

    static constexpr std::size_t Rows = M;
    static constexpr std::size_t Columns = N;
    static constexpr std::size_t Components = M * N;

    // Components are left uninitialized.
    MatrixBase() = default;

    // Every component gets val, so Matrix(T(1)) is all ones and not the identity. The constructor
    // is explicit to keep a scalar from silently becoming a matrix, and constexpr because
    // make_identity() builds on it.
    constexpr explicit MatrixBase(const T val)
      : m_comp()
    {
        for (std::size_t i = 0; i < M * N; ++i)
            m_comp[i] = val;
    }

    // Each component converted from another component type.
    template <typename U>
    explicit MatrixBase(const MatrixBase<U, M, N>& rhs)
    {
        // The language's own conversions apply: double to float rounds, and floating point to
        // integer drops the fraction, so 2.7 becomes 2.
        for (std::size_t i = 0; i < M * N; ++i)
            m_comp[i] = static_cast<T>(rhs[i]);
    }

    // From M x N values in storage order.
    static MatrixType from_array(const T* values)
    {
        // The caller must supply at least M * N readable values; the assert covers null only.
        assert(values);
        MatrixType result;
        for (std::size_t i = 0; i < M * N; ++i)
            result[i] = values[i];
        return result;
    }

    // Ones on the diagonal, zeros elsewhere.
    static constexpr MatrixType make_identity()
    {
        MatrixType result(T(0.0));
        // The diagonal element of row i is component i * N + i, which is 0, 4 and 8 in a 3x3
        // matrix. Testing against both M and N stops at the shorter side, so a 2x3 matrix gets
        // ones at 0 and 4.
        for (std::size_t i = 0; i < M && i < N; ++i)
            result[i * N + i] = T(1.0);
        return result;
    }

    // MatrixType is still incomplete here, so this can only be a declaration; the definition
    // follows once Matrix and its specializations are declared.
    static const MatrixType m_identity;

    static const MatrixType& identity()
    {
        return m_identity;
    }

    // Takes an index in storage order: element (1, 2) of a 4x4 matrix is component 6.
    constexpr T& operator[](const std::size_t i)
    {
        assert(i < M * N);
        return m_comp[i];
    }

    constexpr const T& operator[](const std::size_t i) const
    {
        assert(i < M * N);
        return m_comp[i];
    }

    T& operator()(const std::size_t row, const std::size_t column)
    {
        assert(row < M && column < N);
        return m_comp[row * N + column];
    }

    const T& operator()(const std::size_t row, const std::size_t column) const
    {
        assert(row < M && column < N);
        return m_comp[row * N + column];
    }

  protected:
    // The SSE product loads and stores four neighbouring components at a time, so it depends on
    // this contiguous row-major layout.
    T m_comp[M * N];
};

}   // namespace matrix_impl

template <typename T, std::size_t M, std::size_t N>
class Matrix
  : public matrix_impl::MatrixBase<T, M, N>
{
  public:
    using matrix_impl::MatrixBase<T, M, N>::MatrixBase;
    Matrix() = default;
};

template <typename T>
class Matrix<T, 3, 3>
  : public matrix_impl::MatrixBase<T, 3, 3>
{
  public:
    using matrix_impl::MatrixBase<T, 3, 3>::MatrixBase;
    // The Imath constructor below suppresses the implicit default constructor, and the
    // using-declaration does not inherit one, so it has to be requested here.
    Matrix() = default;

    // Imath interoperability (needs <Imath/ImathMatrix.h> where used).
    explicit Matrix(const Imath::Matrix33<T>& rhs);
    // This direction is implicit, so a matrix can be passed where an Imath one is expected;
    // converting from Imath must be spelled out.
    operator Imath::Matrix33<T>() const;

    static Matrix make_scaling(const Vector<T, 3>& s);

    // Rotations by an angle in radians about the coordinate axes, or about a unit axis.
    static Matrix make_rotation_x(const T angle);
    static Matrix make_rotation_y(const T angle);
    static Matrix make_rotation_z(const T angle);
    static Matrix make_rotation(const Vector<T, 3>& axis, const T angle);

    // Rotation about a unit axis by the angle whose cosine and sine are given.
    static Matrix make_rotation(const Vector<T, 3>& axis, const T cos_angle, const T sin_angle);

    // Rotation of a unit quaternion.
    static Matrix make_rotation(const Quaternion<T>& q);

    // Euclidean lengths of the three columns.
    Vector<T, 3> extract_scaling() const;

    // Quaternion of a rotation matrix; not renormalized.
    Quaternion<T> extract_unit_quaternion() const;

    // Split into a scaling (column lengths, a mirroring carried by the x factor) and a
    // rotation. Shear is not represented.
    void decompose(Vector<T, 3>& scaling, Quaternion<T>& rotation) const;
};

template <typename T>
class Matrix<T, 4, 4>
  : public matrix_impl::MatrixBase<T, 4, 4>
{
  public:
    using matrix_impl::MatrixBase<T, 4, 4>::MatrixBase;
    Matrix() = default;

    // Imath interoperability (needs <Imath/ImathMatrix.h> where used).
    explicit Matrix(const Imath::Matrix44<T>& rhs);
    operator Imath::Matrix44<T>() const;

    static Matrix make_translation(const Vector<T, 3>& t);
    static Matrix make_scaling(const Vector<T, 3>& s);
    static Matrix make_rotation_x(const T angle);
    static Matrix make_rotation_y(const T angle);
    static Matrix make_rotation_z(const T angle);
    static Matrix make_rotation(const Vector<T, 3>& axis, const T angle);
    static Matrix make_rotation(const Quaternion<T>& q);

    // The upper-left 3x3 block, scaling and rotation embedded.
    static Matrix make(const Matrix<T, 3, 3>& m);

    // A frame at origin whose -z axis points at target, its y axis in the plane of up.
    // An up parallel to the view direction, or target equal to origin, still gives an
    // orthonormal frame.
    static Matrix make_lookat(
        const Vector<T, 3>& origin,
        const Vector<T, 3>& target,
        const Vector<T, 3>& up);

    Matrix<T, 3, 3> extract_matrix3() const;
    Vector<T, 3> extract_translation() const;

    void decompose(Vector<T, 3>& scaling, Quaternion<T>& rotation, Vector<T, 3>& translation) const;
};

// make_identity() is constexpr, so for float and double this is initialized at compile time and
// can be used by the initializers of other globals.
template <typename T, std::size_t M, std::size_t N>
const Matrix<T, M, N> matrix_impl::MatrixBase<T, M, N>::m_identity =
    matrix_impl::MatrixBase<T, M, N>::make_identity();

using Matrix3f = Matrix<float, 3, 3>;
using Matrix3d = Matrix<double, 3, 3>;
using Matrix4f = Matrix<float, 4, 4>;
using Matrix4d = Matrix<double, 4, 4>;


//
// Comparison.
//

template <typename T, std::size_t M, std::size_t N>
inline bool operator==(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    for (std::size_t i = 0; i < M * N; ++i)
    {
        // The comparison is exact. For floating point, a NaN makes a matrix unequal even to
        // itself, while 0.0 and -0.0 count as equal.
        if (!(lhs[i] == rhs[i]))
            return false;
    }

    return true;
}

template <typename T, std::size_t M, std::size_t N>
inline bool operator!=(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    return !(lhs == rhs);
}

// Every element pair approximately equal, in storage order.
template <typename T, std::size_t M, std::size_t N>
inline bool feq(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs, const T eps)
{
    for (std::size_t i = 0; i < M * N; ++i)
    {
        // The arguments are components, not matrices, so this selects the scalar feq() and does
        // not recurse. For built-in types that overload must already be declared above this point.
        if (!feq(lhs[i], rhs[i], eps))
            return false;
    }

    return true;
}

template <typename T, std::size_t M, std::size_t N>
inline bool feq(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}

template <typename T, std::size_t M, std::size_t N>
inline bool fz(const Matrix<T, M, N>& m, const T eps)
{
    for (std::size_t i = 0; i < M * N; ++i)
    {
        if (!fz(m[i], eps))
            return false;
    }

    return true;
}

template <typename T, std::size_t M, std::size_t N>
inline bool fz(const Matrix<T, M, N>& m)
{
    return fz(m, default_eps<T>());
}


//
// Arithmetic, component by component.
//

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N> operator+(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    Matrix<T, M, N> result;
    for (std::size_t i = 0; i < M * N; ++i)
        result[i] = lhs[i] + rhs[i];
    return result;
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N> operator-(const Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    Matrix<T, M, N> result;
    for (std::size_t i = 0; i < M * N; ++i)
        result[i] = lhs[i] - rhs[i];
    return result;
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N> operator-(const Matrix<T, M, N>& m)
{
    Matrix<T, M, N> result;
    for (std::size_t i = 0; i < M * N; ++i)
        result[i] = -m[i];
    return result;
}

// A type nested in Identity<T> takes no part in template deduction. T therefore comes from the
// matrix alone, and multiplying a float matrix by an int literal causes no deduction conflict.
template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N> operator*(const Matrix<T, M, N>& m, const typename vector_impl::Identity<T>::Type s)
{
    Matrix<T, M, N> result;
    for (std::size_t i = 0; i < M * N; ++i)
        result[i] = m[i] * s;
    return result;
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N> operator*(const typename vector_impl::Identity<T>::Type s, const Matrix<T, M, N>& m)
{
    return m * s;
}

// Floating-point matrices multiply by the reciprocal, integer matrices divide.
template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N> operator/(const Matrix<T, M, N>& m, const typename vector_impl::Identity<T>::Type s)
{
    // One division and M * N multiplications replace M * N divisions, at the price of a possible
    // difference in the last bit. The reciprocal would be useless for integers, where 1 / s is 0
    // for any s above 1; there each component is divided and truncated, so 7 / 2 gives 3.
    if constexpr (std::is_floating_point<T>::value)
        return m * (T(1.0) / s);
    else
    {
        Matrix<T, M, N> result;
        for (std::size_t i = 0; i < M * N; ++i)
            result[i] = m[i] / s;
        return result;
    }
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N>& operator+=(Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    return lhs = lhs + rhs;
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N>& operator-=(Matrix<T, M, N>& lhs, const Matrix<T, M, N>& rhs)
{
    return lhs = lhs - rhs;
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N>& operator*=(Matrix<T, M, N>& m, const typename vector_impl::Identity<T>::Type s)
{
    return m = m * s;
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, M, N>& operator/=(Matrix<T, M, N>& m, const typename vector_impl::Identity<T>::Type s)
{
    return m = m / s;
}


//
// Products. Each sum runs in ascending index order, starting from its first term.
//

template <typename T, std::size_t M, std::size_t K, std::size_t N>
inline Matrix<T, M, N> operator*(const Matrix<T, M, K>& lhs, const Matrix<T, K, N>& rhs)
{
    Matrix<T, M, N> result;

    for (std::size_t i = 0; i < M; ++i)
    {
        for (std::size_t j = 0; j < N; ++j)
        {
            // K is the shared inner size, so a 2x3 by 3x4 product is 2x4, and it must be at least
            // 1. Starting from a product rather than zero also preserves a negative zero.
            T sum = lhs(i, 0) * rhs(0, j);
            for (std::size_t k = 1; k < K; ++k)
                sum += lhs(i, k) * rhs(k, j);
            result(i, j) = sum;
        }
    }

    return result;
}

// Each result row at once, four lanes wide; rounds exactly as the generic product.
inline Matrix<float, 4, 4> operator*(const Matrix<float, 4, 4>& lhs, const Matrix<float, 4, 4>& rhs)
{
    // As a non-template function, this overload is preferred over the generic product for two
    // float 4x4 matrices. The loads are unaligned because the class promises no 16-byte alignment,
    // and each one fetches a whole row of rhs.
    const __m128 rhs0 = _mm_loadu_ps(&rhs[0]);
    const __m128 rhs1 = _mm_loadu_ps(&rhs[4]);
    const __m128 rhs2 = _mm_loadu_ps(&rhs[8]);
    const __m128 rhs3 = _mm_loadu_ps(&rhs[12]);

    Matrix<float, 4, 4> result;

    for (std::size_t i = 0; i < 4; ++i)
    {
        // Row i of the result is the sum of the rows of rhs weighted by row i of lhs: weights (2,
        // 0, 0, 1) give twice row 0 plus row 3. Reordering the additions, or fusing them with the
        // multiplications, would change the rounding and break the match with the generic product.
        __m128 row = _mm_mul_ps(_mm_set1_ps(lhs(i, 0)), rhs0);
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(lhs(i, 1)), rhs1));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(lhs(i, 2)), rhs2));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(lhs(i, 3)), rhs3));
        _mm_storeu_ps(&result[i * 4], row);
    }

    return result;
}

// Matrix times column vector.
template <typename T, std::size_t M, std::size_t N>
inline Vector<T, M> operator*(const Matrix<T, M, N>& m, const Vector<T, N>& v)
{
    Vector<T, M> result;

    for (std::size_t i = 0; i < M; ++i)
    {
        T sum = m(i, 0) * v[0];
        for (std::size_t j = 1; j < N; ++j)
            sum += m(i, j) * v[j];
        result[i] = sum;
    }

    return result;
}

// Row vector times matrix.
template <typename T, std::size_t M, std::size_t N>
inline Vector<T, N> operator*(const Vector<T, M>& v, const Matrix<T, M, N>& m)
{
    Vector<T, N> result;

    for (std::size_t j = 0; j < N; ++j)
    {
        // Walks down column j, which gives transpose(m) * v without building the transpose. With m
        // the inverse of a transformation, this is the usual way to carry surface normals.
        T sum = v[0] * m(0, j);
        for (std::size_t i = 1; i < M; ++i)
            sum += v[i] * m(i, j);
        result[j] = sum;
    }

    return result;
}

template <typename T, std::size_t M>
inline Matrix<T, M, M>& operator*=(Matrix<T, M, M>& lhs, const Matrix<T, M, M>& rhs)
{
    // The product is completed in a separate matrix before the assignment, so m *= m works.
    // Writing straight into lhs would overwrite elements that later sums still read.
    return lhs = lhs * rhs;
}

template <typename T, std::size_t M, std::size_t N>
inline Matrix<T, N, M> transpose(const Matrix<T, M, N>& m)
{
    // The dimensions swap with the elements: element (0, 2) of a 2x3 matrix, component 2, lands at
    // (2, 0) of the 3x2 result, component 4.
    Matrix<T, N, M> result;
    for (std::size_t i = 0; i < M; ++i)
    {
        for (std::size_t j = 0; j < N; ++j)
            result(j, i) = m(i, j);
    }
    return result;
}

// Determinant of a 3x3 matrix by the rule of Sarrus.
template <typename T>
inline T det(const Matrix<T, 3, 3>& m)
{
    // The result is the signed volume scale of the transformation: a scaling by (2, 3, 4) gives
    // 24, and by (-2, 3, 4) gives -24.
    return
        m(0, 0) * m(1, 1) * m(2, 2) +
        m(0, 1) * m(1, 2) * m(2, 0) +
        m(0, 2) * m(1, 0) * m(2, 1) -
        m(0, 2) * m(1, 1) * m(2, 0) -
        m(0, 1) * m(1, 0) * m(2, 2) -
        m(0, 0) * m(1, 2) * m(2, 1);
}

// True when the transformation mirrors (its linear part has a negative determinant).
template <typename T>
inline bool swaps_handedness(const Matrix<T, 4, 4>& m)
{
    // Translation has no effect on orientation, so the 3x3 block is enough. Mirroring one axis
    // returns true, mirroring two returns false because the signs cancel, and a zero determinant
    // returns false.
    return det(m.extract_matrix3()) < T(0.0);
}

template <typename T>
inline bool swaps_handedness(const Matrix<T, 3, 3>& m)
{
    return det(m) < T(0.0);
}

// Gauss-Jordan elimination with partial pivoting on [m | identity]. Throws
// ExceptionSingularMatrix when the largest pivot candidate of a column is below eps
// (an absolute threshold); m is only read.
template <typename T, std::size_t N>
Matrix<T, N, N> inverse(const Matrix<T, N, N>& m, const T eps = default_eps<T>())
{
    // The left half starts as m and the right half as the identity. Each row operation covers all
    // 2 * N columns, so once the left half has been reduced to the identity, the right half holds
    // the inverse.
    T rows[N][2 * N];

    for (std::size_t i = 0; i < N; ++i)
    {
        for (std::size_t j = 0; j < N; ++j)
        {
            rows[i][j] = m(i, j);
            rows[i][N + j] = i == j ? T(1.0) : T(0.0);
        }
    }

    for (std::size_t k = 0; k < N; ++k)
    {
        // The lowest row wins ties.
        std::size_t pivot_row = k;
        T pivot_abs = std::abs(rows[k][k]);
        // Rows above k already hold finished pivots and must not move, so the search only goes
        // down. Taking the largest magnitude limits rounding error and finds a usable pivot when
        // the diagonal is zero, as in the matrix with rows (0, 1) and (1, 0).
        for (std::size_t r = k + 1; r < N; ++r)
        {
            const T a = std::abs(rows[r][k]);
            if (a > pivot_abs)
            {
                pivot_abs = a;
                pivot_row = r;
            }
        }

        // The test depends on the scale of m: a uniform scaling by 0.001 has pivots of 0.001, so
        // it throws with an eps of 0.01 but inverts with 0.0001.
        if (eps > pivot_abs)
            throw ExceptionSingularMatrix();

        if (pivot_row != k)
        {
            // Whole rows are exchanged, including the right half, so the swap is already part of
            // the result and needs no undoing at the end.
            for (std::size_t j = 0; j < 2 * N; ++j)
            {
                const T tmp = rows[k][j];
                rows[k][j] = rows[pivot_row][j];
                rows[pivot_row][j] = tmp;
            }
        }

        // Kept in a constant because the loop changes rows[k][k] itself to 1 on the way.
        const T rcp_pivot = T(1.0) / rows[k][k];
        for (std::size_t j = 0; j < 2 * N; ++j)
            rows[k][j] *= rcp_pivot;

        for (std::size_t i = 0; i < N; ++i)
        {
            if (i == k)
                continue;

            // The factor is copied first, since the loop overwrites rows[i][k] when j reaches k
            // and later columns still need it. Clearing the column above the pivot as well as
            // below makes a back-substitution pass unnecessary.
            const T f = rows[i][k];
            for (std::size_t j = 0; j < 2 * N; ++j)
                rows[i][j] -= f * rows[k][j];
        }
    }

    Matrix<T, N, N> result;
    for (std::size_t i = 0; i < N; ++i)
    {
        for (std::size_t j = 0; j < N; ++j)
            result(i, j) = rows[i][N + j];
    }
    return result;
}


//
// Matrix<T, 3, 3>.
//

template <typename T>
Matrix<T, 3, 3>::Matrix(const Imath::Matrix33<T>& rhs)
{
    // The Imath header included above only declares the matrix types. As a template member, this
    // body is compiled only where it is used, and the full type must be known there.
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (std::size_t j = 0; j < 3; ++j)
            (*this)(i, j) = rhs[i][j];
    }
}

template <typename T>
Matrix<T, 3, 3>::operator Imath::Matrix33<T>() const
{
    Imath::Matrix33<T> result;
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (std::size_t j = 0; j < 3; ++j)
            result[i][j] = (*this)(i, j);
    }
    return result;
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 3, 3>::make_scaling(const Vector<T, 3>& s)
{
    Matrix result(T(0.0));
    result(0, 0) = s.x;
    result(1, 1) = s.y;
    result(2, 2) = s.z;
    return result;
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 3, 3>::make_rotation_x(const T angle)
{
    // A positive quarter turn takes +y to +z: (0, 1, 0) becomes (0, 0, 1).
    const T c = std::cos(angle);
    const T s = std::sin(angle);
    const T values[9] =
    {
        T(1.0), T(0.0), T(0.0),
        T(0.0), c,      -s,
        T(0.0), s,      c
    };
    return Matrix::from_array(values);
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 3, 3>::make_rotation_y(const T angle)
{
    // The minus sign sits below the diagonal, unlike for x and z, because the cyclic order here
    // runs from z to x: a quarter turn takes (0, 0, 1) to (1, 0, 0).
    const T c = std::cos(angle);
    const T s = std::sin(angle);
    const T values[9] =
    {
        c,      T(0.0), s,
        T(0.0), T(1.0), T(0.0),
        -s,     T(0.0), c
    };
    return Matrix::from_array(values);
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 3, 3>::make_rotation_z(const T angle)
{
    // A positive quarter turn takes +x to +y: (1, 0, 0) becomes (0, 1, 0).
    const T c = std::cos(angle);
    const T s = std::sin(angle);
    const T values[9] =
    {
        c,      -s,     T(0.0),
        s,      c,      T(0.0),
        T(0.0), T(0.0), T(1.0)
    };
    return Matrix::from_array(values);
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 3, 3>::make_rotation(const Vector<T, 3>& axis, const T angle)
{
    return make_rotation(axis, std::cos(angle), std::sin(angle));
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 3, 3>::make_rotation(const Vector<T, 3>& axis, const T c, const T s)
{
    // This is Rodrigues' formula: the t terms project onto the axis, c keeps the perpendicular
    // part, and the s terms add the cross product with the axis. For the axis (0, 0, 1) it reduces
    // to make_rotation_z(). Neither the axis length nor the match between c and s is checked.
    const T t = T(1.0) - c;
    const T x = axis.x, y = axis.y, z = axis.z;
    const T values[9] =
    {
        t * x * x + c,      t * x * y - s * z,  t * x * z + s * y,
        t * x * y + s * z,  t * y * y + c,      t * y * z - s * x,
        t * x * z - s * y,  t * y * z + s * x,  t * z * z + c
    };
    return Matrix::from_array(values);
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 3, 3>::make_rotation(const Quaternion<T>& q)
{
    const T s = q.s, x = q.v.x, y = q.v.y, z = q.v.z;
    // Every term below is a product of two quaternion components, so q and -q give the same
    // matrix. With s = 0 and x = 1 the diagonal becomes (1, -1, -1), a half turn about x. A
    // quaternion that is not of unit length does not yield a rotation.
    const T tx = T(2.0) * x, ty = T(2.0) * y, tz = T(2.0) * z, ts = T(2.0) * s;
    const T values[9] =
    {
        T(1.0) - (ty * y + tz * z), tx * y - ts * z,            tx * z + ts * y,
        tx * y + ts * z,            T(1.0) - (tz * z + tx * x), ty * z - ts * x,
        tx * z - ts * y,            ty * z + ts * x,            T(1.0) - (ty * y + tx * x)
    };
    return Matrix::from_array(values);
}

template <typename T>
Vector<T, 3> Matrix<T, 3, 3>::extract_scaling() const
{
    // Column j is the image of coordinate axis j, so its length is the scale along that axis. A
    // length carries no sign, which is why decompose() consults the determinant for mirroring.
    const Matrix& m = *this;
    return Vector<T, 3>(
        std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0) + m(2, 0) * m(2, 0)),
        std::sqrt(m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1) + m(2, 1) * m(2, 1)),
        std::sqrt(m(0, 2) * m(0, 2) + m(1, 2) * m(1, 2) + m(2, 2) * m(2, 2)));
}

template <typename T>
Quaternion<T> Matrix<T, 3, 3>::extract_unit_quaternion() const
{
    const Matrix& m = *this;
    const T trace = m(0, 0) + m(1, 1) + m(2, 2);

    Quaternion<T> q;

    // For a rotation, trace + 1 equals four times the square of q.s. A positive trace thus means
    // that d, which is twice q.s, exceeds 1 and can be divided by without trouble. The identity
    // has trace 3, so d = 2, q.s = 1 and the vector part is zero.
    if (trace > T(0.0))
    {
        const T d = std::sqrt(trace + T(1.0));
        const T e = T(0.5) / d;
        q.s = T(0.5) * d;
        q.v.x = (m(2, 1) - m(1, 2)) * e;
        q.v.y = (m(0, 2) - m(2, 0)) * e;
        q.v.z = (m(1, 0) - m(0, 1)) * e;
    }
    else
    {
        // Axis of the largest diagonal element; ties keep the lower index.
        std::size_t i = m(1, 1) > m(0, 0) ? 1 : 0;
        if (m(2, 2) > m(i, i))
            i = 2;

        // j and k follow i in cyclic order, so 2 is followed by 0 and 1. Another order would flip
        // the sign of q.s.
        const std::size_t j = (i + 1) % 3;
        const std::size_t k = (j + 1) % 3;

        // The scalar part may be zero in this branch, so the division uses the largest vector
        // component instead; d is twice that component. A half turn about y has the diagonal (-1,
        // 1, -1): i is 1, d is 2, q.v[1] becomes 1 and q.s becomes 0.
        const T d = std::sqrt(m(i, i) - m(j, j) - m(k, k) + T(1.0));
        const T e = T(0.5) / d;
        q.v[i] = T(0.5) * d;
        q.v[j] = (m(j, i) + m(i, j)) * e;
        q.v[k] = (m(k, i) + m(i, k)) * e;
        q.s = (m(k, j) - m(j, k)) * e;
    }

    return q;
}

template <typename T>
void Matrix<T, 3, 3>::decompose(Vector<T, 3>& scaling, Quaternion<T>& rotation) const
{
    scaling = extract_scaling();

    // A mirroring always goes into the x factor; a zero determinant leaves it positive.
    if (det(*this) < T(0.0))
        scaling.x = -scaling.x;

    Matrix r;
    for (std::size_t j = 0; j < 3; ++j)
    {
        // Dividing by the signed factor also flips the x column of a mirrored matrix, which leaves
        // a proper rotation that a quaternion can express. The diagonal matrix (-2, 3, 4) gives
        // that same scaling and an identity rotation. All three factors must be nonzero, as each
        // one is a divisor here.
        const T rcp_scaling = T(1.0) / scaling[j];
        for (std::size_t i = 0; i < 3; ++i)
            r(i, j) = (*this)(i, j) * rcp_scaling;
    }

    rotation = r.extract_unit_quaternion();
}


//
// Matrix<T, 4, 4>.
//

template <typename T>
Matrix<T, 4, 4>::Matrix(const Imath::Matrix44<T>& rhs)
{
    // Elements keep their row and column and nothing is transposed, so what is in the last column
    // here is in the last column there.
    for (std::size_t i = 0; i < 4; ++i)
    {
        for (std::size_t j = 0; j < 4; ++j)
            (*this)(i, j) = rhs[i][j];
    }
}

template <typename T>
Matrix<T, 4, 4>::operator Imath::Matrix44<T>() const
{
    Imath::Matrix44<T> result;
    for (std::size_t i = 0; i < 4; ++i)
    {
        for (std::size_t j = 0; j < 4; ++j)
            result[i][j] = (*this)(i, j);
    }
    return result;
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make(const Matrix<T, 3, 3>& m)
{
    // Starting from the identity supplies a zero translation and the last row (0, 0, 0, 1).
    Matrix result = Matrix::make_identity();
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (std::size_t j = 0; j < 3; ++j)
            result(i, j) = m(i, j);
    }
    return result;
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_translation(const Vector<T, 3>& t)
{
    Matrix result = Matrix::make_identity();
    // A point (x, y, z, 1) multiplied by this matrix moves by t, while a direction (x, y, z, 0) is
    // unchanged.
    result(0, 3) = t.x;
    result(1, 3) = t.y;
    result(2, 3) = t.z;
    return result;
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_scaling(const Vector<T, 3>& s)
{
    return make(Matrix<T, 3, 3>::make_scaling(s));
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_rotation_x(const T angle)
{
    return make(Matrix<T, 3, 3>::make_rotation_x(angle));
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_rotation_y(const T angle)
{
    return make(Matrix<T, 3, 3>::make_rotation_y(angle));
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_rotation_z(const T angle)
{
    return make(Matrix<T, 3, 3>::make_rotation_z(angle));
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_rotation(const Vector<T, 3>& axis, const T angle)
{
    return make(Matrix<T, 3, 3>::make_rotation(axis, angle));
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_rotation(const Quaternion<T>& q)
{
    return make(Matrix<T, 3, 3>::make_rotation(q));
}

template <typename T>
Matrix<T, 4, 4> Matrix<T, 4, 4>::make_lookat(
    const Vector<T, 3>& origin,
    const Vector<T, 3>& target,
    const Vector<T, 3>& up)
{
    const Vector<T, 3> d = origin - target;
    // z points from the target back towards the origin: an origin at (0, 0, 5) looking at (0, 0,
    // 0) gives (0, 0, 1). When both coincide there is no direction to normalize, so +z is used.
    const Vector<T, 3> z = square_norm(d) > T(0.0) ? normalize(d) : Vector<T, 3>(T(0.0), T(0.0), T(1.0));

    Vector<T, 3> x = cross(safe_normalize(up), z);
    // The cross product vanishes when up is zero or parallel to z. The negated comparison also
    // sends a NaN length to the fallback.
    if (!(square_norm(x) > T(0.0)))
    {
        // Up is parallel to the view direction: take the coordinate axis least aligned with it.
        Vector<T, 3> other(T(0.0));
        // The smallest component of a unit vector is at most about 0.577 in magnitude, so this
        // axis cannot be parallel to z. For z = (0.6, 0.8, 0) it is (0, 0, 1), and x becomes
        // (-0.8, 0.6, 0).
        other[min_abs_index(z)] = T(1.0);
        x = cross(other, z);
    }
    x = normalize(x);

    // z and x are perpendicular unit vectors, so y has unit length without normalizing, and the
    // order of the operands makes the frame right-handed.
    const Vector<T, 3> y = cross(z, x);

    // The axes and the origin form the columns, so the matrix maps frame coordinates into the
    // space of origin and target; the opposite mapping is its inverse.
    const T values[16] =
    {
        x.x, y.x, z.x, origin.x,
        x.y, y.y, z.y, origin.y,
        x.z, y.z, z.z, origin.z,
        T(0.0), T(0.0), T(0.0), T(1.0)
    };
    return Matrix::from_array(values);
}

template <typename T>
Matrix<T, 3, 3> Matrix<T, 4, 4>::extract_matrix3() const
{
    Matrix<T, 3, 3> result;
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (std::size_t j = 0; j < 3; ++j)
            result(i, j) = (*this)(i, j);
    }
    return result;
}

template <typename T>
Vector<T, 3> Matrix<T, 4, 4>::extract_translation() const
{
    return Vector<T, 3>((*this)(0, 3), (*this)(1, 3), (*this)(2, 3));
}

template <typename T>
void Matrix<T, 4, 4>::decompose(
    Vector<T, 3>&   scaling,
    Quaternion<T>&  rotation,
    Vector<T, 3>&   translation) const
{
    // Treats the matrix as a scaling, then a rotation, then a translation. Since the translation
    // comes last, its column can be read unchanged; the bottom row is ignored.
    extract_matrix3().decompose(scaling, rotation);
    translation = extract_translation();
}

}   // namespace foundation
