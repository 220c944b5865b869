#pragma once

#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entityitem.h"
#include "studio/mainwindow/project/itembase.h"

#include <QList>
#include <QMenu>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <string>

namespace renderer { class Assembly; }
namespace renderer { class ObjectInstance; }

namespace lanterrow {
namespace studio {

class ObjectInstanceItem;

typedef InstanceCollectionItem<renderer::ObjectInstance, ObjectInstanceItem, renderer::Assembly> ObjectInstanceCollectionItem;

// What a material slot menu entry acts on: a slot, its sides (1 front, 2 back, 3 both)
// and the selected instance items (empty for the item that made the menu alone).
struct MaterialAssignmentData
{
    std::string         m_slot_name;
    int                 m_sides;
    QList<ItemBase*>    m_items;
};

//
// Carries the data of the menu entry that opened a material browser along with the
// browser's answer. A child of the browser window.
//

class EnrichAndForwardAcceptedSignal
  : public QObject
{
    Q_OBJECT

  public:
    EnrichAndForwardAcceptedSignal(QObject* parent, const QVariant& data);

  signals:
    void signal_accepted(QString page_name, QString entity_name, QVariant data);

  public slots:
    void slot_accepted(QString page_name, QString entity_name);

  private:
    const QVariant m_data;
};

//
// The node of one object instance of an assembly: edited through its form (the new
// instance keeps the object, the transform and the material mappings) and deleted.
// Its menus assign materials to the slots of the instance's object, per side, clear
// them, give the instance a new default Disney material, and open the material
// assignment editor, for one instance or a selection in one assembly. An instance
// without any material mapping is drawn in magenta. Every change goes through the
// rendering manager.
//

class ObjectInstanceItem
  : public SingleModelEntityItem<renderer::ObjectInstance, renderer::Assembly, ObjectInstanceCollectionItem>
{
    Q_OBJECT

  public:
    static const char* const DefaultSlotName;   // "default"

    ObjectInstanceItem(
        EntityEditorContext&            editor_context,
        renderer::ObjectInstance*       object_instance,
        renderer::Assembly&             assembly,
        ObjectInstanceCollectionItem*   collection_item);

    renderer::Assembly& get_assembly() const;

    void update_style();

    QMenu* get_single_item_context_menu() const override;
    QMenu* get_multiple_items_context_menu(const QList<ItemBase*>& items) const override;

    void assign_material(const QString& page_name, const QString& entity_name, const QVariant& data);
    void do_assign_material(const std::string& slot_name, const int sides, const std::string& material_name);

    void clear_material(const QVariant& data);
    void do_unassign_material(const std::string& slot_name, const int sides);

    void delete_multiple(const QList<ItemBase*>& items) override;

    // Removes the instance, marks its assembly as changed, then destroys this item;
    // the instanced object stays.
    void do_delete();

  public slots:
    void slot_assign_new_disney_material();
    void slot_open_material_assignment_editor();
    void slot_assign_material();
    void slot_assign_material_accepted(QString page_name, QString entity_name, QVariant data);
    void slot_clear_material();

  private:
    void add_material_assignment_menu_actions(QMenu* menu, const QList<ItemBase*>& items) const;
    void add_material_assignment_menu_actions(QMenu* menu, const std::string& slot_name, const QList<ItemBase*>& items) const;
};

}   // namespace studio
}   // namespace lanterrow

Q_DECLARE_METATYPE(lanterrow::studio::MaterialAssignmentData)
