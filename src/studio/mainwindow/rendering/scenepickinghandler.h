#pragma once

#include "renderer/kernel/rendering/scenepicker.h"

#include <QMetaType>
#include <QObject>

#include <memory>

class QComboBox;
class QEvent;
class QPoint;
class QShortcut;
class QWidget;
namespace lanterrow { namespace studio { class ItemBase; } }
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }
namespace lanterrow { namespace studio { class ProjectExplorer; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// A click on the render widget finds what lies under the mouse: it logs the picking
// details, reports the result and selects the entity of the chosen picking mode in the
// project explorer; a right click then opens that item's context menu, and the Delete
// key deletes the selection. An event filter of the widget for its lifetime. GUI thread
// only.
//
// Picks read the scene that the last render prepared. While a render rebuilds it (from
// the rendering begin until its frame begins) a click is refused with a message.
//

class ScenePickingHandler
  : public QObject
{
    Q_OBJECT

  public:
    // Fills the combo box with the picking modes and selects "Object Instance".
    ScenePickingHandler(
        QWidget*                        widget,
        QComboBox*                      picking_mode_combo,
        const MouseCoordinatesTracker&  mouse_tracker,
        ProjectExplorer&                project_explorer,
        const renderer::Project&        project,
        const RenderingManager&         rendering_manager);
    ~ScenePickingHandler() override;

    void set_enabled(const bool enabled);

    // The item selected in the project explorer, or null.
    ItemBase* pick(const QPoint& point);

  signals:
    void signal_entity_picked(renderer::ScenePicker::PickingResult result);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget*                        m_widget;
    QComboBox*                      m_picking_mode_combo;
    const MouseCoordinatesTracker&  m_mouse_tracker;
    ProjectExplorer&                m_project_explorer;
    const renderer::Project&        m_project;
    const RenderingManager&         m_rendering_manager;
    bool                            m_enabled;
    std::unique_ptr<QShortcut>      m_delete_shortcut;
};

}   // namespace studio
}   // namespace lanterrow

Q_DECLARE_METATYPE(renderer::ScenePicker::PickingResult)
