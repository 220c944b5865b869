/*
 * Times two quaternion interpolation routines, and rotating a vector by a quaternion against
 * multiplying it by a 3x3 matrix. The fixtures fill arrays of 16 random inputs in their
 * constructors from a fixed seed, so generation is not part of the timed loops and each run sees
 * the same inputs. Results are written back to the fixture.
 */
#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Quaternion)
{
    // A rotation by a uniform angle about a uniformly distributed axis.
    template <typename RNG>
    Quaterniond make_random_unit_quat(RNG& rng)
    {
        const double phi = TwoPi<double>() * rand_double2(rng);
        // Drawing the height uniformly makes the axis uniform over the sphere, since slices of
        // equal height have equal area. Drawing a uniform polar angle would crowd the axes at the
        // poles.
        const double y = 1.0 - 2.0 * rand_double2(rng);
        const double r = std::sqrt(1.0 - y * y);
        const double theta = TwoPi<double>() * rand_double2(rng);

        const Vector3d axis(r * std::cos(phi), y, r * std::sin(phi));
        // The half angle is what a rotation quaternion stores. As the axis has unit length, the
        // squared norm is cos² + sin² = 1; for theta = pi the scalar part is about 0 and the
        // vector part is the axis itself.
        return Quaterniond(std::cos(0.5 * theta), axis * std::sin(0.5 * theta));
    }

    struct SlerpFixture
    {
        Quaterniond     m_q1[16];
        Quaterniond     m_q2[16];
        double          m_t[16];
        // Kept in the fixture so that the interpolations have a lasting effect.
        Quaterniond     m_result[16];

        SlerpFixture()
        {
            SimdMersenneTwister rng(5489);

            for (std::size_t i = 0; i < 16; ++i)
            {
                m_q1[i] = make_random_unit_quat(rng);
                m_q2[i] = make_random_unit_quat(rng);
                m_t[i] = rand_double1(rng);
            }
        }
    };

    // The matrices are the rotations of the quaternions.
    struct RotateFixture
    {
        Quaterniond             m_q[16];
        Matrix<double, 3, 3>    m_m[16];
        Vector3d                m_v;

        RotateFixture()
        {
            SimdMersenneTwister rng(5489);

            for (std::size_t i = 0; i < 16; ++i)
            {
                m_q[i] = make_random_unit_quat(rng);
                m_m[i] = Matrix<double, 3, 3>::make_rotation(m_q[i]);
            }

            // Rotations preserve length, so apart from rounding this vector neither grows nor
            // shrinks however many calls reuse it.
            m_v.x = rand_double2(rng);
            m_v.y = rand_double2(rng);
            m_v.z = rand_double2(rng);
        }
    };

    BENCHMARK_CASE_F(Slerp, SlerpFixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_result[i] = slerp(m_q1[i], m_q2[i], m_t[i]);
    }

    BENCHMARK_CASE_F(FastSlerp, SlerpFixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_result[i] = fast_slerp(m_q1[i], m_q2[i], m_t[i]);
    }

    // The rotations are chained and the vector carries over from call to call.
    BENCHMARK_CASE_F(Rotate, RotateFixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_v = rotate(m_q[i], m_v);
    }

    BENCHMARK_CASE_F(RotateWith3x3Matrix, RotateFixture)
    {
        for (std::size_t i = 0; i < 16; ++i)
            m_v = m_m[i] * m_v;
    }
}
