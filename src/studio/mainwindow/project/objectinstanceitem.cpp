/*
 * Shows an object instance in the project tree and lets the user assign, clear or create materials
 * for its slots and sides. A menu action carries its slot name, sides and target items in its
 * data, as its slot takes no arguments; the slot reads them back and passes the change to
 * run_or_schedule. For an assignment, a browser window comes in between and a forwarder adds the
 * same data to its answer. The changes end in do_assign_material and do_unassign_material, which
 * edit the entity, report the modification and refresh the item's colour.
 */
#include "objectinstanceitem.h"

#include "studio/mainwindow/project/assemblyitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/entitybrowser.h"
#include "studio/mainwindow/project/entitybrowserwindow.h"
#include "studio/mainwindow/project/itemregistry.h"
#include "studio/mainwindow/project/materialassignmenteditorwindow.h"
#include "studio/mainwindow/project/materialcollectionitem.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/rendering/renderingmanager.h"

#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/utility/uid.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Used as bit masks: the two or-ed together stand for both sides, and each side is tested on
    // its own with a bitwise and.
    const int FrontSides = ObjectInstance::FrontSide;
    const int BackSides = ObjectInstance::BackSide;

    // The initializer matters for its side effect, which registers the type that menu actions and
    // the forwarder carry inside a QVariant.
    const int g_meta_type_registration = qRegisterMetaType<MaterialAssignmentData>("MaterialAssignmentData");

    // Creates and assigns one new Disney material per item. The action may run well after the menu
    // click, so it holds the items through QPointer, which becomes null when an item is destroyed,
    // and skips those that are gone.
    class AssignNewDisneyMaterialAction
      : public RenderingManager::IScheduledAction
    {
      public:
        AssignNewDisneyMaterialAction(EntityEditorContext& editor_context, const QList<ObjectInstanceItem*>& items)
          : m_editor_context(editor_context)
        {
            for (ObjectInstanceItem* item : items)
                m_items.append(QPointer<ObjectInstanceItem>(item));
        }

        void operator()(Project&) override
        {
            const Material* last_material = nullptr;

            for (const QPointer<ObjectInstanceItem>& item : m_items)
            {
                if (item)
                    last_material = assign_new_material(*item);
            }

            // Selection waits until all items are done, so only the last new material ends up
            // selected; if every item was gone, the selection is left alone.
            if (last_material != nullptr)
                m_editor_context.m_project_explorer.select_entity(last_material->get_uid());
        }

      private:
        EntityEditorContext&                    m_editor_context;
        QList<QPointer<ObjectInstanceItem>>     m_items;

        const Material* assign_new_material(ObjectInstanceItem& item) const
        {
            Assembly& assembly = item.get_assembly();
            const ObjectInstance& instance = *item.get_entity();

            // An instance "chair_inst" asks for "chair_inst_material". The names in use are
            // collected again for each item, so a material made for an earlier item is taken into
            // account.
            const std::string name =
                make_unique_name(
                    std::string(instance.get_name()) + "_material",
                    m_editor_context.m_project_builder.get_name_space_names(assembly.materials()));

            // The cast is unchecked and relies on the registry holding an AssemblyItem under the
            // assembly's uid. Creating the material through the collection item gives it a tree
            // item as well.
            AssemblyItem* assembly_item =
                static_cast<AssemblyItem*>(m_editor_context.m_item_registry.get_item(assembly.get_uid()));
            const Material* material =
                assembly_item->get_material_collection_item()->create_default_disney_material(name);

            // If the instance's object cannot be found, its slots are unknown: the material is
            // still created and returned, but assigned to nothing.
            if (const Object* object = instance.find_object())
            {
                // The one material goes to both sides of every slot, so an object with the slots
                // "wood" and "metal" gets four assignments. An object without slots uses the
                // default slot name, as the slot menu does; the two places must agree.
                if (object->get_material_slot_count() > 0)
                {
                    for (std::size_t i = 0; i < object->get_material_slot_count(); ++i)
                        item.do_assign_material(object->get_material_slot(i), FrontSides | BackSides, name);
                }
                else item.do_assign_material(ObjectInstanceItem::DefaultSlotName, FrontSides | BackSides, name);
            }

            return material;
        }
    };

    // Each listed item, or the item alone when the list is empty.
    template <typename Function>
    void for_each_target(ObjectInstanceItem* item, const QList<ItemBase*>& items, const Function& function)
    {
        // An empty list is how the single-item menu says "this item only". Listed items are cast
        // unchecked, so the list may hold nothing but ObjectInstanceItem objects.
        if (items.isEmpty())
            function(*item);
        else
        {
            for (ItemBase* listed : items)
                function(*static_cast<ObjectInstanceItem*>(listed));
        }
    }
}

// Sits between the browser window, whose signal carries only the page and entity names, and a
// receiver that also needs to know what the choice is for. The parent matters beyond ownership:
// slot_assign_material_accepted finds the window to close through it.
EnrichAndForwardAcceptedSignal::EnrichAndForwardAcceptedSignal(QObject* parent, const QVariant& data)
  : QObject(parent)
  , m_data(data)
{
}

void EnrichAndForwardAcceptedSignal::slot_accepted(QString page_name, QString entity_name)
{
    emit signal_accepted(page_name, entity_name, m_data);
}

const char* const ObjectInstanceItem::DefaultSlotName = "default";

ObjectInstanceItem::ObjectInstanceItem(
    EntityEditorContext&            editor_context,
    ObjectInstance*                 object_instance,
    Assembly&                       assembly,
    ObjectInstanceCollectionItem*   collection_item)
  : SingleModelEntityItem<ObjectInstance, Assembly, ObjectInstanceCollectionItem>(
        editor_context, object_instance, assembly, collection_item)
{
    // Has to wait for the base constructor, because it reads the material mappings through
    // m_entity.
    update_style();
}

Assembly& ObjectInstanceItem::get_assembly() const
{
    return m_parent;
}

// Magenta marks an instance with no material on either side; a material on just one side is enough
// to lose the mark. The empty QVariant removes the colour instead of setting another, so the
// view's default returns. Call this after every change to the mappings.
void ObjectInstanceItem::update_style()
{
    if (m_entity->get_front_material_mappings().empty() && m_entity->get_back_material_mappings().empty())
        setForeground(0, QBrush(QColor(255, 0, 255)));
    else setData(0, Qt::ForegroundRole, QVariant());
}

QMenu* ObjectInstanceItem::get_single_item_context_menu() const
{
    QMenu* menu = ItemBase::get_single_item_context_menu();

    menu->addSeparator();
    menu->addAction("Assign New Disney Material", this, SLOT(slot_assign_new_disney_material()));
    menu->addAction("Assign Materials...", this, SLOT(slot_open_material_assignment_editor()));

    // The empty list makes the actions apply to this item alone.
    add_material_assignment_menu_actions(menu, QList<ItemBase*>());

    return menu;
}

// Yields no menu when the items belong to different assemblies, since the material browser offers
// the materials of a single assembly and the chosen one is applied by name. The check comes before
// the menu is created, so the early return leaves nothing behind.
QMenu* ObjectInstanceItem::get_multiple_items_context_menu(const QList<ItemBase*>& items) const
{
    for (const ItemBase* item : items)
    {
        if (static_cast<const ObjectInstanceItem*>(item)->get_assembly().get_uid() != m_parent.get_uid())
            return nullptr;
    }

    QMenu* menu = ItemBase::get_multiple_items_context_menu(items);

    menu->addSeparator();
    menu->addAction("Assign New Disney Material", this, SLOT(slot_assign_new_disney_material()))
        ->setData(QVariant::fromValue(items));

    add_material_assignment_menu_actions(menu, items);

    return menu;
}

// The slots offered are those of this item's object, even when several items are selected; the
// chosen slot name is then applied to every listed item. Without a resolved object the submenu is
// left out.
void ObjectInstanceItem::add_material_assignment_menu_actions(QMenu* menu, const QList<ItemBase*>& items) const
{
    const Object* object = m_entity->find_object();
    if (object == nullptr)
        return;

    QMenu* slots_menu = menu->addMenu("Material Slots");

    if (object->get_material_slot_count() > 0)
    {
        for (std::size_t i = 0; i < object->get_material_slot_count(); ++i)
            add_material_assignment_menu_actions(slots_menu, object->get_material_slot(i), items);
    }
    else add_material_assignment_menu_actions(slots_menu, DefaultSlotName, items);
}

void ObjectInstanceItem::add_material_assignment_menu_actions(
    QMenu*                      menu,
    const std::string&          slot_name,
    const QList<ItemBase*>&     items) const
{
    QMenu* slot_menu = menu->addMenu(QString::fromStdString(slot_name));

    // Binds slot name, sides and items into each action's data, which lets one Qt slot serve the
    // front, back and both-sides entries.
    const auto add = [&](const char* text, const char* slot, const int sides)
    {
        slot_menu->addAction(text, this, slot)->setData(QVariant::fromValue(MaterialAssignmentData{ slot_name, sides, items }));
    };

    add("Assign Material To Front Side...", SLOT(slot_assign_material()), FrontSides);
    add("Assign Material To Back Side...", SLOT(slot_assign_material()), BackSides);
    add("Assign Material To Both Sides...", SLOT(slot_assign_material()), FrontSides | BackSides);
    slot_menu->addSeparator();
    add("Clear Front Side Material", SLOT(slot_clear_material()), FrontSides);
    add("Clear Back Side Material", SLOT(slot_clear_material()), BackSides);
    add("Clear Both Sides Materials", SLOT(slot_clear_material()), FrontSides | BackSides);
}

void ObjectInstanceItem::slot_assign_new_disney_material()
{
    // The items are gathered now, while the click is being handled, and not when the action runs.
    run_or_schedule(
        m_editor_context,
        std::unique_ptr<RenderingManager::IScheduledAction>(
            new AssignNewDisneyMaterialAction(m_editor_context, get_action_items<ObjectInstanceItem>())));
}

void ObjectInstanceItem::slot_open_material_assignment_editor()
{
    MaterialAssignmentEditorWindow* window =
        new MaterialAssignmentEditorWindow(*this, m_editor_context, treeWidget());
    window->showNormal();
    window->activateWindow();
}

void ObjectInstanceItem::slot_assign_material()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot does
    // nothing.
    const QAction* action = qobject_cast<const QAction*>(sender());
    if (action == nullptr)
        return;

    const QVariant data = action->data();
    const MaterialAssignmentData assignment = data.value<MaterialAssignmentData>();

    const QString title =
        assignment.m_items.isEmpty()
            ? QString("Assign Material to %1").arg(QString::fromUtf8(m_entity->get_name()))
            : QString("Assign Material to Multiple Object Instances");

    EntityBrowserWindow* browser_window = new EntityBrowserWindow(treeWidget(), title.toStdString());
    // Only materials of this item's assembly are listed; the multiple-items menu has made sure
    // that the other targets share it.
    browser_window->add_items_page("material", "Materials", EntityBrowser<Assembly>(m_parent).get_entities("material"));

    // Being a child of the window, the forwarder is destroyed with it, and the accepted slot can
    // reach the window as the sender's parent. The data is forwarded whole, so the slot name,
    // sides and items survive until the choice is made.
    EnrichAndForwardAcceptedSignal* forwarder = new EnrichAndForwardAcceptedSignal(browser_window, data);
    connect(
        browser_window, SIGNAL(signal_accepted(QString, QString)),
        forwarder, SLOT(slot_accepted(QString, QString)));
    connect(
        forwarder, SIGNAL(signal_accepted(QString, QString, QVariant)),
        this, SLOT(slot_assign_material_accepted(QString, QString, QVariant)));

    browser_window->showNormal();
    browser_window->activateWindow();
}

void ObjectInstanceItem::slot_assign_material_accepted(QString page_name, QString entity_name, QVariant data)
{
    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &ObjectInstanceItem::assign_material, page_name, entity_name, data));

    // The sender is the forwarder and its parent the browser window. Both tests let the slot also
    // be called directly, in which case no window is closed.
    if (sender() != nullptr)
    {
        if (QWidget* browser_window = qobject_cast<QWidget*>(sender()->parent()))
            browser_window->close();
    }
}

// The page name is ignored, as the browser has just the "material" page.
void ObjectInstanceItem::assign_material(const QString&, const QString& entity_name, const QVariant& data)
{
    const MaterialAssignmentData assignment = data.value<MaterialAssignmentData>();
    const std::string material_name = entity_name.toUtf8().constData();

    for_each_target(this, assignment.m_items, [&](ObjectInstanceItem& item)
    {
        item.do_assign_material(assignment.m_slot_name, assignment.m_sides, material_name);
    });
}

// The sides are tested independently, so both sides lead to two assignments but a single
// notification. The material is referred to by name; the slot name is used as given, without a
// check against the object's slots.
void ObjectInstanceItem::do_assign_material(const std::string& slot_name, const int sides, const std::string& material_name)
{
    if (sides & FrontSides)
        m_entity->assign_material(slot_name.c_str(), ObjectInstance::FrontSide, material_name.c_str());

    if (sides & BackSides)
        m_entity->assign_material(slot_name.c_str(), ObjectInstance::BackSide, material_name.c_str());

    m_editor_context.m_project_builder.slot_notify_project_modification();
    update_style();
}

void ObjectInstanceItem::slot_clear_material()
{
    const QAction* action = qobject_cast<const QAction*>(sender());
    if (action == nullptr)
        return;

    // The data is taken from the action here because sender() would no longer give it once the
    // call has been scheduled.
    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &ObjectInstanceItem::clear_material, action->data()));
}

void ObjectInstanceItem::clear_material(const QVariant& data)
{
    const MaterialAssignmentData assignment = data.value<MaterialAssignmentData>();

    for_each_target(this, assignment.m_items, [&](ObjectInstanceItem& item)
    {
        item.do_unassign_material(assignment.m_slot_name, assignment.m_sides);
    });
}

// Clearing the last mapping turns the item magenta: if only the front of "default" is mapped,
// clearing its front side empties both sets of mappings, whereas clearing its back side leaves the
// colour as it is.
void ObjectInstanceItem::do_unassign_material(const std::string& slot_name, const int sides)
{
    if (sides & FrontSides)
        m_entity->unassign_material(slot_name.c_str(), ObjectInstance::FrontSide);

    if (sides & BackSides)
        m_entity->unassign_material(slot_name.c_str(), ObjectInstance::BackSide);

    m_editor_context.m_project_builder.slot_notify_project_modification();
    update_style();
}

// The cast of the list is unchecked, so all items must be object instances. Deleting them as one
// action means a single pass through run_or_schedule for the whole selection.
void ObjectInstanceItem::delete_multiple(const QList<ItemBase*>& items)
{
    run_or_schedule(
        m_editor_context,
        std::unique_ptr<RenderingManager::IScheduledAction>(
            new EntityDeletionAction<ObjectInstanceItem>(qlist_static_cast<ObjectInstanceItem*>(items))));
}

void ObjectInstanceItem::do_delete()
{
    if (!allows_deletion())
        return;

    // The entity is looked up by the uid kept in the item. The version is bumped and the project
    // notified after the removal, so whoever reacts finds the instance already gone.
    m_parent.object_instances().remove(m_parent.object_instances().get_by_uid(m_entity_uid));
    m_parent.bump_version_id();
    m_editor_context.m_project_builder.slot_notify_project_modification();

    // Must stay last, since the lines above use members of this item. It requires an item
    // allocated with new, and callers must not touch the item after this call.
    delete this;
}

}   // namespace studio
}   // namespace lanterrow
