/*
 * Times two ways of building an orthonormal basis around a unit normal, Basis3::build() and a
 * branching construction written out in the fixture, in single and double precision. The fixture's
 * constructor fills the normals from a fixed seed, so both builds read the same input, and both
 * write their result to the same m_bases array. The test suite at the end drives the same fixture:
 * it checks the normals, runs a build twice to compare the bytes, then checks the bases that the
 * second run left behind. A build therefore has to be checked before the other one runs and
 * overwrites its bases.
 */
#include "foundation/math/basis.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Basis)
{
    const std::size_t N = 100000;

    // A draw scaled to [0, 1]; 2^-32 is the single-precision number nearest to 1 / (2^32 - 1).
    inline float to_unit(const std::uint32_t draw, float)
    {
        // The largest draw, 4294967295, rounds up to 4294967296 when cast to float, so the product
        // is exactly 1 and never above it.
        return static_cast<float>(draw) * (1.0f / 4294967296.0f);
    }

    // The unnamed second parameter only selects the overload by its type. A double holds a 32-bit
    // draw exactly, so the scale here can be 1 / (2^32 - 1) itself.
    inline double to_unit(const std::uint32_t draw, double)
    {
        return static_cast<double>(draw) * (1.0 / 4294967295.0);
    }

    template <typename T>
    struct BuildFixture
    {
        Vector<T, 3>    m_normals[N];
        Basis3<T>       m_bases[N];

        BuildFixture()
        {
            SimdMersenneTwister rng(5489);

            for (std::size_t i = 0; i < N; ++i)
            {
                // The three draws are separate statements, which fixes their order; as arguments
                // of one call they could be evaluated in any order and give other normals with
                // another compiler.
                const T x = to_unit(rng.rand_uint32(), T());
                const T y = to_unit(rng.rand_uint32(), T());
                const T z = to_unit(rng.rand_uint32(), T());
                m_normals[i] = Vector<T, 3>(x, y, z) * (T(1.0) / std::sqrt(x * x + y * y + z * z));
            }
        }

        void branchless_build()
        {
            for (std::size_t i = 0; i < N; ++i)
                m_bases[i].build(m_normals[i]);
        }

        void original_build()
        {
            for (std::size_t i = 0; i < N; ++i)
            {
                // The component of n with the smallest magnitude is replaced by zero, and the
                // other two are swapped with one sign changed, which makes t perpendicular to n.
                // For n = (0.6, 0, 0.8), y is the smallest, so t = (-0.8, 0, 0.6) and dot(t, n) =
                // -0.48 + 0.48 = 0.
                const Vector<T, 3>& n = m_normals[i];

                Vector<T, 3> t;
                if (std::abs(n.y) > std::abs(n.x))
                    t = std::abs(n.x) < std::abs(n.z) ? Vector<T, 3>(T(0.0), -n.z, n.y) : Vector<T, 3>(-n.y, n.x, T(0.0));
                else t = std::abs(n.y) < std::abs(n.z) ? Vector<T, 3>(-n.z, T(0.0), n.x) : Vector<T, 3>(-n.y, n.x, T(0.0));

                // The two components kept are the larger ones, so dot(t, t) is at least about 2/3
                // for a unit normal and the division stays well away from zero.
                const Vector<T, 3> u = t * (T(1.0) / std::sqrt(dot(t, t)));
                // u and n are perpendicular unit vectors, so v needs no normalization. The operand
                // order sets the handedness that the tests expect, cross(u, v) = -n.
                const Vector<T, 3> v = cross(u, n);

                m_bases[i] = Basis3<T>(n, u, v);
            }
        }
    };

    BENCHMARK_CASE_F(BranchlessBuild_SinglePrecision, BuildFixture<float>)
    {
        branchless_build();
    }

    BENCHMARK_CASE_F(OriginalBuild_SinglePrecision, BuildFixture<float>)
    {
        original_build();
    }

    BENCHMARK_CASE_F(BranchlessBuild_DoublePrecision, BuildFixture<double>)
    {
        branchless_build();
    }

    BENCHMARK_CASE_F(OriginalBuild_DoublePrecision, BuildFixture<double>)
    {
        original_build();
    }
}

// The fixture and both builds, checked where they are defined.
TEST_SUITE(Foundation_Math_Basis_BenchmarkFixture)
{
    using BenchmarkSuiteFoundation_Math_Basis::BuildFixture;
    using BenchmarkSuiteFoundation_Math_Basis::N;

    template <typename T>
    bool all_normals_in_first_octant(const BuildFixture<T>& fixture)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            const Vector<T, 3>& n = fixture.m_normals[i];
            if (n.x < T(0.0) || n.y < T(0.0) || n.z < T(0.0))
                return false;
        }

        return true;
    }

    // Orthonormal within the given tolerance, with u x v = -n.
    template <typename T>
    bool all_bases_orthonormal(const BuildFixture<T>& fixture, const T eps)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            const Basis3<T>& b = fixture.m_bases[i];
            const Vector<T, 3>& n = b.get_normal();
            const Vector<T, 3>& u = b.get_tangent_u();
            const Vector<T, 3>& v = b.get_tangent_v();

            // The first two terms bound the error of the squared lengths, which is about twice the
            // error of the lengths themselves.
            if (std::abs(dot(u, u) - T(1.0)) > eps || std::abs(dot(v, v) - T(1.0)) > eps ||
                std::abs(dot(u, n)) > eps || std::abs(dot(v, n)) > eps || std::abs(dot(u, v)) > eps)
                return false;

            // A basis of the opposite handedness passes the checks above but gives w = 2n here,
            // with a squared length of 4. The tolerance applies to the squared length, so 1.0e-5
            // admits a w about 0.003 long.
            const Vector<T, 3> w = cross(u, v) + n;
            if (dot(w, w) > eps)
                return false;
        }

        return true;
    }

    // Takes the build as a member pointer so that one check serves both. The bases of the second
    // run stay in m_bases for the orthonormality check that follows.
    template <typename T>
    bool builds_are_repeatable(BuildFixture<T>& fixture, void (BuildFixture<T>::*build)())
    {
        (fixture.*build)();
        std::unique_ptr<Basis3<T>[]> first(new Basis3<T>[N]);
        std::memcpy(first.get(), fixture.m_bases, sizeof(fixture.m_bases));

        (fixture.*build)();
        // The bytes are compared, not the values, so even +0 against -0 counts as a difference.
        return std::memcmp(first.get(), fixture.m_bases, sizeof(fixture.m_bases)) == 0;
    }

    TEST_CASE(SinglePrecisionFixture_BuildsOrthonormalBases)
    {
        // The fixture holds two arrays of N elements by value, too large for a typical stack, so
        // it goes on the heap.
        std::unique_ptr<BuildFixture<float>> fixture(new BuildFixture<float>());

        EXPECT_TRUE(all_normals_in_first_octant(*fixture));

        EXPECT_TRUE(builds_are_repeatable(*fixture, &BuildFixture<float>::branchless_build));
        EXPECT_TRUE(all_bases_orthonormal(*fixture, 1.0e-5f));

        EXPECT_TRUE(builds_are_repeatable(*fixture, &BuildFixture<float>::original_build));
        EXPECT_TRUE(all_bases_orthonormal(*fixture, 1.0e-5f));
    }

    TEST_CASE(DoublePrecisionFixture_BuildsOrthonormalBases)
    {
        std::unique_ptr<BuildFixture<double>> fixture(new BuildFixture<double>());

        EXPECT_TRUE(all_normals_in_first_octant(*fixture));

        EXPECT_TRUE(builds_are_repeatable(*fixture, &BuildFixture<double>::branchless_build));
        EXPECT_TRUE(all_bases_orthonormal(*fixture, 1.0e-12));

        EXPECT_TRUE(builds_are_repeatable(*fixture, &BuildFixture<double>::original_build));
        EXPECT_TRUE(all_bases_orthonormal(*fixture, 1.0e-12));
    }
}
