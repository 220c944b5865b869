/*
 * Draws pictures of how well integer hash functions spread their values, and pins a few exact hash
 * results. Histogram tests drop about a million values into buckets and write a gnuplot file with
 * a dispersion figure. Avalanche tests flip input bits one at a time, count which output bits
 * change, and write the counts as an image. These two groups contain no expectations, and their
 * output is meant to be looked at; only the last suite checks values.
 */
#include "foundation/image/color.h"
#include "foundation/image/colormap.h"
#include "foundation/image/colormapdata.h"
#include "foundation/image/conversion.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/hash.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Hash)
{
    // 1048576 values over 256 buckets divide evenly into 4096 per bucket, which is the count the
    // dispersion is measured against.
    const std::size_t HistogramValueCount = 1024 * 1024;
    const std::size_t HistogramBucketCount = 256;
    const std::size_t ValuesPerBucket = HistogramValueCount / HistogramBucketCount;

    // Only the two specializations below have a body, so plot_avalanche can be used with 32-bit
    // and 64-bit unsigned integers and no other type.
    template <typename T>
    T rand(Xoroshiro128plus& rng);

    template <>
    std::uint32_t rand<std::uint32_t>(Xoroshiro128plus& rng)
    {
        return rng.rand_uint32();
    }

    template <>
    std::uint64_t rand<std::uint64_t>(Xoroshiro128plus& rng)
    {
        // Two separate statements fix which draw becomes the high half; within a single expression
        // the order of the two calls would be unspecified. Each draw is widened to 64 bits before
        // the shift.
        const std::uint64_t high = rng.rand_uint32();
        const std::uint64_t low = rng.rand_uint32();
        return (high << 32) | low;
    }

    // Collects values into equal-width buckets and plots the counts. A test inserts all its values
    // first and then plots once.
    struct HistogramFixture
    {
        std::uint64_t m_buckets[HistogramBucketCount] = {};

        // scale maps the values to [0, 1).
        void insert(const double value, const double scale)
        {
            // The scaled value must stay below 1, since 1 itself would index bucket 256, one past
            // the end. For example, 0x80000000 scaled by 2^-32 gives 0.5 and lands in bucket 128.
            ++m_buckets[static_cast<std::size_t>(value * scale * HistogramBucketCount)];
        }

        void insert(const std::uint32_t value)
        {
            // A double holds every 32-bit integer exactly, so the largest one gives 255.99 and
            // stays in bucket 255. A float would round it up to 2^32 and index past the end.
            insert(static_cast<double>(value), 1.0 / 4294967296.0);
        }

        // Expects about HistogramValueCount insertions, as the even count is a constant and not
        // taken from the buckets. Perfectly even buckets give a dispersion of 0, independent
        // random values give about 1, and all values in a single bucket would give 1044480.
        void plot_histogram(const char* filename, const char* title) const
        {
            std::vector<Vector2d> points;
            double dispersion = 0.0;

            for (std::size_t i = 0; i < HistogramBucketCount; ++i)
            {
                const double count = static_cast<double>(m_buckets[i]);
                points.emplace_back(static_cast<double>(i), count);

                const double deviation = count - static_cast<double>(ValuesPerBucket);
                dispersion += deviation * deviation;
            }

            // Variance of the counts about the even count, over the even count.
            dispersion = dispersion / HistogramBucketCount / ValuesPerBucket;

            GnuplotFile file;
            file.set_title(format("{0} - Dispersion: {1}", title, dispersion));
            file.set_xlabel("Bin");
            file.set_ylabel("Number of values");
            file.set_xrange(0.0, HistogramBucketCount - 1.0);
            file.new_plot().set_points(points);
            file.write(format("unit tests/outputs/{0}", filename));
        }
    };

    TEST_CASE_F(NoHashing_Histogram_Sequential, HistogramFixture)
    {
        // The sequence needs its own scale: with the 32-bit one, every value below 2^20 would fall
        // into bucket 0. Here the bucket is i / 4096, so each gets exactly 4096 values and the
        // dispersion is 0.
        for (std::size_t i = 0; i < HistogramValueCount; ++i)
            insert(static_cast<double>(i), 1.0 / HistogramValueCount);

        plot_histogram("test_hash_01_nohashing_histogram_sequential.gnuplot", "No Hashing - Sequential Numbers");
    }

    TEST_CASE_F(NoHashing_Histogram_Random, HistogramFixture)
    {
        Xoroshiro128plus rng;

        // Unhashed random numbers serve as the baseline for the histograms of hashed ones.
        for (std::size_t i = 0; i < HistogramValueCount; ++i)
            insert(rand<std::uint32_t>(rng));

        plot_histogram("test_hash_02_nohashing_histogram_random.gnuplot", "No Hashing - Random Numbers");
    }

    TEST_CASE_F(HashUInt32_Histogram_Sequential, HistogramFixture)
    {
        for (std::uint32_t i = 0; i < HistogramValueCount; ++i)
            insert(hash_uint32(i));

        plot_histogram("test_hash_03_hashuint32_histogram_sequential.gnuplot", "foundation::hash_uint32() - Sequential Numbers");
    }

    TEST_CASE_F(HashUInt32_Histogram_Random, HistogramFixture)
    {
        Xoroshiro128plus rng;

        for (std::size_t i = 0; i < HistogramValueCount; ++i)
            insert(hash_uint32(rand<std::uint32_t>(rng)));

        plot_histogram("test_hash_04_hashuint32_histogram_random.gnuplot", "foundation::hash_uint32() - Random Numbers");
    }

    TEST_CASE_F(HashUInt32Wang_Histogram_Sequential, HistogramFixture)
    {
        for (std::uint32_t i = 0; i < HistogramValueCount; ++i)
            insert(hash_uint32_wang(i));

        plot_histogram("test_hash_05_hashuint32wang_histogram_sequential.gnuplot", "foundation::hash_uint32_wang() - Sequential Numbers");
    }

    TEST_CASE_F(HashUInt32Wang_Histogram_Random, HistogramFixture)
    {
        Xoroshiro128plus rng;

        for (std::size_t i = 0; i < HistogramValueCount; ++i)
            insert(hash_uint32_wang(rand<std::uint32_t>(rng)));

        plot_histogram("test_hash_06_hashuint32wang_histogram_random.gnuplot", "foundation::hash_uint32_wang() - Random Numbers");
    }

    TEST_CASE_F(MixUInt32_Histogram, HistogramFixture)
    {
        // The division rounds down to 104857, so 1048570 values are inserted, six short of the
        // nominal count, which hardly moves the dispersion.
        const std::uint32_t OuterCount = HistogramValueCount / 10;

        for (std::uint32_t i = 0; i < OuterCount; ++i)
        {
            for (std::uint32_t j = 0; j < 10; ++j)
                insert(mix_uint32(i, j));
        }

        plot_histogram("test_hash_07_mixuint32_histogram.gnuplot", "foundation::mix_uint32()");
    }

    struct AvalancheFixture
    {
        // Counts, over random inputs, how often flipping each input bit flips each output
        // bit, and writes the counts as a false-color image: input bits from left to
        // right, output bits from top to bottom.
        template <typename T, typename Function>
        void plot_avalanche(const char* filename, const std::size_t trial_count, Function function) const
        {
            const std::size_t Bits = sizeof(T) * 8;

            std::vector<std::uint64_t> counts(Bits * Bits, 0);

            Xoroshiro128plus rng;

            for (std::size_t trial = 0; trial < trial_count; ++trial)
            {
                const T x = rand<T>(rng);
                // The unflipped result is computed once per trial and serves as the reference for
                // every flipped bit.
                const T h = static_cast<T>(function(x));

                for (std::size_t i = 0; i < Bits; ++i)
                {
                    // The XOR leaves a 1 for each output bit that changed. The shifted 1 must have
                    // type T, because a plain int cannot be shifted by up to 63 places.
                    const T d = static_cast<T>(function(static_cast<T>(x ^ (T(1) << i)))) ^ h;

                    for (std::size_t j = 0; j < Bits; ++j)
                        counts[i * Bits + j] += (d >> j) & 1;
                }
            }

            const std::size_t ImageSize = 512;
            // 512 is a multiple of both 32 and 64, giving cells of 16 or 8 pixels. A size that did
            // not divide evenly would let the cell index run past the last bit.
            const std::size_t CellSize = ImageSize / Bits;

            // The tile is as large as the image, so tile (0, 0) covers it all and image
            // coordinates can be used as tile coordinates.
            Image image(ImageSize, ImageSize, ImageSize, ImageSize, 3, PixelFormatFloat);
            Tile& tile = image.tile(0, 0);

            for (std::size_t y = 0; y < ImageSize; ++y)
            {
                for (std::size_t x = 0; x < ImageSize; ++x)
                {
                    // With 32 bits, pixel (40, 100) falls in the cell for input bit 2 and output
                    // bit 6, which is counts[70]. Counts up to 100000 are exact in a float.
                    const float v = static_cast<float>(counts[(x / CellSize) * Bits + y / CellSize]);
                    tile.set_pixel(x, y, Color3f(v));
                }
            }

            ColorMap color_map;
            color_map.set_palette_from_array(InfernoColorMapLinearRGB, 256);

            float min_value, max_value;
            // Only the maximum is used. The range starts at 0 so that the low end of the palette
            // means "never flipped" in every image, while the top color depends on the largest
            // count in that image.
            ColorMap::find_min_max_red_channel(image, min_value, max_value);
            color_map.remap_red_channel(image, 0.0f, max_value);

            // Has to come after the remapping, which reads raw counts from the red channel and
            // replaces them with linear RGB colors.
            convert_linear_rgb_to_srgb(image);

            GenericImageFileWriter writer(format("unit tests/outputs/{0}", filename).c_str());
            writer.append_image(&image);
            writer.write();
        }
    };

    // Each trial calls the function once plus once per input bit, so a 32-bit image takes 3.3
    // million calls and a 64-bit one 6.5 million. An ideal hash flips each output bit in about
    // half of the trials, close to 50000.
    const std::size_t AvalancheTrialCount = 100000;

    // Held constant as one operand of the two-argument functions while the other operand varies.
    const std::uint32_t FixedOperand32 = 0xdeadbeefu;
    const std::uint64_t FixedOperand64 = 0xdeadbeefcafebabeull;

    // Each input bit changes just the output bit of the same index, so the image is a diagonal of
    // full counts on an empty background.
    TEST_CASE_F(Identity_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_08_identity_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return x; });
    }

    // Carries travel only upward, so input bit i reaches output bits i and above: nothing shows
    // above the diagonal, and the diagonal itself always flips.
    TEST_CASE_F(Addition_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_09_addition_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return x + FixedOperand32; });
    }

    // The multiplier is odd, so input bit i always flips output bit i, and as with addition it
    // never affects a lower one.
    TEST_CASE_F(PrimeMultiplication_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_10_primemultiplication_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return x * 1536399377u; });
    }

    // The cast names the exact signature, because a template argument cannot be deduced from a
    // function name that has several overloads.
    TEST_CASE_F(HashUInt32_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_11_hashuint32_avalanche.png",
            AvalancheTrialCount,
            static_cast<std::uint32_t (*)(std::uint32_t)>(hash_uint32));
    }

    TEST_CASE_F(HashUInt32Wang_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_12_hashuint32wang_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return hash_uint32_wang(x); });
    }

    TEST_CASE_F(BobJenkinsHalf_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_13_bobjenkinshalf_avalanche.png",
            AvalancheTrialCount,
            [](std::uint32_t a)
            {
                // Left shifts and sums carry a change toward the high bits and right shifts bring
                // it back down, so the steps alternate between them. Unsigned arithmetic wraps
                // modulo 2^32 throughout.
                a = (a + 0x479ab41du) + (a << 8);
                a = (a ^ 0xe4aa10ceu) ^ (a >> 5);
                a = (a + 0x9942f0a6u) - (a << 14);
                a = (a ^ 0x5aedd67du) ^ (a >> 3);
                a = (a + 0x17bea992u) + (a << 7);
                return a;
            });
    }

    TEST_CASE_F(BobJenkinsFull_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_14_bobjenkinsfull_avalanche.png",
            AvalancheTrialCount,
            [](std::uint32_t a)
            {
                a = (a + 0x7ed55d16u) + (a << 12);
                a = (a ^ 0xc761c23cu) ^ (a >> 19);
                a = (a + 0x165667b1u) + (a << 5);
                a = (a + 0xd3a2646cu) ^ (a << 9);
                a = (a + 0xfd7046c5u) + (a << 3);
                a = (a ^ 0xb55a4f09u) ^ (a >> 16);
                return a;
            });
    }

    TEST_CASE_F(BobJenkinsFullNoBigConstants_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_15_bobjenkinsfullnobigconstants_avalanche.png",
            AvalancheTrialCount,
            [](std::uint32_t a)
            {
                // Subtracting a shifted copy multiplies by an odd number, here -63 modulo 2^32, so
                // 1 becomes 0xFFFFFFC1. Each step can be undone, hence distinct inputs keep
                // distinct results. With no constants added, 0 maps to 0.
                a -= a << 6;
                a ^= a >> 17;
                a -= a << 9;
                a ^= a << 4;
                a -= a << 3;
                a ^= a << 10;
                a ^= a >> 15;
                return a;
            });
    }

    // Inputs are 32-bit values widened to 64 bits, so only the low half of the argument is
    // exercised and its high half stays zero.
    TEST_CASE_F(HashUInt64ToUInt32_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_16_hashuint64touint32_avalanche.png",
            AvalancheTrialCount,
            static_cast<std::uint32_t (*)(std::uint64_t)>(hash_uint64_to_uint32));
    }

    TEST_CASE_F(MixUInt32_Avalanche, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_17_mixuint32_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return mix_uint32(x, FixedOperand32); });
    }

    // One step of Boost's hash_combine.
    std::uint32_t boost_hash_combine(const std::uint32_t seed, const std::uint32_t value)
    {
        // The seed is spread by the two shifts, whereas the value enters by a plain addition and
        // moves only through carries. With both operands at 0 the result is 0x9e3779b9.
        return seed ^ (value + 0x9e3779b9u + (seed << 6) + (seed >> 2));
    }

    // The varying operand is hashed first, as the function combines hashes and not raw values, so
    // the image shows both stages together.
    TEST_CASE_F(BoostHashCombine_Avalanche_FirstValue, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_18_boosthashcombine_firstvalue_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return boost_hash_combine(hash_uint32(x), FixedOperand32); });
    }

    // With the seed fixed, the combining step merely adds one constant and XORs another, so nearly
    // all the mixing seen here comes from hash_uint32.
    TEST_CASE_F(BoostHashCombine_Avalanche_SecondValue, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_19_boosthashcombine_secondvalue_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return boost_hash_combine(FixedOperand32, hash_uint32(x)); });
    }

    TEST_CASE_F(CombineHashes_32_Avalanche_FirstValue, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_20_combinehashes_32_firstvalue_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return combine_hashes(hash_uint32(x), FixedOperand32); });
    }

    TEST_CASE_F(CombineHashes_32_Avalanche_SecondValue, AvalancheFixture)
    {
        plot_avalanche<std::uint32_t>(
            "test_hash_21_combinehashes_32_secondvalue_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint32_t x) { return combine_hashes(FixedOperand32, hash_uint32(x)); });
    }

    // Both operands are 64 bits wide, and so are the inputs, which makes this a grid of 64 by 64
    // cells.
    TEST_CASE_F(CombineHashes_64_Avalanche_FirstValue, AvalancheFixture)
    {
        plot_avalanche<std::uint64_t>(
            "test_hash_22_combinehashes_64_firstvalue_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint64_t x) { return combine_hashes(hash_uint64(x), FixedOperand64); });
    }

    TEST_CASE_F(CombineHashes_64_Avalanche_SecondValue, AvalancheFixture)
    {
        plot_avalanche<std::uint64_t>(
            "test_hash_23_combinehashes_64_secondvalue_avalanche.png",
            AvalancheTrialCount,
            [](const std::uint64_t x) { return combine_hashes(FixedOperand64, hash_uint64(x)); });
    }
}

// The published values of the two hashes the renderer relies on.
TEST_SUITE(Foundation_Math_Hash_Values)
{
    // Any change to the function that alters these results also alters every value derived from
    // them, such as those of mix_uint32.
    TEST_CASE(HashUInt32_GivenKnownInputs_ReturnsKnownValues)
    {
        EXPECT_EQ(0xdf6e5fc8u, hash_uint32(0));
        EXPECT_EQ(0x053d9ad0u, hash_uint32(1));
        EXPECT_EQ(0x8674db27u, hash_uint32(2));
        EXPECT_EQ(0x2c481f59u, hash_uint32(0xffffffffu));
    }

    TEST_CASE(HashUInt64ToUInt32_GivenKnownInputs_ReturnsKnownValues)
    {
        EXPECT_EQ(0x2aeaa2abu, hash_uint64_to_uint32(0));
        EXPECT_EQ(0x15515fbcu, hash_uint64_to_uint32(1));
        EXPECT_EQ(0x2aa2ba14u, hash_uint64_to_uint32(2));
        // The only input here with bits set in its upper half, so it alone shows that those bits
        // are handled as expected.
        EXPECT_EQ(0x1fbbf8eau, hash_uint64_to_uint32(0xffffffffffffffffull));
    }

    // The first argument is hashed before the second is added, so swapping the arguments generally
    // gives another result. The sum wraps at 32 bits.
    TEST_CASE(MixUInt32_IsHashOfHashPlusValue)
    {
        EXPECT_EQ(hash_uint32(hash_uint32(7u) + 9u), mix_uint32(7u, 9u));
    }
}
