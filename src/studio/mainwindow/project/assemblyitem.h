/*
 * Declares the tree node that joins an assembly entity to its items in the project explorer.
 * Requests come in through the menu slots, instantiate() or delete_multiple(), which wrap the work
 * in an action; do_instantiate() and do_delete() are what such an action runs. The entity side of
 * a change goes through m_parent and the item side through m_parent_item or the collections, and
 * both sides have to change together.
 */
#pragma once

#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/objectcollectionitem.h"
#include "studio/mainwindow/project/objectinstanceitem.h"

#include "foundation/utility/uid.h"

#include <QList>
#include <QMenu>

#include <string>

namespace renderer { class Assembly; }
namespace renderer { class BaseGroup; }
namespace renderer { class BSDF; }
namespace renderer { class BSSRDF; }
namespace renderer { class EDF; }
namespace renderer { class Light; }
namespace lanterrow { namespace studio { class MaterialCollectionItem; } }
namespace renderer { class Material; }
namespace renderer { class Object; }
namespace renderer { class ObjectInstance; }
namespace renderer { class SurfaceShader; }
namespace renderer { class Volume; }

namespace lanterrow {
namespace studio {

//
// The node of one assembly: a base group item with the collections only an assembly
// holds. Instantiates the assembly into its parent, and deletes it together with
// every instance of it. Not editable.
//

class AssemblyItem
  : public BaseGroupItem
{
  public:
    // These six entity kinds share one collection template; its last argument is the type of the
    // parent item, for which the constructor passes this. Materials, objects and object instances
    // use collection classes declared elsewhere.
    typedef MultiModelCollectionItem<renderer::BSDF, renderer::Assembly, AssemblyItem> BSDFCollectionItem;
    typedef MultiModelCollectionItem<renderer::BSSRDF, renderer::Assembly, AssemblyItem> BSSRDFCollectionItem;
    typedef MultiModelCollectionItem<renderer::EDF, renderer::Assembly, AssemblyItem> EDFCollectionItem;
    typedef MultiModelCollectionItem<renderer::SurfaceShader, renderer::Assembly, AssemblyItem> SurfaceShaderCollectionItem;
    typedef MultiModelCollectionItem<renderer::Light, renderer::Assembly, AssemblyItem> LightCollectionItem;
    typedef MultiModelCollectionItem<renderer::Volume, renderer::Assembly, AssemblyItem> VolumeCollectionItem;

    AssemblyItem(
        EntityEditorContext&    editor_context,
        renderer::Assembly&     assembly,
        renderer::BaseGroup&    parent,
        BaseGroupItem*          parent_item);

    ~AssemblyItem() override;

    using BaseGroupItem::add_item;
    // Without the using declaration above, these overloads would hide those of BaseGroupItem for
    // colors, textures, assemblies and the like.
    QTreeWidgetItem* add_item(renderer::BSDF* bsdf);
    QTreeWidgetItem* add_item(renderer::BSSRDF* bssrdf);
    QTreeWidgetItem* add_item(renderer::EDF* edf);
    QTreeWidgetItem* add_item(renderer::SurfaceShader* surface_shader);
    QTreeWidgetItem* add_item(renderer::Material* material);
    QTreeWidgetItem* add_item(renderer::Light* light);
    QTreeWidgetItem* add_item(renderer::Object* object);
    QTreeWidgetItem* add_item(renderer::ObjectInstance* object_instance);
    QTreeWidgetItem* add_item(renderer::Volume* volume);

    MaterialCollectionItem* get_material_collection_item() const;
    ObjectCollectionItem* get_object_collection_item() const;
    ObjectInstanceCollectionItem* get_object_instance_collection_item() const;

    QMenu* get_single_item_context_menu() const override;

    // Runs do_instantiate() at once or schedules it, so the instance may not exist yet when this
    // returns. The caller supplies a name that is free among the parent's assembly instances.
    void instantiate(const std::string& name);
    void do_instantiate(const std::string& name);

    void delete_multiple(const QList<ItemBase*>& items) override;

    // Asks for confirmation, then deletes the assembly, its instances and this item.
    void do_delete();

    void slot_instantiate() override;

  private:
    renderer::Assembly&             m_assembly;
    // A copy, because the destructor needs the uid after the assembly has been removed from its
    // container.
    const foundation::UniqueID      m_assembly_uid;
    // The base group that contains the assembly and the item showing that same group. They must
    // match, or an instance would be stored in one group and displayed under another.
    renderer::BaseGroup&            m_parent;
    BaseGroupItem*                  m_parent_item;
    // The collections are children of this tree item and are deleted with it, so these pointers
    // own nothing. They are set once, in the constructor.
    BSDFCollectionItem*             m_bsdf_collection_item;
    BSSRDFCollectionItem*           m_bssrdf_collection_item;
    EDFCollectionItem*              m_edf_collection_item;
    SurfaceShaderCollectionItem*    m_surface_shader_collection_item;
    MaterialCollectionItem*         m_material_collection_item;
    LightCollectionItem*            m_light_collection_item;
    ObjectCollectionItem*           m_object_collection_item;
    ObjectInstanceCollectionItem*   m_object_instance_collection_item;
    VolumeCollectionItem*           m_volume_collection_item;
};

}   // namespace studio
}   // namespace lanterrow
