/*
 * Holds the entities in a vector with a name index beside it, and keeps each entity's parent and
 * container pointers in step with both. Derived containers edit the vector themselves, then call
 * adopt after placing an entity or disown after taking one out. Entities still held at destruction
 * are released, while a disowned one leaves in an owning pointer.
 */
#include "renderer/modeling/entity/entitycontainer.h"

#include "renderer/modeling/entity/entitynameindex.h"

#include <utility>

using namespace foundation;

namespace renderer
{

struct EntityContainer::Impl
{
    std::vector<Entity*>    m_entities;
    EntityNameIndex         m_name_index;
};

EntityContainer::EntityContainer(Entity* parent)
  : impl(new Impl())
  , m_parent(parent)
{
}

EntityContainer::~EntityContainer()
{
    release_entities();
    delete impl;
}

std::size_t EntityContainer::size() const
{
    return impl->m_entities.size();
}

bool EntityContainer::empty() const
{
    return impl->m_entities.empty();
}

bool EntityContainer::rename(Entity* entity, const char* name)
{
    // An entity held elsewhere is refused, since renaming it here would leave the index of its own
    // container out of date.
    if (entity == nullptr || !holds(*entity))
        return false;

    // The index is given only the entity, so the removal has to happen while the entity still
    // bears the name it was filed under.
    impl->m_name_index.remove(*entity);
    entity->set_name(name);
    impl->m_name_index.insert(*entity);

    return true;
}

Entity* EntityContainer::get_by_name(const char* name) const
{
    return impl->m_name_index.find(name);
}

EntityContainer::iterator EntityContainer::begin()
{
    // Iterators point straight into the vector's storage, so an insertion that reallocates it
    // invalidates them. For an empty container, begin and end are equal.
    return iterator(impl->m_entities.data());
}

EntityContainer::iterator EntityContainer::end()
{
    return iterator(impl->m_entities.data() + impl->m_entities.size());
}

EntityContainer::const_iterator EntityContainer::begin() const
{
    return const_iterator(impl->m_entities.data());
}

EntityContainer::const_iterator EntityContainer::end() const
{
    return const_iterator(impl->m_entities.data() + impl->m_entities.size());
}

std::vector<Entity*>& EntityContainer::entities()
{
    return impl->m_entities;
}

const std::vector<Entity*>& EntityContainer::entities() const
{
    return impl->m_entities;
}

Entity* EntityContainer::get_parent() const
{
    return m_parent;
}

void EntityContainer::adopt(Entity* entity)
{
    impl->m_name_index.insert(*entity);
    entity->set_parent(m_parent);
    entity->set_container(this);
}

auto_release_ptr<Entity> EntityContainer::disown(Entity* entity)
{
    impl->m_name_index.remove(*entity);
    entity->set_container(nullptr);
    // Ownership passes to the returned pointer; the entity has already left the vector, so this
    // container will not release it again.
    return auto_release_ptr<Entity>(entity);
}

void EntityContainer::swap_entities(EntityContainer& rhs)
{
    // Swapping the pointers moves each vector together with its name index, so nothing is filed
    // again. Only the back pointers of the entities need correcting, in both containers.
    std::swap(impl, rhs.impl);

    for (Entity* entity : impl->m_entities)
    {
        entity->set_parent(m_parent);
        entity->set_container(this);
    }

    for (Entity* entity : rhs.impl->m_entities)
    {
        entity->set_parent(rhs.m_parent);
        entity->set_container(&rhs);
    }
}

void EntityContainer::release_entities()
{
    for (Entity* entity : impl->m_entities)
        entity->release();

    impl->m_entities.clear();
    // Cleared as a whole, because the entities are gone by now and their names can no longer be
    // read for removal one by one.
    impl->m_name_index.clear();
}

}   // namespace renderer
