#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entityiterator.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <vector>

namespace renderer
{

//
// What the owning entity containers share: the entities in the container's order, the
// index by name, and the owner that becomes the parent of every entity inserted. Each
// container (EntityVector, EntityMap) keeps its own order and indices by uid.
//
// Names need not be unique: a name lookup gives the entity inserted last under that
// name among those still contained. Destroying the container releases its entities in
// the container's order.
//

class EntityContainer
  : public foundation::NonCopyable
{
  public:
    typedef EntityIterator<Entity> iterator;
    typedef EntityIterator<const Entity> const_iterator;

    std::size_t size() const;
    bool empty() const;

    // Renames the entity, when the container holds it, and files it under its new name
    // (as the entity of that name inserted last); returns whether the container holds it.
    bool rename(Entity* entity, const char* name);

    Entity* get_by_name(const char* name) const;

    // The owner that becomes the parent of the entities inserted; null for none.
    Entity* get_parent() const;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

  protected:
    explicit EntityContainer(Entity* parent);
    ~EntityContainer();

    // The entities in the container's order, which the container keeps.
    std::vector<Entity*>& entities();
    const std::vector<Entity*>& entities() const;

    // Files the entity, which the container has just placed among its entities, under
    // its name and makes the owner its parent.
    void adopt(Entity* entity);

    // Takes the entity, which the container has just taken out of its entities, out of
    // the name index and hands it to the caller.
    foundation::auto_release_ptr<Entity> disown(Entity* entity);

    // Exchanges the entities with those of rhs; each container keeps its owner and the
    // entities follow their new container.
    void swap_entities(EntityContainer& rhs);

    // Releases every entity, in order, and empties the container.
    void release_entities();

    // Whether this entity (not merely one of its uid) is in the container.
    virtual bool holds(const Entity& entity) const = 0;

  private:
    struct Impl;
    Impl*   impl;
    Entity* m_parent;
};


//
// The view of an entity container holding entities of type T.
//

template <typename Container, typename T>
class TypedEntityContainer
  : public Container
{
  public:
    typedef EntityIterator<T> iterator;
    typedef EntityIterator<const T> const_iterator;

    explicit TypedEntityContainer(Entity* parent)
      : Container(parent)
    {
    }

    T* get_by_uid(const foundation::UniqueID id) const
    {
        return static_cast<T*>(Container::get_by_uid(id));
    }

    T* get_by_name(const char* name) const
    {
        return static_cast<T*>(Container::get_by_name(name));
    }

    iterator begin()                { return iterator(Container::begin().position()); }
    iterator end()                  { return iterator(Container::end().position()); }
    const_iterator begin() const    { return const_iterator(Container::begin().position()); }
    const_iterator end() const      { return const_iterator(Container::end().position()); }
};

}   // namespace renderer
