/*
 * Builds the tab around the render widget: a row of buttons and combo boxes, a row of pixel
 * readouts and a scroll area, plus the handlers that serve mouse input on the widget. The widgets
 * are made once and last as long as the tab, while recreate_handlers() replaces the handlers at
 * construction and after each update_size(). Several handlers share one mouse tracker and read
 * their starting mode from the toolbar's checkable actions. Buttons and handlers mostly report
 * through the tab's own signals, leaving the work to whoever is connected.
 */
#include "rendertab.h"

#include "studio/mainwindow/rendering/cameracontroller.h"
#include "studio/mainwindow/rendering/materialdrophandler.h"
#include "studio/mainwindow/rendering/pixelcolortracker.h"
#include "studio/mainwindow/rendering/pixelinspectorhandler.h"
#include "studio/mainwindow/rendering/renderclipboardhandler.h"
#include "studio/mainwindow/rendering/renderregionhandler.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/rendering/scenepickinghandler.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/mousecoordinatestracker.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"

#include "foundation/image/canvasproperties.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <QScrollArea>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QToolBar>

namespace OCIO = OCIO_NAMESPACE;

namespace lanterrow {
namespace studio {

// The order of the steps matters. The render widget comes first, because create_toolbar() connects
// the display combo box to it and create_scrollarea() places it in a layout. The handlers come
// last, because they take the scroll area, the labels, the picking combo box and the state of the
// actions.
RenderTab::RenderTab(
    ProjectExplorer&            project_explorer,
    renderer::Project&          project,
    RenderingManager&           rendering_manager,
    OCIO::ConstConfigRcPtr      ocio_config)
  : m_project_explorer(project_explorer)
  , m_project(project)
  , m_rendering_manager(rendering_manager)
  , m_ocio_config(ocio_config)
{
    setObjectName("render_widget_tab");

    QGridLayout* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    const QSize size = view_size();
    m_render_widget = new RenderWidget(size.width(), size.height(), m_ocio_config);
    // With this policy Qt emits customContextMenuRequested() for a right click instead of calling
    // the widget's own context menu event handler.
    m_render_widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_render_widget, &QWidget::customContextMenuRequested, this, &RenderTab::slot_render_widget_context_menu);
    // Without tracking, Qt sends move events only while a button is held, and the readouts could
    // not follow a hovering mouse.
    m_render_widget->setMouseTracking(true);

    create_toolbar();
    create_pixel_readout_toolbar();
    create_scrollarea();

    // A main window of its own holds the toolbars over the scroll area, so that a
    // toolbar's overflow button unfolds the items a narrow tab cannot show. The pixel
    // readouts have a row of their own: beside the buttons and the combo boxes they
    // would not fit at the first window's width, and the last values would be hidden.
    QMainWindow* toolbar_host = new QMainWindow();
    toolbar_host->setObjectName("render_toolbar_host");
    // A main window otherwise offers a context menu of its own, with which the user could hide the
    // toolbars.
    toolbar_host->setContextMenuPolicy(Qt::NoContextMenu);
    toolbar_host->setAnimated(false);
    toolbar_host->addToolBar(m_toolbar);
    toolbar_host->addToolBarBreak();
    toolbar_host->addToolBar(m_pixel_readout_toolbar);
    toolbar_host->setCentralWidget(m_scroll_area);
    // The layout gives the host to the tab, and the host already owns the toolbars and the scroll
    // area, so the whole tree is deleted with the tab.
    layout->addWidget(toolbar_host);

    recreate_handlers();
}

// The handlers are destroyed as members, before the QWidget base deletes the child widgets.
// RenderRegionHandler relies on this, as its destructor still calls the render widget.
RenderTab::~RenderTab() = default;

// This pointer stays the same for the life of the tab: update_size() resizes the widget and does
// not replace it.
RenderWidget* RenderTab::get_render_widget() const
{
    return m_render_widget;
}

// The pointer holds only until the next update_size(), which makes a new controller. Callers must
// then fetch it again, and renew any connection they made to the old one.
CameraController* RenderTab::get_camera_controller() const
{
    return m_camera_controller.get();
}

// Replaced by update_size() as the camera controller is, so it should not be kept across a resize
// either.
ScenePickingHandler* RenderTab::get_scene_picking_handler() const
{
    return m_scene_picking_handler.get();
}

void RenderTab::set_clear_frame_button_enabled(const bool enabled)
{
    m_clear_frame_action->setEnabled(enabled);
}

// Disabling the region action does not uncheck it: a region mode that is on stays on, and the
// handlers keep following it.
void RenderTab::set_render_region_buttons_enabled(const bool enabled)
{
    m_set_render_region_action->setEnabled(enabled);
    m_clear_render_region_action->setEnabled(enabled);
}

void RenderTab::clear()
{
    m_render_widget->clear();
    // repaint() paints before it returns, whereas update() only queues a paint event for the event
    // loop.
    m_render_widget->repaint();
}

void RenderTab::darken()
{
    // Unlike clear(), this method asks for no repaint itself.
    m_render_widget->multiply(0.2f);
}

void RenderTab::update()
{
    m_render_widget->update();
}

void RenderTab::reset_zoom()
{
    m_zoom_handler->reset_zoom();
}

// To be called when the frame's resolution may have changed. The size is read from the project's
// frame again, so the frame must already have its new properties.
void RenderTab::update_size()
{
    // Done while the old handlers still exist: the toggled signal puts them back into picking and
    // rectangle selection, and the new ones then start from the unchecked action.
    m_set_render_region_action->setChecked(false);

    const QSize size = view_size();
    m_render_widget->resize(size.width(), size.height());

    recreate_handlers();
}

// The frame's size; none for a frame that the machine cannot render, whose view would
// take a good part of its memory, and which opens so that its resolution can be lowered.
QSize RenderTab::view_size() const
{
    // The frame is dereferenced unchecked: the project must have one at construction and at each
    // update_size().
    const renderer::Frame& frame = *m_project.get_frame();
    // A description that is not empty means that the frame is too large, and gives a view of 0 by
    // 0.
    if (!frame.describe_excess_image_memory().empty())
        return QSize(0, 0);

    const foundation::CanvasProperties& props = frame.get_canvas_properties();
    return QSize(static_cast<int>(props.m_canvas_width), static_cast<int>(props.m_canvas_height));
}

// The state covers zoom and pan only; the checkable actions and the combo boxes are not part of
// it.
RenderTab::State RenderTab::save_state() const
{
    return State{ m_zoom_handler->save_state(), m_pan_handler->save_state() };
}

// Applies to the handlers that exist now, so a caller that also resizes must call update_size()
// first: the handlers it makes know nothing of a state loaded before.
void RenderTab::load_state(const State& state)
{
    m_zoom_handler->load_state(state.m_zoom_handler_state);
    m_pan_handler->load_state(state.m_pan_handler_state);
}

// The handlers record the render widget's size: they are made again after every resize.
void RenderTab::recreate_handlers()
{
    m_zoom_handler.reset(new WidgetZoomHandler(m_scroll_area, m_render_widget));
    m_pan_handler.reset(new ScrollAreaPanHandler(m_scroll_area));
    // Made before the picking, region, colour and inspector handlers, which take it by reference.
    // Whenever the tracker is replaced, they must be replaced too, or they would refer to a
    // deleted object.
    m_mouse_tracker.reset(new MouseCoordinatesTracker(m_render_widget, m_info_label));

    // Each rebuild leaves the new controller disabled, even if the previous one was enabled, so it
    // has to be enabled again after an update_size() during an interactive render.
    m_camera_controller.reset(new CameraController(m_render_widget, m_project));
    connect(m_camera_controller.get(), &CameraController::signal_camera_change_begin, this, &RenderTab::signal_camera_change_begin);
    connect(m_camera_controller.get(), &CameraController::signal_camera_changed, this, &RenderTab::signal_camera_changed);
    connect(m_camera_controller.get(), &CameraController::signal_camera_change_end, this, &RenderTab::signal_camera_change_end);

    // The rendering manager enables it during interactive renders.
    m_camera_controller->set_enabled(false);

    m_material_drop_handler.reset(new MaterialDropHandler(m_project, m_rendering_manager));
    // The sender outlives the handler here. Qt drops the connection when the old handler is
    // destroyed, so a drop after several resizes still reaches just one handler.
    connect(
        m_render_widget, &RenderWidget::signal_material_dropped,
        m_material_drop_handler.get(), &MaterialDropHandler::slot_material_dropped);
    connect(
        m_material_drop_handler.get(), &MaterialDropHandler::signal_project_modified,
        this, &RenderTab::signal_project_modified);

    m_scene_picking_handler.reset(
        new ScenePickingHandler(
            m_render_widget, m_picking_mode_combo, *m_mouse_tracker, m_project_explorer, m_project, m_rendering_manager));
    // Direct connections run in the order they were made: listeners of the tab's signal hear of
    // the pick before the camera controller does.
    connect(m_scene_picking_handler.get(), &ScenePickingHandler::signal_entity_picked, this, &RenderTab::signal_entity_picked);
    connect(
        m_scene_picking_handler.get(), &ScenePickingHandler::signal_entity_picked,
        m_camera_controller.get(), &CameraController::slot_entity_picked);
    // Picking and drawing a render region both use the mouse on the same widget, so picking is off
    // while the region action is checked.
    m_scene_picking_handler->set_enabled(!m_set_render_region_action->isChecked());

    m_render_region_handler.reset(new RenderRegionHandler(m_render_widget, *m_mouse_tracker));
    // The action is the record of the mode. It is copied into the handler here, and
    // slot_toggle_render_region() passes on later changes.
    m_render_region_handler->set_mode(
        m_set_render_region_action->isChecked()
            ? RenderRegionHandler::RenderRegionMode
            : RenderRegionHandler::RectangleSelectionMode);
    connect(m_render_region_handler.get(), &RenderRegionHandler::signal_render_region, this, &RenderTab::slot_set_render_region);
    connect(m_render_region_handler.get(), &RenderRegionHandler::signal_rectangle_selection, this, &RenderTab::signal_rectangle_selection);

    m_clipboard_handler.reset(new RenderClipboardHandler(m_render_widget, m_render_widget));

    m_pixel_color_tracker.reset(
        new PixelColorTracker(m_render_widget, m_r_label, m_g_label, m_b_label, m_a_label, *m_mouse_tracker, *m_render_widget));
    m_pixel_inspector.reset(new PixelInspectorHandler(m_render_widget, *m_mouse_tracker, *m_render_widget));
    // The inspector's action is not reset by update_size(), so an inspector that was on stays on
    // through a resize.
    m_pixel_inspector->set_enabled(m_pixel_inspector_action->isChecked());
}

void RenderTab::slot_toggle_pixel_inspector(const bool checked)
{
    m_pixel_inspector->set_enabled(checked);
    // Comes after set_enabled(), so that the tooltip is updated for the new state at once, without
    // waiting for a mouse move.
    m_pixel_inspector->update_tooltip_visibility();
}

void RenderTab::slot_toggle_render_region(const bool checked)
{
    // The action is connected in create_toolbar(), before recreate_handlers() has made any
    // handler, hence the null checks here and below.
    if (m_scene_picking_handler)
        m_scene_picking_handler->set_enabled(!checked);

    if (m_render_region_handler)
    {
        m_render_region_handler->set_mode(
            checked ? RenderRegionHandler::RenderRegionMode : RenderRegionHandler::RectangleSelectionMode);
    }
}

void RenderTab::slot_set_render_region(const QRect& rect)
{
    // A region is drawn once per press of the button. Unchecking emits toggled(), which runs
    // slot_toggle_render_region() and so restores picking and rectangle selection before listeners
    // receive the region.
    m_set_render_region_action->setChecked(false);
    emit signal_set_render_region(rect);
}

void RenderTab::slot_render_widget_context_menu(const QPoint& point)
{
    // Qt gives the point in the render widget's coordinates, while a popup menu is placed in
    // screen coordinates.
    emit signal_render_widget_context_menu(m_render_widget->mapToGlobal(point));
}

namespace
{
    // The toolbar is returned without a parent; the toolbar host takes ownership when the
    // constructor adds it.
    QToolBar* make_toolbar(const char* object_name)
    {
        QToolBar* toolbar = new QToolBar();
        toolbar->setObjectName(object_name);
        toolbar->setIconSize(QSize(18, 18));
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        return toolbar;
    }

    // A toolbar action of the tab. Its shortcut belongs to the tab, so it works whenever
    // the tab is shown, also while the toolbar hides the action's button.
    QAction* add_action(
        QWidget*            tab,
        QToolBar*           toolbar,
        const char*         icon_name,
        const QString&      name,
        const QString&      shortcut = QString())
    {
        QAction* action = new QAction(load_icons(icon_name), name, tab);
        action->setIconText(name);  // the button's text, which would otherwise lose a trailing "..."
        if (shortcut.isEmpty())
            action->setToolTip(name);
        else
        {
            action->setShortcut(QKeySequence(shortcut));
            // The shortcut is read back from the action, so the tooltip shows the key sequence as
            // Qt parsed it.
            action->setToolTip(combine_name_and_shortcut(name, action->shortcut()));
        }
        tab->addAction(action);
        toolbar->addAction(action);
        return action;
    }
}

void RenderTab::create_toolbar()
{
    m_toolbar = make_toolbar("render_toolbar");

    QAction* save_aovs_action = add_action(this, m_toolbar, "rendertab_save_all_aovs", "Save Frame and AOVs...");
    connect(save_aovs_action, &QAction::triggered, this, &RenderTab::signal_save_frame_and_aovs);

    QAction* quicksave_aovs_action = add_action(this, m_toolbar, "rendertab_quicksave_all_aovs", "Quicksave Frame and AOVs");
    connect(quicksave_aovs_action, &QAction::triggered, this, &RenderTab::signal_quicksave_frame_and_aovs);

    m_toolbar->addSeparator();

    m_set_render_region_action = add_action(this, m_toolbar, "rendertab_set_render_region", "Set Render Region", "R");
    m_set_render_region_action->setCheckable(true);
    // Uses toggled() rather than triggered(), because only toggled() is also emitted when the code
    // calls setChecked(), as slot_set_render_region() and update_size() do.
    connect(m_set_render_region_action, &QAction::toggled, this, &RenderTab::slot_toggle_render_region);

    m_clear_render_region_action = add_action(this, m_toolbar, "rendertab_clear_render_region", "Clear Render Region", "C");
    connect(m_clear_render_region_action, &QAction::triggered, this, &RenderTab::signal_clear_render_region);

    m_clear_frame_action = add_action(this, m_toolbar, "rendertab_clear_frame", "Clear Frame", "X");
    connect(m_clear_frame_action, &QAction::triggered, this, &RenderTab::signal_clear_frame);

    m_toolbar->addSeparator();

    QAction* reset_zoom_action = add_action(this, m_toolbar, "rendertab_reset_zoom", "Reset Zoom", "*");
    // The button only raises the signal and does not call reset_zoom(); a listener has to do that.
    connect(reset_zoom_action, &QAction::triggered, this, &RenderTab::signal_reset_zoom);

    m_toolbar->addSeparator();

    m_pixel_inspector_action = add_action(this, m_toolbar, "rendertab_toggle_pixel_inspector", "Toggle Pixel Inspector", "I");
    m_pixel_inspector_action->setCheckable(true);
    connect(m_pixel_inspector_action, &QAction::toggled, this, &RenderTab::slot_toggle_pixel_inspector);

    m_toolbar->addSeparator();

    QLabel* picking_mode_label = new QLabel("Picking Mode:");
    picking_mode_label->setObjectName("picking_mode_label");
    m_toolbar->addWidget(picking_mode_label);

    // Gets no items here; recreate_handlers() hands it to each new ScenePickingHandler.
    m_picking_mode_combo = new QComboBox();
    m_picking_mode_combo->setObjectName("picking_mode_combo");
    m_toolbar->addWidget(m_picking_mode_combo);

    m_toolbar->addSeparator();

    QLabel* display_label = new QLabel("Display:");
    display_label->setObjectName("display_label");
    m_toolbar->addWidget(display_label);

    QComboBox* display_combo = new QComboBox();
    display_combo->setObjectName("display_combo");

    const char* display = m_ocio_config->getDefaultDisplay();
    const QString default_view = QString::fromUtf8(m_ocio_config->getDefaultView(display));
    const int view_count = m_ocio_config->getNumViews(display);
    // Adding the first item to an empty combo box already selects it and emits a change, so the
    // connection below must stay after this loop as well.
    for (int i = 0; i < view_count; ++i)
        display_combo->addItem(QString::fromUtf8(m_ocio_config->getView(display, i)));
    // findText() returns -1 when the default view is not in the list, and the first view is taken
    // instead. With views A, B and C and default B, the index is 1.
    const int default_index = display_combo->findText(default_view);
    display_combo->setCurrentIndex(default_index >= 0 ? default_index : 0);

    // Connected after the selection, which therefore emits no change.
    connect(
        display_combo, &QComboBox::currentTextChanged,
        m_render_widget, &RenderWidget::slot_display_transform_changed);
    m_toolbar->addWidget(display_combo);
}

void RenderTab::create_pixel_readout_toolbar()
{
    m_pixel_readout_toolbar = make_toolbar("pixel_readout_toolbar");

    // The expanding spacer takes up the free width and pushes the readouts to the right end of the
    // row.
    QWidget* spacer = new QWidget();
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pixel_readout_toolbar->addWidget(spacer);

    m_info_label = new QLabel();
    m_info_label->setObjectName("info_label");
    m_pixel_readout_toolbar->addWidget(m_info_label);

    // The coordinates end in a number, as the red value begins with one.
    m_pixel_readout_toolbar->addSeparator();

    // Iterates over the addresses of the members, so that the loop assigns the new labels to them.
    // The minimum width keeps a place for each value while its label is empty.
    for (QLabel** label : { &m_r_label, &m_g_label, &m_b_label, &m_a_label })
    {
        *label = new QLabel();
        (*label)->setMinimumWidth(50);
        m_pixel_readout_toolbar->addWidget(*label);
    }
    m_r_label->setObjectName("r_label");
    m_g_label->setObjectName("g_label");
    m_b_label->setObjectName("b_label");
    m_a_label->setObjectName("a_label");
}

void RenderTab::create_scrollarea()
{
    QWidget* wrapper = new QWidget();
    wrapper->setObjectName("render_widget_wrapper");

    QGridLayout* wrapper_layout = new QGridLayout(wrapper);
    // Holds the wrapper at its layout's size hint, so it follows the render widget's size and the
    // scroll area scrolls instead of stretching the image. With the margins, a widget that asks
    // for 640 by 480 gives a wrapper of 680 by 520.
    wrapper_layout->setSizeConstraint(QLayout::SetFixedSize);
    wrapper_layout->setContentsMargins(20, 20, 20, 20);
    wrapper_layout->addWidget(m_render_widget);

    m_scroll_area = new QScrollArea();
    m_scroll_area->setObjectName("render_widget_scrollarea");
    m_scroll_area->setAlignment(Qt::AlignCenter);
    // The wrapper must have its layout by now: QScrollArea does not show a widget whose layout is
    // added later.
    m_scroll_area->setWidget(wrapper);
}

}   // namespace studio
}   // namespace lanterrow
