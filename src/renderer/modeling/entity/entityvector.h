#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entitycontainer.h"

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
// Lookups by uid and by name are logarithmic and never throw; a missing entity gives
// null or the largest size_t value.
//

class EntityVector
  : public EntityContainer
{
  public:
    explicit EntityVector(Entity* parent = nullptr);
    virtual ~EntityVector();

    void swap(EntityVector& rhs);
    void clear();

    // Returns the index of the entity.
    std::size_t insert(foundation::auto_release_ptr<Entity> entity);

    // Null when the entity is not in the container.
    foundation::auto_release_ptr<Entity> remove(Entity* entity);

    std::size_t get_index(const foundation::UniqueID id) const;
    std::size_t get_index(const char* name) const;

    // The index must be below size().
    Entity* get_by_index(const std::size_t index) const;

    Entity* get_by_uid(const foundation::UniqueID id) const;

  protected:
    bool holds(const Entity& entity) const override;

  private:
    struct Impl;
    Impl* impl;
};


//
// The view of an entity vector holding entities of type T.
//

template <typename T>
class TypedEntityVector
  : public TypedEntityContainer<EntityVector, T>
{
  public:
    explicit TypedEntityVector(Entity* parent = nullptr)
      : TypedEntityContainer<EntityVector, T>(parent)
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
};

}   // namespace renderer
