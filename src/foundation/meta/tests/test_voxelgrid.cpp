/*
 * Checks the nearest, linear and quadratic lookups of VoxelGrid3 inside, on the border of and
 * outside the unit cube. Points run from 0 to 1 along each axis whatever the grid's resolution,
 * and a lookup writes one float per channel into an array owned by the caller. The first suite
 * shares a fixture grid whose expected values can be worked out one axis at a time; its slice and
 * exploration cases write images for viewing and check no values. The second suite covers axes
 * with a single layer, grids without channels and NaN coordinates.
 */
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/vector.h"
#include "foundation/math/voxel/voxelgrid.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>
#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Math_VoxelGrid3)
{
    typedef VoxelGrid3<float, double> VoxelGridType;

    // Supplies a grid of 3 x 3 x 3 voxels with four channels. Channels 0 to 2 each depend on one
    // axis only, so a lookup that mixes up its axes shows in the wrong channel.
    struct Fixture
    {
        // Selects the lookup that dump_constant_z_slice runs for each pixel.
        enum Interpolator
        {
            Nearest = 0,
            Linear = 1,
            Quadratic = 2
        };

        VoxelGridType m_grid;

        // Each channel, seen along its own axis, is 0, 1, 0; the fourth is 1 everywhere.
        Fixture()
          : m_grid(3, 3, 3, 4)
        {
            for (std::size_t z = 0; z < 3; ++z)
            {
                for (std::size_t y = 0; y < 3; ++y)
                {
                    for (std::size_t x = 0; x < 3; ++x)
                    {
                        // Points to the four consecutive channel values of this voxel, which are
                        // written in place.
                        float* values = m_grid.voxel(x, y, z);
                        values[0] = x == 1 ? 1.0f : 0.0f;
                        values[1] = y == 1 ? 1.0f : 0.0f;
                        values[2] = z == 1 ? 1.0f : 0.0f;
                        // A constant channel stays 1 only if the interpolation weights sum to 1,
                        // which is why the lookup checks expect 1 in the last place, even outside
                        // the grid.
                        values[3] = 1.0f;
                    }
                }
            }
        }

        // Samples the grid at a fixed z over the full x and y range, shows the first three
        // channels as red, green and blue, and writes the picture to filename.
        void dump_constant_z_slice(const char* filename, const Interpolator interpolator, const double z) const
        {
            Image image = image_test::make_rgb_image(512, 512);

            for (std::size_t y = 0; y < 512; ++y)
            {
                for (std::size_t x = 0; x < 512; ++x)
                {
                    // Dividing by 511.0 maps pixels 0 to 511 onto 0 to 1 with both ends included;
                    // the floating-point divisor also avoids an integer division.
                    const Vector3d point(x / 511.0, y / 511.0, z);

                    // Must hold as many floats as the grid has channels, although the fourth is
                    // not drawn.
                    float values[4];
                    switch (interpolator)
                    {
                      case Nearest: m_grid.nearest_lookup(point, values); break;
                      case Linear: m_grid.linear_lookup(point, values); break;
                      case Quadratic: m_grid.quadratic_lookup(point, values); break;
                    }

                    // Clamping keeps each colour component between 0 and 1 before it is stored.
                    const Color3f color(
                        std::min(std::max(values[0], 0.0f), 1.0f),
                        std::min(std::max(values[1], 0.0f), 1.0f),
                        std::min(std::max(values[2], 0.0f), 1.0f));

                    image_test::set_pixel(image, x, y, color);
                }
            }

            image_test::write_image(image, filename);
        }
    };

    // One lookup, then one check per channel.
#define CHECK_LOOKUP(lookup, point, expected0, expected1, expected2, expected3)        \
    float values[4];                                                                    \
    m_grid.lookup(point, values);                                                       \
    EXPECT_FEQ(expected0, values[0]);                                                   \
    EXPECT_FEQ(expected1, values[1]);                                                   \
    EXPECT_FEQ(expected2, values[2]);                                                   \
    EXPECT_FEQ(expected3, values[3])

    TEST_CASE_F(NearestLookup_AtOrigin, Fixture)
    {
        // CHECK_LOOKUP declares the array values itself, so it can be used only once per scope. It
        // leaves out the last semicolon for the caller to add.
        CHECK_LOOKUP(nearest_lookup, Vector3d(0.0, 0.0, 0.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(NearestLookup_AtCenter, Fixture)
    {
        // The middle of three voxels lies at 0.5 on each axis, where the first three channels hold
        // their 1.
        CHECK_LOOKUP(nearest_lookup, Vector3d(0.5, 0.5, 0.5), 1.0f, 1.0f, 1.0f, 1.0f);
    }

    TEST_CASE_F(NearestLookup_AtExtremity, Fixture)
    {
        CHECK_LOOKUP(nearest_lookup, Vector3d(1.0, 1.0, 1.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(NearestLookup_BeyondOrigin, Fixture)
    {
        // Coordinates below 0 are held at the border, so the result equals the one at the origin.
        CHECK_LOOKUP(nearest_lookup, Vector3d(-1.0, -1.0, -1.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(NearestLookup_BeyondExtremity, Fixture)
    {
        // Likewise, coordinates above 1 give the same values as the far corner.
        CHECK_LOOKUP(nearest_lookup, Vector3d(2.0, 2.0, 2.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(NearestLookup_Slice, Fixture)
    {
        // Passes as long as the image gets written; the path is relative to the working directory.
        dump_constant_z_slice("unit tests/outputs/test_voxelgrid_nearest_lookup_slice.png", Nearest, 0.5);
    }

    TEST_CASE_F(LinearLookup_AtOrigin, Fixture)
    {
        CHECK_LOOKUP(linear_lookup, Vector3d(0.0, 0.0, 0.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(LinearLookup_HalfwayToCenter, Fixture)
    {
        // With three voxels, 0.25 lies halfway between voxels 0 and 1, so each of the first three
        // channels averages 0 and 1.
        CHECK_LOOKUP(linear_lookup, Vector3d(0.25, 0.25, 0.25), 0.5f, 0.5f, 0.5f, 1.0f);
    }

    TEST_CASE_F(LinearLookup_AtCenter, Fixture)
    {
        CHECK_LOOKUP(linear_lookup, Vector3d(0.5, 0.5, 0.5), 1.0f, 1.0f, 1.0f, 1.0f);
    }

    TEST_CASE_F(LinearLookup_AtExtremity, Fixture)
    {
        CHECK_LOOKUP(linear_lookup, Vector3d(1.0, 1.0, 1.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(LinearLookup_BeyondOrigin, Fixture)
    {
        CHECK_LOOKUP(linear_lookup, Vector3d(-1.0, -1.0, -1.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(LinearLookup_BeyondExtremity, Fixture)
    {
        CHECK_LOOKUP(linear_lookup, Vector3d(2.0, 2.0, 2.0), 0.0f, 0.0f, 0.0f, 1.0f);
    }

    TEST_CASE_F(LinearLookup_Slice, Fixture)
    {
        dump_constant_z_slice("unit tests/outputs/test_voxelgrid_linear_lookup_slice.png", Linear, 0.5);
    }

    TEST_CASE_F(QuadraticLookup_AtOrigin, Fixture)
    {
        // Quadratic weights on a voxel centre are 0.125, 0.75 and 0.125. At the border the missing
        // neighbour repeats the edge voxel, so only the 0.125 of the inner voxel contributes.
        CHECK_LOOKUP(quadratic_lookup, Vector3d(0.0, 0.0, 0.0), 0.125f, 0.125f, 0.125f, 1.0f);
    }

    TEST_CASE_F(QuadraticLookup_HalfwayToCenter, Fixture)
    {
        // Halfway between two voxels the weights become 0.5, 0.5 and 0, the same result as the
        // linear lookup.
        CHECK_LOOKUP(quadratic_lookup, Vector3d(0.25, 0.25, 0.25), 0.5f, 0.5f, 0.5f, 1.0f);
    }

    TEST_CASE_F(QuadraticLookup_AtCenter, Fixture)
    {
        // The filter smooths instead of passing through the samples: the centre voxel counts for
        // 0.75 and its two neighbours hold 0.
        CHECK_LOOKUP(quadratic_lookup, Vector3d(0.5, 0.5, 0.5), 0.75f, 0.75f, 0.75f, 1.0f);
    }

    TEST_CASE_F(QuadraticLookup_AtExtremity, Fixture)
    {
        CHECK_LOOKUP(quadratic_lookup, Vector3d(1.0, 1.0, 1.0), 0.125f, 0.125f, 0.125f, 1.0f);
    }

    TEST_CASE_F(QuadraticLookup_BeyondOrigin, Fixture)
    {
        CHECK_LOOKUP(quadratic_lookup, Vector3d(-1.0, -1.0, -1.0), 0.125f, 0.125f, 0.125f, 1.0f);
    }

    TEST_CASE_F(QuadraticLookup_BeyondExtremity, Fixture)
    {
        // Far outside, the result is still the border value 0.125, not an extrapolation.
        CHECK_LOOKUP(quadratic_lookup, Vector3d(2.0, 2.0, 2.0), 0.125f, 0.125f, 0.125f, 1.0f);
    }

    TEST_CASE_F(QuadraticLookup_Slice, Fixture)
    {
        dump_constant_z_slice("unit tests/outputs/test_voxelgrid_quadratic_lookup_slice.png", Quadratic, 0.5);
    }

#undef CHECK_LOOKUP

    // A checkerboard, white at (0, 0).
    Image create_test_image(const std::size_t width, const std::size_t height)
    {
        Image image = image_test::make_rgb_image(width, height);

        for (std::size_t y = 0; y < height; ++y)
        {
            for (std::size_t x = 0; x < width; ++x)
            {
                // An even sum of coordinates is white, so neighbours along a row or column always
                // differ.
                const float v = (x + y) % 2 == 0 ? 1.0f : 0.0f;
                image_test::set_pixel(image, x, y, Color3f(v, v, v));
            }
        }

        return image;
    }

    // Enlarges a 3 x 2 checkerboard to 96 x 64 with hand-written bilinear filtering and writes
    // both images, without using the voxel grid.
    TEST_CASE(BilinearFiltering_Exploration)
    {
        const Image source = create_test_image(3, 2);
        Image target = image_test::make_rgb_image(96, 64);

        for (std::size_t y = 0; y < 64; ++y)
        {
            for (std::size_t x = 0; x < 96; ++x)
            {
                // Maps columns 0 to 95 onto source columns 0 to 2, ends included. For example, x =
                // 19 gives 0.4, which is 40 percent of the way from column 0 to column 1.
                const float fx = (static_cast<float>(x) / 95.0f) * 2.0f;
                const float fy = static_cast<float>(y) / 63.0f;

                const std::size_t ix0 = static_cast<std::size_t>(fx);
                // At x = 95, ix0 is already 2, so the right neighbour is held at the last column.
                // The explicit template argument is needed because the literal 2 is an int.
                const std::size_t ix1 = std::min<std::size_t>(ix0 + 1, 2);
                const std::size_t iy0 = static_cast<std::size_t>(fy);
                const std::size_t iy1 = std::min<std::size_t>(iy0 + 1, 1);
                const float tx = fx - static_cast<float>(ix0);
                const float ty = fy - static_cast<float>(iy0);

                Color3f c00, c10, c01, c11;
                source.get_pixel(ix0, iy0, c00);
                source.get_pixel(ix1, iy0, c10);
                source.get_pixel(ix0, iy1, c01);
                source.get_pixel(ix1, iy1, c11);

                // The four weights sum to 1. With x = 19 and y = 0 the white c00 counts for 0.6
                // and the black c10 for 0.4, giving a grey of 0.6.
                const Color3f c =
                    c00 * (1.0f - tx) * (1.0f - ty) +
                    c10 * tx * (1.0f - ty) +
                    c01 * (1.0f - tx) * ty +
                    c11 * tx * ty;

                image_test::set_pixel(target, x, y, c);
            }
        }

        image_test::write_image(source, "unit tests/outputs/test_voxelgrid_bilinear_filtering_exploration_source.png");
        image_test::write_image(target, "unit tests/outputs/test_voxelgrid_bilinear_filtering_exploration_target.png");
    }
}

TEST_SUITE(Foundation_Math_VoxelGrid3_Borders)
{
    typedef VoxelGrid3<float, double> VoxelGridType;

    TEST_CASE(Lookups_GivenSingleLayerAxis_UseThatLayer)
    {
        // 2 x 1 x 1 voxels: x is 0 then 10; y and z have one layer.
        VoxelGridType grid(2, 1, 1, 1);
        // Only this voxel is set; the expected values rely on the other one starting at zero.
        grid.voxel(1, 0, 0)[0] = 10.0f;

        // The rows combine positions along x with arbitrary y and z, which must not matter with
        // one layer. In the last row, x = 0.75 lies a quarter step before voxel 1: the quadratic
        // weights are 0.28125 for voxel 0, 0.6875 for voxel 1 and 0.03125 for the repeated edge,
        // so the result is 10 * 0.71875 = 7.1875. In the second row the nearest lookup resolves
        // the tie at 0.5 to the upper voxel.
        const struct { Vector3d m_point; float m_nearest, m_linear, m_quadratic; } Rows[] =
        {
            { Vector3d(0.0, 0.0, 0.0), 0.0f, 0.0f, 1.25f },
            { Vector3d(0.5, 0.7, 0.2), 10.0f, 5.0f, 5.0f },
            { Vector3d(1.0, 1.0, 1.0), 10.0f, 10.0f, 8.75f },
            { Vector3d(0.75, -3.0, 9.0), 10.0f, 7.5f, 7.1875f }
        };

        for (const auto& row : Rows)
        {
            // One float is enough because the grid has a single channel; each lookup overwrites it
            // before it is checked.
            float value;
            grid.nearest_lookup(row.m_point, &value);
            EXPECT_FEQ(row.m_nearest, value);
            grid.linear_lookup(row.m_point, &value);
            EXPECT_FEQ(row.m_linear, value);
            grid.quadratic_lookup(row.m_point, &value);
            EXPECT_FEQ(row.m_quadratic, value);
        }
    }

    TEST_CASE(Lookups_GivenZeroChannels_WriteNothing)
    {
        const VoxelGridType grid(2, 2, 2, 0);
        // A sentinel: with no channels to write, it must survive all three lookups unchanged.
        float value = 42.0f;

        grid.nearest_lookup(Vector3d(0.5), &value);
        grid.linear_lookup(Vector3d(0.5), &value);
        grid.quadratic_lookup(Vector3d(0.5), &value);

        EXPECT_EQ(42.0f, value);
    }

    TEST_CASE(Lookups_GivenNaNCoordinates_StayInsideTheGrid)
    {
        VoxelGridType grid(3, 3, 3, 1);
        // Only the first voxel is non-zero, so a result of 3 shows that NaN was treated as
        // coordinate 0.
        grid.voxel(0, 0, 0)[0] = 3.0f;
        const Vector3d point(std::numeric_limits<double>::quiet_NaN());

        float value;
        grid.nearest_lookup(point, &value);
        EXPECT_EQ(3.0f, value);
        grid.linear_lookup(point, &value);
        // An exact 3 requires NaN to be replaced before the weights are computed, since a NaN
        // weight would make the sum NaN. Converting NaN to an integer index would be undefined
        // behaviour as well.
        EXPECT_EQ(3.0f, value);
    }
}
