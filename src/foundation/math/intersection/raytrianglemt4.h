#pragma once

#include "foundation/math/ray.h"

#include <smmintrin.h>

#include <cstddef>

namespace foundation
{

//
// Moller-Trumbore of TriangleMT<double> on four single-precision triangles at once,
// two lanes per SSE2 register: each lane computes with the same double-precision
// operations in the same order as TriangleMT<double>::intersect on its triangle
// converted to double, so that a lane hits exactly when that test hits and keeps the
// same determinant and numerators, bit for bit.
//
// Triangles are given as their first vertex and their two edges, per coordinate and
// per lane. A hit's distance and barycentrics are its numerators divided by the
// determinant, as finish() does.
//

class TriangleMT4
{
  public:
    // The determinant and the numerators of the distance and of the barycentrics of
    // each lane.
    struct Numerators
    {
        alignas(16) double m_det[4];
        alignas(16) double m_t[4];
        alignas(16) double m_u[4];
        alignas(16) double m_v[4];
    };

    explicit TriangleMT4(const Ray<double, 3>& ray)
    {
        for (std::size_t a = 0; a < 3; ++a)
        {
            m_org[a] = _mm_set1_pd(ray.m_org[a]);
            m_dir[a] = _mm_set1_pd(ray.m_dir[a]);
        }
    }

    // Bit i of the result is set when lane i is among the given lanes (bit i of lanes)
    // and is hit within [tmin, tmax); the numerators of these lanes are written. A pair
    // of lanes 0-1 or 2-3 of which neither is given is not computed.
    __attribute__((always_inline)) int intersect(
        const float         v0[3][4],
        const float         e0[3][4],
        const float         e1[3][4],
        const double        tmin,
        const double        tmax,
        const int           lanes,
        Numerators&         numerators) const
    {
        const __m128d vtmin = _mm_set1_pd(tmin);
        const __m128d vtmax = _mm_set1_pd(tmax);

        int hits = 0;
        if (lanes & 3)
            hits = intersect_pair(v0, e0, e1, 0, vtmin, vtmax, numerators);
        if (lanes & 12)
            hits |= intersect_pair(v0, e0, e1, 2, vtmin, vtmax, numerators) << 2;

        return hits & lanes;
    }

    // Whether a lane that hits within [tmin, tmax) still hits within [tmin, tmax') for a
    // tmax' not above tmax: the distance test of TriangleMT<double> against tmax'.
    static bool hits_before(const double det, const double t, const double tmax)
    {
        return det > 0.0 ? !(t >= det * tmax) : !(t <= det * tmax);
    }

    // The distance and barycentrics of a lane that hits.
    static void finish(
        const Numerators&   numerators,
        const std::size_t   lane,
        double&             t,
        double&             u,
        double&             v)
    {
        const double rcp_det = 1.0 / numerators.m_det[lane];
        t = numerators.m_t[lane] * rcp_det;
        u = numerators.m_u[lane] * rcp_det;
        v = numerators.m_v[lane] * rcp_det;
    }

  private:
    __m128d m_org[3];
    __m128d m_dir[3];

    // Lanes first and first + 1, as bits 0 and 1.
    __attribute__((always_inline)) int intersect_pair(
        const float         v0[3][4],
        const float         e0[3][4],
        const float         e1[3][4],
        const std::size_t   first,
        const __m128d       vtmin,
        const __m128d       vtmax,
        Numerators&         numerators) const
    {
        __m128d p0[3], f0[3], f1[3];
        for (std::size_t a = 0; a < 3; ++a)
        {
            p0[a] = load(v0[a] + first);
            f0[a] = load(e0[a] + first);
            f1[a] = load(e1[a] + first);
        }

        __m128d p[3], s[3], q[3];
        cross(m_dir, f1, p);
        const __m128d det = dot(f0, p);
        for (std::size_t a = 0; a < 3; ++a)
            s[a] = _mm_sub_pd(m_org[a], p0[a]);
        const __m128d u = dot(s, p);
        cross(s, f0, q);
        const __m128d v = dot(m_dir, q);
        const __m128d t = dot(f1, q);

        const __m128d zero = _mm_setzero_pd();
        const __m128d uv = _mm_add_pd(u, v);
        const __m128d det_tmin = _mm_mul_pd(det, vtmin);
        const __m128d det_tmax = _mm_mul_pd(det, vtmax);

        // The tests of a positive determinant, and those of the other lanes (a NaN
        // determinant included); a comparison with a NaN never tells a miss.
        __m128d miss_pos = _mm_or_pd(_mm_cmplt_pd(u, zero), _mm_cmpgt_pd(u, det));
        miss_pos = _mm_or_pd(miss_pos, _mm_or_pd(_mm_cmplt_pd(v, zero), _mm_cmpgt_pd(uv, det)));
        miss_pos = _mm_or_pd(miss_pos, _mm_or_pd(_mm_cmpge_pd(t, det_tmax), _mm_cmplt_pd(t, det_tmin)));

        __m128d miss_neg = _mm_or_pd(_mm_cmpgt_pd(u, zero), _mm_cmplt_pd(u, det));
        miss_neg = _mm_or_pd(miss_neg, _mm_or_pd(_mm_cmpgt_pd(v, zero), _mm_cmplt_pd(uv, det)));
        miss_neg = _mm_or_pd(miss_neg, _mm_or_pd(_mm_cmple_pd(t, det_tmax), _mm_cmpgt_pd(t, det_tmin)));

        const __m128d miss = _mm_blendv_pd(miss_neg, miss_pos, _mm_cmpgt_pd(det, zero));

        _mm_store_pd(numerators.m_det + first, det);
        _mm_store_pd(numerators.m_t + first, t);
        _mm_store_pd(numerators.m_u + first, u);
        _mm_store_pd(numerators.m_v + first, v);

        return 3 & ~_mm_movemask_pd(miss);
    }

    static __m128d load(const float* x)
    {
        return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(x))));
    }

    // As dot() of Vector: the sum starts at 0.
    static __m128d dot(const __m128d a[3], const __m128d b[3])
    {
        __m128d result = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(a[0], b[0]));
        result = _mm_add_pd(result, _mm_mul_pd(a[1], b[1]));
        return _mm_add_pd(result, _mm_mul_pd(a[2], b[2]));
    }

    static void cross(const __m128d a[3], const __m128d b[3], __m128d result[3])
    {
        result[0] = _mm_sub_pd(_mm_mul_pd(a[1], b[2]), _mm_mul_pd(a[2], b[1]));
        result[1] = _mm_sub_pd(_mm_mul_pd(a[2], b[0]), _mm_mul_pd(a[0], b[2]));
        result[2] = _mm_sub_pd(_mm_mul_pd(a[0], b[1]), _mm_mul_pd(a[1], b[0]));
    }
};

}   // namespace foundation
