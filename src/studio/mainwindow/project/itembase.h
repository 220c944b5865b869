#pragma once

#include "foundation/utility/uid.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTreeWidgetItem>
#include <QVariant>

#include <string>

class QMenu;
namespace lanterrow { namespace studio { class AttributeEditor; } }
namespace lanterrow { namespace studio { struct EntityEditorContext; } }
namespace renderer { class EntityContainer; }

namespace lanterrow {
namespace studio {

//
// The common base of every node of the project tree: a Qt object (menu actions and
// editor windows call its slots) and a tree-widget item. Carries the item's class uid
// (items of one kind share it), the permissions to edit and to delete, and the
// default context menus. Owned by its parent in the tree. GUI thread only.
//

class ItemBase
  : public QObject
  , public QTreeWidgetItem
{
    Q_OBJECT

  public:
    ItemBase(EntityEditorContext& editor_context, const foundation::UniqueID class_uid);
    ItemBase(EntityEditorContext& editor_context, const foundation::UniqueID class_uid, const QString& title);

    foundation::UniqueID get_class_uid() const;

    void set_title(const QString& title);

    void set_allow_edition(const bool allow);
    bool allows_edition() const;
    void set_allow_deletion(const bool allow);
    bool allows_deletion() const;

    // The caller takes the menu, shows it and disposes of it.
    virtual QMenu* get_single_item_context_menu() const;
    virtual QMenu* get_multiple_items_context_menu(const QList<ItemBase*>& items) const;

    virtual void delete_multiple(const QList<ItemBase*>& items);

  public slots:
    virtual void slot_edit(AttributeEditor* attribute_editor = nullptr);
    virtual void slot_instantiate();
    void slot_delete_multiple();

  signals:
    // A change that a form of the item asked for (an edit of its entity, a creation in its
    // collection) was refused or failed: the project keeps what it held.
    void signal_edit_refused();

  protected:
    EntityEditorContext&        m_editor_context;
    const foundation::UniqueID  m_class_uid;
    bool                        m_allow_edition;
    bool                        m_allow_deletion;

    // Whether a new entity of the container may take the name (see ProjectBuilder);
    // when not, the box "Failed to Create <display name>" says why.
    bool is_free_entity_name(
        const renderer::EntityContainer&    container,
        const std::string&                  name,
        const QString&                      display_name) const;

    // The items a menu action is meant for: those in the triggering action's data, or
    // this item alone.
    template <typename T>
    QList<T*> get_action_items();

  private:
    QList<ItemBase*> get_action_base_items();
};

// Every element of the list, converted by a static cast.
template <typename Target, typename Source>
QList<Target> qlist_static_cast(const QList<Source>& list)
{
    QList<Target> result;
    result.reserve(list.size());

    for (const Source& element : list)
        result.append(static_cast<Target>(element));

    return result;
}

template <typename T>
QList<T*> ItemBase::get_action_items()
{
    return qlist_static_cast<T*>(get_action_base_items());
}

}   // namespace studio
}   // namespace lanterrow

Q_DECLARE_METATYPE(QList<lanterrow::studio::ItemBase*>)
