/*
 * Times the K-nearest-neighbour code at three levels: heap and sort operations on a bare answer,
 * queries over point files, and queries over a million generated points. Each case runs on a
 * fixture whose constructor does the costly work, such as filling the heap, loading points and
 * building the tree, so that the case body holds just the operation of interest. Queries write
 * into the fixture's answer, whose size is then added to a running total. Seeds are fixed in the
 * query suites, so query points repeat for the same input. A test suite checks the point file
 * loader.
 */
#include "foundation/math/knn.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/rng/xorshift32.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/log.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;

// The two heap operations a search leans on.
BENCHMARK_SUITE(Foundation_Math_Knn_Answer)
{
    template <std::size_t K>
    struct Fixture
    {
        Xorshift32              m_rng;
        knn::Answer<float>      m_answer;

        Fixture()
          : m_answer(K)
        {
            // The answer is filled with exactly K entries before it becomes a heap, so the
            // replacements measured later work on a full heap of K.
            for (std::size_t i = 0; i < K; ++i)
                m_answer.append(0, draw_square_dist());

            m_answer.make_heap();
        }

        // In [0, 1]: the conversion to float rounds the largest draws up to 2^32.
        float draw_square_dist()
        {
            // The factor is 2^-32, so a draw of 2^31 gives 0.5.
            return static_cast<float>(m_rng.rand_uint32()) * (1.0f / 4294967296.0f);
        }

        // The top is replaced whatever its distance.
        void insert_into_heap()
        {
            // One call makes K replacements, so times for different K differ in both the number of
            // operations and the depth of the heap. A replacement leaves the entry count at K,
            // which lets calls follow one another without a refill.
            for (std::size_t i = 0; i < K; ++i)
                m_answer.replace_top(0, draw_square_dist());
        }
    };

    BENCHMARK_CASE_F(InsertIntoHeap_K5, Fixture<5>)
    {
        insert_into_heap();
    }

    BENCHMARK_CASE_F(InsertIntoHeap_K20, Fixture<20>)
    {
        insert_into_heap();
    }

    BENCHMARK_CASE_F(InsertIntoHeap_K100, Fixture<100>)
    {
        insert_into_heap();
    }

    BENCHMARK_CASE_F(InsertIntoHeap_K500, Fixture<500>)
    {
        insert_into_heap();
    }

    // The first call sorts the heap, later calls sorted entries.
    BENCHMARK_CASE_F(Sort_K5, Fixture<5>)
    {
        m_answer.sort();
    }

    BENCHMARK_CASE_F(Sort_K20, Fixture<20>)
    {
        m_answer.sort();
    }

    BENCHMARK_CASE_F(Sort_K100, Fixture<100>)
    {
        m_answer.sort();
    }

    BENCHMARK_CASE_F(Sort_K500, Fixture<500>)
    {
        m_answer.sort();
    }
}

// Ten K-nearest-neighbour queries per call over a point set read from disk.
BENCHMARK_SUITE(Foundation_Math_Knn_Query)
{
    //
    // A point file holds a little-endian 32-bit count followed by that many records of
    // three 32-bit floats. A missing, short or empty file leaves the points empty;
    // records announced but not in the file are dropped.
    //

    void load_points_from_disk(const char* path, std::vector<Vector3f>& points)
    {
        // Padding inside Vector3f would shift each record after the first, since whole chunks of
        // the file are copied over the array in one read.
        static_assert(sizeof(Vector3f) == 3 * sizeof(float), "records are read straight into the points");

        BufferedFile file(path, BufferedFile::Binary, BufferedFile::Read, 32768);
        if (!file.is_open())
            return;

        std::uint32_t count;
        // The size test comes first, so that count is looked at only after all four of its bytes
        // have been read.
        if (file.read(&count, sizeof(count)) < sizeof(count) || count == 0)
            return;

        // Grown as records arrive, so that a count the file does not hold allocates nothing.
        const std::size_t ChunkSize = 4096;
        // points.size() doubles as the number of records loaded so far, so the vector must be
        // empty on entry. A count of 5000 takes two rounds, one of 4096 records and one of 904.
        while (points.size() < count)
        {
            const std::size_t start = points.size();
            const std::size_t wanted = std::min<std::size_t>(ChunkSize, count - start);
            points.resize(start + wanted);

            // The integer division drops a record cut off by the end of the file: 40 bytes read
            // are 3 whole records of 12 bytes, and the 4 bytes left over are ignored.
            const std::size_t read = file.read(&points[start], wanted * sizeof(Vector3f)) / sizeof(Vector3f);
            if (read < wanted)
            {
                // Cuts off the elements that were added for this chunk but received no complete
                // record.
                points.resize(start + read);
                return;
            }
        }
    }

    template <std::size_t K>
    struct FixtureBase
    {
        std::vector<Vector3f>   m_points;
        std::vector<Vector3f>   m_query_points;
        Logger                  m_logger;
        // Held by the fixture from configure_logger() until the destructor releases it.
        FileLogTarget*          m_log_target;
        knn::Tree3f             m_tree;
        knn::Answer<float>      m_answer;
        // Running sum of the answer sizes over all calls; it is not reset between them.
        std::uint64_t           m_total;

        FixtureBase(const std::string& name, const char* input_path)
          : m_log_target(nullptr)
          , m_answer(K)
          , m_total(0)
        {
            // Must come before build_tree(), which logs the tree statistics through this logger.
            configure_logger(name);

            load_points_from_disk(input_path, m_points);

            // Without points there is no tree and no query point, and run_queries() loops over
            // nothing. The guard also keeps find_query_points() from indexing an empty vector.
            if (!m_points.empty())
            {
                build_tree();
                find_query_points();
            }
        }

        ~FixtureBase()
        {
            // The target leaves the logger before it is released, so the logger does not keep a
            // pointer to a released object.
            m_logger.remove_target(m_log_target);
            m_log_target->release();
        }

        // The tree's statistics go to a file of their own; a file that cannot be
        // opened drops them.
        void configure_logger(const std::string& name)
        {
            m_log_target = create_file_log_target(0);
            // The path is relative, so the benchmarks have to be started from the directory that
            // holds "unit benchmarks".
            m_log_target->open(("unit benchmarks/outputs/test_knn_" + name + "_stats.txt").c_str());
            m_logger.add_target(m_log_target);
        }

        void build_tree()
        {
            knn::Builder<float, 3> builder(m_tree);
            builder.build<DefaultWallclockTimer>(m_points.data(), m_points.size());

            const knn::TreeStatistics<knn::Tree3f> tree_stats(m_tree);
            const std::string text = StatisticsVector::make("tree statistics", tree_stats).to_string(30);
            LOG_INFO(m_logger, "%s", text.c_str());
        }

        // Centroids of the 4 points nearest to 10 points picked at random.
        void find_query_points()
        {
            // A separate answer of 4 entries, so that picking query points does not depend on K:
            // for a given input file, the cases of every K get the same ten query points.
            knn::Answer<float> answer(4);
            const knn::Query<float, 3> query(m_tree, answer);
            SimdMersenneTwister rng(5489);

            m_query_points.reserve(10);
            const std::size_t n = m_points.size();

            for (std::size_t i = 0; i < 10; ++i)
            {
                // The index stays in range as long as the draw is below 1: with n = 1000, a draw
                // of 0.5 picks point 500.
                const std::size_t index = static_cast<std::size_t>(rand_double2(rng) * static_cast<double>(n));
                // The largest float as squared distance puts no limit on the search.
                query.run(m_points[index], std::numeric_limits<float>::max());

                float x = 0.0f, y = 0.0f, z = 0.0f;
                for (std::size_t j = 0; j < answer.size(); ++j)
                {
                    // An answer's index counts in the tree's own point order; m_indices turns it
                    // into an index into the points as they were loaded.
                    const Vector3f& p = m_points[m_tree.m_indices[answer.get(j).m_index]];
                    x += p.x;
                    y += p.y;
                    z += p.z;
                }

                // Dividing by the number found, not by 4, keeps the centroid right for a set of
                // fewer than four points: two neighbours at x = 1 and x = 3 give 2.
                const float rcp_size = 1.0f / static_cast<float>(answer.size());
                m_query_points.push_back(Vector3f(x * rcp_size, y * rcp_size, z * rcp_size));
            }
        }

        // One answer serves all ten queries, so its size is added to the total before the next
        // query reuses it.
        void run_queries()
        {
            const knn::Query<float, 3> query(m_tree, m_answer);

            for (const Vector3f& q : m_query_points)
            {
                query.run(q, std::numeric_limits<float>::max());
                m_total += m_answer.size();
            }
        }
    };

    template <std::size_t K>
    struct ParticlesFixture
      : public FixtureBase<K>
    {
        // K is part of the name so that the cases do not overwrite each other's statistics: K = 5
        // gives "test_knn_particles_k5_stats.txt".
        ParticlesFixture()
          : FixtureBase<K>("particles_k" + std::to_string(K), "unit benchmarks/inputs/test_knn_particles.bin")
        {
        }
    };

    template <std::size_t K>
    struct PhotonMapFixture
      : public FixtureBase<K>
    {
        PhotonMapFixture()
          : FixtureBase<K>("photons_k" + std::to_string(K), "unit benchmarks/inputs/test_knn_photons.bin")
        {
        }
    };

    // A time close to zero in these cases means that the input file gave no points, since the
    // query loop is then empty.
    BENCHMARK_CASE_F(Particles_K1, ParticlesFixture<1>)         { run_queries(); }
    BENCHMARK_CASE_F(Particles_K5, ParticlesFixture<5>)         { run_queries(); }
    BENCHMARK_CASE_F(Particles_K20, ParticlesFixture<20>)       { run_queries(); }
    BENCHMARK_CASE_F(Particles_K100, ParticlesFixture<100>)     { run_queries(); }
    BENCHMARK_CASE_F(Particles_K500, ParticlesFixture<500>)     { run_queries(); }
    BENCHMARK_CASE_F(PhotonMap_K1, PhotonMapFixture<1>)         { run_queries(); }
    BENCHMARK_CASE_F(PhotonMap_K5, PhotonMapFixture<5>)         { run_queries(); }
    BENCHMARK_CASE_F(PhotonMap_K20, PhotonMapFixture<20>)       { run_queries(); }
    BENCHMARK_CASE_F(PhotonMap_K100, PhotonMapFixture<100>)     { run_queries(); }
    BENCHMARK_CASE_F(PhotonMap_K500, PhotonMapFixture<500>)     { run_queries(); }
}

// Photon-lookup sized queries: one query per run over a million uniform points.
BENCHMARK_SUITE(Foundation_Math_Knn_UniformPoints)
{
    template <std::size_t K>
    struct Fixture
    {
        static constexpr std::size_t PointCount = 1000000;
        static constexpr std::size_t QueryPointCount = 4096;

        knn::Tree3f             m_tree;
        knn::Answer<float>      m_answer;
        std::vector<Vector3f>   m_query_points;
        // Index of the query point for the next call, always below QueryPointCount.
        std::size_t             m_next_query;
        std::uint64_t           m_total;

        Fixture()
          : m_answer(K)
          , m_next_query(0)
          , m_total(0)
        {
            SimdMersenneTwister rng(5489);

            std::vector<Vector3f> points(PointCount);
            for (Vector3f& p : points)
            {
                // The coordinates are drawn into named variables because C++ leaves the evaluation
                // order of function arguments open; drawn inside the constructor call, x, y and z
                // could swap between compilers.
                const float x = rand_float1(rng);
                const float y = rand_float1(rng);
                const float z = rand_float1(rng);
                p = Vector3f(x, y, z);
            }

            knn::Builder<float, 3> builder(m_tree);
            // The builder may take over the contents of points, which is not read again after this
            // line.
            builder.build_move_points<DefaultWallclockTimer>(points);

            m_query_points.resize(QueryPointCount);
            // These draws continue the sequence that produced the points, so the query points are
            // new positions in the same range.
            for (Vector3f& q : m_query_points)
            {
                const float x = rand_float1(rng);
                const float y = rand_float1(rng);
                const float z = rand_float1(rng);
                q = Vector3f(x, y, z);
            }
        }

        // The limit is a squared distance, so a radius has to be squared by the caller.
        void query(const float max_square_dist)
        {
            const knn::Query<float, 3> query(m_tree, m_answer);
            query.run(m_query_points[m_next_query], max_square_dist);
            // Moves to another point on each call and wraps from 4095 back to 0.
            m_next_query = (m_next_query + 1) % QueryPointCount;
            m_total += m_answer.size();
        }
    };

    BENCHMARK_CASE_F(Query_K16, Fixture<16>)
    {
        // The largest finite float, hence no distance limit.
        query(3.4028235e38f);
    }

    // A gathering radius holding about 16 points on average.
    BENCHMARK_CASE_F(Query_K16_WithMaxDistance, Fixture<16>)
    {
        // The radius is sqrt(0.000248), about 0.01575. A sphere of that radius has a volume of
        // about 1.64e-5, which times a million points in the unit cube gives about 16.4. Changing
        // PointCount changes this average.
        query(0.000248f);
    }

    BENCHMARK_CASE_F(Query_K100, Fixture<100>)
    {
        query(3.4028235e38f);
    }
}

TEST_SUITE(Foundation_Math_Knn_BenchmarkPointFiles)
{
    // A file of the given count followed by the given records.
    std::string write_point_file(
        const char*                     name,
        const std::uint32_t             count,
        const std::vector<Vector3f>&    records,
        const std::size_t               header_size = sizeof(std::uint32_t))
    {
        const std::string path = std::string("unit tests/outputs/") + name;

        BufferedFile file(path.c_str(), BufferedFile::Binary, BufferedFile::Write);
        // A header_size of 2 writes half of the count, which makes the truncated header row. It
        // must not exceed the 4 bytes that count has.
        file.write(&count, header_size);
        if (!records.empty())
            file.write(records.data(), records.size() * sizeof(Vector3f));
        // Closed before the path is returned, so that the loader finds the complete contents.
        file.close();

        return path;
    }

    TEST_CASE(LoadPointsFromDisk_ReadsAnnouncedRecordsThatTheFileHolds)
    {
        const std::vector<Vector3f> three =
            { Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f), Vector3f(7.0f, 8.0f, 9.0f) };

        // The files are written while this array is being initialised, so all of them exist before
        // the loop starts. The first row writes none and relies on no file of that name being
        // there.
        const struct
        {
            std::string     m_path;
            std::size_t     m_expected_count;
        } Rows[] =
        {
            { "unit tests/outputs/test_knn_benchmark_missing.bin", 0 },
            { write_point_file("test_knn_benchmark_truncatedcount.bin", 3, {}, 2), 0 },
            { write_point_file("test_knn_benchmark_zerocount.bin", 0, three), 0 },
            { write_point_file("test_knn_benchmark_exact.bin", 3, three), 3 },
            { write_point_file("test_knn_benchmark_trailingbytes.bin", 2, three), 2 },
            { write_point_file("test_knn_benchmark_shortrecords.bin", 5, three), 3 },
            { write_point_file("test_knn_benchmark_hugecount.bin", 0xFFFFFFFFu, three), 3 },
        };

        for (const auto& row : Rows)
        {
            std::vector<Vector3f> points;
            // The suite macro puts its contents in a namespace named after the suite with a
            // BenchmarkSuite prefix, which is how the loader is reached from here.
            BenchmarkSuiteFoundation_Math_Knn_Query::load_points_from_disk(row.m_path.c_str(), points);

            EXPECT_EQ(row.m_expected_count, points.size());
            // Compares as many records as were loaded, at most three, so the row with a count of 2
            // checks the first two.
            if (!points.empty())
                EXPECT_SEQUENCE_EQ(points.size(), three, points);
        }
    }
}
