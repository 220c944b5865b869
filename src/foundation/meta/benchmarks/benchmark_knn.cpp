#include "foundation/math/knn.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace foundation;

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
                const float x = rand_float1(rng);
                const float y = rand_float1(rng);
                const float z = rand_float1(rng);
                p = Vector3f(x, y, z);
            }

            knn::Builder<float, 3> builder(m_tree);
            builder.build_move_points<DefaultWallclockTimer>(points);

            m_query_points.resize(QueryPointCount);
            for (Vector3f& q : m_query_points)
            {
                const float x = rand_float1(rng);
                const float y = rand_float1(rng);
                const float z = rand_float1(rng);
                q = Vector3f(x, y, z);
            }
        }

        void query(const float max_square_dist)
        {
            const knn::Query<float, 3> query(m_tree, m_answer);
            query.run(m_query_points[m_next_query], max_square_dist);
            m_next_query = (m_next_query + 1) % QueryPointCount;
            m_total += m_answer.size();
        }
    };

    BENCHMARK_CASE_F(Query_K16, Fixture<16>)
    {
        query(3.4028235e38f);
    }

    // A gathering radius holding about 16 points on average.
    BENCHMARK_CASE_F(Query_K16_WithMaxDistance, Fixture<16>)
    {
        query(0.000248f);
    }

    BENCHMARK_CASE_F(Query_K100, Fixture<100>)
    {
        query(3.4028235e38f);
    }
}
