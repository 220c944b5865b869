#pragma once

#include "foundation/math/ray.h"

#include <smmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace foundation
{

//
// Four single-precision triangles against one double-precision ray at once, as a
// conservative filter in front of the double-precision Moller-Trumbore test of
// TriangleMT<double>: a lane is dropped only when the exact test on the same triangle
// provably misses, so that running the exact test on the lanes left finds the same
// hits as running it on all of them.
//
// Each quantity of the test (the determinant, the two barycentric numerators and the
// distance numerator) is computed in single precision with a bound on its error, from
// the rounding of the ray to single precision and of every operation: the bound is a
// generous multiple of the float epsilon times the magnitudes of the operands (their
// largest components). A lane is dropped when some condition of the test fails by more
// than its bound; a lane whose determinant could be 0 or of either sign is kept, and
// so is any lane for which a bound is not a number.
//
// Triangles are given as their first vertex and their two edges, per coordinate and
// per lane. The ray's components must be finite.
//

class TriangleMT4Filter
{
  public:
    explicit TriangleMT4Filter(const Ray<double, 3>& ray)
    {
        float org_norm = 0.0f;
        float dir_norm = 0.0f;

        for (std::size_t a = 0; a < 3; ++a)
        {
            const float o = static_cast<float>(ray.m_org[a]);
            const float d = static_cast<float>(ray.m_dir[a]);
            m_org[a] = _mm_set1_ps(o);
            m_dir[a] = _mm_set1_ps(d);
            org_norm = std::max(org_norm, std::fabs(o));
            dir_norm = std::max(dir_norm, std::fabs(d));
        }

        m_org_norm = _mm_set1_ps(org_norm);
        m_dir_norm = _mm_set1_ps(dir_norm);
    }

    // Bit i of the result is set when lane i may be hit within [tmin, tmax).
    int candidates(
        const float         v0[3][4],
        const float         e0[3][4],
        const float         e1[3][4],
        const double        tmin,
        const double        tmax) const
    {
        const __m128 ex = _mm_load_ps(e0[0]), ey = _mm_load_ps(e0[1]), ez = _mm_load_ps(e0[2]);
        const __m128 fx = _mm_load_ps(e1[0]), fy = _mm_load_ps(e1[1]), fz = _mm_load_ps(e1[2]);

        // p = d x e1, det = e0 . p
        const __m128 px = _mm_sub_ps(_mm_mul_ps(m_dir[1], fz), _mm_mul_ps(m_dir[2], fy));
        const __m128 py = _mm_sub_ps(_mm_mul_ps(m_dir[2], fx), _mm_mul_ps(m_dir[0], fz));
        const __m128 pz = _mm_sub_ps(_mm_mul_ps(m_dir[0], fy), _mm_mul_ps(m_dir[1], fx));
        const __m128 det = dot(ex, ey, ez, px, py, pz);

        // s = o - v0, a = s . p
        const __m128 sx = _mm_sub_ps(m_org[0], _mm_load_ps(v0[0]));
        const __m128 sy = _mm_sub_ps(m_org[1], _mm_load_ps(v0[1]));
        const __m128 sz = _mm_sub_ps(m_org[2], _mm_load_ps(v0[2]));
        const __m128 a = dot(sx, sy, sz, px, py, pz);

        // q = s x e0, b = d . q, e = e1 . q
        const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, ez), _mm_mul_ps(sz, ey));
        const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, ex), _mm_mul_ps(sx, ez));
        const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, ey), _mm_mul_ps(sy, ex));
        const __m128 b = dot(m_dir[0], m_dir[1], m_dir[2], qx, qy, qz);
        const __m128 e = dot(fx, fy, fz, qx, qy, qz);

        // Error bounds: Eps times the products of the operands' largest components,
        // where s also carries the rounding of the ray's origin.
        const __m128 eps = _mm_set1_ps(Eps);
        const __m128 e0_norm = norm(ex, ey, ez);
        const __m128 e1_norm = norm(fx, fy, fz);
        const __m128 s_norm = _mm_mul_ps(eps, _mm_add_ps(norm(sx, sy, sz), m_org_norm));
        const __m128 err_det = _mm_mul_ps(_mm_mul_ps(eps, e0_norm), _mm_mul_ps(m_dir_norm, e1_norm));
        const __m128 err_a = _mm_mul_ps(s_norm, _mm_mul_ps(m_dir_norm, e1_norm));
        const __m128 err_b = _mm_mul_ps(s_norm, _mm_mul_ps(m_dir_norm, e0_norm));
        const __m128 err_e = _mm_mul_ps(s_norm, _mm_mul_ps(e0_norm, e1_norm));

        // Turn the lanes of negative determinant around, so that the test reads as for
        // a positive one: 0 <= a, 0 <= b, a + b <= det, tmin det <= e < tmax det.
        const __m128 sign = _mm_and_ps(det, _mm_castsi128_ps(_mm_set1_epi32(0x80000000)));
        const __m128 abs_det = _mm_xor_ps(det, sign);
        const __m128 sa = _mm_xor_ps(a, sign);
        const __m128 sb = _mm_xor_ps(b, sign);
        const __m128 se = _mm_xor_ps(e, sign);

        // The distance limits times the determinant, with the error of each product.
        const __m128 vtmin = _mm_set1_ps(static_cast<float>(tmin));
        const __m128 vtmax = _mm_set1_ps(static_cast<float>(tmax));
        const __m128 lo = _mm_mul_ps(vtmin, abs_det);
        const __m128 hi = _mm_mul_ps(vtmax, abs_det);
        const __m128 err_lo = _mm_add_ps(err_e, _mm_add_ps(_mm_mul_ps(abs(vtmin), err_det), _mm_mul_ps(abs(lo), eps)));
        const __m128 err_hi = _mm_add_ps(err_e, _mm_add_ps(_mm_mul_ps(abs(vtmax), err_det), _mm_mul_ps(abs(hi), eps)));

        // The determinant's sign is known, and some condition is violated beyond its
        // bound. Comparisons with a bound that is not a number never tell a miss.
        const __m128 known_sign = _mm_cmpgt_ps(abs_det, err_det);
        __m128 miss = _mm_cmplt_ps(sa, _mm_sub_ps(_mm_setzero_ps(), err_a));
        miss = _mm_or_ps(miss, _mm_cmplt_ps(sb, _mm_sub_ps(_mm_setzero_ps(), err_b)));
        miss = _mm_or_ps(miss,
            _mm_cmpgt_ps(_mm_add_ps(sa, sb), _mm_add_ps(abs_det, _mm_add_ps(err_det, _mm_add_ps(err_a, err_b)))));
        miss = _mm_or_ps(miss, _mm_cmplt_ps(se, _mm_sub_ps(lo, err_lo)));
        miss = _mm_or_ps(miss, _mm_cmpgt_ps(se, _mm_add_ps(hi, err_hi)));

        return 15 & ~_mm_movemask_ps(_mm_and_ps(known_sign, miss));
    }

  private:
    // About 250 float epsilons: several times the rounding that the test accumulates.
    static constexpr float Eps = 1.0f / 65536.0f;

    __m128  m_org[3];
    __m128  m_dir[3];
    __m128  m_org_norm;
    __m128  m_dir_norm;

    static __m128 dot(
        const __m128 ax, const __m128 ay, const __m128 az,
        const __m128 bx, const __m128 by, const __m128 bz)
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
    }

    static __m128 abs(const __m128 x)
    {
        return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    }

    // The largest magnitude of the three components.
    static __m128 norm(const __m128 x, const __m128 y, const __m128 z)
    {
        return _mm_max_ps(abs(x), _mm_max_ps(abs(y), abs(z)));
    }
};

}   // namespace foundation
