/*
 * Checks that unit vectors survive being encoded as a CompressedUnitVector and decoded again. A
 * first suite sends 2048 pseudo-random directions through and compares by cosine; a second one
 * compares components for the axes and for one direction with negative z.
 */
#include "foundation/math/compressedunitvector.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_CompressedUnitVector)
{
    TEST_CASE(RoundTrip)
    {
        // Fixed seeds give the same directions on every run.
        Xoroshiro128plus rng(349, 684658);
        const float Scale = 1.0f / 4294967296.0f;     // 2^-32

        for (std::size_t i = 0; i < 2048; ++i)
        {
            const float u1 = static_cast<float>(rng.rand_uint32()) * Scale;
            const float u2 = static_cast<float>(rng.rand_uint32()) * Scale;

            // Uniform on the unit sphere, y being the polar axis.
            const float y = 1.0f - (u2 + u2);
            // u2 lies in [0, 1], since the largest integers round up to 2^32 as floats. So y stays
            // in [-1, 1] and the root gets no negative number.
            const float r = std::sqrt(1.0f - y * y);
            const float phi = u1 * TwoPi<float>();
            const Vector3f v(r * std::cos(phi), y, r * std::sin(phi));

            const Vector3f d = CompressedUnitVector(v);
            const float cos_vv = dot(v, d);

            // For a small angle the cosine is about 1 - angle²/2, so this tolerance allows roughly
            // 0.0014 radians.
            EXPECT_FEQ_EPS(1.0f, cos_vv, 1.0e-6f);
        }
    }
}

// The fixed encodings of the axes and folded directions.
TEST_SUITE(Foundation_Math_CompressedUnitVector_Encodings)
{
    // The direction after encoding and decoding.
    Vector3f round_trip(const Vector3f& v)
    {
        return CompressedUnitVector(v);
    }

    TEST_CASE(RoundTrip_GivenAxes_ReturnsThemExactly)
    {
        const Vector3f Axes[] =
        {
            Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, -1.0f),
            Vector3f(1.0f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f),
            Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)
        };

        for (const Vector3f& axis : Axes)
            EXPECT_EQ(axis, round_trip(axis));
    }

    TEST_CASE(RoundTrip_GivenLowerHemisphereDirection_KeepsIt)
    {
        // The input has unit length: 0.36 + 0.64 = 1.
        EXPECT_FEQ_EPS(Vector3f(0.6f, 0.0f, -0.8f), round_trip(Vector3f(0.6f, 0.0f, -0.8f)), 1.0e-4f);
    }
}
