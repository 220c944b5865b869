/*
 * Gives the nodes of the project tree their shared behaviour: item flags, title, edit and delete
 * permissions, and the default context menus. A "Delete" action carries the items it is meant for
 * in its data; when it fires, slot_delete_multiple() reads that list back from the signal's sender
 * and hands it to the virtual delete_multiple(). Editing, instantiating and deleting do nothing at
 * this level, so a kind of item supports them by overriding the matching method.
 */
#include "itembase.h"

#include "studio/mainwindow/project/entitycreatorbase.h"
#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/project/projectbuilder.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QTreeWidget>

#include <exception>

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    const Qt::ItemFlags ItemFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

ItemBase::ItemBase(EntityEditorContext& editor_context, const UniqueID class_uid)
  : m_editor_context(editor_context)
  , m_class_uid(class_uid)
  , m_allow_edition(true)
  , m_allow_deletion(true)
{
    setFlags(ItemFlags);
}

ItemBase::ItemBase(EntityEditorContext& editor_context, const UniqueID class_uid, const QString& title)
  : ItemBase(editor_context, class_uid)
{
    set_title(title);
}

UniqueID ItemBase::get_class_uid() const
{
    return m_class_uid;
}

void ItemBase::set_title(const QString& title)
{
    setText(0, title);
}

void ItemBase::set_allow_edition(const bool allow)
{
    m_allow_edition = allow;
}

bool ItemBase::allows_edition() const
{
    return m_allow_edition;
}

void ItemBase::set_allow_deletion(const bool allow)
{
    m_allow_deletion = allow;
}

bool ItemBase::allows_deletion() const
{
    return m_allow_deletion;
}

bool ItemBase::is_free_entity_name(
    const renderer::EntityContainer&    container,
    const std::string&                  name,
    const QString&                      display_name) const
{
    // The builder reports an unusable name by throwing, so the exception's text becomes the reason
    // shown to the user and the caller gets only a yes or no.
    try
    {
        m_editor_context.m_project_builder.check_name_is_free(&container, name);
        return true;
    }
    catch (const std::exception& e)
    {
        EntityCreatorBase::display_entity_creation_error(display_name, QString::fromUtf8(e.what()));
        return false;
    }
}

QMenu* ItemBase::get_single_item_context_menu() const
{
    QMenu* menu = new QMenu(treeWidget());

    if (m_allow_edition)
        menu->addAction("Edit...", this, SLOT(slot_edit()));

    if (m_allow_deletion)
    {
        QAction* action = menu->addAction("Delete", this, SLOT(slot_delete_multiple()), QKeySequence(Qt::Key_Delete));
        QList<ItemBase*> items;
        // This method is const, but the list holds non-const items because the deletion it leads
        // to changes them.
        items.append(const_cast<ItemBase*>(this));
        action->setData(QVariant::fromValue(items));
    }

    return menu;
}

QMenu* ItemBase::get_multiple_items_context_menu(const QList<ItemBase*>& items) const
{
    QMenu* menu = new QMenu(treeWidget());

    bool any_deletable = false;
    // One deletable item is enough to offer the action, and its data then holds the whole list.
    // With three items of which one allows deletion, delete_multiple() receives all three.
    for (const ItemBase* item : items)
        any_deletable = any_deletable || item->allows_deletion();

    if (any_deletable)
    {
        QAction* action = menu->addAction("Delete", this, SLOT(slot_delete_multiple()), QKeySequence(Qt::Key_Delete));
        action->setData(QVariant::fromValue(items));
    }

    return menu;
}

void ItemBase::delete_multiple(const QList<ItemBase*>&)
{
}

void ItemBase::slot_edit(AttributeEditor*)
{
}

void ItemBase::slot_instantiate()
{
}

void ItemBase::slot_delete_multiple()
{
    delete_multiple(get_action_base_items());
}

QList<ItemBase*> ItemBase::get_action_base_items()
{
    // sender() is null when the slot is called directly rather than by a signal. That case, and an
    // action without a usable list such as "Edit...", fall through to this item alone.
    if (const QAction* action = qobject_cast<const QAction*>(sender()))
    {
        const QVariant data = action->data();
        if (!data.isNull() && data.canConvert<QList<ItemBase*>>())
        {
            const QList<ItemBase*> items = data.value<QList<ItemBase*>>();
            if (!items.isEmpty())
                return items;
        }
    }

    QList<ItemBase*> items;
    items.append(this);
    return items;
}

}   // namespace studio
}   // namespace lanterrow
