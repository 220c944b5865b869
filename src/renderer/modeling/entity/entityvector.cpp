#include "renderer/modeling/entity/entityvector.h"

#include <cassert>
#include <map>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

struct EntityVector::Impl
{
    std::map<UniqueID, std::size_t> m_uid_index;
};

EntityVector::EntityVector(Entity* parent)
  : EntityContainer(parent)
  , impl(new Impl())
{
}

EntityVector::~EntityVector()
{
    delete impl;
}

void EntityVector::swap(EntityVector& rhs)
{
    swap_entities(rhs);
    std::swap(impl, rhs.impl);
}

void EntityVector::clear()
{
    release_entities();
    impl->m_uid_index.clear();
}

std::size_t EntityVector::insert(auto_release_ptr<Entity> entity)
{
    assert(entity.get() != nullptr);
    assert(impl->m_uid_index.count(entity->get_uid()) == 0);

    Entity* e = entity.release();
    const std::size_t index = entities().size();

    entities().push_back(e);
    impl->m_uid_index[e->get_uid()] = index;
    adopt(e);

    return index;
}

auto_release_ptr<Entity> EntityVector::remove(Entity* entity)
{
    const auto i = impl->m_uid_index.find(entity->get_uid());
    if (i == impl->m_uid_index.end())
        return auto_release_ptr<Entity>();

    // Move the last entity into the freed slot.
    std::vector<Entity*>& list = entities();
    const std::size_t index = i->second;
    const std::size_t last = list.size() - 1;
    if (index != last)
    {
        Entity* moved = list[last];
        list[index] = moved;
        impl->m_uid_index[moved->get_uid()] = index;
    }

    list.pop_back();
    impl->m_uid_index.erase(i);

    return disown(entity);
}

std::size_t EntityVector::get_index(const UniqueID id) const
{
    const auto i = impl->m_uid_index.find(id);
    return i != impl->m_uid_index.end() ? i->second : ~std::size_t(0);
}

std::size_t EntityVector::get_index(const char* name) const
{
    const Entity* entity = get_by_name(name);
    return entity != nullptr ? get_index(entity->get_uid()) : ~std::size_t(0);
}

Entity* EntityVector::get_by_index(const std::size_t index) const
{
    assert(index < entities().size());
    return entities()[index];
}

Entity* EntityVector::get_by_uid(const UniqueID id) const
{
    const auto i = impl->m_uid_index.find(id);
    return i != impl->m_uid_index.end() ? entities()[i->second] : nullptr;
}

bool EntityVector::holds(const Entity& entity) const
{
    return get_by_uid(entity.get_uid()) == &entity;
}

}   // namespace renderer
