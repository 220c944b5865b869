/*
 * Checks the four-wide ray/triangle test against the scalar double precision one, which serves as
 * the reference. Triangles are stored lane by lane in a packet, a tester built from one ray
 * returns a mask of the lanes hit, and the numerators it leaves behind are turned into a distance
 * and barycentrics only for lanes that hit. Each comparison runs with SSE, with AVX2 where the
 * processor has it, and with the distance tested first or not. Inputs are random rays aimed where
 * rounding matters, a table of special cases, and distance limits right around a known hit.
 */
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/intersection/raytrianglemt4.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_TriangleMT4)
{
    // Four triangles with the axis as first index and the lane as second, so a row holds one
    // coordinate of all four. A row is 16 bytes, so the alignment of the array carries over to
    // each row. The fields start uninitialised: set all four lanes before use.
    struct Packet
    {
        alignas(16) float m_v0[3][4];
        alignas(16) float m_e0[3][4];
        alignas(16) float m_e1[3][4];

        // Copies the base point and both edges as TriangleMT stores them, so the packet has the
        // very floats that agrees() later widens to double.
        void set(const std::size_t lane, const TriangleMT<float>& triangle)
        {
            for (std::size_t a = 0; a < 3; ++a)
            {
                m_v0[a][lane] = triangle.m_p0[a];
                m_e0[a][lane] = triangle.m_e0[a];
                m_e1[a][lane] = triangle.m_e1[a];
            }
        }
    };

    // The SSE test (false), and the AVX2 one (true) where the processor runs it.
    std::vector<bool> instruction_sets()
    {
        // The AVX2 entry has to stay behind this check, since running such instructions on a
        // processor without them would stop the program.
        return System::can_run_avx2() ? std::vector<bool>{ false, true } : std::vector<bool>{ false };
    }

    // Turns the two run-time flags into a choice of function. The order of the tests is a template
    // argument, so each combination needs its own call. Bit i of lanes asks for lane i, and bit i
    // of the result reports a hit there.
    int intersect(
        const TriangleMT4&          tester,
        const bool                  avx2,
        const bool                  distance_first,
        const Packet&               packet,
        const int                   lanes,
        TriangleMT4::Numerators&    numerators)
    {
        return
            avx2 && distance_first ? tester.intersect_avx2<true>(packet.m_v0, packet.m_e0, packet.m_e1, lanes, numerators) :
            avx2 ? tester.intersect_avx2<false>(packet.m_v0, packet.m_e0, packet.m_e1, lanes, numerators) :
            distance_first ? tester.intersect<true>(packet.m_v0, packet.m_e0, packet.m_e1, lanes, numerators) :
            tester.intersect<false>(packet.m_v0, packet.m_e0, packet.m_e1, lanes, numerators);
    }

    // Whether the lane of the four-wide test agrees with TriangleMT<double> on the
    // triangle converted to double: the same verdict and, on a hit, the same distance
    // and barycentrics to the bit.
    bool agrees(
        const TriangleMT<float>&        triangle,
        const Ray3d&                    ray,
        const int                       hits,
        const TriangleMT4::Numerators&  numerators,
        const std::size_t               lane)
    {
        // The edges are widened from the stored floats. Recomputing them from the vertices in
        // double would skip the rounding already in the float edges and give a slightly different
        // triangle.
        TriangleMT<double> dtriangle;
        dtriangle.m_p0 = Vector3d(triangle.m_p0);
        dtriangle.m_e0 = Vector3d(triangle.m_e0);
        dtriangle.m_e1 = Vector3d(triangle.m_e1);

        double t, u, v;
        const bool hit = dtriangle.intersect(ray, t, u, v);
        // Lane 2, for example, is bit 4 of the mask.
        if (hit != ((hits & (1 << lane)) != 0))
            return false;

        // Two misses agree, and there is no distance to compare.
        if (!hit)
            return true;

        double t4, u4, v4;
        // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
        TriangleMT4::finish(numerators, lane, t4, u4, v4);
        return
            std::memcmp(&t, &t4, sizeof(t)) == 0 &&
            std::memcmp(&u, &u4, sizeof(u)) == 0 &&
            std::memcmp(&v, &v4, sizeof(v)) == 0;
    }

    // The point lies in a cube centred on the origin, with half a side of extent.
    Vector3f random_point(Xoroshiro128plus& rng, const float extent)
    {
        return Vector3f(rand_float1(rng, -extent, extent), rand_float1(rng, -extent, extent), rand_float1(rng, -extent, extent));
    }

    TEST_CASE(Intersect_GivenRaysAtEdgesAndLimits_AgreesWithTheDoublePrecisionTestOnEveryGivenLane)
    {
        Xoroshiro128plus rng;
        std::size_t disagreements = 0, hits = 0, misses = 0;

        // Remainders of i by 3, 4, 5, 7, 11 and 16 choose the settings below. They repeat after
        // 18480 rounds, so 20000 rounds reach every combination of them at least once.
        for (std::size_t i = 0; i < 20000; ++i)
        {
            // Rays aimed at a triangle's edge or vertex, exactly or nearly, from near and
            // far, with limits at or around the hit: the cases where rounding decides.
            const float extent = i % 3 == 0 ? 1.0f : i % 3 == 1 ? 1000.0f : 1.0e-3f;
            const Vector3f v0 = random_point(rng, extent);
            const Vector3f v1 = random_point(rng, extent);
            const Vector3f v2 = random_point(rng, extent);
            const TriangleMT<float> triangle(v0, v1, v2);

            // Reaches slightly past both ends of the edge, so some targets fall just off a vertex.
            const double w = rand_double1(rng, -0.01, 1.01);
            // A point on the line of an edge, the vertex v2, or a point of the parallelogram
            // spanned by both edges, about half of which lies outside the triangle.
            const Vector3d target =
                i % 4 == 0 ? Vector3d(v0) + w * (Vector3d(v1) - Vector3d(v0)) :
                i % 4 == 1 ? Vector3d(v2) :
                Vector3d(v0) + rand_double1(rng) * (Vector3d(v1) - Vector3d(v0)) + rand_double1(rng) * (Vector3d(v2) - Vector3d(v0));

            const Vector3d org = target + Vector3d(random_point(rng, 1.0f)) * (i % 5 == 0 ? 1.0e4 : 3.0 * extent);
            // Left unnormalised on purpose of the limits: the target sits at distance 1, up to
            // rounding. A tmax or tmin of 1 then falls right at the hit, and a tmax of 0.999999
            // just short of it.
            const Vector3d dir = target - org;
            const double tmax = i % 7 == 0 ? 1.0 : i % 7 == 1 ? 0.999999 : std::numeric_limits<double>::max();
            const double tmin = i % 11 == 0 ? 1.0 : 0.0;
            const Ray3d ray(org, dir, tmin, tmax);

            Packet packet;
            // One lane, changing with i, holds the triangle aimed at. The other three hold a
            // different one, so results landing in the wrong lane show up.
            for (std::size_t lane = 0; lane < 4; ++lane)
                packet.set(lane, lane == i % 4 ? triangle : TriangleMT<float>(v1, v2 + Vector3f(extent), v0));

            // Every set of lanes, those of one pair or of none included, in both orders of
            // the tests, in SSE and in AVX2.
            const int given = static_cast<int>(i % 16);
            const TriangleMT4 tester(ray);

            for (const bool avx2 : instruction_sets())
            for (const bool distance_first : { false, true })
            {
                TriangleMT4::Numerators numerators;
                const int lanes = intersect(tester, avx2, distance_first, packet, given, numerators);

                for (std::size_t lane = 0; lane < 4; ++lane)
                {
                    if ((given & (1 << lane)) == 0)
                    {
                        // A lane that wasn't asked for must never be reported as hit.
                        disagreements += (lanes & (1 << lane)) != 0 ? 1 : 0;
                        continue;
                    }

                    // Has to be the same expression as the one that filled the packet, or the
                    // reference would test another triangle.
                    const TriangleMT<float> lane_triangle = lane == i % 4 ? triangle : TriangleMT<float>(v1, v2 + Vector3f(extent), v0);
                    disagreements += agrees(lane_triangle, ray, lanes, numerators, lane) ? 0 : 1;
                    // The conditional yields one of the two counters itself, which is then
                    // incremented.
                    ++((lanes & (1 << lane)) != 0 ? hits : misses);
                }
            }
        }

        EXPECT_EQ(0, disagreements);

        // Both verdicts are exercised.
        EXPECT_GT(1000, hits);
        // The limit comes first in this macro: more than 1000 misses are required.
        EXPECT_GT(1000, misses);
    }

    TEST_CASE(Intersect_GivenEdgeCases_AgreesWithTheDoublePrecisionTest)
    {
        // With this right triangle in the plane z = 0, the x and y at which a ray crosses the
        // plane are its barycentrics.
        const TriangleMT<float> triangle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
        const double inf = std::numeric_limits<double>::infinity();
        // Comparisons with NaN are false, so the verdict depends on how a condition is phrased.
        // Both tests have to fall the same way.
        const double nan = std::numeric_limits<double>::quiet_NaN();

        // A row carries no expected result; the double precision test supplies it in agrees().
        struct Case { Ray3d m_ray; };
        const Case cases[] =
        {
            { Ray3d(Vector3d(0.5, 0.5, 1.0), Vector3d(0.0, 0.0, -1.0)) },             // through the long edge
            { Ray3d(Vector3d(0.0, 0.0, 1.0), Vector3d(0.0, 0.0, -1.0)) },             // through a vertex
            { Ray3d(Vector3d(0.25, 0.25, -1.0), Vector3d(0.0, 0.0, 1.0)) },           // back face
            { Ray3d(Vector3d(0.25, 0.25, 1.0), Vector3d(0.0, 0.0, -1.0), 1.0, 2.0) }, // at tmin
            { Ray3d(Vector3d(0.25, 0.25, 1.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0) }, // at tmax: a miss
            { Ray3d(Vector3d(0.25, 0.25, 0.0), Vector3d(1.0, 0.0, 0.0)) },            // in the plane: a miss
            { Ray3d(Vector3d(0.25, 0.25, 1.0e-30), Vector3d(0.0, 0.0, -1.0)) },       // from just above
            { Ray3d(Vector3d(0.0, 0.25, 1.0), Vector3d(0.0, 0.0, -1.0)) },            // u of 0, v not
            { Ray3d(Vector3d(0.25, 0.25, 1.0), Vector3d(0.0, 0.0, -1.0), 0.0, inf) }, // unbounded
            { Ray3d(Vector3d(0.25, 0.25, 1.0), Vector3d(nan, 0.0, -1.0)) }            // not a number
        };

        for (const Case& c : cases)
        {
            Packet packet;
            for (std::size_t lane = 0; lane < 4; ++lane)
                packet.set(lane, triangle);

            const TriangleMT4 tester(c.m_ray);

            for (const bool avx2 : instruction_sets())
            for (const bool distance_first : { false, true })
            {
                TriangleMT4::Numerators numerators;
                const int lanes = intersect(tester, avx2, distance_first, packet, 15, numerators);

                for (std::size_t lane = 0; lane < 4; ++lane)
                    EXPECT_TRUE(agrees(triangle, c.m_ray, lanes, numerators, lane));
            }
        }
    }

    TEST_CASE(HitsBefore_GivenALowerLimit_AgreesWithTheDoublePrecisionTest)
    {
        const TriangleMT<float> triangle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));

        Packet packet;
        for (std::size_t lane = 0; lane < 4; ++lane)
            packet.set(lane, triangle);

        // Front and back face, the hit at distance 0.3 (not a float), limits around it.
        const double limits[] = { 0.3, std::nextafter(0.3, 1.0), std::nextafter(0.3, 0.0), 0.2, 1.0 };

        for (const bool avx2 : instruction_sets())
        for (const double dz : { -1.0, 1.0 })
        {
            // The origin is at z = 0.3 going down or at z = -0.3 going up, so both rays meet the
            // plane at distance 0.3. Their determinants have opposite signs, and the limit test
            // must work for either.
            const Ray3d ray(Vector3d(0.25, 0.25, -0.3 * dz), Vector3d(0.0, 0.0, dz));

            TriangleMT4::Numerators numerators;
            // This ray is tested once; its numerators are then reused for all the limits below.
            EXPECT_EQ(15, intersect(TriangleMT4(ray), avx2, false, packet, 15, numerators));

            for (const double tmax : limits)
            {
                const Ray3d shorter(ray.m_org, ray.m_dir, ray.m_tmin, tmax);
                // The reference runs afresh on the shortened ray, while hits_before decides from
                // the kept determinant and distance numerator of lane 0. A limit equal to the
                // distance excludes the hit, so 0.3 and the next double above it must give
                // different answers.
                EXPECT_EQ(
                    TriangleMT<double>(Vector3d(triangle.m_p0), Vector3d(triangle.m_p0 + triangle.m_e0), Vector3d(triangle.m_p0 + triangle.m_e1)).intersect(shorter),
                    TriangleMT4::hits_before(numerators.m_det[0], numerators.m_t[0], tmax));
            }
        }
    }
}
