#pragma once

#include <cstddef>
#include <limits>

namespace renderer { class EventCounters; }
namespace renderer { class Project; }

namespace renderer
{

//
// Brings a project read from an older file up to the current format revision, one
// revision at a time, by editing its entities in memory.
//

class ProjectFileUpdater
{
  public:
    // Migrates up to the target revision, or up to the current one when the target is
    // larger. A project newer than the current revision is an error, counted once.
    void update(
        Project&            project,
        EventCounters&      event_counters,
        const std::size_t   to_revision = std::numeric_limits<std::size_t>::max());

    // Returns true when no error was counted.
    bool update(
        Project&            project,
        const std::size_t   to_revision = std::numeric_limits<std::size_t>::max());
};

}   // namespace renderer
