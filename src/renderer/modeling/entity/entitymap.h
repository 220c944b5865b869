#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entitycontainer.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

namespace renderer
{

//
// Owning container of entities kept and iterated in ascending unique id, which is
// the order in which the entities were constructed, and indexed by name. Inserting
// an entity makes the container's owner its parent; removing it hands it back to the
// caller. Clearing or destroying the container releases its entities in uid order.
//
// Lookups are logarithmic and never throw.
//

class EntityMap
  : public EntityContainer
{
  public:
    explicit EntityMap(Entity* parent = nullptr);
    virtual ~EntityMap();

    void swap(EntityMap& rhs);
    void clear();

    void insert(foundation::auto_release_ptr<Entity> entity);

    // Null when no entity of that uid is in the container.
    foundation::auto_release_ptr<Entity> remove(const foundation::UniqueID id);

    Entity* get_by_uid(const foundation::UniqueID id) const;

  protected:
    bool holds(const Entity& entity) const override;
};


//
// The view of an entity map holding entities of type T.
//

template <typename T>
class TypedEntityMap
  : public TypedEntityContainer<EntityMap, T>
{
  public:
    explicit TypedEntityMap(Entity* parent = nullptr)
      : TypedEntityContainer<EntityMap, T>(parent)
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
};

}   // namespace renderer
