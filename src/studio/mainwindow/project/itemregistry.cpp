/*
 * Maps entity uids to tree items under a mutex; the overloads taking an entity only extract its
 * uid and forward to the ones taking a uid.
 */
#include "itemregistry.h"

#include "renderer/modeling/entity/entity.h"

#include <QMutexLocker>

using namespace foundation;

namespace lanterrow {
namespace studio {

void ItemRegistry::insert(const UniqueID uid, ItemBase* item)
{
    QMutexLocker locker(&m_mutex);
    m_items.insert(std::make_pair(uid, item));
}

void ItemRegistry::insert(const renderer::Entity& entity, ItemBase* item)
{
    // No lock is taken here: the mutex is not recursive, and the overload called locks it itself.
    insert(entity.get_uid(), item);
}

void ItemRegistry::remove(const UniqueID uid)
{
    QMutexLocker locker(&m_mutex);
    m_items.erase(uid);
}

void ItemRegistry::remove(const renderer::Entity& entity)
{
    remove(entity.get_uid());
}

ItemBase* ItemRegistry::get_item(const UniqueID uid) const
{
    // The lock covers the lookup only, so the caller must make sure that the item outlives its use
    // of the returned pointer.
    QMutexLocker locker(&m_mutex);
    const auto i = m_items.find(uid);
    return i == m_items.end() ? nullptr : i->second;
}

ItemBase* ItemRegistry::get_item(const renderer::Entity& entity) const
{
    return get_item(entity.get_uid());
}

}   // namespace studio
}   // namespace lanterrow
