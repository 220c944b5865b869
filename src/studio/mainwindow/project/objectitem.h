#pragma once

#include "studio/mainwindow/project/entityitem.h"

#include <QList>
#include <QMenu>

#include <string>

namespace lanterrow { namespace studio { class AssemblyItem; } }
namespace renderer { class Assembly; }
namespace renderer { class Object; }

namespace lanterrow {
namespace studio {

//
// The node of one object of an assembly: instantiated and deleted, never edited.
// Deleting an object deletes its instances too, in its assembly and in the assemblies
// inside it, wherever an instance resolves to this object.
//

class ObjectItem
  : public EntityItemBase<renderer::Object>
{
  public:
    ObjectItem(
        EntityEditorContext&    editor_context,
        renderer::Object*       object,
        renderer::Assembly&     assembly,
        AssemblyItem*           assembly_item);

    QMenu* get_single_item_context_menu() const override;

    // Schedules the instantiation under the name as given.
    void instantiate(const std::string& name);
    void do_instantiate(const std::string& name);

    void delete_multiple(const QList<ItemBase*>& items) override;
    void do_delete();

    void slot_instantiate() override;

  private:
    renderer::Assembly&     m_parent;
    AssemblyItem*           m_parent_item;
};

}   // namespace studio
}   // namespace lanterrow
