#pragma once

#include "foundation/math/ray.h"

#include <immintrin.h>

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

    // The tester reads the ray at each test: the ray must outlive it, and only the ray's
    // limits may change between tests.
    explicit TriangleMT4(const Ray<double, 3>& ray)
      : m_ray(ray)
    {
    }

    // Bit i of the result is set when lane i is among the given lanes (bit i of lanes)
    // and is hit within the ray's [tmin, tmax); the numerators of these lanes are
    // written. A pair of lanes 0-1 or 2-3 of which neither is given is not computed.
    //
    // The test of a pair ends once both lanes miss. Rays that pass by triangles mostly
    // miss them outside the first barycentric range, which is tested first; with
    // DistanceFirst the distance is, for triangles that rays mostly meet within their
    // barycentric ranges and miss on distance (those they leave, those beyond a hit or
    // beyond their end). The verdict and the numerators are the same.
    template <bool DistanceFirst = false>
    __attribute__((always_inline)) int intersect(
        const float         v0[3][4],
        const float         e0[3][4],
        const float         e1[3][4],
        const int           lanes,
        Numerators&         numerators) const
    {
        int hits = 0;
        if (lanes & 3)
            hits = intersect_pair<DistanceFirst>(v0, e0, e1, 0, numerators);
        if (lanes & 12)
            hits |= intersect_pair<DistanceFirst>(v0, e0, e1, 2, numerators) << 2;

        return hits & lanes;
    }

    // The same test of the four lanes at once in AVX2, by the same operations in the
    // same order (without fused multiply-adds): the same verdict and numerators. It ends
    // once all four lanes miss. Only processors that have AVX2 may call it.
    template <bool DistanceFirst = false>
    __attribute__((target("avx2"))) int intersect_avx2(
        const float         v0[3][4],
        const float         e0[3][4],
        const float         e1[3][4],
        const int           lanes,
        Numerators&         numerators) const
    {
        if (lanes == 0)
            return 0;

        const __m256d zero = _mm256_setzero_pd();
        const __m256d dx = _mm256_broadcast_sd(&m_ray.m_dir[0]);
        const __m256d dy = _mm256_broadcast_sd(&m_ray.m_dir[1]);
        const __m256d dz = _mm256_broadcast_sd(&m_ray.m_dir[2]);

        // p = d x e1, det = e0 . p
        const __m256d px = _mm256_sub_pd(_mm256_mul_pd(dy, widen4(e1[2])), _mm256_mul_pd(dz, widen4(e1[1])));
        const __m256d py = _mm256_sub_pd(_mm256_mul_pd(dz, widen4(e1[0])), _mm256_mul_pd(dx, widen4(e1[2])));
        const __m256d pz = _mm256_sub_pd(_mm256_mul_pd(dx, widen4(e1[1])), _mm256_mul_pd(dy, widen4(e1[0])));
        const __m256d det = dot4(widen4(e0[0]), widen4(e0[1]), widen4(e0[2]), px, py, pz);

        // s = o - v0
        const __m256d sx = _mm256_sub_pd(_mm256_broadcast_sd(&m_ray.m_org[0]), widen4(v0[0]));
        const __m256d sy = _mm256_sub_pd(_mm256_broadcast_sd(&m_ray.m_org[1]), widen4(v0[1]));
        const __m256d sz = _mm256_sub_pd(_mm256_broadcast_sd(&m_ray.m_org[2]), widen4(v0[2]));

        const __m256d sign = _mm256_andnot_pd(_mm256_cmp_pd(det, zero, _CMP_GT_OS), _mm256_set1_pd(-0.0));
        const __m256d sdet = _mm256_xor_pd(det, sign);

        // u = s . p, q = s x e0, v = d . q, t = e1 . q
        __m256d u, v, t, qx, qy, qz, miss;
        if (DistanceFirst)
        {
            cross_e0_avx2(sx, sy, sz, e0, qx, qy, qz);
            t = dot4(widen4(e1[0]), widen4(e1[1]), widen4(e1[2]), qx, qy, qz);
            miss = distance_misses_avx2(det, t, sign);
            if (_mm256_movemask_pd(miss) == 15)
                return 0;

            u = dot4(sx, sy, sz, px, py, pz);
            miss = _mm256_or_pd(miss, first_barycentric_misses_avx2(u, sign, sdet));
            v = dot4(dx, dy, dz, qx, qy, qz);
        }
        else
        {
            u = dot4(sx, sy, sz, px, py, pz);
            miss = first_barycentric_misses_avx2(u, sign, sdet);
            if (_mm256_movemask_pd(miss) == 15)
                return 0;

            cross_e0_avx2(sx, sy, sz, e0, qx, qy, qz);
            v = dot4(dx, dy, dz, qx, qy, qz);
            t = dot4(widen4(e1[0]), widen4(e1[1]), widen4(e1[2]), qx, qy, qz);
        }

        _mm256_storeu_pd(numerators.m_det, det);
        _mm256_storeu_pd(numerators.m_t, t);
        _mm256_storeu_pd(numerators.m_u, u);
        _mm256_storeu_pd(numerators.m_v, v);

        const __m256d sv = _mm256_xor_pd(v, sign);
        const __m256d suv = _mm256_xor_pd(_mm256_add_pd(u, v), sign);
        miss = _mm256_or_pd(
            miss, _mm256_or_pd(_mm256_cmp_pd(sv, zero, _CMP_LT_OS), _mm256_cmp_pd(suv, sdet, _CMP_GT_OS)));

        if (!DistanceFirst)
            miss = _mm256_or_pd(miss, distance_misses_avx2(det, t, sign));

        return lanes & ~_mm256_movemask_pd(miss);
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
    const Ray<double, 3>& m_ray;

    // The values of the ray and of the triangles are read from memory again wherever
    // they are used, by loads that the compiler may neither merge nor keep: the test
    // holds more values than SSE has registers, and a load is one instruction where a
    // copy kept in a register costs one (the operations overwrite an operand) and a
    // spill two.
    typedef Ray<double, 3> RayType;

    template <std::size_t A>
    __m128d org() const
    {
        return ray_value<offsetof(RayType, m_org) + A * sizeof(double)>();
    }

    template <std::size_t A>
    __m128d dir() const
    {
        return ray_value<offsetof(RayType, m_dir) + A * sizeof(double)>();
    }

    // The double at that byte offset in the ray, in both lanes. Addressed from the ray
    // itself: given the value's address, the compiler would keep it in a register of
    // its own.
    template <std::size_t Offset>
    __m128d ray_value() const
    {
        static_assert(sizeof(RayType::VectorType) == 3 * sizeof(double), "the ray's vectors are not arrays");

        __m128d result;
        asm volatile("movddup %c2(%1), %0" : "=x"(result) : "r"(&m_ray), "i"(Offset), "m"(m_ray));
        return result;
    }

    // Lanes first and first + 1 of a row of a triangle, widened to doubles.
    static __m128d widen(const float x[4], const std::size_t first)
    {
        __m128d result;
        asm volatile("cvtps2pd %1, %0" : "=x"(result) : "m"(*reinterpret_cast<const float (*)[2]>(x + first)));
        return result;
    }

    // Lanes first and first + 1, as bits 0 and 1.
    template <bool DistanceFirst>
    __attribute__((always_inline)) int intersect_pair(
        const float         v0[3][4],
        const float         e0[3][4],
        const float         e1[3][4],
        const std::size_t   first,
        Numerators&         numerators) const
    {
        const __m128d zero = _mm_setzero_pd();

        // p = d x e1, det = e0 . p
        const __m128d px = _mm_sub_pd(_mm_mul_pd(dir<1>(), widen(e1[2], first)), _mm_mul_pd(dir<2>(), widen(e1[1], first)));
        const __m128d py = _mm_sub_pd(_mm_mul_pd(dir<2>(), widen(e1[0], first)), _mm_mul_pd(dir<0>(), widen(e1[2], first)));
        const __m128d pz = _mm_sub_pd(_mm_mul_pd(dir<0>(), widen(e1[1], first)), _mm_mul_pd(dir<1>(), widen(e1[0], first)));
        const __m128d det = dot(widen(e0[0], first), widen(e0[1], first), widen(e0[2], first), px, py, pz);

        // s = o - v0
        const __m128d sx = _mm_sub_pd(org<0>(), widen(v0[0], first));
        const __m128d sy = _mm_sub_pd(org<1>(), widen(v0[1], first));
        const __m128d sz = _mm_sub_pd(org<2>(), widen(v0[2], first));

        // The tests of a lane of positive determinant; the others (a NaN determinant
        // included) take the tests with the reversed comparisons, which are the same
        // tests on the negated operands, negation being exact. A comparison with a NaN
        // never tells a miss.
        const __m128d sign = _mm_andnot_pd(_mm_cmpgt_pd(det, zero), _mm_set1_pd(-0.0));
        const __m128d sdet = _mm_xor_pd(det, sign);

        // u = s . p, q = s x e0, v = d . q, t = e1 . q
        const auto cross_e0 = [&](__m128d& qx, __m128d& qy, __m128d& qz)
        {
            qx = _mm_sub_pd(_mm_mul_pd(sy, widen(e0[2], first)), _mm_mul_pd(sz, widen(e0[1], first)));
            qy = _mm_sub_pd(_mm_mul_pd(sz, widen(e0[0], first)), _mm_mul_pd(sx, widen(e0[2], first)));
            qz = _mm_sub_pd(_mm_mul_pd(sx, widen(e0[1], first)), _mm_mul_pd(sy, widen(e0[0], first)));
        };

        __m128d u, v, t, qx, qy, qz, miss;
        if (DistanceFirst)
        {
            cross_e0(qx, qy, qz);
            t = dot(widen(e1[0], first), widen(e1[1], first), widen(e1[2], first), qx, qy, qz);
            miss = distance_misses(det, t, sign);
            if (_mm_movemask_pd(miss) == 3)
                return 0;

            u = dot(sx, sy, sz, px, py, pz);
            miss = _mm_or_pd(miss, first_barycentric_misses(u, sign, sdet));
            v = dot(dir<0>(), dir<1>(), dir<2>(), qx, qy, qz);
        }
        else
        {
            u = dot(sx, sy, sz, px, py, pz);
            miss = first_barycentric_misses(u, sign, sdet);
            if (_mm_movemask_pd(miss) == 3)
                return 0;

            cross_e0(qx, qy, qz);
            v = dot(dir<0>(), dir<1>(), dir<2>(), qx, qy, qz);
            t = dot(widen(e1[0], first), widen(e1[1], first), widen(e1[2], first), qx, qy, qz);
        }

        _mm_store_pd(numerators.m_det + first, det);
        _mm_store_pd(numerators.m_t + first, t);
        _mm_store_pd(numerators.m_u + first, u);
        _mm_store_pd(numerators.m_v + first, v);

        const __m128d sv = _mm_xor_pd(v, sign);
        const __m128d suv = _mm_xor_pd(_mm_add_pd(u, v), sign);
        miss = _mm_or_pd(miss, _mm_or_pd(_mm_cmplt_pd(sv, zero), _mm_cmpgt_pd(suv, sdet)));

        if (!DistanceFirst)
            miss = _mm_or_pd(miss, distance_misses(det, t, sign));

        return 3 & ~_mm_movemask_pd(miss);
    }

    // The lanes whose numerator u falls outside [0, det].
    static __m128d first_barycentric_misses(const __m128d u, const __m128d sign, const __m128d sdet)
    {
        const __m128d su = _mm_xor_pd(u, sign);
        return _mm_or_pd(_mm_cmplt_pd(su, _mm_setzero_pd()), _mm_cmpgt_pd(su, sdet));
    }

    // The lanes whose distance numerator t falls outside the ray's [tmin, tmax) times det.
    __m128d distance_misses(const __m128d det, const __m128d t, const __m128d sign) const
    {
        const __m128d st = _mm_xor_pd(t, sign);
        const __m128d sdet_tmin = _mm_xor_pd(_mm_mul_pd(det, ray_value<offsetof(RayType, m_tmin)>()), sign);
        const __m128d sdet_tmax = _mm_xor_pd(_mm_mul_pd(det, ray_value<offsetof(RayType, m_tmax)>()), sign);
        return _mm_or_pd(_mm_cmpge_pd(st, sdet_tmax), _mm_cmplt_pd(st, sdet_tmin));
    }

    // The four lanes of a row of a triangle, widened to doubles.
    __attribute__((target("avx2"))) static __m256d widen4(const float x[4])
    {
        return _mm256_cvtps_pd(_mm_load_ps(x));
    }

    __attribute__((target("avx2"))) static void cross_e0_avx2(
        const __m256d sx, const __m256d sy, const __m256d sz,
        const float e0[3][4],
        __m256d& qx, __m256d& qy, __m256d& qz)
    {
        qx = _mm256_sub_pd(_mm256_mul_pd(sy, widen4(e0[2])), _mm256_mul_pd(sz, widen4(e0[1])));
        qy = _mm256_sub_pd(_mm256_mul_pd(sz, widen4(e0[0])), _mm256_mul_pd(sx, widen4(e0[2])));
        qz = _mm256_sub_pd(_mm256_mul_pd(sx, widen4(e0[1])), _mm256_mul_pd(sy, widen4(e0[0])));
    }

    __attribute__((target("avx2"))) static __m256d first_barycentric_misses_avx2(
        const __m256d u, const __m256d sign, const __m256d sdet)
    {
        const __m256d su = _mm256_xor_pd(u, sign);
        return _mm256_or_pd(_mm256_cmp_pd(su, _mm256_setzero_pd(), _CMP_LT_OS), _mm256_cmp_pd(su, sdet, _CMP_GT_OS));
    }

    __attribute__((target("avx2"))) __m256d distance_misses_avx2(
        const __m256d det, const __m256d t, const __m256d sign) const
    {
        const __m256d st = _mm256_xor_pd(t, sign);
        const __m256d sdet_tmin = _mm256_xor_pd(_mm256_mul_pd(det, _mm256_broadcast_sd(&m_ray.m_tmin)), sign);
        const __m256d sdet_tmax = _mm256_xor_pd(_mm256_mul_pd(det, _mm256_broadcast_sd(&m_ray.m_tmax)), sign);
        return _mm256_or_pd(_mm256_cmp_pd(st, sdet_tmax, _CMP_GE_OS), _mm256_cmp_pd(st, sdet_tmin, _CMP_LT_OS));
    }

    __attribute__((target("avx2"))) static __m256d dot4(
        const __m256d ax, const __m256d ay, const __m256d az,
        const __m256d bx, const __m256d by, const __m256d bz)
    {
        const __m256d result = _mm256_add_pd(_mm256_setzero_pd(), _mm256_mul_pd(ax, bx));
        return _mm256_add_pd(_mm256_add_pd(result, _mm256_mul_pd(ay, by)), _mm256_mul_pd(az, bz));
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
