#pragma once

#include "studio/mainwindow/project/entityeditor.h"

#include "foundation/utility/dictionary.h"

#include <memory>

class QObject;
class QWidget;
namespace lanterrow { namespace studio { class CustomEntityUI; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Hosts the form of the item selected in the project explorer on the attribute editor
// dock's contents; every committed change goes to the receiver's slot at once, and a
// change that the item refuses puts the form back to the entity's values (see
// EntityEditor::follow_refusals()). Holds at most one form. GUI thread only.
//

class AttributeEditor
{
  public:
    AttributeEditor(
        QWidget*                    parent,
        const renderer::Project&    project,
        renderer::ParamArray&       settings);

    ~AttributeEditor();

    // slot is a slot signature such as SLOT(slot_edit_accepted(foundation::Dictionary)).
    // Without a custom block, the form shows the one of the values' model.
    void edit(
        std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
        std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
        std::unique_ptr<CustomEntityUI>                 custom_ui,
        const foundation::Dictionary&                   values,
        QObject*                                        receiver,
        const char*                                     slot);

    void clear();

    EntityEditor* get_entity_editor() const;

  private:
    QWidget*                        m_parent;
    const renderer::Project&        m_project;
    renderer::ParamArray&           m_settings;
    std::unique_ptr<EntityEditor>   m_entity_editor;

    // Deleted later: the change may come from the form's own signal. Meanwhile it follows
    // no refusal, which would rebuild it on the parent.
    void release_entity_editor();
};

}   // namespace studio
}   // namespace lanterrow
