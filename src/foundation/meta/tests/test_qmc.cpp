/*
 * Checks radical inverses, plain and digit-permuted, against literal values, then draws point sets
 * built on them as images and a plot. The checks cover bases 2 and 3 and show which variants stay
 * just under the exact fraction. The drawing cases assert nothing: they write to "unit
 * tests/outputs/", and the result is judged by eye. Their generators share two local radical
 * inverses, a helper that fills digit permutations by name, and fixed random seeds that make the
 * pictures repeatable.
 */
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/permutation.h"
#include "foundation/math/qmc.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_QMC)
{
    // The double expected for AllOnes needs a 64-bit size_t. With 32 bits the value would be
    // 0xFFFFFFFF, whose inverse is 0.9999999997671691.
    const std::size_t AllOnes = ~std::size_t(0);

    //
    // Radical inverses.
    //

    TEST_CASE(RadicalInverseBase2_32_Float)
    {
        EXPECT_EQ(0.0f, radical_inverse_base2<float>(0));
        // The bits of the index are mirrored around the binary point, so 1 stands for 0.5. The
        // expected values lie a hair below the exact fractions, which keeps the largest result
        // under 1.
        EXPECT_EQ(0.49999994f, radical_inverse_base2<float>(1));
        EXPECT_EQ(0.24999997f, radical_inverse_base2<float>(2));
        EXPECT_EQ(0.7499999f, radical_inverse_base2<float>(3));
        EXPECT_EQ(0.124999985f, radical_inverse_base2<float>(4));
        EXPECT_EQ(0.62499994f, radical_inverse_base2<float>(5));
        EXPECT_EQ(0.37499994f, radical_inverse_base2<float>(6));
        EXPECT_EQ(0.8749999f, radical_inverse_base2<float>(7));
        // The exact value is 1 - 2^-32, which would round to 1.0f. The expected result must still
        // be below 1.
        EXPECT_EQ(0.9999999f, radical_inverse_base2<float>(0xFFFFFFFFULL));
    }

    TEST_CASE(RadicalInverseBase2_32_Double)
    {
        EXPECT_EQ(0.0, radical_inverse_base2<double>(0));
        EXPECT_EQ(0.4999999999999999, radical_inverse_base2<double>(1));
        EXPECT_EQ(0.24999999999999994, radical_inverse_base2<double>(2));
        EXPECT_EQ(0.7499999999999998, radical_inverse_base2<double>(3));
        EXPECT_EQ(0.12499999999999997, radical_inverse_base2<double>(4));
        EXPECT_EQ(0.6249999999999999, radical_inverse_base2<double>(5));
        EXPECT_EQ(0.3749999999999999, radical_inverse_base2<double>(6));
        EXPECT_EQ(0.8749999999999998, radical_inverse_base2<double>(7));
        EXPECT_EQ(0.9999999997671691, radical_inverse_base2<double>(0xFFFFFFFFULL));
    }

    TEST_CASE(RadicalInverseBase2_64_Float)
    {
        // Bit 32 has weight 2^-33, about 1.16e-10, so this fails if the upper half of the index is
        // dropped.
        EXPECT_EQ(1.1641531e-10f, radical_inverse_base2<float>(0x100000000ULL));
        // The exact value is 0.5 + 2^-33. A float has too few digits for the small term, so the
        // result equals that of index 1; the double case below keeps it.
        EXPECT_EQ(0.49999994f, radical_inverse_base2<float>(0x100000001ULL));
        EXPECT_EQ(4.547473e-13f, radical_inverse_base2<float>(0x10000000000ULL));
        EXPECT_EQ(0.06047423f, radical_inverse_base2<float>(0x123456789abcdef0ULL));
        EXPECT_EQ(5.4210102e-20f, radical_inverse_base2<float>(0x8000000000000000ULL));
        EXPECT_EQ(0.49999994f, radical_inverse_base2<float>(0x8000000000000001ULL));
        // Clearing bit 0 removes the 0.5 term, and the 63 bits left add up to just under one half.
        EXPECT_EQ(0.49999994f, radical_inverse_base2<float>(AllOnes - 1));
        EXPECT_EQ(0.9999999f, radical_inverse_base2<float>(AllOnes));
        EXPECT_EQ(2.3283062e-10f, radical_inverse_base2<float>(0x8000000080000000ULL));
    }

    TEST_CASE(RadicalInverseBase2_64_Double)
    {
        EXPECT_EQ(1.1641532182693479e-10, radical_inverse_base2<double>(0x100000000ULL));
        EXPECT_EQ(0.5000000001164152, radical_inverse_base2<double>(0x100000001ULL));
        EXPECT_EQ(4.54747350886464e-13, radical_inverse_base2<double>(0x10000000000ULL));
        EXPECT_EQ(0.060474237687608116, radical_inverse_base2<double>(0x123456789abcdef0ULL));
        EXPECT_EQ(5.421010862427521e-20, radical_inverse_base2<double>(0x8000000000000000ULL));
        // Here even a double loses the contribution of the top bit, 2^-64, next to 0.5.
        EXPECT_EQ(0.4999999999999999, radical_inverse_base2<double>(0x8000000000000001ULL));
        EXPECT_EQ(0.4999999999999999, radical_inverse_base2<double>(AllOnes - 1));
        EXPECT_EQ(0.9999999999999998, radical_inverse_base2<double>(AllOnes));
        // Bits 63 and 31 give 2^-64 + 2^-32, and only the second term shows in the result.
        EXPECT_EQ(2.328306437080797e-10, radical_inverse_base2<double>(0x8000000080000000ULL));
    }

    // Exact fractions for indices 0 to 7: 6 is 110 in binary, mirrored to 0.011, which is 0.375.
    const double Base2Values[8] = { 0.0, 0.5, 0.25, 0.75, 0.125, 0.625, 0.375, 0.875 };
    // Each entry is 1 minus its counterpart above. Index 0 becomes 0.111... without end, which
    // sums to exactly 1.0, so a permutation that moves zero can push the result out of [0, 1).
    const double Base2ComplementValues[8] = { 1.0, 0.5, 0.75, 0.25, 0.875, 0.375, 0.625, 0.125 };

    TEST_CASE(RadicalInverse_Base2)
    {
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Base2Values[i], radical_inverse<double>(2, i));
    }

    TEST_CASE(PermutedRadicalInverse_Base2_IdentityPermutation)
    {
        const std::size_t perm[] = { 0, 1 };

        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Base2Values[i], permuted_radical_inverse<double>(2, perm, i));
    }

    // Every digit complemented, the endless leading zeros included.
    TEST_CASE(PermutedRadicalInverse_Base2_ReversePermutation)
    {
        const std::size_t perm[] = { 1, 0 };

        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Base2ComplementValues[i], permuted_radical_inverse<double>(2, perm, i));
    }

    TEST_CASE(FastPermutedRadicalInverse_Base2_IdentityPermutation)
    {
        // Same fractions as Base2Values, but a hair lower, as with radical_inverse_base2. The
        // first argument of the fast variant is 0 for base 2, whereas permuted_radical_inverse
        // takes the base itself.
        const double Expected[8] =
        {
            0.0, 0.4999999999999999, 0.24999999999999994, 0.7499999999999998,
            0.12499999999999997, 0.6249999999999999, 0.3749999999999999, 0.8749999999999998
        };

        const std::size_t perm[] = { 0, 1 };

        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Expected[i], fast_permuted_radical_inverse<double>(0, perm, i));
    }

    TEST_CASE(FastPermutedRadicalInverse_Base2_ReversePermutation)
    {
        // Index 0 yields 0.9999999999999998 here, where permuted_radical_inverse returns 1.0 for
        // the same permutation.
        const double Expected[8] =
        {
            0.9999999999999998, 0.4999999999999999, 0.7499999999999998, 0.24999999999999994,
            0.8749999999999998, 0.3749999999999999, 0.6249999999999999, 0.12499999999999997
        };

        const std::size_t perm[] = { 1, 0 };

        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Expected[i], fast_permuted_radical_inverse<double>(0, perm, i));
    }

    // Index 5 is 12 in base 3, mirrored to 0.21, so 2/3 + 1/9 = 0.777...
    const double Base3Values[8] =
    {
        0.0, 0.3333333333333333, 0.6666666666666666, 0.1111111111111111,
        0.4444444444444444, 0.7777777777777777, 0.2222222222222222, 0.5555555555555556
    };

    TEST_CASE(RadicalInverse_Base3)
    {
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Base3Values[i], radical_inverse<double>(3, i));
    }

    TEST_CASE(PermutedRadicalInverse_Base3_IdentityPermutation)
    {
        const std::size_t perm[] = { 0, 1, 2 };

        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Base3Values[i], permuted_radical_inverse<double>(3, perm, i));
    }

    TEST_CASE(PermutedRadicalInverse_Base3_ReversePermutation)
    {
        // The permutation swaps digits 1 and 2 and leaves 0 alone, so leading zeros add nothing.
        // Index 4 is 11 in base 3 and becomes 0.22, which is 8/9.
        const double Expected[8] =
        {
            0.0, 0.6666666666666666, 0.3333333333333333, 0.2222222222222222,
            0.8888888888888888, 0.5555555555555556, 0.1111111111111111, 0.7777777777777777
        };

        const std::size_t perm[] = { 0, 2, 1 };

        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(Expected[i], permuted_radical_inverse<double>(3, perm, i));
    }

    //
    // Point sets and integration, written for inspection.
    //

    // The 64 bits of i reversed, times 2^-64.
    double base2_radical_inverse(std::uint64_t i)
    {
        std::uint64_t reversed = 0;
        // All 64 rounds are needed even once i has run out of bits: the remaining shifts carry the
        // first bits up to the top. For i = 1 the single bit ends at position 63.
        for (std::size_t k = 0; k < 64; ++k, i >>= 1)
            reversed = (reversed << 1) | (i & 1);

        // The literal is slightly smaller than 2^-64, so i = 1 gives 0.4999999999999999. The
        // result stays under 1 even when the conversion to double rounds reversed up to 2^64.
        return static_cast<double>(reversed) * 5.421010862427521e-20;
    }

    double base3_radical_inverse(std::uint64_t i)
    {
        double result = 0.0;
        double weight = 0.3333333333333333;

        // Digits come out lowest first and get weights 1/3, 1/9 and so on. For i = 5 the digits
        // are 2 and 1, giving about 0.778; i = 0 skips the loop and returns 0.
        while (i > 0)
        {
            result += static_cast<double>(i % 3) * weight;
            weight *= 0.3333333333333333;
            i /= 3;
        }

        return result;
    }

    void apply_permutation(const std::string& permutation, const std::size_t size, std::size_t perm[])
    {
        // Writes size entries to perm. Any other name leaves perm untouched, so callers have to
        // pass one of these three before reading the table.
        if (permutation == "identity")
            identity_permutation(size, perm);
        else if (permutation == "faure")
            faure_qmc_permutation(size, perm);
        else if (permutation == "reverse")
            reverse_qmc_permutation(size, perm);
    }

    void generate_halton_sequence_image(
        const std::size_t   base0,
        const std::size_t   base1,
        const std::string&  permutation,
        const std::size_t   start_index)
    {
        // Holds both tables back to back, the one for base1 starting at index base0. The two bases
        // together must not exceed 100; the largest pair used below needs 52.
        std::size_t perms[100];
        apply_permutation(permutation, base0, perms);
        apply_permutation(permutation, base1, perms + base0);

        const std::size_t bases[2] = { base0, base1 };

        std::vector<Vector2d> points;
        for (std::size_t i = 0; i < 256; ++i)
            points.push_back(halton_sequence<double, 2>(bases, perms, start_index + i));

        // A start index of 0 adds no number, so such names end in "_2_3_.png". A nonzero one is
        // appended, which keeps the two faure images for bases 5 and 7 apart.
        const std::string filename =
            "unit tests/outputs/test_qmc_halton_" + permutation + "_permuted_" +
            to_string(base0) + "_" + to_string(base1) + "_" +
            (start_index > 0 ? to_string(start_index) : std::string()) + ".png";

        write_point_cloud_image(filename, points);
    }

    void generate_hammersley_sequence_image(const std::size_t base, const std::string& permutation)
    {
        std::size_t perm[100];
        apply_permutation(permutation, base, perm);

        std::vector<Vector2d> points;

        for (std::size_t i = 0; i < 256; ++i)
        {
            double y = 0.0;

            // This branch does not read perm, so base 2 matches the name in the output file only
            // for "identity", the one permutation passed with it below.
            if (base == 2)
                y = base2_radical_inverse(i);
            else
            {
                const double rcp_base = 1.0 / static_cast<double>(base);
                double weight = rcp_base;
                std::size_t m = i;

                // Runs at least once, so that i = 0 still contributes its permuted zero digit.
                while (true)
                {
                    const std::size_t digit = m % base;
                    y += static_cast<double>(perm[digit]) * weight;
                    // After the top digit, weight is already that of the first leading zero. The
                    // tail sum below relies on this: with perm[0] = 1 in base 3 after one digit,
                    // 1/9 + 1/27 + ... = 1/9 * 3/2 = 1/6.
                    weight *= rcp_base;
                    // Has to be tested before the division, while m still holds the digit just
                    // used.
                    const bool last = m < base;
                    m /= base;
                    if (last)
                        break;
                }

                // The endless run of permuted leading zeros.
                if (perm[0] != 0)
                    y += weight * static_cast<double>(perm[0]) * static_cast<double>(base) / static_cast<double>(base - 1);
            }

            points.emplace_back(static_cast<double>(i) / 256.0, y);
        }

        write_point_cloud_image(
            "unit tests/outputs/test_qmc_hammersley_" + permutation + "_permuted_" + to_string(base) + ".png",
            points);
    }

    void generate_hammersley_zaremba_sequence_image(const std::size_t base)
    {
        std::vector<Vector2d> points;

        // The first coordinate is the even grid i / 256; only the second comes from the digits of
        // i. Each digit is shifted by its position k, modulo the base, before it is weighted.
        for (std::size_t i = 0; i < 256; ++i)
        {
            double y = 0.0;
            std::size_t k = 0;
            std::size_t m = i;

            if (base == 2)
            {
                double d = 0.5;

                do
                {
                    // The shift flips the bits at odd positions. For i = 0 this leaves 0.010101...
                    // in binary, so y is about 1/3 instead of 0.
                    if ((m + k) % 2 == 1)
                        y += d;
                    m /= 2;
                    d *= 0.5;
                    // Since k keeps growing after m reaches 0, leading zeros go on producing
                    // nonzero digits. The loop therefore cannot stop at m = 0 and runs until the
                    // next weight no longer changes y.
                    ++k;
                } while (y + d > y);
            }
            else
            {
                const double rcp_base = 1.0 / static_cast<double>(base);
                double w = rcp_base;

                do
                {
                    // For i = 0 in base 3 the digits run 0, 1, 2, 0, 1, 2 and so on, giving 5/26.
                    // The loop ends when even the largest digit, base - 1, would be lost in
                    // rounding.
                    y += static_cast<double>((m + k) % base) * w;
                    m /= base;
                    w *= rcp_base;
                    ++k;
                } while (w * static_cast<double>(base - 1) + y > y);
            }

            points.emplace_back(static_cast<double>(i) / 256.0, y);
        }

        write_point_cloud_image("unit tests/outputs/test_qmc_hammersley_zaremba_" + to_string(base) + ".png", points);
    }

    TEST_CASE(Generate2DRandomSequenceImage)
    {
        SimdMersenneTwister rng(5489);

        std::vector<Vector2d> points;
        for (std::size_t i = 0; i < 256; ++i)
        {
            // Drawn in two statements to fix the order: C++ leaves the evaluation order of
            // function arguments unspecified, so calls inside emplace_back could swap the
            // coordinates between compilers.
            const double u = rand_double2(rng);
            const double v = rand_double2(rng);
            points.emplace_back(u, v);
        }

        write_point_cloud_image("unit tests/outputs/test_qmc_random.png", points);
    }

    TEST_CASE(Generate2DHaltonSequenceImages)
    {
        generate_halton_sequence_image(2, 3, "identity", 0);
        generate_halton_sequence_image(5, 7, "identity", 0);
        generate_halton_sequence_image(11, 13, "identity", 0);
        // Without scrambling, large bases start with long runs along a line: for i below 17 the
        // point is simply (i/17, i/19). The scrambled cases below use the same pairs for
        // comparison.
        generate_halton_sequence_image(17, 19, "identity", 0);
        generate_halton_sequence_image(23, 29, "identity", 0);
    }

    TEST_CASE(Generate2DFaureScrambledHaltonSequenceImages)
    {
        generate_halton_sequence_image(2, 3, "faure", 0);
        generate_halton_sequence_image(5, 7, "faure", 0);
        generate_halton_sequence_image(11, 13, "faure", 0);
        generate_halton_sequence_image(17, 19, "faure", 0);
        generate_halton_sequence_image(23, 29, "faure", 0);
        // Same bases as above, but with indices 5000 to 5255.
        generate_halton_sequence_image(5, 7, "faure", 5000);
    }

    TEST_CASE(Generate2DReverseScrambledHaltonSequenceImages)
    {
        generate_halton_sequence_image(2, 3, "reverse", 0);
        generate_halton_sequence_image(5, 7, "reverse", 0);
        generate_halton_sequence_image(11, 13, "reverse", 0);
        generate_halton_sequence_image(17, 19, "reverse", 0);
        generate_halton_sequence_image(23, 29, "reverse", 0);
    }

    TEST_CASE(Generate2DHammersleySequenceImages)
    {
        generate_hammersley_sequence_image(2, "identity");
        generate_hammersley_sequence_image(3, "identity");
        generate_hammersley_sequence_image(5, "identity");
        generate_hammersley_sequence_image(7, "identity");
        generate_hammersley_sequence_image(11, "identity");
    }

    TEST_CASE(Generate2DFaureScrambledHammersleySequenceImages)
    {
        // Starts at 3 because the base 2 branch of the generator ignores the permutation.
        generate_hammersley_sequence_image(3, "faure");
        generate_hammersley_sequence_image(5, "faure");
        generate_hammersley_sequence_image(7, "faure");
        generate_hammersley_sequence_image(11, "faure");
    }

    TEST_CASE(Generate2DReverseScrambledHammersleySequenceImages)
    {
        generate_hammersley_sequence_image(3, "reverse");
        generate_hammersley_sequence_image(5, "reverse");
        generate_hammersley_sequence_image(7, "reverse");
        generate_hammersley_sequence_image(11, "reverse");
    }

    TEST_CASE(Generate2DHammersleyZarembaSequenceImages)
    {
        generate_hammersley_zaremba_sequence_image(2);
        generate_hammersley_zaremba_sequence_image(3);
        generate_hammersley_zaremba_sequence_image(5);
        generate_hammersley_zaremba_sequence_image(7);
        generate_hammersley_zaremba_sequence_image(11);
    }

    TEST_CASE(Generate2DScrambledHammersleySequenceImage)
    {
        SimdMersenneTwister rng(5489);

        std::vector<Vector2d> points;
        for (std::size_t i = 0; i < 256; ++i)
        {
            // A fresh 31-bit value is drawn for each point. Its XOR flips binary digits of i
            // before they are mirrored, so bit 0 of r decides which half of the range y falls in.
            const std::uint32_t r = rng.rand_uint32() >> 1;
            points.emplace_back(static_cast<double>(i) / 256.0, base2_radical_inverse(i ^ r));
        }

        write_point_cloud_image("unit tests/outputs/test_qmc_hammersley_2d_scrambled.png", points);
    }

    // Add a value to the pixel of the 640 x 480 image plane that the Halton point
    // hits, in a grid of scale_x x scale_y cells of which the image covers the first.
    void sample_image_plane(
        const char*         filename,
        const std::size_t   start_index,
        const std::size_t   accepted_sample_count,
        const std::size_t   scale_x,
        const std::size_t   scale_y,
        const float         increment,
        const bool          clamp)
    {
        const std::size_t Width = 640;
        const std::size_t Height = 480;

        // Float channels let sums grow past 1 when clamp is off. The tile size of 32 is repeated
        // in the pixel addressing at the end of the loop, so both have to change together.
        Image image(Width, Height, 32, 32, 3, PixelFormatFloat);
        image.clear(Color3f(0.0f));

        std::size_t accepted = 0;

        // Counts accepted points, not indices. With a 1024 x 729 grid about 41% of the points hit
        // the image, so 3,072,000 hits take roughly 7.5 million indices.
        for (std::size_t i = start_index; accepted < accepted_sample_count; ++i)
        {
            const std::size_t x = static_cast<std::size_t>(static_cast<double>(scale_x) * base2_radical_inverse(i));
            const std::size_t y = static_cast<std::size_t>(static_cast<double>(scale_y) * base3_radical_inverse(i));

            // Rejects points in the part of the grid outside the image. With a 640 x 480 grid
            // nothing is rejected.
            if (x >= Width || y >= Height)
                continue;

            Color3f color;
            image.get_pixel(x, y, color);

            for (std::size_t c = 0; c < 3; ++c)
            {
                color[c] += increment;
                if (clamp)
                    color[c] = std::min(std::max(color[c], 0.0f), 1.0f);
            }

            // The quotient selects the tile and the remainder the pixel in it: x = 100 is column 4
            // of tile 3.
            image.tile(x / 32, y / 32).set_pixel(x % 32, y % 32, color);
            ++accepted;
        }

        GenericImageFileWriter writer(filename);
        writer.append_image(&image);
        writer.write();
    }

    TEST_CASE(SampleImagePlaneWithHaltonSequence)
    {
        // One sample per pixel on average, and five hits take a pixel to white. Since 640 is no
        // power of 2 and 480 no power of 3, the hits are spread unevenly over the pixels.
        sample_image_plane(
            "unit tests/outputs/test_qmc_sampleimageplanewithhaltonsequence.png",
            0, 640 * 480, 640, 480, 0.2f, true);
    }

    TEST_CASE(SampleImagePlaneWithHaltonSequence_Uniformized)
    {
        // 1024 is 2^10 and 729 is 3^6, so in exact arithmetic any 746,496 consecutive indices put
        // one point in each cell. Ten hits per pixel on average, at 0.02 each, give a mean level
        // of 0.2.
        sample_image_plane(
            "unit tests/outputs/test_qmc_sampleimageplanewithhaltonsequence_uniformized.png",
            0, 640 * 480 * 10, 1024, 729, 0.02f, false);
    }

    TEST_CASE(SampleImagePlaneWithHaltonSequence_Uniformized_64BitOffset)
    {
        // The start index is above 2^32, so it needs a 64-bit size_t and uses index bits the
        // previous case never reaches.
        sample_image_plane(
            "unit tests/outputs/test_qmc_sampleimageplanewithhaltonsequence_uniformized_64bitoffset.png",
            10000000000ULL, 640 * 480 * 10, 1024, 729, 0.02f, false);
    }

    TEST_CASE(Integrate1DFunction)
    {
        const std::size_t SampleCount = 500;
        const double Pi = 3.141592653589793;

        SimdMersenneTwister rng(5489);

        std::vector<Vector2d> rng_points;
        std::vector<Vector2d> qmc_points;
        rng_points.reserve(SampleCount);
        qmc_points.reserve(SampleCount);

        double rng_sum = 0.0;
        double qmc_sum = 0.0;

        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            // Both sums estimate the integral of sin(pi x) over [0, 1], scaled by pi, whose exact
            // value is 2.
            rng_sum += std::sin(rand_double2(rng) * Pi);
            qmc_sum += std::sin(base2_radical_inverse(i) * Pi);

            // Counts the samples summed so far, so the first division is by 1. The first QMC point
            // is 0 and gives an error of 2; the second, near 0.5, brings it down to about 0.43.
            const double n = static_cast<double>(i + 1);
            rng_points.emplace_back(n, std::abs(Pi / n * rng_sum - 2.0));
            qmc_points.emplace_back(n, std::abs(Pi / n * qmc_sum - 2.0));
        }

        GnuplotFile plotfile;
        plotfile.set_title("RMS Deviation");
        plotfile.set_xlabel("Samples");
        plotfile.new_plot().set_points(rng_points).set_title("RNG").set_color("blue");
        plotfile.new_plot().set_points(qmc_points).set_title("QMC").set_color("red");
        plotfile.write("unit tests/outputs/test_qmc_integrate1dfunction.gnuplot");
    }
}
