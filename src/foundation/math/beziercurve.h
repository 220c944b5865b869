#pragma once

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

#include <cassert>
#include <cstddef>

namespace foundation
{

//
// Bezier curves of degree N (1 to 3) whose control points each carry the full width of
// the ribbon, an opacity and a colour. Widths, opacities and colours are control values
// of the same degree as the positions: every operation combines them with the same
// weights. Plain values, freely copied; no operation allocates.
//

template <typename T, std::size_t N>
class BezierCurveBase
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, 3>;
    using ColorType = Color<T, 3>;
    using MatrixType = Matrix<T, 4, 4>;
    using AABBType = AABB<T, 3>;

    static constexpr std::size_t Degree = N;
    static constexpr std::size_t ControlPointCount = N + 1;

    static_assert(N >= 1 && N <= 3, "curves are of degree 1 to 3");

    VectorType  m_ctrl_pts[N + 1];
    T           m_width[N + 1];
    T           m_opacity[N + 1];
    ColorType   m_color[N + 1];

    // Members are left uninitialized.
    BezierCurveBase() = default;

    // Every control point receives the width, the opacity and the colour.
    BezierCurveBase(const VectorType ctrl_pts[], const T width, const T opacity, const ColorType& color);

    BezierCurveBase(const VectorType ctrl_pts[], const T widths[], const T opacities[], const ColorType colors[]);

    // The positions carried through xfm (with the perspective divide); widths,
    // opacities and colours copied unchanged.
    BezierCurveBase(const BezierCurveBase& curve, const MatrixType& xfm);

    T get_max_width() const;

    // Box of the control points: it bounds the centre line, not the ribbon.
    AABBType compute_bbox() const;

    // The same grown by half the largest width on every side: it bounds the ribbon.
    AABBType compute_ribbon_bbox() const;

    // Values at parameter t in [0, 1].
    VectorType evaluate_point(const T t) const;
    T evaluate_width(const T t) const;
    T evaluate_opacity(const T t) const;
    ColorType evaluate_color(const T t) const;

    // Derivative of the position at parameter t.
    VectorType evaluate_tangent(const T t) const;

    // Halves at parameter 0.5, by de Casteljau's construction: left covers [0, 0.5],
    // right [0.5, 1]; both share the value at the seam.
    void split(BezierCurveBase& left, BezierCurveBase& right) const;

    // The same for the positions and widths alone, what intersection reads; the halves'
    // opacities and colours are left unset.
    void split_shape(BezierCurveBase& left, BezierCurveBase& right) const;

  protected:
    // Curves are used through the records of each degree.
    ~BezierCurveBase() = default;

  private:
    static void bernstein_weights(const T t, T weights[N + 1]);

    template <typename V>
    static V evaluate(const V values[N + 1], const T t);

    template <typename V>
    static void split_values(const V values[N + 1], V left[N + 1], V right[N + 1]);
};

template <typename T>
class BezierCurve1
  : public BezierCurveBase<T, 1>
{
  public:
    using BezierCurveBase<T, 1>::BezierCurveBase;
    BezierCurve1() = default;
};

template <typename T>
class BezierCurve2
  : public BezierCurveBase<T, 2>
{
  public:
    using BezierCurveBase<T, 2>::BezierCurveBase;
    BezierCurve2() = default;
};

template <typename T>
class BezierCurve3
  : public BezierCurveBase<T, 3>
{
  public:
    using BezierCurveBase<T, 3>::BezierCurveBase;
    BezierCurve3() = default;

    // Control value i becomes the sum over j of basis(i, j) times control value j:
    // turns B-spline or Catmull-Rom control values into Bezier ones with the matrices
    // below.
    void transform_basis(const typename BezierCurveBase<T, 3>::MatrixType& basis);
};

using BezierCurve1f = BezierCurve1<float>;
using BezierCurve2f = BezierCurve2<float>;
using BezierCurve3f = BezierCurve3<float>;

// Row-major 4 x 4 matrices of the power basis (a curve point is the row (1, t, t^2, t^3)
// times the matrix times the control values). The inverse of the Bezier basis times
// one of the other two converts that basis to Bezier control values.
extern const float BezierInverseBasisArray[16];
extern const float BSplineBasisArray[16];
extern const float CatmullRomBasisArray[16];


//
// BezierCurveBase class implementation.
//

template <typename T, std::size_t N>
BezierCurveBase<T, N>::BezierCurveBase(
    const VectorType    ctrl_pts[],
    const T             width,
    const T             opacity,
    const ColorType&    color)
{
    for (std::size_t i = 0; i <= N; ++i)
    {
        m_ctrl_pts[i] = ctrl_pts[i];
        m_width[i] = width;
        m_opacity[i] = opacity;
        m_color[i] = color;
    }
}

template <typename T, std::size_t N>
BezierCurveBase<T, N>::BezierCurveBase(
    const VectorType    ctrl_pts[],
    const T             widths[],
    const T             opacities[],
    const ColorType     colors[])
{
    for (std::size_t i = 0; i <= N; ++i)
    {
        m_ctrl_pts[i] = ctrl_pts[i];
        m_width[i] = widths[i];
        m_opacity[i] = opacities[i];
        m_color[i] = colors[i];
    }
}

template <typename T, std::size_t N>
BezierCurveBase<T, N>::BezierCurveBase(const BezierCurveBase& curve, const MatrixType& xfm)
{
    for (std::size_t i = 0; i <= N; ++i)
    {
        const VectorType& p = curve.m_ctrl_pts[i];

        const T r = T(1.0) / (xfm(3, 0) * p[0] + xfm(3, 1) * p[1] + xfm(3, 2) * p[2] + xfm(3, 3));

        for (std::size_t k = 0; k < 3; ++k)
            m_ctrl_pts[i][k] = (xfm(k, 0) * p[0] + xfm(k, 1) * p[1] + xfm(k, 2) * p[2] + xfm(k, 3)) * r;

        m_width[i] = curve.m_width[i];
        m_opacity[i] = curve.m_opacity[i];
        m_color[i] = curve.m_color[i];
    }
}

template <typename T, std::size_t N>
inline T BezierCurveBase<T, N>::get_max_width() const
{
    T result = m_width[0];
    for (std::size_t i = 1; i <= N; ++i)
    {
        if (m_width[i] > result)
            result = m_width[i];
    }
    return result;
}

template <typename T, std::size_t N>
inline typename BezierCurveBase<T, N>::AABBType BezierCurveBase<T, N>::compute_bbox() const
{
    AABBType bbox = AABBType::invalid();
    for (std::size_t i = 0; i <= N; ++i)
        bbox.insert(m_ctrl_pts[i]);
    return bbox;
}

template <typename T, std::size_t N>
inline typename BezierCurveBase<T, N>::AABBType BezierCurveBase<T, N>::compute_ribbon_bbox() const
{
    AABBType bbox = compute_bbox();
    bbox.grow(VectorType(T(0.5) * get_max_width()));
    return bbox;
}

template <typename T, std::size_t N>
inline void BezierCurveBase<T, N>::bernstein_weights(const T t, T weights[N + 1])
{
    const T s = T(1.0) - t;

    if constexpr (N == 1)
    {
        weights[0] = s;
        weights[1] = t;
    }
    else if constexpr (N == 2)
    {
        weights[0] = s * s;
        weights[1] = T(2.0) * t * s;
        weights[2] = t * t;
    }
    else
    {
        weights[0] = s * s * s;
        weights[1] = T(3.0) * t * (s * s);
        weights[2] = T(3.0) * (t * t) * s;
        weights[3] = t * t * t;
    }
}

template <typename T, std::size_t N>
template <typename V>
inline V BezierCurveBase<T, N>::evaluate(const V values[N + 1], const T t)
{
    T weights[N + 1];
    bernstein_weights(t, weights);

    V result = values[0] * weights[0];
    for (std::size_t i = 1; i <= N; ++i)
        result = result + values[i] * weights[i];
    return result;
}

template <typename T, std::size_t N>
inline typename BezierCurveBase<T, N>::VectorType BezierCurveBase<T, N>::evaluate_point(const T t) const
{
    return evaluate(m_ctrl_pts, t);
}

template <typename T, std::size_t N>
inline T BezierCurveBase<T, N>::evaluate_width(const T t) const
{
    return evaluate(m_width, t);
}

template <typename T, std::size_t N>
inline T BezierCurveBase<T, N>::evaluate_opacity(const T t) const
{
    return evaluate(m_opacity, t);
}

template <typename T, std::size_t N>
inline typename BezierCurveBase<T, N>::ColorType BezierCurveBase<T, N>::evaluate_color(const T t) const
{
    return evaluate(m_color, t);
}

template <typename T, std::size_t N>
inline typename BezierCurveBase<T, N>::VectorType BezierCurveBase<T, N>::evaluate_tangent(const T t) const
{
    const VectorType* p = m_ctrl_pts;
    const T s = T(1.0) - t;

    if constexpr (N == 1)
        return p[1] - p[0];
    else if constexpr (N == 2)
        return T(2.0) * (s * (p[1] - p[0]) + t * (p[2] - p[1]));
    else
    {
        return
            T(3.0) * (s * s) * (p[1] - p[0]) +
            T(6.0) * s * t * (p[2] - p[1]) +
            T(3.0) * (t * t) * (p[3] - p[2]);
    }
}

template <typename T, std::size_t N>
template <typename V>
inline void BezierCurveBase<T, N>::split_values(const V values[N + 1], V left[N + 1], V right[N + 1])
{
    V work[N + 1];
    for (std::size_t i = 0; i <= N; ++i)
        work[i] = values[i];

    left[0] = work[0];
    right[N] = work[N];

    // Each level of midpoints gives the next value of each half.
    for (std::size_t level = 1; level <= N; ++level)
    {
        for (std::size_t i = 0; i + level <= N; ++i)
            work[i] = (work[i] + work[i + 1]) * T(0.5);

        left[level] = work[0];
        right[N - level] = work[N - level];
    }
}

template <typename T, std::size_t N>
inline void BezierCurveBase<T, N>::split(BezierCurveBase& left, BezierCurveBase& right) const
{
    split_shape(left, right);
    split_values(m_opacity, left.m_opacity, right.m_opacity);
    split_values(m_color, left.m_color, right.m_color);
}

template <typename T, std::size_t N>
inline void BezierCurveBase<T, N>::split_shape(BezierCurveBase& left, BezierCurveBase& right) const
{
    split_values(m_ctrl_pts, left.m_ctrl_pts, right.m_ctrl_pts);
    split_values(m_width, left.m_width, right.m_width);
}


//
// BezierCurve3 class implementation.
//

namespace bezier_impl
{
    // values[i] = sum over j of basis(i, j) values[j], in ascending j.
    template <typename T, typename V>
    inline void transform_values(const Matrix<T, 4, 4>& basis, V values[4])
    {
        V result[4];
        for (std::size_t i = 0; i < 4; ++i)
        {
            result[i] = values[0] * basis(i, 0);
            for (std::size_t j = 1; j < 4; ++j)
                result[i] = result[i] + values[j] * basis(i, j);
        }

        for (std::size_t i = 0; i < 4; ++i)
            values[i] = result[i];
    }
}

template <typename T>
inline void BezierCurve3<T>::transform_basis(const typename BezierCurveBase<T, 3>::MatrixType& basis)
{
    bezier_impl::transform_values(basis, this->m_ctrl_pts);
    bezier_impl::transform_values(basis, this->m_width);
    bezier_impl::transform_values(basis, this->m_opacity);
    bezier_impl::transform_values(basis, this->m_color);
}

}   // namespace foundation
