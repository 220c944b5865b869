#pragma once

#include "foundation/utility/uid.h"

#include <QMutex>

#include <map>

namespace lanterrow { namespace studio { class ItemBase; } }
namespace renderer { class Entity; }

namespace lanterrow {
namespace studio {

//
// The tree item that shows each entity, by the entity's unique id. Never owns the
// items: an item that registers itself removes itself in its destructor. Every call
// takes the registry's own lock, never held across calls.
//

class ItemRegistry
{
  public:
    // Keeps the existing entry when the uid is mapped already.
    void insert(const foundation::UniqueID uid, ItemBase* item);
    void insert(const renderer::Entity& entity, ItemBase* item);

    void remove(const foundation::UniqueID uid);
    void remove(const renderer::Entity& entity);

    // Null when none is registered.
    ItemBase* get_item(const foundation::UniqueID uid) const;
    ItemBase* get_item(const renderer::Entity& entity) const;

  private:
    mutable QMutex                              m_mutex;
    std::map<foundation::UniqueID, ItemBase*>   m_items;
};

}   // namespace studio
}   // namespace lanterrow
