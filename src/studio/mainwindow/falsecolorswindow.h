#pragma once

#include "studio/utility/windowbase.h"

#include "foundation/utility/dictionary.h"

#include <QObject>

#include <memory>

class QGroupBox;
class QWidget;
namespace lanterrow { namespace studio { class EntityEditor; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Edits the false-colour display: the parameters of a colour-map post-processing stage
// plus "enabled" and "order". The window touches neither the frame nor the display; it
// hands its values out through its signals: live edits, the values accepted, or the
// values it was opened with when a cancel undoes live edits. Every dictionary it hands
// out carries "order" "0". GUI thread only.
//

class FalseColorsWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    explicit FalseColorsWindow(QWidget* parent = nullptr);
    ~FalseColorsWindow() override;

    // Rebuilds the form from the values; the project and settings must outlive the form.
    void initialize(
        const renderer::Project&        project,
        renderer::ParamArray&           settings,
        const foundation::Dictionary&   values);

    foundation::Dictionary get_values() const;

  signals:
    void signal_applied(foundation::Dictionary values);
    void signal_accepted(foundation::Dictionary values);
    void signal_canceled(foundation::Dictionary values);

  private slots:
    void slot_apply();
    void slot_accept();
    void slot_cancel();

  private:
    QGroupBox*                      m_groupbox;
    foundation::Dictionary          m_initial_values;
    std::unique_ptr<EntityEditor>   m_entity_editor;
};

}   // namespace studio
}   // namespace lanterrow
