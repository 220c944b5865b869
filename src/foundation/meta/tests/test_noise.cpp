/*
 * Renders noise, fbm and turbulence to PNG files and checks numeric properties of the same
 * functions. Each image case passes a function from the unit square to a grey value to
 * generate_image, which samples it per pixel, fills the tiles and writes the file; these cases
 * compare no values. The property cases call the functions directly.
 */
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/noise.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_Noise)
{
    float noise_function(const Vector2f& p)
    {
        // Maps -1..1 to 0..1. The z of 0.5 keeps the slice off the lattice planes, where noise is
        // zero at every lattice point.
        return (noise(Vector3f(8.0f * p.x, 8.0f * p.y, 0.5f)) + 1.0f) * 0.5f;
    }

    float fbm_function(const Vector2f& p)
    {
        float f = fbm(Vector3f(8.0f * p.x, 8.0f * p.y, 0.5f), 3, 2.0f, 0.5f);
        // Summed octaves can leave the range of a single noise call, so the value is clamped
        // before it is mapped to 0..1.
        f = f < -1.0f ? -1.0f : f > 1.0f ? 1.0f : f;
        return (f + 1.0f) * 0.5f;
    }

    float turbulence_function(const Vector2f& p)
    {
        const float t = turbulence(Vector3f(4.0f * p.x, 4.0f * p.y, 0.5f), 3, 2.0f, 0.5f);
        return t < 1.0f ? t : 1.0f;
    }

    template <typename Function>
    void generate_image(
        const char*         filename,
        const std::size_t   width,
        const std::size_t   height,
        Function            function)
    {
        Image image(width, height, 32, 32, 3, PixelFormatFloat);

        const std::size_t tile_width = image.properties().m_tile_width;
        const std::size_t tile_height = image.properties().m_tile_height;

        for (std::size_t y = 0; y < height; ++y)
        {
            for (std::size_t x = 0; x < width; ++x)
            {
                // Dividing by size minus one puts the last pixel exactly at 1, so width and height
                // must be at least 2.
                const Vector2f p(
                    static_cast<float>(x) / static_cast<float>(width - 1),
                    static_cast<float>(y) / static_cast<float>(height - 1));
                const float v = function(p);

                // With 32 by 32 tiles, pixel (40, 35) falls in tile (1, 1) at index 8 + 3 * 32 =
                // 104.
                Tile& tile = image.tile(x / tile_width, y / tile_height);
                tile.set_pixel((x % tile_width) + (y % tile_height) * tile_width, Color3f(v));
            }
        }

        GenericImageFileWriter writer(filename);
        writer.append_image(&image);
        writer.write();
    }

    TEST_CASE(GenerateNoise3Image)
    {
        generate_image("unit tests/outputs/test_noise_noise.png", 64, 64, noise_function);
    }

    TEST_CASE(GenerateFBM3Image)
    {
        generate_image("unit tests/outputs/test_noise_fbm.png", 64, 64, fbm_function);
    }

    TEST_CASE(GenerateTurbulence3Image)
    {
        generate_image("unit tests/outputs/test_noise_turbulence.png", 64, 64, turbulence_function);
    }
}

// Properties of the noise that hold at every point.
TEST_SUITE(Foundation_Math_Noise_Properties)
{
    TEST_CASE(Noise_AtLatticePoints_ReturnsZero)
    {
        EXPECT_EQ(0.0f, noise(Vector3f(0.0f, 0.0f, 0.0f)));
        EXPECT_EQ(0.0f, noise(Vector3f(3.0f, -7.0f, 250.0f)));
        // Negative coordinates and ones beyond the period of 256 must find the lattice too.
        EXPECT_EQ(0.0f, noise(Vector3f(-1.0f, 1000.0f, -513.0f)));
    }

    TEST_CASE(Noise_RepeatsEvery256UnitsAndStaysInRange)
    {
        bool in_range = true;
        bool periodic = true;
        bool varies = false;

        for (int i = 1; i < 200; ++i)
        {
            // Binary fractions, so that the shifted positions are exact too.
            const Vector3f p(i / 16.0f - 30.5f, i / 32.0f, 10.25f - i / 8.0f);
            const float n = noise(p);

            in_range = in_range && n >= -1.0f && n <= 1.0f;
            // Exact equality is intended: for i = 16, p is (-29.5, 0.5, 8.25) and the shifted x is
            // 226.5, with no rounding.
            periodic = periodic &&
                n == noise(Vector3f(p.x + 256.0f, p.y, p.z)) &&
                n == noise(Vector3f(p.x, p.y + 256.0f, p.z)) &&
                n == noise(Vector3f(p.x, p.y, p.z - 256.0f));
            // Without this, a noise function that returned zero everywhere would pass the other
            // two checks.
            varies = varies || std::abs(n) > 0.1f;
        }

        EXPECT_TRUE(in_range);
        EXPECT_TRUE(periodic);
        EXPECT_TRUE(varies);
    }

    TEST_CASE(FbmAndTurbulence_GivenOneOctave_ReturnNoiseAndItsMagnitude)
    {
        const Vector3f p(1.3f, -2.7f, 0.4f);

        // With one octave the last two arguments have no effect, so the results must match
        // exactly.
        EXPECT_EQ(noise(p), fbm(p, 1, 2.0f, 0.5f));
        EXPECT_EQ(std::abs(noise(p)), turbulence(p, 1, 2.0f, 0.5f));
    }
}
