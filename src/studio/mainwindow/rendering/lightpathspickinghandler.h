#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <QObject>

class QEvent;
namespace lanterrow { namespace studio { class LightPathsWidget; } }
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Turns a frame pixel or a pixel rectangle into a query of the project's light path
// recorder and shows the paths found in the light paths view. The recorder holds
// consistent paths only between renders: picks made while a render runs are refused.
// An event filter of the view for its lifetime. GUI thread only.
//

class LightPathsPickingHandler
  : public QObject
{
  public:
    LightPathsPickingHandler(
        LightPathsWidget*               light_paths_widget,
        const MouseCoordinatesTracker&  mouse_tracker,
        const renderer::Project&        project,
        const RenderingManager&         rendering_manager);
    ~LightPathsPickingHandler() override;

    void set_enabled(const bool enabled);

    void pick(const foundation::Vector2i& pixel) const;

    // Corners inclusive.
    void pick(const foundation::AABB2i& rect) const;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    LightPathsWidget*               m_light_paths_widget;
    const MouseCoordinatesTracker&  m_mouse_tracker;
    const renderer::Project&        m_project;
    const RenderingManager&         m_rendering_manager;
    bool                            m_enabled;

    bool can_query() const;
};

}   // namespace studio
}   // namespace lanterrow
