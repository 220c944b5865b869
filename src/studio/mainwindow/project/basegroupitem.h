/*
 * Ties the entities of a base group to their nodes in the project tree. Creation makes a round
 * trip: the colour collection has this class as its parent item type, so its create() first
 * inserts the entity into the base group and then calls add_item() here. The getters give typed
 * access to the collection nodes.
 */
#pragma once

#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/itembase.h"

#include "foundation/utility/uid.h"

#include <QString>

class QTreeWidgetItem;
namespace lanterrow { namespace studio { class AssemblyCollectionItem; } }
namespace lanterrow { namespace studio { class AssemblyInstanceItem; } }
namespace lanterrow { namespace studio { class ShaderGroupCollectionItem; } }
namespace lanterrow { namespace studio { class TextureCollectionItem; } }
namespace lanterrow { namespace studio { class TextureInstanceItem; } }
namespace renderer { class Assembly; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class BaseGroup; }
namespace renderer { class ColorEntity; }
namespace renderer { class ShaderGroup; }
namespace renderer { class Texture; }
namespace renderer { class TextureInstance; }

namespace lanterrow {
namespace studio {

// Code that constructs this collection needs the full definition of TextureInstanceItem, because
// create_item() calls its constructor. The forward declaration is enough to name the type.
typedef InstanceCollectionItem<renderer::TextureInstance, TextureInstanceItem, renderer::BaseGroup> TextureInstanceCollectionItem;

//
// The node of a base group (the scene or an assembly): its six collections of
// colours, textures, texture instances, shader groups, assemblies and assembly
// instances, filled from the base group. The scene and assembly items derive from it.
//

class BaseGroupItem
  : public ItemBase
{
  public:
    // BaseGroupItem as the last argument is what makes CollectionItem::create() call
    // add_item(renderer::ColorEntity*) on this class.
    typedef SingleModelCollectionItem<renderer::ColorEntity, renderer::BaseGroup, BaseGroupItem> ColorCollectionItem;
    // InstanceCollectionItem adds no "Create %1..." entry and takes no parent item, unlike the
    // colour collection.
    typedef InstanceCollectionItem<renderer::AssemblyInstance, AssemblyInstanceItem, renderer::BaseGroup> AssemblyInstanceCollectionItem;

    BaseGroupItem(
        EntityEditorContext&        editor_context,
        const foundation::UniqueID  class_uid,
        renderer::BaseGroup&        base_group);

    BaseGroupItem(
        EntityEditorContext&        editor_context,
        const foundation::UniqueID  class_uid,
        const QString&              title,
        renderer::BaseGroup&        base_group);

    // Must stay public: the collection calls it after the entity is in the base group. The static
    // type of the pointer selects the overload.
    QTreeWidgetItem* add_item(renderer::ColorEntity* color);
    QTreeWidgetItem* add_item(renderer::Texture* texture);
    QTreeWidgetItem* add_item(renderer::TextureInstance* texture_instance);
    QTreeWidgetItem* add_item(renderer::ShaderGroup* shader_group);
    QTreeWidgetItem* add_item(renderer::Assembly* assembly);
    QTreeWidgetItem* add_item(renderer::AssemblyInstance* assembly_instance);

    // The const applies to this item alone; the returned collection can still be modified, for
    // example through its add_item().
    ColorCollectionItem* get_color_collection_item() const;
    TextureCollectionItem* get_texture_collection_item() const;
    TextureInstanceCollectionItem* get_texture_instance_collection_item() const;
    ShaderGroupCollectionItem* get_shader_group_collection_item() const;
    AssemblyCollectionItem* get_assembly_collection_item() const;
    AssemblyInstanceCollectionItem* get_assembly_instance_collection_item() const;

  private:
    ColorCollectionItem*                m_color_collection_item;
    TextureCollectionItem*              m_texture_collection_item;
    TextureInstanceCollectionItem*      m_texture_instance_collection_item;
    ShaderGroupCollectionItem*          m_shader_group_collection_item;
    AssemblyCollectionItem*             m_assembly_collection_item;
    AssemblyInstanceCollectionItem*     m_assembly_instance_collection_item;

    void add_items(renderer::BaseGroup& base_group);
};

}   // namespace studio
}   // namespace lanterrow
