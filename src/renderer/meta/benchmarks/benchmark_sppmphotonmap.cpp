/*
 * Measures building and searching a photon map over random positions that the common base draws in
 * its constructor. The build case copies the positions into a new store and builds a map on each
 * call, so its time includes the copying. The query fixture does both steps in its constructor,
 * leaving only the searches to the timed case.
 */
#include "renderer/kernel/lighting/sppm/sppmphoton.h"
#include "renderer/kernel/lighting/sppm/sppmphotonmap.h"
#include "renderer/meta/tests/globallogtestutils.h"

#include "foundation/math/knn.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <memory>
#include <vector>

// A photon map of one million photons spread uniformly in the unit cube: the build
// per call, and 1,000 queries of the 100 nearest photons per call.
BENCHMARK_SUITE(Renderer_Kernel_Lighting_SPPMPhotonMap)
{
    using namespace foundation;
    using namespace renderer;

    const std::size_t PhotonCount = 1000000;

    struct Photons
    {
        std::vector<Vector3f> m_positions;

        Photons()
        {
            Xoroshiro128plus rng;
            m_positions.reserve(PhotonCount);
            for (std::size_t i = 0; i < PhotonCount; ++i)
            {
                // Dropping the low 8 bits leaves a 24-bit integer, which a float holds exactly.
                // Multiplying by 2^-24 maps it to [0, 1): the largest, 16777215, becomes about
                // 0.99999994 and never rounds up to 1.
                const float x = static_cast<float>(rng.rand_uint32() >> 8) * (1.0f / 16777216.0f);
                const float y = static_cast<float>(rng.rand_uint32() >> 8) * (1.0f / 16777216.0f);
                const float z = static_cast<float>(rng.rand_uint32() >> 8) * (1.0f / 16777216.0f);
                m_positions.emplace_back(x, y, z);
            }
        }

        void fill(SPPMPhotonVector& store) const
        {
            // One zeroed photon serves for all positions, so the stored photons differ only in
            // where they are.
            SPPMMonoPhoton photon = {};
            store.reserve_mono_photons(PhotonCount);
            for (const Vector3f& p : m_positions)
                store.push_back(p, photon);
        }
    };

    struct BuildFixture
      : public Photons
    {
        std::unique_ptr<SPPMPhotonMap> m_map;

        void build()
        {
            SPPMPhotonVector store;
            fill(store);
            // The new map is complete before reset deletes the previous one, so a second call on
            // the same fixture briefly holds two maps.
            global_log_test::logged([&]() { m_map.reset(new SPPMPhotonMap(store)); });
        }
    };

    BENCHMARK_CASE_F(Build_1000000Photons, BuildFixture)
    {
        build();
    }

    struct QueryFixture
      : public Photons
    {
        SPPMPhotonVector                m_store;
        std::unique_ptr<SPPMPhotonMap>  m_map;
        knn::Answer<float>              m_answer;
        Xoroshiro128plus                m_rng;
        float                           m_sum;

        // The answer is sized for 100 neighbours, the K in the case's name; change both together.
        QueryFixture()
          : m_answer(100)
          , m_sum(0.0f)
        {
            fill(m_store);
            global_log_test::logged([&]() { m_map.reset(new SPPMPhotonMap(m_store)); });
        }
    };

    BENCHMARK_CASE_F(Query_K100_1000Queries_1000000Photons, QueryFixture)
    {
        const knn::Query<float, 3> query(*m_map, m_answer);
        for (std::size_t i = 0; i < 1000; ++i)
        {
            const Vector3f p(
                static_cast<float>(m_rng.rand_uint32() >> 8) * (1.0f / 16777216.0f),
                static_cast<float>(m_rng.rand_uint32() >> 8) * (1.0f / 16777216.0f),
                static_cast<float>(m_rng.rand_uint32() >> 8) * (1.0f / 16777216.0f));
            query.run(p, 0.01f);
            // Each run replaces the previous answer, so its size is added at once. The sum also
            // gives the searches a result that is used.
            m_sum += static_cast<float>(m_answer.size());
        }
    }
}
