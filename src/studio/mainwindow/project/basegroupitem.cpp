/*
 * Builds the part of the project tree that is common to all base groups: one collection item for
 * each kind of entity such a group holds. Both constructors end in add_items(), which creates the
 * collections in display order and fills them from the group. An assembly is itself a base group,
 * so filling the assembly collection makes AssemblyItems whose constructors come back here, and
 * the tree grows to the full nesting depth. Afterwards the add_item() overloads place single
 * entities, and the getters give menus and commands their collection.
 */
#include "basegroupitem.h"

#include "studio/mainwindow/project/assemblycollectionitem.h"
#include "studio/mainwindow/project/shadergroupitem.h"
#include "studio/mainwindow/project/texturecollectionitem.h"
#include "studio/mainwindow/project/textureitem.h"

#include "renderer/modeling/scene/basegroup.h"

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

BaseGroupItem::BaseGroupItem(
    EntityEditorContext&    editor_context,
    const UniqueID          class_uid,
    BaseGroup&              base_group)
  : ItemBase(editor_context, class_uid)
{
    add_items(base_group);
}

BaseGroupItem::BaseGroupItem(
    EntityEditorContext&    editor_context,
    const UniqueID          class_uid,
    const QString&          title,
    BaseGroup&              base_group)
  : ItemBase(editor_context, class_uid, title)
{
    add_items(base_group);
}

void BaseGroupItem::add_items(BaseGroup& base_group)
{
    // The order of the addChild() calls fixes the positions 0 to 5, and AssemblyItem inserts its
    // own collections by index from 3 on. Adding, removing or moving a collection here shifts
    // where those land.
    m_color_collection_item =
        new ColorCollectionItem(m_editor_context, new_guid(), "Colors", base_group, this);
    addChild(m_color_collection_item);
    m_color_collection_item->add_items(base_group.colors());

    m_texture_collection_item =
        new TextureCollectionItem(m_editor_context, base_group, this);
    addChild(m_texture_collection_item);

    m_texture_instance_collection_item =
        new TextureInstanceCollectionItem(m_editor_context, new_guid(), "Texture Instances", base_group);
    addChild(m_texture_instance_collection_item);
    m_texture_instance_collection_item->add_items(base_group.texture_instances());

    m_shader_group_collection_item = new ShaderGroupCollectionItem(m_editor_context, base_group, this);
    addChild(m_shader_group_collection_item);

    // The constructor of this collection fills it, so no add_items() call follows. It builds the
    // nested assembly items while this item is unfinished: m_assembly_instance_collection_item is
    // not set yet, so their constructors may store the parent item but not ask it for that
    // collection.
    m_assembly_collection_item =
        new AssemblyCollectionItem(m_editor_context, base_group.assemblies(), base_group, this);
    addChild(m_assembly_collection_item);

    m_assembly_instance_collection_item =
        new AssemblyInstanceCollectionItem(m_editor_context, new_guid(), "Assembly Instances", base_group);
    addChild(m_assembly_instance_collection_item);
    m_assembly_instance_collection_item->add_items(base_group.assembly_instances());
}

QTreeWidgetItem* BaseGroupItem::add_item(ColorEntity* color)
{
    return m_color_collection_item->add_item(color);
}

QTreeWidgetItem* BaseGroupItem::add_item(Texture* texture)
{
    return m_texture_collection_item->add_item(texture);
}

QTreeWidgetItem* BaseGroupItem::add_item(TextureInstance* texture_instance)
{
    return m_texture_instance_collection_item->add_item(texture_instance);
}

QTreeWidgetItem* BaseGroupItem::add_item(ShaderGroup* shader_group)
{
    return m_shader_group_collection_item->add_item(shader_group);
}

// Adds only the tree item; the caller inserts the assembly into the group's container, as
// AssemblyCollectionItem::do_create() does. That method also casts the returned item to
// AssemblyItem.
QTreeWidgetItem* BaseGroupItem::add_item(Assembly* assembly)
{
    return m_assembly_collection_item->add_item(assembly);
}

QTreeWidgetItem* BaseGroupItem::add_item(AssemblyInstance* assembly_instance)
{
    return m_assembly_instance_collection_item->add_item(assembly_instance);
}

BaseGroupItem::ColorCollectionItem* BaseGroupItem::get_color_collection_item() const
{
    return m_color_collection_item;
}

TextureCollectionItem* BaseGroupItem::get_texture_collection_item() const
{
    return m_texture_collection_item;
}

TextureInstanceCollectionItem* BaseGroupItem::get_texture_instance_collection_item() const
{
    return m_texture_instance_collection_item;
}

ShaderGroupCollectionItem* BaseGroupItem::get_shader_group_collection_item() const
{
    return m_shader_group_collection_item;
}

AssemblyCollectionItem* BaseGroupItem::get_assembly_collection_item() const
{
    return m_assembly_collection_item;
}

// AssemblyItem::do_instantiate() uses this on its parent item, so that a new instance appears
// beside its assembly.
BaseGroupItem::AssemblyInstanceCollectionItem* BaseGroupItem::get_assembly_instance_collection_item() const
{
    return m_assembly_instance_collection_item;
}

}   // namespace studio
}   // namespace lanterrow
