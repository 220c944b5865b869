/*
 * Builds the k-d tree in the constructor by handing the store's positions to a builder that fills
 * this very object, then logs statistics about the finished tree.
 */
#include "renderer/kernel/lighting/sppm/sppmphotonmap.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/sppm/sppmphoton.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

SPPMPhotonMap::SPPMPhotonMap(SPPMPhotonVector& photons)
{
    // Read before the build, which takes the positions, and with them the count, out of the store.
    const std::size_t count = photons.size();

    if (count == 0)
    {
        LOG_WARNING(
            global_logger(),
            "cannot build sppm photon map because no photon were stored by the photon tracing pass.");
        // The tree stays without points, and the builder is not run on an empty array.
        return;
    }

    LOG_INFO(
        global_logger(),
        "building sppm photon map from %s %s...",
        pretty_uint(count).c_str(),
        plural(count, "photon", "photons"));

    knn::Builder<float, 3> builder(*this);
    builder.build_move_points<DefaultWallclockTimer>(photons.m_positions);

    Statistics stats;
    stats.insert_time("build time", builder.get_build_time(), 1);
    stats.insert_size("size", photons.get_memory_size(), 1);
    stats.merge(knn::TreeStatistics<knn::Tree3f>(*this));

    LOG_DEBUG(
        global_logger(),
        "%s",
        StatisticsVector::make("sppm photon map statistics", stats).to_string(30).c_str());
}

}   // namespace renderer
