#include "renderer/modeling/entity/entityvector.h"

#include "renderer/modeling/entity/entitynameindex.h"

#include <cassert>
#include <map>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

struct EntityVector::Impl
{
    std::vector<Entity*>                m_entities;
    std::map<UniqueID, std::size_t>     m_uid_index;
    EntityNameIndex                     m_name_index;
};

EntityVector::EntityVector(Entity* parent)
  : impl(new Impl())
  , m_parent(parent)
{
}

EntityVector::~EntityVector()
{
    clear();
    delete impl;
}

void EntityVector::swap(EntityVector& rhs)
{
    std::swap(impl, rhs.impl);

    // Each container keeps its owner; the entities follow their new container.
    for (Entity* entity : impl->m_entities)
        entity->set_parent(m_parent);
    for (Entity* entity : rhs.impl->m_entities)
        entity->set_parent(rhs.m_parent);
}

void EntityVector::clear()
{
    for (Entity* entity : impl->m_entities)
        entity->release();

    impl->m_entities.clear();
    impl->m_uid_index.clear();
    impl->m_name_index.clear();
}

std::size_t EntityVector::size() const
{
    return impl->m_entities.size();
}

bool EntityVector::empty() const
{
    return impl->m_entities.empty();
}

std::size_t EntityVector::insert(auto_release_ptr<Entity> entity)
{
    assert(entity.get() != nullptr);
    assert(impl->m_uid_index.count(entity->get_uid()) == 0);

    Entity* e = entity.release();
    const std::size_t index = impl->m_entities.size();

    impl->m_entities.push_back(e);
    impl->m_uid_index[e->get_uid()] = index;
    impl->m_name_index.insert(*e);

    e->set_parent(m_parent);

    return index;
}

auto_release_ptr<Entity> EntityVector::remove(Entity* entity)
{
    const auto i = impl->m_uid_index.find(entity->get_uid());
    if (i == impl->m_uid_index.end())
        return auto_release_ptr<Entity>();

    // Move the last entity into the freed slot.
    const std::size_t index = i->second;
    const std::size_t last = impl->m_entities.size() - 1;
    if (index != last)
    {
        Entity* moved = impl->m_entities[last];
        impl->m_entities[index] = moved;
        impl->m_uid_index[moved->get_uid()] = index;
    }

    impl->m_entities.pop_back();
    impl->m_uid_index.erase(i);
    impl->m_name_index.remove(*entity);

    return auto_release_ptr<Entity>(entity);
}

std::size_t EntityVector::get_index(const UniqueID id) const
{
    const auto i = impl->m_uid_index.find(id);
    return i != impl->m_uid_index.end() ? i->second : ~std::size_t(0);
}

std::size_t EntityVector::get_index(const char* name) const
{
    const Entity* entity = impl->m_name_index.find(name);
    return entity != nullptr ? get_index(entity->get_uid()) : ~std::size_t(0);
}

Entity* EntityVector::get_by_index(const std::size_t index) const
{
    assert(index < impl->m_entities.size());
    return impl->m_entities[index];
}

bool EntityVector::rename(Entity* entity, const char* name)
{
    if (entity == nullptr || get_by_uid(entity->get_uid()) != entity)
        return false;

    impl->m_name_index.remove(*entity);
    entity->set_name(name);
    impl->m_name_index.insert(*entity);

    return true;
}

Entity* EntityVector::get_by_uid(const UniqueID id) const
{
    const auto i = impl->m_uid_index.find(id);
    return i != impl->m_uid_index.end() ? impl->m_entities[i->second] : nullptr;
}

Entity* EntityVector::get_by_name(const char* name) const
{
    return impl->m_name_index.find(name);
}

EntityVector::iterator EntityVector::begin()
{
    return iterator(impl->m_entities.data());
}

EntityVector::iterator EntityVector::end()
{
    return iterator(impl->m_entities.data() + impl->m_entities.size());
}

EntityVector::const_iterator EntityVector::begin() const
{
    return const_iterator(impl->m_entities.data());
}

EntityVector::const_iterator EntityVector::end() const
{
    return const_iterator(impl->m_entities.data() + impl->m_entities.size());
}

}   // namespace renderer
