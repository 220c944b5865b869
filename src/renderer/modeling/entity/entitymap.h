#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entityiterator.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>

namespace renderer
{

//
// Owning container of entities kept and iterated in ascending unique id, which is
// the order in which the entities were constructed, and indexed by name. Inserting
// an entity makes the container's owner its parent; removing it hands it back to the
// caller. Clearing or destroying the container releases its entities in uid order.
//
// Names need not be unique: a name lookup gives the entity inserted last under that
// name among those still contained. Lookups are logarithmic and never throw.
//

class EntityMap
  : public foundation::NonCopyable
{
  public:
    typedef EntityIterator<Entity> iterator;
    typedef EntityIterator<const Entity> const_iterator;

    explicit EntityMap(Entity* parent = nullptr);
    virtual ~EntityMap();

    void swap(EntityMap& rhs);
    void clear();

    std::size_t size() const;
    bool empty() const;

    void insert(foundation::auto_release_ptr<Entity> entity);

    // Null when no entity of that uid is in the container.
    foundation::auto_release_ptr<Entity> remove(const foundation::UniqueID id);

    // Renames the entity, when the container holds it, and files it under its new name
    // (as the entity of that name inserted last); returns whether the container holds it.
    bool rename(Entity* entity, const char* name);

    Entity* get_by_uid(const foundation::UniqueID id) const;
    Entity* get_by_name(const char* name) const;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

  private:
    struct Impl;
    Impl*   impl;
    Entity* m_parent;
};


//
// The view of an entity map holding entities of type T.
//

template <typename T>
class TypedEntityMap
  : public EntityMap
{
  public:
    typedef EntityIterator<T> iterator;
    typedef EntityIterator<const T> const_iterator;

    explicit TypedEntityMap(Entity* parent = nullptr)
      : EntityMap(parent)
    {
    }

    void insert(foundation::auto_release_ptr<T> entity)
    {
        EntityMap::insert(foundation::auto_release_ptr<Entity>(entity.release()));
    }

    foundation::auto_release_ptr<T> remove(const foundation::UniqueID id)
    {
        return foundation::auto_release_ptr<T>(static_cast<T*>(EntityMap::remove(id).release()));
    }

    foundation::auto_release_ptr<T> remove(T* entity)
    {
        return remove(entity->get_uid());
    }

    T* get_by_uid(const foundation::UniqueID id) const
    {
        return static_cast<T*>(EntityMap::get_by_uid(id));
    }

    T* get_by_name(const char* name) const
    {
        return static_cast<T*>(EntityMap::get_by_name(name));
    }

    iterator begin()                { return iterator(EntityMap::begin().position()); }
    iterator end()                  { return iterator(EntityMap::end().position()); }
    const_iterator begin() const    { return const_iterator(EntityMap::begin().position()); }
    const_iterator end() const      { return const_iterator(EntityMap::end().position()); }
};

}   // namespace renderer
