#include "renderer/modeling/entity/entitymap.h"

#include "renderer/modeling/entity/entitynameindex.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

struct EntityMap::Impl
{
    // Sorted by unique id; entities are usually inserted in the order they were
    // constructed, so an insertion mostly appends.
    std::vector<Entity*>    m_entities;
    EntityNameIndex         m_name_index;

    std::vector<Entity*>::const_iterator lower_bound(const UniqueID id) const
    {
        return
            std::lower_bound(
                m_entities.begin(),
                m_entities.end(),
                id,
                [](const Entity* entity, const UniqueID id) { return entity->get_uid() < id; });
    }

    // The position of the entity of that uid, or the end.
    std::vector<Entity*>::const_iterator find(const UniqueID id) const
    {
        const auto i = lower_bound(id);
        return i != m_entities.end() && (*i)->get_uid() == id ? i : m_entities.end();
    }
};

EntityMap::EntityMap(Entity* parent)
  : impl(new Impl())
  , m_parent(parent)
{
}

EntityMap::~EntityMap()
{
    clear();
    delete impl;
}

void EntityMap::swap(EntityMap& rhs)
{
    std::swap(impl, rhs.impl);

    // Each container keeps its owner; the entities follow their new container.
    for (Entity* entity : impl->m_entities)
        entity->set_parent(m_parent);
    for (Entity* entity : rhs.impl->m_entities)
        entity->set_parent(rhs.m_parent);
}

void EntityMap::clear()
{
    for (Entity* entity : impl->m_entities)
        entity->release();

    impl->m_entities.clear();
    impl->m_name_index.clear();
}

std::size_t EntityMap::size() const
{
    return impl->m_entities.size();
}

bool EntityMap::empty() const
{
    return impl->m_entities.empty();
}

void EntityMap::insert(auto_release_ptr<Entity> entity)
{
    assert(entity.get() != nullptr);
    assert(impl->find(entity->get_uid()) == impl->m_entities.end());

    Entity* e = entity.release();

    impl->m_entities.insert(impl->lower_bound(e->get_uid()), e);
    impl->m_name_index.insert(*e);

    e->set_parent(m_parent);
}

auto_release_ptr<Entity> EntityMap::remove(const UniqueID id)
{
    const auto i = impl->find(id);
    if (i == impl->m_entities.end())
        return auto_release_ptr<Entity>();

    Entity* entity = *i;
    impl->m_entities.erase(i);
    impl->m_name_index.remove(*entity);

    return auto_release_ptr<Entity>(entity);
}

bool EntityMap::rename(Entity* entity, const char* name)
{
    if (entity == nullptr || get_by_uid(entity->get_uid()) != entity)
        return false;

    impl->m_name_index.remove(*entity);
    entity->set_name(name);
    impl->m_name_index.insert(*entity);

    return true;
}

Entity* EntityMap::get_by_uid(const UniqueID id) const
{
    const auto i = impl->find(id);
    return i != impl->m_entities.end() ? *i : nullptr;
}

Entity* EntityMap::get_by_name(const char* name) const
{
    return impl->m_name_index.find(name);
}

EntityMap::iterator EntityMap::begin()
{
    return iterator(impl->m_entities.data());
}

EntityMap::iterator EntityMap::end()
{
    return iterator(impl->m_entities.data() + impl->m_entities.size());
}

EntityMap::const_iterator EntityMap::begin() const
{
    return const_iterator(impl->m_entities.data());
}

EntityMap::const_iterator EntityMap::end() const
{
    return const_iterator(impl->m_entities.data() + impl->m_entities.size());
}

}   // namespace renderer
