#pragma once

#include "studio/mainwindow/project/entityeditor.h"
#include "studio/utility/windowbase.h"

#include "foundation/utility/dictionary.h"

#include <QObject>

#include <memory>
#include <string>

class QWidget;
namespace lanterrow { namespace studio { class CustomEntityUI; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// A tool window around one entity form: every committed change is emitted at once
// (signal_applied), OK emits the values again (signal_accepted), Cancel emits the
// initial values when something changed (signal_canceled), and both close the window,
// unless the item that the form follows refused the values at once (see
// EntityEditor::follow_refusals()): the window then stays, showing the entity's values,
// or what was typed for a new entity.
// Application-modal, deletes itself when closed. GUI thread only.
//

class EntityEditorWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    EntityEditorWindow(
        QWidget*                                        parent,
        const std::string&                              window_title,
        const renderer::Project&                        project,
        renderer::ParamArray&                           settings,
        std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
        std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
        std::unique_ptr<CustomEntityUI>                 custom_ui,
        const foundation::Dictionary&                   values);

    ~EntityEditorWindow() override;

    EntityEditor* get_entity_editor() const;

  signals:
    void signal_applied(foundation::Dictionary values);
    void signal_accepted(foundation::Dictionary values);
    void signal_canceled(foundation::Dictionary values);

  public slots:
    void slot_accept();
    void slot_cancel();

  private:
    std::unique_ptr<EntityEditor>   m_entity_editor;
    foundation::Dictionary          m_initial_values;
    bool                            m_refused;      // since the last emit_and_close()

    void emit_and_close(void (EntityEditorWindow::*signal)(foundation::Dictionary), const foundation::Dictionary& values);
};

}   // namespace studio
}   // namespace lanterrow
