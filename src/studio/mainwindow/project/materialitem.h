#pragma once

#include "studio/mainwindow/project/entityitem.h"

#include "foundation/utility/dictionary.h"

#include <QMenu>

namespace lanterrow { namespace studio { class AttributeEditor; } }
namespace lanterrow { namespace studio { class MaterialCollectionItem; } }
namespace renderer { class Assembly; }
namespace renderer { class Material; }

namespace lanterrow {
namespace studio {

//
// The node of one material: edited through the form of its own model (the values'
// "__model" names it, so that a model with a custom block, such as the layers of a
// Disney material, gets it), dragged onto the render view, and, for Disney materials,
// exported to a ".dmt" file.
//

class MaterialItem
  : public EntityItem<renderer::Material, renderer::Assembly, MaterialCollectionItem>
{
    Q_OBJECT

  public:
    MaterialItem(
        EntityEditorContext&        editor_context,
        renderer::Material*         material,
        renderer::Assembly&         assembly,
        MaterialCollectionItem*     collection_item);

    QMenu* get_single_item_context_menu() const override;

    // The material's parameters with "__model" set to its model.
    foundation::Dictionary get_values() const override;

    void slot_edit(AttributeEditor* attribute_editor) override;

  public slots:
    void slot_export();
};

}   // namespace studio
}   // namespace lanterrow
