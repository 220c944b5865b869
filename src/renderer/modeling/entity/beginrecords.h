#pragma once

#include <deque>
#include <utility>

namespace renderer { class BaseGroup; }
namespace renderer { class Entity; }

namespace renderer
{

//
// The (entity, parent) pairs of the entities whose begin hook ran, shared by the
// render and frame recorders. Nothing is owned.
//

class BeginRecords
{
  public:
    void record(Entity* entity, const BaseGroup* parent)
    {
        m_records.emplace_back(entity, parent);
    }

    // Calls end(entity, parent) for every pair, last recorded first, and forgets it.
    template <typename EndCall>
    void end_all(EndCall end)
    {
        while (!m_records.empty())
        {
            const std::pair<Entity*, const BaseGroup*> record = m_records.back();
            m_records.pop_back();
            end(*record.first, record.second);
        }
    }

  private:
    std::deque<std::pair<Entity*, const BaseGroup*>> m_records;
};

}   // namespace renderer
