/*
 * Times nearest, linear and quadratic lookups in one grid of 32 x 32 x 32 voxels with four float
 * channels. The fixture fills the grid and then picks 64 points, and each case passes its lookup
 * method to look_up(), which runs it over those same points.
 */
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/vector.h"
#include "foundation/math/voxel/voxelgrid.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_VoxelGrid3)
{
    typedef VoxelGrid3<float, double> VoxelGridType;

    // Most of the lookup points lie beyond the unit cube and are clamped to its far
    // corner, faces and edges.
    struct Fixture
    {
        VoxelGridType   m_grid;
        Vector3d        m_points[64];
        // One sum per channel; the size matches the channel count given to m_grid.
        float           m_result[4];

        Fixture()
          : m_grid(32, 32, 32, 4)
        {
            // The fixed seed gives each fixture the same grid and points. The points are drawn
            // after the voxels, so changing the fill also moves the points.
            SimdMersenneTwister rng(5489);

            // In storage order: channels interleaved, then x, y and z.
            for (std::size_t z = 0; z < 32; ++z)
            {
                for (std::size_t y = 0; y < 32; ++y)
                {
                    for (std::size_t x = 0; x < 32; ++x)
                    {
                        float* values = m_grid.voxel(x, y, z);
                        for (std::size_t c = 0; c < 4; ++c)
                            values[c] = static_cast<float>(rng.rand_uint32()) * (1.0f / 4294967296.0f);
                    }
                }
            }

            for (std::size_t i = 0; i < 64; ++i)
            {
                m_points[i].x = rand_double1(rng) * static_cast<double>(m_grid.get_xres());
                m_points[i].y = rand_double1(rng) * static_cast<double>(m_grid.get_yres());
                m_points[i].z = rand_double1(rng) * static_cast<double>(m_grid.get_zres());
            }

            for (std::size_t c = 0; c < 4; ++c)
                m_result[c] = 0.0f;
        }

        // Takes a pointer to member function, so that one loop serves the three cases and they
        // differ only in the method called.
        template <typename Lookup>
        void look_up(const Lookup& lookup)
        {
            for (std::size_t i = 0; i < 64; ++i)
            {
                // Left unset, as the lookup writes the four channels before they are added up.
                float values[4];
                (m_grid.*lookup)(m_points[i], values);

                for (std::size_t c = 0; c < 4; ++c)
                    m_result[c] += values[c];
            }
        }
    };

    BENCHMARK_CASE_F(NearestLookup, Fixture)
    {
        look_up(&VoxelGridType::nearest_lookup);
    }

    BENCHMARK_CASE_F(LinearLookup, Fixture)
    {
        look_up(&VoxelGridType::linear_lookup);
    }

    BENCHMARK_CASE_F(QuadraticLookup, Fixture)
    {
        look_up(&VoxelGridType::quadratic_lookup);
    }
}
