/*
 * Builds the tree node of one assembly and carries out its instantiation and deletion. The
 * constructor adds the assembly's own collections to those BaseGroupItem has already made, then
 * enters the item in the registry, which the destructor undoes. Both commands pass through
 * run_or_schedule() and end in do_instantiate() or do_delete(), which update the containers, the
 * tree items and the scene version together. An instance is tied to its assembly by name, so a
 * deletion has to find the instances while the assembly still exists.
 */
#include "assemblyitem.h"

#include "studio/mainwindow/project/assemblycollectionitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/materialcollectionitem.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/texturecollectionitem.h"
#include "studio/mainwindow/project/textureitem.h"
#include "studio/utility/dialogs.h"

#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include <vector>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    const UniqueID g_class_uid = new_guid();

    // Removes, from the base group downwards, every instance of the assembly and its item.
    void remove_assembly_instances(ItemRegistry& item_registry, BaseGroup& base_group, const UniqueID assembly_uid)
    {
        // The uids are gathered first because removing an instance from the container while the
        // loop walks it would disturb the iteration.
        std::vector<UniqueID> instance_uids;

        for (AssemblyInstance& instance : base_group.assembly_instances())
        {
            // An instance whose assembly cannot be found gives null and is kept. The match is made
            // on the uid, so an instance of another assembly with the same name is kept too.
            const Assembly* assembly = instance.find_assembly();
            if (assembly != nullptr && assembly->get_uid() == assembly_uid)
                instance_uids.push_back(instance.get_uid());
        }

        for (const UniqueID instance_uid : instance_uids)
        {
            // The copied uid remains usable once the instance has left its container, and the
            // registry then finds the item by it. Deleting the item also takes it out of the tree.
            base_group.assembly_instances().remove(instance_uid);
            delete item_registry.get_item(instance_uid);
        }

        // Nested assemblies can hold instances as well. If the group holds hall and room, and hall
        // contains an instance of room, the code above clears the group's own instances of room
        // and the call for hall removes the nested one. The calls change the instance containers
        // and not assemblies(), so this loop may iterate directly.
        for (Assembly& assembly : base_group.assemblies())
            remove_assembly_instances(item_registry, assembly, assembly_uid);
    }
}

AssemblyItem::AssemblyItem(
    EntityEditorContext&    editor_context,
    Assembly&               assembly,
    BaseGroup&              parent,
    BaseGroupItem*          parent_item)
  : BaseGroupItem(editor_context, g_class_uid, assembly)
  , m_assembly(assembly)
  , m_assembly_uid(assembly.get_uid())
  , m_parent(parent)
  , m_parent_item(parent_item)
{
    set_title(QString::fromUtf8(assembly.get_name()));
    set_allow_edition(false);

    // The base constructor has already added six collections at 0 to 5: colors, textures, texture
    // instances, shader groups, assemblies and assembly instances. Inserting at 3 to 11 puts the
    // nine collections made here after the texture instances and pushes the shader groups from 3
    // to 12, the assemblies to 13 and the assembly instances to 14. The indices must stay
    // consecutive and in this order when a collection is added.
    m_bsdf_collection_item = new BSDFCollectionItem(editor_context, new_guid(), "BSDFs", assembly, this);
    insertChild(3, m_bsdf_collection_item);
    m_bsdf_collection_item->add_items(assembly.bsdfs());

    m_bssrdf_collection_item = new BSSRDFCollectionItem(editor_context, new_guid(), "BSSRDFs", assembly, this);
    insertChild(4, m_bssrdf_collection_item);
    m_bssrdf_collection_item->add_items(assembly.bssrdfs());

    m_edf_collection_item = new EDFCollectionItem(editor_context, new_guid(), "EDFs", assembly, this);
    insertChild(5, m_edf_collection_item);
    m_edf_collection_item->add_items(assembly.edfs());

    m_surface_shader_collection_item =
        new SurfaceShaderCollectionItem(editor_context, new_guid(), "Surface Shaders", assembly, this);
    insertChild(6, m_surface_shader_collection_item);
    m_surface_shader_collection_item->add_items(assembly.surface_shaders());

    m_material_collection_item = new MaterialCollectionItem(editor_context, assembly, this);
    insertChild(7, m_material_collection_item);

    m_light_collection_item = new LightCollectionItem(editor_context, new_guid(), "Lights", assembly, this);
    insertChild(8, m_light_collection_item);
    m_light_collection_item->add_items(assembly.lights());

    m_object_collection_item = new ObjectCollectionItem(editor_context, assembly, this);
    insertChild(9, m_object_collection_item);

    m_object_instance_collection_item =
        new ObjectInstanceCollectionItem(editor_context, new_guid(), "Object Instances", assembly);
    insertChild(10, m_object_instance_collection_item);
    m_object_instance_collection_item->add_items(assembly.object_instances());

    m_volume_collection_item = new VolumeCollectionItem(editor_context, new_guid(), "Volumes", assembly, this);
    insertChild(11, m_volume_collection_item);
    m_volume_collection_item->add_items(assembly.volumes());

    m_editor_context.m_item_registry.insert(m_assembly_uid, this);
}

AssemblyItem::~AssemblyItem()
{
    // Uses the stored uid, not m_assembly: do_delete() removes the assembly from its container
    // before it deletes this item.
    m_editor_context.m_item_registry.remove(m_assembly_uid);
}

QTreeWidgetItem* AssemblyItem::add_item(BSDF* bsdf)
{
    return m_bsdf_collection_item->add_item(bsdf);
}

QTreeWidgetItem* AssemblyItem::add_item(BSSRDF* bssrdf)
{
    return m_bssrdf_collection_item->add_item(bssrdf);
}

QTreeWidgetItem* AssemblyItem::add_item(EDF* edf)
{
    return m_edf_collection_item->add_item(edf);
}

QTreeWidgetItem* AssemblyItem::add_item(SurfaceShader* surface_shader)
{
    return m_surface_shader_collection_item->add_item(surface_shader);
}

QTreeWidgetItem* AssemblyItem::add_item(Material* material)
{
    return m_material_collection_item->add_item(material);
}

QTreeWidgetItem* AssemblyItem::add_item(Light* light)
{
    return m_light_collection_item->add_item(light);
}

QTreeWidgetItem* AssemblyItem::add_item(Object* object)
{
    return m_object_collection_item->add_item(object);
}

QTreeWidgetItem* AssemblyItem::add_item(ObjectInstance* object_instance)
{
    return m_object_instance_collection_item->add_item(object_instance);
}

QTreeWidgetItem* AssemblyItem::add_item(Volume* volume)
{
    return m_volume_collection_item->add_item(volume);
}

MaterialCollectionItem* AssemblyItem::get_material_collection_item() const
{
    return m_material_collection_item;
}

ObjectCollectionItem* AssemblyItem::get_object_collection_item() const
{
    return m_object_collection_item;
}

ObjectInstanceCollectionItem* AssemblyItem::get_object_instance_collection_item() const
{
    return m_object_instance_collection_item;
}

QMenu* AssemblyItem::get_single_item_context_menu() const
{
    QMenu* menu = ItemBase::get_single_item_context_menu();

    menu->addSeparator();
    // SLOT() text is resolved at run time, so after a slot is renamed this still compiles but the
    // menu entry does nothing. This class has no Q_OBJECT of its own; the name has to be a slot of
    // a base class, and virtual dispatch then reaches the override.
    menu->addAction("Instantiate...", this, SLOT(slot_instantiate()));

    menu->addSeparator();
    menu->addAction("Import Objects...", m_object_collection_item, SLOT(slot_import_objects()));
    menu->addAction("Import Textures...", get_texture_collection_item(), SLOT(slot_import_textures()));

    menu->addSeparator();
    menu->addAction("Create Assembly...", get_assembly_collection_item(), SLOT(slot_create()));
    menu->addAction("Create BSDF...", m_bsdf_collection_item, SLOT(slot_create()));
    menu->addAction("Create BSSRDF...", m_bssrdf_collection_item, SLOT(slot_create()));
    menu->addAction("Create Color...", get_color_collection_item(), SLOT(slot_create()));
    menu->addAction("Create EDF...", m_edf_collection_item, SLOT(slot_create()));
    menu->addAction("Create Light...", m_light_collection_item, SLOT(slot_create()));
    menu->addAction("Create Volume...", m_volume_collection_item, SLOT(slot_create()));
    menu->addAction("Create Material...", m_material_collection_item, SLOT(slot_create_generic()));
    menu->addAction("Create Surface Shader...", m_surface_shader_collection_item, SLOT(slot_create()));

    return menu;
}

void AssemblyItem::slot_instantiate()
{
    // For an assembly named room the suggestion is built from room_inst. Names are compared within
    // m_parent's instances because the new instance is placed beside the assembly, not inside it.
    const std::string name =
        get_entity_name_dialog(
            treeWidget(),
            "Instantiate Assembly",
            "Assembly Instance Name:",
            make_unique_name(
                std::string(m_assembly.get_name()) + "_inst",
                m_editor_context.m_project_builder.get_name_space_names(m_parent.assembly_instances())));

    if (!name.empty() && is_free_entity_name(m_parent.assembly_instances(), name, "Assembly Instance"))
        instantiate(name);
}

void AssemblyItem::instantiate(const std::string& name)
{
    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &AssemblyItem::do_instantiate, name));
}

// Does not check the name: slot_instantiate() tests it beforehand, and
// AssemblyCollectionItem::do_create() passes one made unique.
void AssemblyItem::do_instantiate(const std::string& name)
{
    auto_release_ptr<AssemblyInstance> instance(
        AssemblyInstanceFactory::create(name.c_str(), ParamArray(), m_assembly.get_name()));

    // insert() is handed the owning pointer, so the item is made from get() before that call.
    m_parent_item->get_assembly_instance_collection_item()->add_item(instance.get());
    m_parent.assembly_instances().insert(instance);

    m_editor_context.m_project.get_scene()->bump_version_id();
    m_editor_context.m_project_builder.slot_notify_project_modification();
}

void AssemblyItem::delete_multiple(const QList<ItemBase*>& items)
{
    // The cast of the list is static, so each selected item has to be an AssemblyItem.
    run_or_schedule(
        m_editor_context,
        std::unique_ptr<RenderingManager::IScheduledAction>(
            new EntityDeletionAction<AssemblyItem>(qlist_static_cast<AssemblyItem*>(items))));
}

void AssemblyItem::do_delete()
{
    // Tested before the question, so the user is not asked about an assembly that cannot be
    // deleted.
    if (!allows_deletion())
        return;

    MessageBoxRequest request;
    request.m_parent = treeWidget();
    request.m_icon = QMessageBox::Question;
    request.m_title = "Delete Assembly?";
    request.m_text = QString("You are about to delete the assembly \"%1\" and all its instances.").arg(QString::fromUtf8(m_assembly.get_name()));
    request.m_informative_text = "Continue?";
    request.m_buttons = QMessageBox::Yes | QMessageBox::No;
    request.m_default_button = QMessageBox::No;

    // Nothing has been changed up to here, so any answer but Yes leaves the project as it was.
    if (dialogs().message_box(request) != QMessageBox::Yes)
        return;

    // Must run before the assembly is removed: find_assembly() has to resolve each instance to it,
    // and would no longer do so afterwards.
    remove_assembly_instances(m_editor_context.m_item_registry, m_parent, m_assembly_uid);

    m_parent.assemblies().remove(m_assembly_uid);
    m_editor_context.m_project.get_scene()->bump_version_id();
    m_editor_context.m_project_builder.slot_notify_project_modification();

    // The destructor of QTreeWidgetItem deletes the children, so the collections and the items
    // below them go with this one.
    delete this;
}

}   // namespace studio
}   // namespace lanterrow
