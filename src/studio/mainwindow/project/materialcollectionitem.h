#pragma once

#include "studio/mainwindow/project/assemblyitem.h"
#include "studio/mainwindow/project/collectionitem.h"

#include "foundation/utility/dictionary.h"

#include <QMenu>
#include <QObject>

#include <string>

namespace renderer { class Assembly; }
namespace renderer { class Material; }

namespace lanterrow {
namespace studio {

//
// The "Materials" node of an assembly. Creates generic, OSL and Disney materials, each
// through a form fixed to its model, imports Disney materials from ".dmt" files under
// an unused name, and makes the default Disney materials of the object instance items.
//

class MaterialCollectionItem
  : public CollectionItem<renderer::Material, renderer::Assembly, AssemblyItem>
{
    Q_OBJECT

  public:
    MaterialCollectionItem(
        EntityEditorContext&    editor_context,
        renderer::Assembly&     assembly,
        AssemblyItem*           assembly_item);

    QMenu* get_single_item_context_menu() const override;

    // Opens the creation form of the model; accepting it creates the material.
    void do_create_material(const char* model);

    // A new Disney material of one default layer, with its item, in the assembly.
    renderer::Material* create_default_disney_material(const std::string& name);

    // Inserts a Disney material of the parameters under the name, or under an unused
    // name made from it, adds its item and selects it.
    void insert_disney_material(const std::string& name, const foundation::Dictionary& parameters);

  public slots:
    void slot_create_generic();
    void slot_create_disney();
    void slot_import_disney();
    void slot_create_osl();

  protected:
    ItemBase* create_item(renderer::Material* material) override;

  private:
    renderer::Assembly&     m_assembly;
    AssemblyItem*           m_assembly_item;
};

}   // namespace studio
}   // namespace lanterrow
