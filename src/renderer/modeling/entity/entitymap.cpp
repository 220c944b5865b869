#include "renderer/modeling/entity/entitymap.h"

#include <algorithm>
#include <cassert>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The entities are sorted by unique id; they are usually inserted in the order
    // they were constructed, so an insertion mostly appends.
    typedef std::vector<Entity*> EntityList;

    EntityList::const_iterator lower_bound_of(const EntityList& entities, const UniqueID id)
    {
        return
            std::lower_bound(
                entities.begin(),
                entities.end(),
                id,
                [](const Entity* entity, const UniqueID id) { return entity->get_uid() < id; });
    }

    // The position of the entity of that uid, or the end.
    EntityList::const_iterator position_of(const EntityList& entities, const UniqueID id)
    {
        const auto i = lower_bound_of(entities, id);
        return i != entities.end() && (*i)->get_uid() == id ? i : entities.end();
    }
}

EntityMap::EntityMap(Entity* parent)
  : EntityContainer(parent)
{
}

EntityMap::~EntityMap() = default;

void EntityMap::swap(EntityMap& rhs)
{
    swap_entities(rhs);
}

void EntityMap::clear()
{
    release_entities();
}

void EntityMap::insert(auto_release_ptr<Entity> entity)
{
    assert(entity.get() != nullptr);
    assert(position_of(entities(), entity->get_uid()) == entities().end());

    Entity* e = entity.release();

    entities().insert(lower_bound_of(entities(), e->get_uid()), e);
    adopt(e);
}

auto_release_ptr<Entity> EntityMap::remove(const UniqueID id)
{
    const auto i = position_of(entities(), id);
    if (i == entities().end())
        return auto_release_ptr<Entity>();

    Entity* entity = *i;
    entities().erase(i);

    return disown(entity);
}

Entity* EntityMap::get_by_uid(const UniqueID id) const
{
    const auto i = position_of(entities(), id);
    return i != entities().end() ? *i : nullptr;
}

bool EntityMap::holds(const Entity& entity) const
{
    return get_by_uid(entity.get_uid()) == &entity;
}

}   // namespace renderer
