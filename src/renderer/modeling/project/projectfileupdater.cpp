#include "renderer/modeling/project/projectfileupdater.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/project.h"

#include "foundation/utility/log/logger.h"

#include <algorithm>

using namespace foundation;

namespace renderer
{

namespace
{
    // Performs the work of the step from `revision` to `revision + 1`.
    void migrate(Project& project, const std::size_t revision)
    {
        static_cast<void>(project);
        static_cast<void>(revision);
    }
}

void ProjectFileUpdater::update(
    Project&            project,
    EventCounters&      event_counters,
    const std::size_t   to_revision)
{
    const std::size_t current = Project::CurrentFormatRevision;
    const std::size_t from_revision = project.get_format_revision();

    if (from_revision > current)
    {
        LOG_ERROR(
            global_logger(),
            "cannot update project in format revision %zu, latest supported revision is %zu.",
            from_revision,
            current);
        event_counters.signal_error();
        return;
    }

    const std::size_t target = std::min(to_revision, current);

    for (std::size_t revision = from_revision; revision < target; ++revision)
    {
        LOG_INFO(
            global_logger(),
            "migrating project format from revision %zu to revision %zu...",
            revision,
            revision + 1);

        migrate(project, revision);
        project.set_format_revision(revision + 1);
    }
}

bool ProjectFileUpdater::update(Project& project, const std::size_t to_revision)
{
    EventCounters event_counters;
    update(project, event_counters, to_revision);
    return !event_counters.has_errors();
}

}   // namespace renderer
