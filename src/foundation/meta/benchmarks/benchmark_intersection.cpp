/*
 * Times ray tests against a box and against two triangle representations, in single and double
 * precision, over 1000 rays built in advance. Every ray starts on a sphere of radius 10 and points
 * at the origin. The box fixture takes the rays as they come, while the triangle fixtures redraw
 * each ray until it gives the hit or miss needed for the wanted rate. The triangle suites share
 * one fixture and one macro of cases and differ in the triangle class. A test suite at the end
 * rebuilds these fixtures, counts hits and checks where clipped rays enter and leave the box.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/intersection/rayaabb.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/intersection/raytrianglessk.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <limits>

using namespace foundation;

namespace benchmark_intersection_impl
{
    // Random rays and vectors shared by the fixtures of the three suites below.
    template <typename T>
    struct FixtureBase
    {
        // A ray from the sphere of the given radius towards the origin.
        static void get_random_ray(
            SimdMersenneTwister&    rng,
            const T                 radius,
            Ray<T, 3>&              ray,
            RayInfo<T, 3>&          ray_info)
        {
            const T s0 = static_cast<T>(rand_double2(rng));
            const T s1 = static_cast<T>(rand_double2(rng));
            const Vector<T, 3> d = sample_sphere_uniform(Vector<T, 2>(s0, s1));

            // d has unit length, so distances along the ray are true lengths: with radius 10 the
            // ray starts at 10 * d and passes the origin at t = 10.
            ray.m_org = radius * d;
            ray.m_dir = -d;
            ray.m_tmin = T(0.0);
            ray.m_tmax = std::numeric_limits<T>::max();
            ray_info = RayInfo<T, 3>(ray);
        }

        // Components in [low, high], both ends reachable.
        template <std::size_t N>
        static Vector<T, N> get_random_vector(SimdMersenneTwister& rng, const T low, const T high)
        {
            Vector<T, N> v;

            for (std::size_t i = 0; i < N; ++i)
            {
                const double u = rand_double1(rng);
                // With low = -1 and high = 1, u = 0.25 gives -0.75 + 0.25 = -0.5. The blend is
                // done in double for either T, so float and double fixtures draw the same vectors
                // up to rounding.
                v[i] = static_cast<T>((1.0 - u) * static_cast<double>(low) + u * static_cast<double>(high));
            }

            return v;
        }
    };

    // One triangle and 1000 rays, of which the share H in percent hits the triangle.
    template <typename TriangleType, typename T, int H>
    struct RayTriangleFixture
      : public FixtureBase<T>
    {
        TriangleType    m_triangle;
        Ray<T, 3>       m_rays[1000];
        // Parity of the hits so far: a hit flips it and a miss keeps it, which gives every call's
        // result a use.
        bool            m_hit;
        T               m_t;
        T               m_u;
        T               m_v;

        RayTriangleFixture()
          : m_hit(false)
        {
            // The fixed seed gives every triangle fixture the same triangle, up to the precision
            // of T, and the same sequence of candidate rays; which of them are kept depends on H
            // and on the triangle test.
            SimdMersenneTwister rng(5489);

            // The base class depends on T, so its members need the FixtureBase<T>:: prefix to be
            // found, and the template keyword lets <3> parse as an argument list. Separate
            // statements fix the order of the draws.
            const Vector<T, 3> p0 = FixtureBase<T>::template get_random_vector<3>(rng, T(-1.0), T(1.0));
            const Vector<T, 3> p1 = FixtureBase<T>::template get_random_vector<3>(rng, T(-1.0), T(1.0));
            const Vector<T, 3> p2 = FixtureBase<T>::template get_random_vector<3>(rng, T(-1.0), T(1.0));
            m_triangle = TriangleType(p0, p1, p2);

            std::size_t hit_count = 0;

            for (std::size_t i = 0; i < 1000; ++i)
            {
                // Share of hits among the i rays placed so far, with ray 0 handled apart to avoid
                // 0 / 0. For H = 33, ray 0 must hit (0 < 33), rays 1 to 3 must miss (100, 50 and
                // 33.3), and ray 4 must hit again (25).
                const double hit_rate = i == 0 ? 0.0 : 100.0 * static_cast<double>(hit_count) / static_cast<double>(i);
                const bool must_hit = hit_rate < static_cast<double>(H);

                RayInfo<T, 3> ray_info;
                // Redraws until the ray behaves as wanted, which needs a triangle that some rays
                // hit and others miss. The vertices come from the seed, so a new seed has to keep
                // that true or the loop would not end.
                do
                {
                    FixtureBase<T>::get_random_ray(rng, T(10.0), m_rays[i], ray_info);
                } while (m_triangle.intersect(m_rays[i]) != must_hit);

                if (must_hit)
                    ++hit_count;
            }
        }

        void intersect()
        {
            for (std::size_t i = 0; i < 1000; ++i)
                m_hit ^= m_triangle.intersect(m_rays[i], m_t, m_u, m_v);
        }
    };
}

BENCHMARK_SUITE(Foundation_Math_Intersection_RayAABB)
{
    // 1000 rays through the centre of the box, so all of them hit it.
    template <typename T>
    struct Fixture
      : public benchmark_intersection_impl::FixtureBase<T>
    {
        AABB<T, 3>      m_bbox;
        Ray<T, 3>       m_rays[1000];
        // Filled together with m_rays and indexed alike: entry i belongs to ray i.
        RayInfo<T, 3>   m_ray_infos[1000];
        bool            m_hit;
        T               m_distance;
        Vector<T, 3>    m_normal;

        Fixture()
          : m_bbox(Vector<T, 3>(T(-1.0)), Vector<T, 3>(T(1.0)))
          , m_hit(false)
        {
            SimdMersenneTwister rng(5489);

            for (std::size_t i = 0; i < 1000; ++i)
                this->get_random_ray(rng, T(10.0), m_rays[i], m_ray_infos[i]);
        }

        void intersect()
        {
            // The foundation:: prefix is required: inside this struct a plain intersect names the
            // member function, which takes no arguments.
            for (std::size_t i = 0; i < 1000; ++i)
                m_hit ^= foundation::intersect(m_rays[i], m_ray_infos[i], m_bbox);
        }

        void intersect_return_tmin_and_normal()
        {
            for (std::size_t i = 0; i < 1000; ++i)
                m_hit ^= foundation::intersect(m_rays[i], m_ray_infos[i], m_bbox, m_distance, m_normal);
        }

        void clip()
        {
            for (std::size_t i = 0; i < 1000; ++i)
            {
                // Clipping narrows the interval of the ray in place, so it is opened again before
                // each call; otherwise a second run would start from rays already cut to the box.
                // These are the values the ray had when its RayInfo was made.
                m_rays[i].m_tmin = T(0.0);
                m_rays[i].m_tmax = std::numeric_limits<T>::max();
                m_hit ^= foundation::clip(m_rays[i], m_ray_infos[i], m_bbox);
            }
        }
    };

    BENCHMARK_CASE_F(Intersect_SinglePrecision, Fixture<float>)
    {
        intersect();
    }

    BENCHMARK_CASE_F(Intersect_DoublePrecision, Fixture<double>)
    {
        intersect();
    }

    BENCHMARK_CASE_F(Intersect_ReturnTMinAndNormal_SinglePrecision, Fixture<float>)
    {
        intersect_return_tmin_and_normal();
    }

    BENCHMARK_CASE_F(Intersect_ReturnTMinAndNormal_DoublePrecision, Fixture<double>)
    {
        intersect_return_tmin_and_normal();
    }

    BENCHMARK_CASE_F(Clip_SinglePrecision, Fixture<float>)
    {
        clip();
    }

    BENCHMARK_CASE_F(Clip_DoublePrecision, Fixture<double>)
    {
        clip();
    }
}

// The cases of both triangle forms, over the suite's Fixture<T, H>.
#define FOUNDATION_RAY_TRIANGLE_BENCHMARK_CASES                                         \
    BENCHMARK_CASE_F(Intersect_SinglePrecision_HitRateIs0Percent, Fixture<float, 0>)    \
    {                                                                                   \
        intersect();                                                                    \
    }                                                                                   \
                                                                                        \
    BENCHMARK_CASE_F(Intersect_SinglePrecision_HitRateIs33Percents, Fixture<float, 33>) \
    {                                                                                   \
        intersect();                                                                    \
    }                                                                                   \
                                                                                        \
    BENCHMARK_CASE_F(Intersect_SinglePrecision_HitRateIs66Percents, Fixture<float, 66>) \
    {                                                                                   \
        intersect();                                                                    \
    }                                                                                   \
                                                                                        \
    BENCHMARK_CASE_F(Intersect_SinglePrecision_HitRateIs100Percents, Fixture<float, 100>) \
    {                                                                                   \
        intersect();                                                                    \
    }                                                                                   \
                                                                                        \
    BENCHMARK_CASE_F(Intersect_DoublePrecision_HitRateIs0Percent, Fixture<double, 0>)   \
    {                                                                                   \
        intersect();                                                                    \
    }                                                                                   \
                                                                                        \
    BENCHMARK_CASE_F(Intersect_DoublePrecision_HitRateIs33Percents, Fixture<double, 33>) \
    {                                                                                   \
        intersect();                                                                    \
    }                                                                                   \
                                                                                        \
    BENCHMARK_CASE_F(Intersect_DoublePrecision_HitRateIs66Percents, Fixture<double, 66>) \
    {                                                                                   \
        intersect();                                                                    \
    }                                                                                   \
                                                                                        \
    BENCHMARK_CASE_F(Intersect_DoublePrecision_HitRateIs100Percents, Fixture<double, 100>) \
    {                                                                                   \
        intersect();                                                                    \
    }

BENCHMARK_SUITE(Foundation_Math_Intersection_RayTriangleMT)
{
    // Binds the triangle class and leaves T and H open, the two-parameter form that the shared
    // cases and get_hit_counts expect.
    template <typename T, int H>
    struct Fixture
      : public benchmark_intersection_impl::RayTriangleFixture<TriangleMT<T>, T, H>
    {
    };

    // Has to come after Fixture, because the macro text names it; expanded inside this suite, the
    // name finds the suite's own struct.
    FOUNDATION_RAY_TRIANGLE_BENCHMARK_CASES
}

BENCHMARK_SUITE(Foundation_Math_Intersection_RayTriangleSSK)
{
    template <typename T, int H>
    struct Fixture
      : public benchmark_intersection_impl::RayTriangleFixture<TriangleSSK<T>, T, H>
    {
    };

    FOUNDATION_RAY_TRIANGLE_BENCHMARK_CASES
}

#undef FOUNDATION_RAY_TRIANGLE_BENCHMARK_CASES

// The fixtures hold the rays their cases are meant to time.
TEST_SUITE(Foundation_Math_Intersection_BenchmarkFixtures)
{
    // Repeats the hit-or-miss test by which the fixture accepted its rays, so the count must match
    // the fixture's own bookkeeping exactly.
    template <typename Fixture>
    std::size_t count_hits(const Fixture& fixture)
    {
        std::size_t hits = 0;

        for (std::size_t i = 0; i < 1000; ++i)
            hits += fixture.m_triangle.intersect(fixture.m_rays[i]) ? 1 : 0;

        return hits;
    }

    // The hitting rays of the fixtures at 0, 33, 66 and 100 percent, in single then double precision.
    template <template <typename, int> class Fixture>
    void get_hit_counts(std::size_t counts[8])
    {
        // Each fixture is a temporary that ends with its statement, so one set of rays exists at a
        // time. The array parameter is really a pointer, and the caller must supply all 8 entries.
        counts[0] = count_hits(Fixture<float, 0>());
        counts[1] = count_hits(Fixture<float, 33>());
        counts[2] = count_hits(Fixture<float, 66>());
        counts[3] = count_hits(Fixture<float, 100>());
        counts[4] = count_hits(Fixture<double, 0>());
        counts[5] = count_hits(Fixture<double, 33>());
        counts[6] = count_hits(Fixture<double, 66>());
        counts[7] = count_hits(Fixture<double, 100>());
    }

    // A hit is asked for whenever the share so far is below H, which ends at 330 and 660 of 1000.
    // At H = 100 the second ray sees a share of 100, not below 100, and must miss; after that the
    // share stays under 100, leaving 999 hits.
    const std::size_t ExpectedHitCounts[8] = { 0, 330, 660, 999, 0, 330, 660, 999 };

    TEST_CASE(RayTriangleMTFixtures_HoldTheirShareOfHittingRays)
    {
        std::size_t counts[8];
        // The suite's name is part of this qualified name, so renaming the benchmark suite means
        // changing this line too.
        get_hit_counts<BenchmarkSuiteFoundation_Math_Intersection_RayTriangleMT::Fixture>(counts);
        EXPECT_ARRAY_EQ(ExpectedHitCounts, counts);

        // At the full rate the second ray is the one that misses.
        const BenchmarkSuiteFoundation_Math_Intersection_RayTriangleMT::Fixture<double, 100> full;
        EXPECT_TRUE(full.m_triangle.intersect(full.m_rays[0]));
        EXPECT_FALSE(full.m_triangle.intersect(full.m_rays[1]));
    }

    TEST_CASE(RayTriangleSSKFixtures_HoldTheirShareOfHittingRays)
    {
        std::size_t counts[8];
        get_hit_counts<BenchmarkSuiteFoundation_Math_Intersection_RayTriangleSSK::Fixture>(counts);
        EXPECT_ARRAY_EQ(ExpectedHitCounts, counts);
    }

    // Every ray passes through the centre of the box: it enters between 10 - sqrt(3) and 9.
    TEST_CASE(RayAABBFixture_AllRaysHitTheBox)
    {
        // The benchmark case inherits the members of its fixture, so its clipped rays can be
        // inspected here after one run.
        BenchmarkSuiteFoundation_Math_Intersection_RayAABB::BenchmarkCaseClip_DoublePrecision clip_case;
        clip_case.run();

        std::size_t rays_clipped_into_box = 0;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            const Ray3d& ray = clip_case.m_rays[i];
            // A ray along an axis is inside the box from 10 - 1 = 9 to 11, and one along a
            // diagonal from about 8.268 to 11.732; other directions fall between. A ray left
            // unclipped, from 0 to the largest double, would not be counted.
            if (ray.m_tmin >= 10.0 - std::sqrt(3.0) && ray.m_tmin <= 9.0 &&
                ray.m_tmax >= 11.0 && ray.m_tmax <= 10.0 + std::sqrt(3.0))
                ++rays_clipped_into_box;
        }

        EXPECT_EQ(1000u, rays_clipped_into_box);
        // 1000 hits flip m_hit an even number of times, back to false. An even number of misses
        // would leave the same value, so the count above is the stronger check.
        EXPECT_FALSE(clip_case.m_hit);
    }
}
