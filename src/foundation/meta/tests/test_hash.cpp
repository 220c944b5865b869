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
    const std::size_t HistogramValueCount = 1024 * 1024;
    const std::size_t HistogramBucketCount = 256;
    const std::size_t ValuesPerBucket = HistogramValueCount / HistogramBucketCount;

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
        const std::uint64_t high = rng.rand_uint32();
        const std::uint64_t low = rng.rand_uint32();
        return (high << 32) | low;
    }

    struct HistogramFixture
    {
        std::uint64_t m_buckets[HistogramBucketCount] = {};

        // scale maps the values to [0, 1).
        void insert(const double value, const double scale)
        {
            ++m_buckets[static_cast<std::size_t>(value * scale * HistogramBucketCount)];
        }

        void insert(const std::uint32_t value)
        {
            insert(static_cast<double>(value), 1.0 / 4294967296.0);
        }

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
        for (std::size_t i = 0; i < HistogramValueCount; ++i)
            insert(static_cast<double>(i), 1.0 / HistogramValueCount);

        plot_histogram("test_hash_01_nohashing_histogram_sequential.gnuplot", "No Hashing - Sequential Numbers");
    }

    TEST_CASE_F(NoHashing_Histogram_Random, HistogramFixture)
    {
        Xoroshiro128plus rng;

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
        const std::uint32_t OuterCount = HistogramValueCount / 10;

        for (std::uint32_t i = 0; i < OuterCount; ++i)
        {
            for (std::uint32_t j = 0; j < 10; ++j)
                insert(mix_uint32(i, j));
        }

        plot_histogram("test_hash_07_mixuint32_histogram.gnuplot", "foundation::mix_uint32()");
    }
}

// The published values of the two hashes the renderer relies on.
TEST_SUITE(Foundation_Math_Hash_Values)
{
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
        EXPECT_EQ(0x1fbbf8eau, hash_uint64_to_uint32(0xffffffffffffffffull));
    }

    TEST_CASE(MixUInt32_IsHashOfHashPlusValue)
    {
        EXPECT_EQ(hash_uint32(hash_uint32(7u) + 9u), mix_uint32(7u, 9u));
    }
}
