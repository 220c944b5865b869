#pragma once

#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/rendering/renderingmanager.h"

#include "foundation/utility/dictionary.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <string>

namespace lanterrow {
namespace studio {

//
// The changes the project tree makes, as actions of the rendering manager. While a
// render runs, every change is queued behind the pending ones and rendering is asked
// to reinitialise, so the actions run on the GUI thread between rendering cycles,
// while the renderer waits; otherwise a change runs at once. Actions hold guarded
// pointers to their items: an item deleted in the meantime (by an earlier action, or
// with the tree when the project changed) is skipped.
//

void run_or_schedule(EntityEditorContext& editor_context, std::unique_ptr<RenderingManager::IScheduledAction> action);

template <typename CollectionItem>
class EntityCreationAction
  : public RenderingManager::IScheduledAction
{
  public:
    EntityCreationAction(CollectionItem* parent, const foundation::Dictionary& values)
      : m_parent(parent)
      , m_values(values)
    {
    }

    void operator()(renderer::Project&) override
    {
        if (m_parent)
            m_parent->do_create(m_values);
    }

  private:
    QPointer<CollectionItem>    m_parent;
    const foundation::Dictionary m_values;
};

template <typename EntityItem>
class EntityEditionAction
  : public RenderingManager::IScheduledAction
{
  public:
    EntityEditionAction(EntityItem* item, const foundation::Dictionary& values)
      : m_item(item)
      , m_values(values)
    {
    }

    void operator()(renderer::Project&) override
    {
        if (m_item)
            m_item->do_edit(m_values);
    }

  private:
    QPointer<EntityItem>            m_item;
    const foundation::Dictionary    m_values;
};

template <typename EntityItem>
class EntityDeletionAction
  : public RenderingManager::IScheduledAction
{
  public:
    explicit EntityDeletionAction(const QList<EntityItem*>& items)
    {
        for (EntityItem* item : items)
            m_items.append(QPointer<EntityItem>(item));
    }

    void operator()(renderer::Project&) override
    {
        for (const QPointer<EntityItem>& item : m_items)
        {
            if (item)
                item->do_delete();
        }
    }

  private:
    QList<QPointer<EntityItem>> m_items;
};

template <typename EntityItem>
class EntityInstantiationAction
  : public RenderingManager::IScheduledAction
{
  public:
    EntityInstantiationAction(EntityItem* item, const std::string& name)
      : m_item(item)
      , m_name(name)
    {
    }

    void operator()(renderer::Project&) override
    {
        if (m_item)
            m_item->do_instantiate(m_name);
    }

  private:
    QPointer<EntityItem>    m_item;
    const std::string       m_name;
};

}   // namespace studio
}   // namespace lanterrow
