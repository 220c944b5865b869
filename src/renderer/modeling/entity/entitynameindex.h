#pragma once

#include "renderer/modeling/entity/entity.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace renderer
{

//
// The name index of the entity containers: for each name, the contained entities of
// that name in insertion order. A lookup gives the one inserted last that is still
// contained, so removing one of two entities of the same name leaves the other one
// reachable by name.
//

class EntityNameIndex
{
  public:
    void insert(Entity& entity)
    {
        m_entities[entity.get_name()].push_back(&entity);
    }

    void remove(const Entity& entity)
    {
        const auto i = m_entities.find(entity.get_name());
        if (i != m_entities.end() && remove_from(i, entity))
            return;

        // The entity was renamed while it was contained: look under every name.
        for (auto j = m_entities.begin(); j != m_entities.end(); ++j)
        {
            if (remove_from(j, entity))
                return;
        }
    }

    Entity* find(const char* name) const
    {
        const auto i = m_entities.find(name);
        return i != m_entities.end() ? i->second.back() : nullptr;
    }

    void clear()
    {
        m_entities.clear();
    }

  private:
    typedef std::map<std::string, std::vector<Entity*>, std::less<>> NameMap;

    NameMap m_entities;

    bool remove_from(const NameMap::iterator i, const Entity& entity)
    {
        std::vector<Entity*>& entities = i->second;

        const auto j = std::find(entities.begin(), entities.end(), &entity);
        if (j == entities.end())
            return false;

        entities.erase(j);

        if (entities.empty())
            m_entities.erase(i);

        return true;
    }
};

}   // namespace renderer
