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
// Owning container of entities in insertion order, addressable by index, indexed by
// unique id and by name. Inserting an entity makes the container's owner its parent;
// removing it hands it back to the caller and moves the last entity into the freed
// slot. Clearing or destroying the container releases its entities in index order.
//
// Names need not be unique: a name lookup gives the entity inserted last under that
// name among those still contained. Lookups by uid and by name are logarithmic and
// never throw; a missing entity gives null or the largest size_t value.
//

class EntityVector
  : public foundation::NonCopyable
{
  public:
    typedef EntityIterator<Entity> iterator;
    typedef EntityIterator<const Entity> const_iterator;

    explicit EntityVector(Entity* parent = nullptr);
    virtual ~EntityVector();

    void swap(EntityVector& rhs);
    void clear();

    std::size_t size() const;
    bool empty() const;

    // Returns the index of the entity.
    std::size_t insert(foundation::auto_release_ptr<Entity> entity);

    // Null when the entity is not in the container.
    foundation::auto_release_ptr<Entity> remove(Entity* entity);

    // Renames the entity, when the container holds it, and files it under its new name
    // (as the entity of that name inserted last); returns whether the container holds it.
    bool rename(Entity* entity, const char* name);

    std::size_t get_index(const foundation::UniqueID id) const;
    std::size_t get_index(const char* name) const;

    // The index must be below size().
    Entity* get_by_index(const std::size_t index) const;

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
// The view of an entity vector holding entities of type T.
//

template <typename T>
class TypedEntityVector
  : public EntityVector
{
  public:
    typedef EntityIterator<T> iterator;
    typedef EntityIterator<const T> const_iterator;

    explicit TypedEntityVector(Entity* parent = nullptr)
      : EntityVector(parent)
    {
    }

    std::size_t insert(foundation::auto_release_ptr<T> entity)
    {
        return EntityVector::insert(foundation::auto_release_ptr<Entity>(entity.release()));
    }

    foundation::auto_release_ptr<T> remove(T* entity)
    {
        return foundation::auto_release_ptr<T>(static_cast<T*>(EntityVector::remove(entity).release()));
    }

    T* get_by_index(const std::size_t index) const
    {
        return static_cast<T*>(EntityVector::get_by_index(index));
    }

    T* get_by_uid(const foundation::UniqueID id) const
    {
        return static_cast<T*>(EntityVector::get_by_uid(id));
    }

    T* get_by_name(const char* name) const
    {
        return static_cast<T*>(EntityVector::get_by_name(name));
    }

    iterator begin()                { return iterator(EntityVector::begin().position()); }
    iterator end()                  { return iterator(EntityVector::end().position()); }
    const_iterator begin() const    { return const_iterator(EntityVector::begin().position()); }
    const_iterator end() const      { return const_iterator(EntityVector::end().position()); }
};

}   // namespace renderer
