/*
 * Builds the tab around one LightPathsWidget and wires it to its toolbar, its scroll area and a
 * set of handlers. Picks enter through the two public slots, become pixel coordinates and go to
 * the picking handler, which fills the view; the view answers with a selection signal that enables
 * or disables the step buttons. Camera moves take another path: the camera controller signals a
 * change and the tab copies its transform into the view. Saving bypasses the view and writes
 * straight from the project's recorder.
 */
#include "lightpathstab.h"

#include "studio/mainwindow/rendering/cameracontroller.h"
#include "studio/mainwindow/rendering/lightpathspickinghandler.h"
#include "studio/mainwindow/rendering/lightpathswidget.h"
#include "studio/mainwindow/rendering/renderclipboardhandler.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/mousecoordinatestracker.h"
#include "studio/utility/scrollareapanhandler.h"
#include "studio/utility/widgetzoomhandler.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSizePolicy>
#include <QToolBar>
#include <QToolButton>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

// The order of construction matters: the toolbar connects its buttons to the view, the scroll area
// wraps the view, and the handlers need the scroll area and the toolbar's info label.
LightPathsTab::LightPathsTab(
    Project&                    project,
    ParamArray&                 application_settings,
    const RenderingManager&     rendering_manager)
  : m_project(project)
  , m_application_settings(application_settings)
  , m_rendering_manager(rendering_manager)
  , m_has_picked_pixel(false)
  , m_picked_pixel(0, 0)
{
    setObjectName("render_widget_tab");

    QGridLayout* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    // The view starts at the size of the frame's canvas, one widget pixel per frame pixel.
    const CanvasProperties& props = m_project.get_frame()->image().properties();
    m_light_paths_widget = new LightPathsWidget(m_project, props.m_canvas_width, props.m_canvas_height);
    m_light_paths_widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        m_light_paths_widget, &LightPathsWidget::signal_light_path_selection_changed,
        this, &LightPathsTab::slot_light_path_selection_changed);
    connect(m_light_paths_widget, &QWidget::customContextMenuRequested, this, &LightPathsTab::slot_context_menu);

    create_toolbar();
    create_scrollarea();

    layout->addWidget(m_toolbar);
    layout->addWidget(m_scroll_area);

    recreate_handlers();
}

// Defined here because the header only forward-declares the handler types, which unique_ptr must
// see complete to delete them. The handlers are members, so they go before the base class deletes
// the child widgets they refer to.
LightPathsTab::~LightPathsTab() = default;

LightPathsWidget* LightPathsTab::get_light_paths_widget() const
{
    return m_light_paths_widget;
}

void LightPathsTab::slot_entity_picked(ScenePicker::PickingResult result)
{
    // Scales normalized coordinates to pixels: 0.5 on a 640 pixel wide canvas gives 320. A
    // coordinate of 1.0 gives 640, one past the last column, and the picking handler ignores it.
    const CanvasProperties& props = m_project.get_frame()->image().properties();
    const Vector2i pixel(
        static_cast<int>(props.m_canvas_width * result.m_ndc.x),
        static_cast<int>(props.m_canvas_height * result.m_ndc.y));

    // Remembered whether or not the pick succeeds, so a click refused during a render is not tried
    // and logged again when the button comes up.
    m_has_picked_pixel = true;
    m_picked_pixel = pixel;

    m_picking_handler->pick(pixel);
}

void LightPathsTab::slot_rectangle_selection(const QRect& rect)
{
    // A click reaches the tab twice: picked at its pixel when the button goes down, then
    // as the one-pixel rectangle of that pixel when it comes up.
    const bool is_picked_pixel =
        m_has_picked_pixel &&
        rect.topLeft() == rect.bottomRight() &&
        rect.left() == m_picked_pixel.x &&
        rect.top() == m_picked_pixel.y;
    // The remembered pixel counts for one rectangle only; a later one-pixel rectangle at the same
    // place is picked normally.
    m_has_picked_pixel = false;

    if (!is_picked_pixel)
        m_picking_handler->pick(AABB2i(Vector2i(rect.left(), rect.top()), Vector2i(rect.right(), rect.bottom())));
}

// Index -1 means that all paths are displayed and comes before index 0. With 3 paths, -1 allows
// only next, 0 and 1 allow both, and 2 allows only previous, which leads from 0 back to -1.
void LightPathsTab::slot_light_path_selection_changed(const int selected_light_path_index, const int total_light_paths) const
{
    if (total_light_paths > 0)
    {
        m_prev_light_path_button->setEnabled(selected_light_path_index >= 0);
        m_next_light_path_button->setEnabled(selected_light_path_index < total_light_paths - 1);
    }
    else
    {
        m_prev_light_path_button->setEnabled(false);
        m_next_light_path_button->setEnabled(false);
    }
}

void LightPathsTab::slot_context_menu(const QPoint& point)
{
    // The menu opens only with Shift held; a plain right click does nothing here.
    if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier))
        return;

    QMenu* menu = new QMenu(this);
    // popup() returns at once, so the menu has to live on the heap and delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(save_light_paths_text()), &QAction::triggered, this, &LightPathsTab::slot_save_light_paths);
    menu->popup(m_light_paths_widget->mapToGlobal(point));
}

void LightPathsTab::slot_save_light_paths()
{
    // Tested before the dialog opens, so that no file name is asked for when the save would be
    // refused anyway.
    if (is_project_rendered(m_rendering_manager, m_project))
    {
        LOG_INFO(global_logger(), "light paths can be saved once the render has ended.");
        return;
    }

    QString filepath =
        get_save_filename(
            this,
            "Save Light Paths As...",
            "Light Paths Files (*.lwpaths);;All Files (*.*)",
            m_application_settings,
            "ui.file_dialog.light_paths");

    // An empty name means that the dialog was cancelled.
    if (filepath.isEmpty())
        return;

    // Only a name without an extension gets one: "room" becomes "room.lwpaths", while "room.txt"
    // stays as typed.
    if (QFileInfo(filepath).suffix().isEmpty())
        filepath += ".lwpaths";

    filepath = QDir::toNativeSeparators(filepath);

    // The recorder reports success and failure in the log; it refuses a render that began
    // meanwhile.
    m_project.get_light_path_recorder().write(filepath.toUtf8().constData());
}

// The view keeps its own camera matrix, so it has to be given the controller's transform after
// each change, and set_transform() does not schedule a redraw by itself.
void LightPathsTab::slot_camera_changed()
{
    m_light_paths_widget->set_transform(m_camera_controller->get_transform());
    m_light_paths_widget->update();
}

QString LightPathsTab::save_light_paths_text() const
{
    // Asks the recorder at each call, so the menu entry shows the count at the time it opens. A
    // count of 1 gives "Save 1 Light Path...".
    const std::size_t count = m_project.get_light_path_recorder().get_light_path_count();
    return
        QString("Save %1 Light Path%2...")
            .arg(QString::fromStdString(pretty_uint(count)))
            .arg(count > 1 ? "s" : "");
}

// Needs m_light_paths_widget to exist, as most buttons are connected directly to its slots. It
// also creates the info label that the mouse tracker receives later.
void LightPathsTab::create_toolbar()
{
    m_toolbar = new QToolBar();
    m_toolbar->setObjectName("render_toolbar");
    m_toolbar->setIconSize(QSize(18, 18));

    QToolButton* save_light_paths_button = new QToolButton();
    save_light_paths_button->setIcon(load_icons("lightpathstab_save_light_paths"));
    save_light_paths_button->setToolTip(save_light_paths_text());
    save_light_paths_button->setText(save_light_paths_text());
    connect(save_light_paths_button, &QToolButton::clicked, this, &LightPathsTab::slot_save_light_paths);
    m_toolbar->addWidget(save_light_paths_button);

    m_toolbar->addSeparator();

    m_prev_light_path_button = new QToolButton();
    m_prev_light_path_button->setIcon(load_icons("lightpathstab_prev_light_path"));
    m_prev_light_path_button->setToolTip("Display previous light path");
    m_prev_light_path_button->setText("Display previous light path");
    // Both step buttons start disabled because no path is displayed yet; the view's selection
    // signal sets them from then on.
    m_prev_light_path_button->setEnabled(false);
    connect(
        m_prev_light_path_button, &QToolButton::clicked,
        m_light_paths_widget, &LightPathsWidget::slot_display_previous_light_path);
    m_toolbar->addWidget(m_prev_light_path_button);

    m_next_light_path_button = new QToolButton();
    m_next_light_path_button->setIcon(load_icons("lightpathstab_next_light_path"));
    m_next_light_path_button->setToolTip("Display next light path");
    m_next_light_path_button->setText("Display next light path");
    m_next_light_path_button->setEnabled(false);
    connect(
        m_next_light_path_button, &QToolButton::clicked,
        m_light_paths_widget, &LightPathsWidget::slot_display_next_light_path);
    m_toolbar->addWidget(m_next_light_path_button);

    m_toolbar->addSeparator();

    QToolButton* backface_culling_button = new QToolButton();
    backface_culling_button->setIcon(load_icons("lightpathstab_toggle_backface_culling"));
    backface_culling_button->setToolTip("Show/hide backfacing surfaces");
    backface_culling_button->setText("Show/hide backfacing surfaces");
    backface_culling_button->setCheckable(true);
    backface_culling_button->setChecked(false);
    // Uses toggled() rather than clicked() so that the slot receives the button's new checked
    // state.
    connect(
        backface_culling_button, &QToolButton::toggled,
        m_light_paths_widget, &LightPathsWidget::slot_toggle_backface_culling);
    m_toolbar->addWidget(backface_culling_button);

    QToolButton* synchronize_camera_button = new QToolButton();
    synchronize_camera_button->setIcon(load_icons("lightpathstab_synchronize_camera"));
    synchronize_camera_button->setToolTip("Synchronize the rendering camera with this camera");
    synchronize_camera_button->setText("Synchronize the rendering camera with this camera");
    connect(
        synchronize_camera_button, &QToolButton::clicked,
        m_light_paths_widget, &LightPathsWidget::slot_synchronize_camera);
    m_toolbar->addWidget(synchronize_camera_button);

    // The expanding spacer takes up the free width and pushes the info label to the right end of
    // the toolbar.
    QWidget* spacer = new QWidget();
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_toolbar->addWidget(spacer);

    m_info_label = new QLabel();
    m_info_label->setObjectName("info_label");
    m_toolbar->addWidget(m_info_label);
}

void LightPathsTab::create_scrollarea()
{
    QWidget* wrapper = new QWidget();
    wrapper->setObjectName("render_widget_wrapper");

    QGridLayout* wrapper_layout = new QGridLayout(wrapper);
    // Keeps the wrapper at the size its layout asks for, so it follows the view when the view's
    // size changes and the scroll bars adapt.
    wrapper_layout->setSizeConstraint(QLayout::SetFixedSize);
    wrapper_layout->setContentsMargins(20, 20, 20, 20);
    wrapper_layout->addWidget(m_light_paths_widget);

    m_scroll_area = new QScrollArea();
    m_scroll_area->setObjectName("render_widget_scrollarea");
    m_scroll_area->setAlignment(Qt::AlignCenter);
    // Comes last because QScrollArea expects the widget's layout to be in place when the widget is
    // set.
    m_scroll_area->setWidget(wrapper);
}

// The tracker is made before the picking handler, which keeps a reference to it.
void LightPathsTab::recreate_handlers()
{
    m_zoom_handler.reset(new WidgetZoomHandler(m_scroll_area, m_light_paths_widget));
    m_pan_handler.reset(new ScrollAreaPanHandler(m_scroll_area));
    m_mouse_tracker.reset(new MouseCoordinatesTracker(m_light_paths_widget, m_info_label));

    // Picks come from the render tabs.
    m_picking_handler.reset(
        new LightPathsPickingHandler(m_light_paths_widget, *m_mouse_tracker, m_project, m_rendering_manager));
    // With the filter off, left presses in this view are not taken as picks; the tab's slots still
    // call pick() directly.
    m_picking_handler->set_enabled(false);

    // Without mouse tracking Qt sends move events only while a button is down, and the tracker
    // would miss plain hovering.
    m_light_paths_widget->setMouseTracking(true);

    // Starts from the active camera, which may be null when the project has none; the controller
    // then looks the camera up at each use.
    m_camera_controller.reset(
        new CameraController(m_light_paths_widget, m_project, m_project.get_uncached_active_camera()));
    connect(m_camera_controller.get(), &CameraController::signal_camera_changed, this, &LightPathsTab::slot_camera_changed);

    m_clipboard_handler.reset(new RenderClipboardHandler(m_light_paths_widget, m_light_paths_widget));
}

}   // namespace studio
}   // namespace lanterrow
