#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <QObject>

class QEvent;
namespace lanterrow { namespace studio { class LightPathsWidget; } }
namespace lanterrow { namespace studio { class MouseCoordinatesTracker; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace renderer { class Project; }
namespace renderer { struct LightPathSnapshot; }

namespace lanterrow {
namespace studio {

//
// Turns a frame pixel or a pixel rectangle into a query of the project's light path
// recorder and shows copies of the paths found in the light paths view. The recorder
// holds a recording only between renders: picks made while a render runs, the studio's
// or a script's, are refused. An event filter of the view for its lifetime. GUI thread
// only.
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

    // The paths of the pixels; false, after saying why, while the recorder is refilled.
    bool query(const int x0, const int y0, const int x1, const int y1, renderer::LightPathSnapshot& light_paths) const;

    void show(renderer::LightPathSnapshot light_paths) const;
};

// Whether a render of the project, the studio's or a script's, runs: it empties and
// refills the project's light path recorder.
bool is_project_rendered(const RenderingManager& rendering_manager, const renderer::Project& project);

}   // namespace studio
}   // namespace lanterrow
