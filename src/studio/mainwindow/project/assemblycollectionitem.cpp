/*
 * Creates assemblies in a base group and deletes assembly instances, keeping the entities and
 * their tree items in step. The menu entry leads to slot_create(), which asks for a name and
 * passes do_create() to run_or_schedule(); deletion takes the same way from delete_multiple(). The
 * do_ methods change the project directly, so they belong inside such an action, and they notify
 * the project builder of the change.
 */
#include "assemblycollectionitem.h"

#include "studio/mainwindow/project/assemblyitem.h"
#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/projectbuilder.h"

#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    const UniqueID g_class_uid = new_guid();
}

AssemblyCollectionItem::AssemblyCollectionItem(
    EntityEditorContext&    editor_context,
    AssemblyContainer&      assemblies,
    BaseGroup&              parent,
    BaseGroupItem*          parent_item)
  : CollectionItemBase<Assembly>(editor_context, g_class_uid, "Assemblies")
  , m_parent(parent)
  , m_parent_item(parent_item)
{
    // Called from this body and not from the base constructor: m_parent and m_parent_item, which
    // create_item() hands to each new item, are set by now, and the virtual create_item() resolves
    // to this class.
    add_items(assemblies);
}

QMenu* AssemblyCollectionItem::get_single_item_context_menu() const
{
    QMenu* menu = ItemBase::get_single_item_context_menu();
    menu->addSeparator();
    menu->addAction("Create Assembly...", this, SLOT(slot_create()));
    return menu;
}

void AssemblyCollectionItem::slot_create()
{
    const std::string name =
        get_entity_name_dialog(
            treeWidget(),
            "Create Assembly",
            "Assembly Name:",
            make_unique_name("assembly", m_editor_context.m_project_builder.get_name_space_names(m_parent.assemblies())));

    // Inserting an assembly changes what a render reads: scheduled like every change.
    if (!name.empty() && is_free_entity_name(m_parent.assemblies(), name, "Assembly"))
        run_or_schedule(m_editor_context, make_item_call_action(this, &AssemblyCollectionItem::do_create, name));
}

void AssemblyCollectionItem::do_create(const std::string& name)
{
    auto_release_ptr<Assembly> assembly(AssemblyFactory().create(name.c_str(), ParamArray()));
    Assembly* assembly_ptr = assembly.get();

    // The cast relies on create_item(), which makes an AssemblyItem for an assembly.
    AssemblyItem* assembly_item = static_cast<AssemblyItem*>(m_parent_item->add_item(assembly_ptr));
    m_parent.assemblies().insert(assembly);

    // For an assembly named room, the instance name is built from room_inst and made unique among
    // the group's instances, without a dialog. do_instantiate() also bumps the scene version,
    // which covers the assembly inserted above.
    assembly_item->do_instantiate(
        make_unique_name(name + "_inst", m_editor_context.m_project_builder.get_name_space_names(m_parent.assembly_instances())));

    m_editor_context.m_project_builder.slot_notify_project_modification();
}

ItemBase* AssemblyCollectionItem::create_item(Assembly* assembly)
{
    return new AssemblyItem(m_editor_context, *assembly, m_parent, m_parent_item);
}

AssemblyInstanceItem::AssemblyInstanceItem(
    EntityEditorContext&                        editor_context,
    AssemblyInstance*                           assembly_instance,
    BaseGroup&                                  parent,
    CollectionItemBase<AssemblyInstance>*       collection_item)
  : EntityItemBase<AssemblyInstance>(editor_context, assembly_instance)
  , m_parent(parent)
  , m_collection_item(collection_item)
{
    set_allow_edition(false);
}

void AssemblyInstanceItem::delete_multiple(const QList<ItemBase*>& items)
{
    run_or_schedule(
        m_editor_context,
        std::unique_ptr<RenderingManager::IScheduledAction>(
            new EntityDeletionAction<AssemblyInstanceItem>(qlist_static_cast<AssemblyInstanceItem*>(items))));
}

void AssemblyInstanceItem::do_delete()
{
    if (!allows_deletion())
        return;

    // The removal needs m_entity_uid and the editor context, both reached through this item, so
    // delete this comes last and no member may be used after it.
    m_parent.assembly_instances().remove(m_entity_uid);
    m_editor_context.m_project.get_scene()->bump_version_id();
    m_editor_context.m_project_builder.slot_notify_project_modification();

    delete this;
}

}   // namespace studio
}   // namespace lanterrow
