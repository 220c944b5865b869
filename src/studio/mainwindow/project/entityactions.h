#pragma once

#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/rendering/renderingmanager.h"

#include "foundation/utility/dictionary.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lanterrow { namespace studio { class ItemBase; } }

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

// False when the rendering manager refused the action (see schedule_or_execute()).
bool run_or_schedule(
    EntityEditorContext&                                editor_context,
    std::unique_ptr<RenderingManager::IScheduledAction> action,
    const RenderingManager::RefusedChanges              refused_changes = RenderingManager::ChangesNotKept);

// The same for an action that makes a change that a form of the item asked for (an edit of
// its entity, a creation in its collection): when it is refused, the item says so
// (signal_edit_refused), so that the forms that show the entity show its values again.
bool run_or_schedule_edit(
    EntityEditorContext&                                editor_context,
    ItemBase*                                           item,
    std::unique_ptr<RenderingManager::IScheduledAction> action,
    const RenderingManager::RefusedChanges              refused_changes = RenderingManager::ChangesNotKept);

// Calls a member function of an item with the arguments given here when the action
// runs, unless the item is gone by then.
template <typename Item, typename Method, typename... Arguments>
class ItemCallAction
  : public RenderingManager::IScheduledAction
{
  public:
    ItemCallAction(Item* item, const Method method, Arguments... arguments)
      : m_item(item)
      , m_method(method)
      , m_arguments(std::move(arguments)...)
    {
    }

    void operator()(renderer::Project&) override
    {
        if (m_item)
        {
            std::apply(
                [this](const Arguments&... arguments) { (m_item.data()->*m_method)(arguments...); },
                m_arguments);
        }
    }

  private:
    QPointer<Item>                  m_item;
    const Method                    m_method;
    const std::tuple<Arguments...>  m_arguments;
};

template <typename Item, typename Method, typename... Arguments>
std::unique_ptr<RenderingManager::IScheduledAction> make_item_call_action(
    Item*           item,
    const Method    method,
    Arguments&&...  arguments)
{
    return std::unique_ptr<RenderingManager::IScheduledAction>(
        new ItemCallAction<Item, Method, std::decay_t<Arguments>...>(item, method, std::forward<Arguments>(arguments)...));
}

// Makes the change of a form's values through a member function of the item that returns
// whether the project took them (do_edit(), do_create()). Whenever it does not, refused
// before the change runs or failed when it runs, the item says so (signal_edit_refused).
template <typename Item>
class EntityEditAction
  : public RenderingManager::IScheduledAction
{
  public:
    typedef bool (Item::*Change)(const foundation::Dictionary& values);

    EntityEditAction(Item* item, const Change change, const foundation::Dictionary& values)
      : m_item(item)
      , m_change(change)
      , m_values(values)
    {
    }

    void operator()(renderer::Project&) override
    {
        if (m_item && !(m_item.data()->*m_change)(m_values))
            emit m_item->signal_edit_refused();
    }

  private:
    QPointer<Item>                  m_item;
    const Change                    m_change;
    const foundation::Dictionary    m_values;
};

template <typename Item>
void run_or_schedule_edit(
    EntityEditorContext&                            editor_context,
    Item*                                           item,
    const typename EntityEditAction<Item>::Change   change,
    const foundation::Dictionary&                   values,
    const RenderingManager::RefusedChanges          refused_changes = RenderingManager::ChangesNotKept)
{
    run_or_schedule_edit(
        editor_context,
        item,
        std::unique_ptr<RenderingManager::IScheduledAction>(new EntityEditAction<Item>(item, change, values)),
        refused_changes);
}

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
