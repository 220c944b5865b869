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
        const __m128d ex = load(e0[0] + first), ey = load(e0[1] + first), ez = load(e0[2] + first);
        const __m128d fx = load(e1[0] + first), fy = load(e1[1] + first), fz = load(e1[2] + first);

        // p = d x e1, det = e0 . p
        const __m128d px = _mm_sub_pd(_mm_mul_pd(m_dir[1], fz), _mm_mul_pd(m_dir[2], fy));
        const __m128d py = _mm_sub_pd(_mm_mul_pd(m_dir[2], fx), _mm_mul_pd(m_dir[0], fz));
        const __m128d pz = _mm_sub_pd(_mm_mul_pd(m_dir[0], fy), _mm_mul_pd(m_dir[1], fx));
        const __m128d det = dot(ex, ey, ez, px, py, pz);

        // s = o - v0, u = s . p
        const __m128d sx = _mm_sub_pd(m_org[0], load(v0[0] + first));
        const __m128d sy = _mm_sub_pd(m_org[1], load(v0[1] + first));
        const __m128d sz = _mm_sub_pd(m_org[2], load(v0[2] + first));
        const __m128d u = dot(sx, sy, sz, px, py, pz);

        // The tests of a lane of positive determinant; the others (a NaN determinant
        // included) take the tests with the reversed comparisons, which are the same
        // tests on the negated operands, negation being exact. A comparison with a NaN
        // never tells a miss.
        const __m128d zero = _mm_setzero_pd();
        const __m128d sign = _mm_andnot_pd(_mm_cmpgt_pd(det, zero), _mm_set1_pd(-0.0));
        const __m128d sdet = _mm_xor_pd(det, sign);
        const __m128d su = _mm_xor_pd(u, sign);

        // Most misses fall outside the first barycentric range: when both lanes do, the
        // rest of the test is not computed.
        __m128d miss = _mm_or_pd(_mm_cmplt_pd(su, zero), _mm_cmpgt_pd(su, sdet));
        if (_mm_movemask_pd(miss) == 3)
            return 0;

        // q = s x e0, v = d . q, t = e1 . q
        const __m128d qx = _mm_sub_pd(_mm_mul_pd(sy, ez), _mm_mul_pd(sz, ey));
        const __m128d qy = _mm_sub_pd(_mm_mul_pd(sz, ex), _mm_mul_pd(sx, ez));
        const __m128d qz = _mm_sub_pd(_mm_mul_pd(sx, ey), _mm_mul_pd(sy, ex));
        const __m128d v = dot(m_dir[0], m_dir[1], m_dir[2], qx, qy, qz);
        const __m128d t = dot(fx, fy, fz, qx, qy, qz);

        _mm_store_pd(numerators.m_det + first, det);
        _mm_store_pd(numerators.m_t + first, t);
        _mm_store_pd(numerators.m_u + first, u);
        _mm_store_pd(numerators.m_v + first, v);

        const __m128d sv = _mm_xor_pd(v, sign);
        const __m128d suv = _mm_xor_pd(_mm_add_pd(u, v), sign);
        const __m128d st = _mm_xor_pd(t, sign);
        const __m128d sdet_tmin = _mm_xor_pd(_mm_mul_pd(det, vtmin), sign);
        const __m128d sdet_tmax = _mm_xor_pd(_mm_mul_pd(det, vtmax), sign);

        miss = _mm_or_pd(miss, _mm_or_pd(_mm_cmplt_pd(sv, zero), _mm_cmpgt_pd(suv, sdet)));
        miss = _mm_or_pd(miss, _mm_or_pd(_mm_cmpge_pd(st, sdet_tmax), _mm_cmplt_pd(st, sdet_tmin)));

        return 3 & ~_mm_movemask_pd(miss);
    }

    static __m128d load(const float* x)
    {
        return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(x))));
    }

    // As dot() of Vector: the sum starts at 0.
    static __m128d dot(
        const __m128d ax, const __m128d ay, const __m128d az,
        const __m128d bx, const __m128d by, const __m128d bz)
    {
        const __m128d result = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(ax, bx));
        return _mm_add_pd(_mm_add_pd(result, _mm_mul_pd(ay, by)), _mm_mul_pd(az, bz));
    }
};

}   // namespace foundation
