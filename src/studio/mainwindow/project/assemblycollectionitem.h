#pragma once

#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entityitem.h"

#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"

#include <QMenu>

namespace lanterrow { namespace studio { class BaseGroupItem; } }
namespace renderer { class BaseGroup; }

namespace lanterrow {
namespace studio {

//
// The "Assemblies" node of a base group. Creating an assembly creates one instance of
// it in the same base group; both run as one change, scheduled while a render runs.
//

class AssemblyCollectionItem
  : public CollectionItemBase<renderer::Assembly>
{
  public:
    AssemblyCollectionItem(
        EntityEditorContext&            editor_context,
        renderer::AssemblyContainer&    assemblies,
        renderer::BaseGroup&            parent,
        BaseGroupItem*                  parent_item);

    QMenu* get_single_item_context_menu() const override;

    void slot_create() override;

    // Creates the assembly and its instance; run by the creation action.
    void do_create(const std::string& name);

  protected:
    ItemBase* create_item(renderer::Assembly* assembly) override;

  private:
    renderer::BaseGroup&    m_parent;
    BaseGroupItem*          m_parent_item;
};

//
// The node of one assembly instance: deletable, not editable.
//

class AssemblyInstanceItem
  : public EntityItemBase<renderer::AssemblyInstance>
{
  public:
    AssemblyInstanceItem(
        EntityEditorContext&            editor_context,
        renderer::AssemblyInstance*     assembly_instance,
        renderer::BaseGroup&            parent,
        CollectionItemBase<renderer::AssemblyInstance>* collection_item);

    void delete_multiple(const QList<ItemBase*>& items) override;

    void do_delete();

  private:
    renderer::BaseGroup&                                m_parent;
    CollectionItemBase<renderer::AssemblyInstance>*     m_collection_item;
};

}   // namespace studio
}   // namespace lanterrow
