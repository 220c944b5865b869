/*
 * Checks a pixel or a rectangle against the frame's canvas, has query() copy the matching paths
 * out of the project's recorder unless a render runs, logs how many there are and passes the
 * copies to the view through show(). Requests arrive by direct calls to the two pick() overloads
 * or, while the handler is enabled, as plain left presses on the view, which eventFilter() catches
 * and the mouse tracker turns into frame pixels. is_project_rendered() is the test for a running
 * render that query() makes before it touches the recorder.
 */
#include "lightpathspickinghandler.h"

#include "studio/mainwindow/rendering/lightpathswidget.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/mousecoordinatestracker.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstddef>
#include <utility>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

// Keeps only a pointer and references, so the view, the tracker, the project and the rendering
// manager must outlive the handler.
LightPathsPickingHandler::LightPathsPickingHandler(
    LightPathsWidget*               light_paths_widget,
    const MouseCoordinatesTracker&  mouse_tracker,
    const Project&                  project,
    const RenderingManager&         rendering_manager)
  : m_light_paths_widget(light_paths_widget)
  , m_mouse_tracker(mouse_tracker)
  , m_project(project)
  , m_rendering_manager(rendering_manager)
  , m_enabled(true)
{
    m_light_paths_widget->installEventFilter(this);
}

LightPathsPickingHandler::~LightPathsPickingHandler()
{
    m_light_paths_widget->removeEventFilter(this);
}

// Gates eventFilter() only: both pick() overloads still work on a disabled handler.
void LightPathsPickingHandler::set_enabled(const bool enabled)
{
    m_enabled = enabled;
}

void LightPathsPickingHandler::pick(const Vector2i& pixel) const
{
    const CanvasProperties& props = m_project.get_frame()->image().properties();
    // On a 640 x 480 canvas the last valid pixel is (639, 479). A pixel outside logs nothing and
    // leaves the displayed paths as they were.
    if (pixel.x < 0 || pixel.y < 0 ||
        pixel.x >= static_cast<int>(props.m_canvas_width) ||
        pixel.y >= static_cast<int>(props.m_canvas_height))
        return;

    LightPathSnapshot light_paths;
    if (!query(pixel.x, pixel.y, pixel.x, pixel.y, light_paths))
        return;

    // An empty result is logged and then shown like any other, which clears the paths of the
    // previous pick.
    if (light_paths.m_paths.empty())
        LOG_INFO(global_logger(), "no light path found at pixel (%d, %d).", pixel.x, pixel.y);
    else
    {
        LOG_INFO(
            global_logger(),
            "%s light path%s found at pixel (%d, %d).",
            pretty_uint(light_paths.m_paths.size()).c_str(),
            light_paths.m_paths.size() > 1 ? "s" : "",
            pixel.x,
            pixel.y);
    }

    show(std::move(light_paths));
}

void LightPathsPickingHandler::pick(const AABB2i& rect) const
{
    const CanvasProperties& props = m_project.get_frame()->image().properties();

    // Cuts the rectangle to the canvas, corners inclusive: (-5, 10)-(700, 20) on a 640 x 480
    // canvas becomes (0, 10)-(639, 20).
    const int x0 = std::max(rect.min.x, 0);
    const int y0 = std::max(rect.min.y, 0);
    const int x1 = std::min(rect.max.x, static_cast<int>(props.m_canvas_width) - 1);
    const int y1 = std::min(rect.max.y, static_cast<int>(props.m_canvas_height) - 1);

    // A rectangle wholly outside comes out reversed: one that starts at x = 700 has x0 = 700 above
    // x1 = 639.
    if (x0 > x1 || y0 > y1)
        return;

    LightPathSnapshot light_paths;
    if (!query(x0, y0, x1, y1, light_paths))
        return;

    if (light_paths.m_paths.empty())
        LOG_INFO(global_logger(), "no light path found in rectangle (%d, %d)-(%d, %d).", x0, y0, x1, y1);
    else
    {
        LOG_INFO(
            global_logger(),
            "%s light path%s found in rectangle (%d, %d)-(%d, %d).",
            pretty_uint(light_paths.m_paths.size()).c_str(),
            light_paths.m_paths.size() > 1 ? "s" : "",
            x0, y0, x1, y1);
    }

    show(std::move(light_paths));
}

// Both refusals, the check made here and the recorder's own, end in the same message. On false the
// callers return without touching the view.
bool LightPathsPickingHandler::query(
    const int               x0,
    const int               y0,
    const int               x1,
    const int               y1,
    LightPathSnapshot&      light_paths) const
{
    // The recorder refuses as well while a render that began since the check records.
    if (!is_project_rendered(m_rendering_manager, m_project) &&
        m_project.get_light_path_recorder().query(x0, y0, x1, y1, light_paths))
        return true;

    LOG_INFO(global_logger(), "light paths can be picked once the render has ended.");
    return false;
}

// Takes the snapshot by value so that the callers can move theirs in and the view can take it over
// in turn.
void LightPathsPickingHandler::show(LightPathSnapshot light_paths) const
{
    m_light_paths_widget->set_light_paths(std::move(light_paths));
    m_light_paths_widget->update();
}

// Returning true consumes the press, so the view itself does not receive it. Presses with Shift,
// Control or Alt are let through, since Control + left moves the camera.
bool LightPathsPickingHandler::eventFilter(QObject* object, QEvent* event)
{
    if (m_enabled && event->type() == QEvent::MouseButtonPress)
    {
        const QMouseEvent* mouse_event = static_cast<const QMouseEvent*>(event);
        if (mouse_event->button() == Qt::LeftButton &&
            !(mouse_event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        {
            pick(m_mouse_tracker.widget_to_pixel(mouse_event->localPos().toPoint()));
            return true;
        }
    }

    return QObject::eventFilter(object, event);
}

bool is_project_rendered(const RenderingManager& rendering_manager, const Project& project)
{
    // The studio's render claims the project only once its thread has begun.
    return rendering_manager.is_rendering() || project.is_rendering();
}

}   // namespace studio
}   // namespace lanterrow
