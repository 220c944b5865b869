/*
 * Builds the studio's main window and runs the commands that its menus, toolbar and docks offer on
 * the open project. Commands that replace the project share one path: refuse if a render or a
 * script holds it, ask about unsaved changes, stop the render, free the views and the explorer,
 * change the project, then rebuild everything in on_project_change. Loads may run on another
 * thread, and their completion signal brings control back here. Which commands are enabled follows
 * from the rendering mode and from whether a project is open. Project, render tabs, explorer and
 * file watcher refer to one another, so the order of creation and release matters throughout.
 */
#include "mainwindow.h"

#include "studio/debug/benchmarks/benchmarkwindow.h"
#include "studio/debug/tests/testwindow.h"
#include "studio/help/about/aboutwindow.h"
#include "studio/mainwindow/applicationsettingswindow.h"
#include "studio/mainwindow/falsecolorswindow.h"
#include "studio/mainwindow/frameoutput.h"
#include "studio/mainwindow/renderingsettingswindow.h"
#include "studio/mainwindow/logwidget.h"
#include "studio/mainwindow/minimizebutton.h"
#include "studio/mainwindow/project/attributeeditor.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/pythonconsole/pythonconsolewidget.h"
#include "studio/mainwindow/qtlogtarget.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/lightpathstab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/rendering/scenepickinghandler.h"
#include "studio/python/pythoninterpreter.h"
#include "studio/utility/dialogs.h"
#include "studio/utility/filedropfilter.h"
#include "studio/utility/logerrorrecorder.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/windowbase.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/postprocessingstage/colormappostprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/surfaceshader/diagnosticsurfaceshader.h"
#include "renderer/modeling/project/project.h"

#include "foundation/core/lanterrow.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/platform/compiler.h"
#include "foundation/platform/system.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/log/logger.h"

#include <boost/filesystem/path.hpp>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QSize>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace foundation;
using namespace renderer;
namespace OCIO = OCIO_NAMESPACE;

namespace lanterrow {
namespace studio {

namespace
{
    // Sets both the number of menu entries made up front and the length to which the stored list
    // is cut. The two must stay equal, since update_recent_files_menu indexes the entries with
    // positions of the list.
    const int MaxRecentlyOpenedFiles = 15;
}

// The actions of the menus and of the toolbar.
struct MainWindow::Actions
{
    // The pointers are null until build_menus fills this first group. The window is the parent of
    // the actions and deletes them, so the struct owns nothing.
    QAction* m_file_new_project;
    QAction* m_file_open_project;
    QAction* m_file_open_builtin_project_cornellbox;
    QAction* m_file_reload_project;
    QAction* m_file_monitor_project;
    QAction* m_file_save_project;
    QAction* m_file_save_project_as;
    QAction* m_file_pack_project_as;
    QAction* m_file_close_project;
    QAction* m_file_exit;
    QAction* m_rendering_start_interactive_rendering;
    QAction* m_rendering_start_final_rendering;
    QAction* m_rendering_pause_resume_rendering;
    QAction* m_rendering_stop_rendering;
    QAction* m_rendering_rendering_settings;
    QAction* m_diagnostics_override_shading_no_override;
    QAction* m_diagnostics_false_colors;
    QAction* m_debug_tests;
    QAction* m_debug_benchmarks;
    QAction* m_debug_profiler;
    QAction* m_debug_memory_map;
    QAction* m_tools_settings;
    QAction* m_tools_save_settings;
    QAction* m_tools_reload_settings;
    QAction* m_help_about;

    // Twins of menu actions, filled by build_toolbar. They are separate objects with their own
    // enabled and checked states, so a rule that changes a menu action has to change its twin as
    // well.
    QAction* m_toolbar_new_project;
    QAction* m_toolbar_open_project;
    QAction* m_toolbar_save_project;
    QAction* m_toolbar_reload_project;
    QAction* m_toolbar_monitor_project;
    QAction* m_toolbar_start_interactive_rendering;
    QAction* m_toolbar_start_final_rendering;
    QAction* m_toolbar_pause_resume_rendering;
    QAction* m_toolbar_stop_rendering;
    QAction* m_toolbar_rendering_settings;
};

namespace
{
    // How the process ends when threads that cannot be stopped are left behind. std::_Exit runs no
    // destructors and no exit handlers, which could wait for those threads or free what they still
    // read; callers must flush and clean up beforehand. set_process_end_function can put in a
    // function that returns, so code after a call to it can still run.
    void (*g_process_end)(int) = &std::_Exit;

    // The parent owns the action. The action belongs to no menu until the caller adds it to one,
    // and its object name lets other code find it through findChild.
    QAction* make_action(QObject* parent, const char* object_name, const char* text, const bool checkable = false)
    {
        QAction* action = new QAction(text, parent);
        action->setObjectName(object_name);
        action->setCheckable(checkable);
        return action;
    }

    // The object name is also the key under which QMainWindow saves and restores the dock's place:
    // renaming a dock loses its saved position. The dock takes ownership of the contents, but the
    // caller still has to add it to an area.
    QDockWidget* make_dock(QMainWindow* window, const char* object_name, const char* title, QWidget* contents)
    {
        QDockWidget* dock = new QDockWidget(title, window);
        dock->setObjectName(object_name);
        dock->setWidget(contents);
        return dock;
    }

    // Finds the window by its type among the parent's direct children, so no member has to hold
    // it. Two windows of one type under the same parent could not be told apart here.
    template <typename Window>
    void show_tool_window(QWidget* parent)
    {
        Window* window = parent->findChild<Window*>(QString(), Qt::FindDirectChildrenOnly);
        if (window == nullptr)
            window = new Window(parent);
        // Shows the window again if it was hidden or minimized, then brings it to the front, as it
        // may already be open behind another one.
        window->showNormal();
        window->activateWindow();
    }

    // Runs the save, keeping in errors those that it logs, which say why it failed.
    template <typename Save>
    bool save_recording_errors(const Save& save, QString& errors)
    {
        // The recorder must leave the logger before it is released at the end of this function, or
        // the logger would keep a pointer to a freed target. Errors that other threads log during
        // the save reach it as well.
        const auto_release_ptr<LogErrorRecorder> recorder(new LogErrorRecorder());
        global_logger().add_target(recorder.get());
        const bool successful = save();
        global_logger().remove_target(recorder.get());

        // Set on success too, so a caller must judge the outcome by the returned value and not by
        // whether the text is empty.
        errors = recorder->get_text();
        return successful;
    }

    // Constructing the layout with the widget installs it there, so callers that need nothing more
    // can ignore the result: build_log_panel later reaches the log's layout through the widget.
    QGridLayout* make_grid_layout(QWidget* widget, const char* object_name, const int margins)
    {
        QGridLayout* layout = new QGridLayout(widget);
        layout->setObjectName(object_name);
        layout->setSpacing(6);
        layout->setContentsMargins(margins, margins, margins, margins);
        return layout;
    }
}

MainWindow::MainWindow(QWidget* parent)
  : QMainWindow(parent)
  , m_actions(new Actions())
  , m_action_fullscreen(nullptr)
  , m_application_settings_window(nullptr)
  , m_rendering_settings_window(nullptr)
  , m_false_colors_window(nullptr)
  , m_project_file_watcher(nullptr)
  , m_project_file_monitoring_paused(false)
  , m_rendering_manager(m_status_bar)
  , m_light_paths_tab(nullptr)
  , m_has_saved_state(false)
  , m_was_rendering_before_open(false)
  , m_fullscreen(false)
  , m_script_running(false)
  , m_has_script_baseline(false)
{
    // Comes first because each render tab is given m_ocio_config when it is made.
    initialize_ocio();

    // The order of these calls counts. The menus take the toggle actions of the docks made in
    // build_form, the toolbar reads the shortcuts set in build_menus, the log panel and the
    // explorer fill docks that already exist, and build_connections links menu actions to toolbar
    // actions.
    build_form();
    build_menus();
    build_status_bar();
    build_toolbar();
    build_log_panel();
    build_project_explorer();
    build_connections();

    // Runs once all docks and the toolbar exist, because restoreState places only those it finds
    // by object name, and after build_connections, because applying the settings toggles the
    // monitoring action.
    slot_load_application_settings();

    // The restored layout may have left every dock hidden, and the Fullscreen entry has to show
    // that from the start.
    slot_check_fullscreen();
    update_workspace();

    // A file dragged onto any widget of the window comes here, and opens as a project.
    setAcceptDrops(true);
    new FileDropFilter(this);

    // Set last, so that a script that asks the interpreter for the window gets one that is fully
    // built.
    PythonInterpreter::instance().set_main_window(this);
}

MainWindow::~MainWindow()
{
    // Scripts must not reach a destroyed window.
    if (PythonInterpreter::instance().get_main_window() == this)
        PythonInterpreter::instance().set_main_window(nullptr);

    // Done by hand while the tree widget and the editor's panel still exist: they are child
    // widgets, which the base class deletes only after this destructor and the members' own.
    destroy_project_explorer();
    // The logger holds a plain pointer to the target, and the target writes to the log widget. It
    // must be out of the logger before either of them goes.
    global_logger().remove_target(m_log_target.get());
}

ProjectManager* MainWindow::get_project_manager()
{
    return &m_project_manager;
}

RenderingManager* MainWindow::get_rendering_manager()
{
    return &m_rendering_manager;
}

// Gives the live settings, not a copy. A change made through the reference is not announced:
// slot_apply_application_settings applies the log level and the file monitoring and tells the
// settings windows.
ParamArray& MainWindow::get_application_settings()
{
    return m_application_settings;
}

// Null when no project is open, since the render tabs exist only along with a project. The pointer
// lasts until the next project change, which deletes the tabs and makes new ones.
RenderTab* MainWindow::get_render_tab() const
{
    const auto i = m_render_tabs.find("RGB");
    return i != m_render_tabs.end() ? i->second : nullptr;
}

void MainWindow::initialize_ocio()
{
    // Three sources are tried in turn: the configuration named by the OCIO environment variable,
    // the file shipped under the application's root, and a raw configuration. Each path out of the
    // function sets m_ocio_config, which the render tabs rely on.
    const char* ocio_env = std::getenv("OCIO");

    if (ocio_env != nullptr)
    {
        try
        {
            // OCIO reads the environment variable itself and makes the result its current
            // configuration, so no SetCurrentConfig is needed here. If the file it names cannot be
            // read, the exception is swallowed and the shipped file is tried next.
            m_ocio_config = OCIO::GetCurrentConfig();
            LOG_INFO(global_logger(), "using ocio configuration: %s", ocio_env);
            return;
        }
        catch (const OCIO::Exception&)
        {
        }
    }

    // A null root becomes the empty path, which gives the relative path ocio/config.ocio. That is
    // looked up from the working directory, and a failure there ends in the raw configuration.
    const char* root = lanterrow::shared::Application::get_root_path();
    const std::string config_path =
        (boost::filesystem::path(root != nullptr ? root : "") / "ocio" / "config.ocio").string();

    try
    {
        m_ocio_config = OCIO::Config::CreateFromFile(config_path.c_str());
        LOG_INFO(global_logger(), "using ocio configuration: %s", config_path.c_str());
        // Library code that asks OCIO for the current configuration then gets the same one as the
        // render tabs.
        OCIO::SetCurrentConfig(m_ocio_config);
    }
    catch (const OCIO::Exception&)
    {
        m_ocio_config = OCIO::Config::CreateRaw();
        LOG_ERROR(global_logger(), "could not find an ocio configuration, using empty configuration.");
    }
}

void MainWindow::build_form()
{
    // The object names set in this function are more than labels: saveState and restoreState match
    // docks and toolbars by them, and style sheets and findChild can use them. Changing one breaks
    // the link with layouts that users have saved.
    setObjectName("MainWindow");
    // Only a first size. slot_load_application_settings restores the saved geometry over it later
    // in the constructor.
    resize_to_fit_screen(this, QSize(1280, 1024));
    // The C locale keeps a point as the decimal separator in the window and in child widgets that
    // inherit the locale, whatever the system's language.
    setLocale(QLocale::c());
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setDockOptions(dockOptions() & ~QMainWindow::AnimatedDocks);
    setWindowTitle("lanterrow.studio");

    // Central widget: the tab widget of the render tabs.
    QWidget* contents = new QWidget(this);
    contents->setObjectName("main_window_contents");
    QGridLayout* contents_layout = make_grid_layout(contents, "gridLayout_3", 0);
    m_tab_render_channels = new QTabWidget(contents);
    m_tab_render_channels->setObjectName("tab_render_channels");
    contents_layout->addWidget(m_tab_render_channels);
    setCentralWidget(contents);

    // Project explorer dock: a filter row over the project tree.
    QWidget* explorer_contents = new QWidget();
    explorer_contents->setObjectName("project_explorer_contents");
    QGridLayout* explorer_layout = make_grid_layout(explorer_contents, "gridLayout_2", 11);
    QHBoxLayout* filter_layout = new QHBoxLayout();
    filter_layout->setObjectName("layout_filter");
    m_label_filter = new QLabel("Filter:");
    m_label_filter->setObjectName("label_filter");
    m_lineedit_filter = new QLineEdit();
    m_lineedit_filter->setObjectName("lineedit_filter");
    m_pushbutton_clear_filter = new QPushButton("Clear");
    m_pushbutton_clear_filter->setObjectName("pushbutton_clear_filter");
    filter_layout->addWidget(m_label_filter);
    filter_layout->addWidget(m_lineedit_filter);
    filter_layout->addWidget(m_pushbutton_clear_filter);
    explorer_layout->addLayout(filter_layout, 0, 0);
    // The tree stays for the life of the window, while its items and the ProjectExplorer that
    // fills it are replaced with each project.
    m_treewidget_project_explorer = new QTreeWidget();
    m_treewidget_project_explorer->setObjectName("treewidget_project_explorer_scene");
    m_treewidget_project_explorer->setAlternatingRowColors(true);
    m_treewidget_project_explorer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treewidget_project_explorer->setUniformRowHeights(true);
    m_treewidget_project_explorer->setAllColumnsShowFocus(true);
    m_treewidget_project_explorer->setHeaderLabels(QStringList("Name"));
    explorer_layout->addWidget(m_treewidget_project_explorer, 1, 0);
    m_dock_project_explorer = make_dock(this, "project_explorer", "Project Explorer", explorer_contents);
    m_dock_project_explorer->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_dock_project_explorer->setMinimumSize(228, 187);
    addDockWidget(Qt::LeftDockWidgetArea, m_dock_project_explorer);

    // Attribute editor dock: a scroll area, empty until the editor exists.
    QScrollArea* attribute_editor_scrollarea = new QScrollArea();
    attribute_editor_scrollarea->setObjectName("attribute_editor_scrollarea");
    // Makes the contents widget fill the visible area and follow its width. The widget itself is
    // kept as the panel in which each new AttributeEditor builds its form.
    attribute_editor_scrollarea->setWidgetResizable(true);
    m_attribute_editor_contents = new QWidget();
    m_attribute_editor_contents->setObjectName("attribute_editor_scrollarea_contents");
    attribute_editor_scrollarea->setWidget(m_attribute_editor_contents);
    m_dock_attribute_editor = make_dock(this, "attribute_editor", "Attribute Editor", attribute_editor_scrollarea);
    m_dock_attribute_editor->setMinimumSize(200, 113);
    addDockWidget(Qt::RightDockWidgetArea, m_dock_attribute_editor);

    // Log and Python console docks.
    QWidget* log_contents = new QWidget();
    log_contents->setObjectName("log_contents");
    // The layout stays empty here: build_log_panel adds the log widget to it.
    make_grid_layout(log_contents, "gridLayout_9", 11);
    m_dock_log = make_dock(this, "log", "Log", log_contents);
    addDockWidget(Qt::BottomDockWidgetArea, m_dock_log);

    QWidget* python_console_contents = new QWidget();
    python_console_contents->setObjectName("python_console_contents");
    QGridLayout* python_console_layout = make_grid_layout(python_console_contents, "gridLayout_10", 11);
    PythonConsoleWidget* python_console = new PythonConsoleWidget(python_console_contents);
    python_console->setObjectName("textedit_python_console");
    python_console_layout->addWidget(python_console);
    m_dock_python_console = make_dock(this, "python_console", "Python Console", python_console_contents);
    addDockWidget(Qt::BottomDockWidgetArea, m_dock_python_console);

    m_toolbar = new QToolBar("Toolbar", this);
    m_toolbar->setObjectName("main_toolbar");
    m_toolbar->setIconSize(QSize(18, 18));
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    statusBar()->setObjectName("main_statusbar");
    menuBar()->setObjectName("main_menubar");
}

void MainWindow::build_menus()
{
    // Menu actions are made with the window as parent and then added to menus. The connections use
    // triggered for plain commands, which setChecked does not emit, and toggled where a change
    // made by code must count as well.
    Actions& a = *m_actions;

    // File menu.
    QMenu* menu_file = menuBar()->addMenu("&File");
    menu_file->setObjectName("menu_file");

    a.m_file_new_project = make_action(this, "action_file_new_project", "&New Project");
    a.m_file_new_project->setShortcut(QKeySequence::New);
    connect(a.m_file_new_project, &QAction::triggered, this, &MainWindow::slot_new_project);

    a.m_file_open_project = make_action(this, "action_file_open_project", "&Open Project...");
    a.m_file_open_project->setShortcut(QKeySequence::Open);
    connect(a.m_file_open_project, &QAction::triggered, this, &MainWindow::slot_open_project);

    a.m_file_open_builtin_project_cornellbox = make_action(this, "action_file_open_builtin_project_cornellbox", "&Cornell Box");
    connect(a.m_file_open_builtin_project_cornellbox, &QAction::triggered, this, &MainWindow::slot_open_cornellbox_builtin_project);

    a.m_file_reload_project = make_action(this, "action_file_reload_project", "&Reload Project");
    a.m_file_reload_project->setShortcut(QKeySequence("Ctrl+R"));
    connect(a.m_file_reload_project, &QAction::triggered, this, &MainWindow::slot_reload_project);

    // Not connected here, because its twin on the toolbar does not exist yet: build_connections
    // ties the two together.
    a.m_file_monitor_project = make_action(this, "action_file_monitor_project", "&Monitor Project File", true);

    a.m_file_save_project = make_action(this, "action_file_save_project", "&Save Project");
    a.m_file_save_project->setShortcut(QKeySequence::Save);
    connect(a.m_file_save_project, &QAction::triggered, this, &MainWindow::slot_save_project);

    a.m_file_save_project_as = make_action(this, "action_file_save_project_as", "Save Project &As...");
    a.m_file_save_project_as->setShortcut(QKeySequence::SaveAs);
    connect(a.m_file_save_project_as, &QAction::triggered, this, &MainWindow::slot_save_project_as);

    a.m_file_pack_project_as = make_action(this, "action_file_pack_project_as", "&Pack Project As...");
    connect(a.m_file_pack_project_as, &QAction::triggered, this, &MainWindow::slot_pack_project_as);

    a.m_file_close_project = make_action(this, "action_file_close_project", "&Close Project");
    a.m_file_close_project->setShortcut(QKeySequence::Close);
    connect(a.m_file_close_project, &QAction::triggered, this, &MainWindow::slot_close_project);

    a.m_file_exit = make_action(this, "action_file_exit", "&Exit");
    a.m_file_exit->setShortcut(QKeySequence::Quit);
    // Goes through closeEvent, so leaving by the menu asks the same questions as closing the
    // window.
    connect(a.m_file_exit, &QAction::triggered, this, &QWidget::close);

    m_menu_open_recent = new QMenu("Open Recen&t", menu_file);
    m_menu_open_recent->setObjectName("menu_open_recent");
    m_menu_open_builtin = new QMenu("Open &Built-in Project", menu_file);
    m_menu_open_builtin->setObjectName("menu_file_open_builtin_project");
    m_menu_open_builtin->addAction(a.m_file_open_builtin_project_cornellbox);

    menu_file->addAction(a.m_file_new_project);
    menu_file->addAction(a.m_file_open_project);
    menu_file->addMenu(m_menu_open_recent);
    menu_file->addMenu(m_menu_open_builtin);
    menu_file->addAction(a.m_file_reload_project);
    menu_file->addSeparator();
    menu_file->addAction(a.m_file_monitor_project);
    menu_file->addSeparator();
    menu_file->addAction(a.m_file_save_project);
    menu_file->addAction(a.m_file_save_project_as);
    menu_file->addAction(a.m_file_pack_project_as);
    menu_file->addSeparator();
    menu_file->addAction(a.m_file_close_project);
    menu_file->addSeparator();
    menu_file->addAction(a.m_file_exit);

    build_recent_files_menu();

    // View menu.
    m_menu_view = menuBar()->addMenu("&View");
    m_menu_view->setObjectName("menu_view");
    // Each dock's own toggle action is used, so the check marks follow a dock that is closed by
    // its title bar too.
    m_menu_view->addAction(m_dock_project_explorer->toggleViewAction());
    m_menu_view->addAction(m_dock_attribute_editor->toggleViewAction());
    m_menu_view->addAction(m_dock_log->toggleViewAction());
    m_menu_view->addAction(m_dock_python_console->toggleViewAction());
    m_menu_view->addSeparator();
    m_action_fullscreen = m_menu_view->addAction("Fullscreen");
    m_action_fullscreen->setCheckable(true);
    m_action_fullscreen->setShortcut(QKeySequence(Qt::Key_F11));

    // Hiding the last visible dock by hand, or showing one again, updates the Fullscreen check
    // mark. Only user actions arrive this way, since triggered is not emitted for a dock that code
    // shows or hides.
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        connect(dock->toggleViewAction(), &QAction::triggered, this, &MainWindow::slot_check_fullscreen);
    connect(m_action_fullscreen, &QAction::triggered, this, &MainWindow::slot_fullscreen);

    // Rendering menu.
    QMenu* menu_rendering = menuBar()->addMenu("&Rendering");
    menu_rendering->setObjectName("menu_rendering");

    a.m_rendering_start_interactive_rendering =
        make_action(this, "action_rendering_start_interactive_rendering", "Start &Interactive Rendering");
    a.m_rendering_start_interactive_rendering->setShortcut(QKeySequence(Qt::Key_F5));
    connect(a.m_rendering_start_interactive_rendering, &QAction::triggered, this, &MainWindow::slot_start_interactive_rendering);

    a.m_rendering_start_final_rendering =
        make_action(this, "action_rendering_start_final_rendering", "Start &Final Rendering");
    a.m_rendering_start_final_rendering->setShortcut(QKeySequence(Qt::Key_F6));
    connect(a.m_rendering_start_final_rendering, &QAction::triggered, this, &MainWindow::slot_start_final_rendering);

    a.m_rendering_pause_resume_rendering =
        make_action(this, "action_rendering_pause_resume_rendering", "&Pause/Resume Rendering", true);
    a.m_rendering_pause_resume_rendering->setShortcut(QKeySequence("Ctrl+F5"));
    // toggled also fires when code changes the check mark, so update_pause_resume_checkbox blocks
    // the signals to keep its own updates from pausing or resuming a render.
    connect(a.m_rendering_pause_resume_rendering, &QAction::toggled, this, &MainWindow::slot_pause_or_resume_rendering);

    a.m_rendering_stop_rendering = make_action(this, "action_rendering_stop_rendering", "S&top Rendering");
    a.m_rendering_stop_rendering->setShortcut(QKeySequence("Shift+F5"));
    // Goes straight to the rendering manager without waiting. The widgets are set back only when
    // signal_rendering_end reaches slot_rendering_end.
    connect(a.m_rendering_stop_rendering, &QAction::triggered, &m_rendering_manager, &RenderingManager::slot_abort_rendering);

    a.m_rendering_rendering_settings = make_action(this, "action_rendering_rendering_settings", "&Rendering Settings...");
    a.m_rendering_rendering_settings->setShortcut(QKeySequence(Qt::Key_F7));
    connect(a.m_rendering_rendering_settings, &QAction::triggered, this, &MainWindow::slot_show_rendering_settings_window);

    menu_rendering->addAction(a.m_rendering_start_interactive_rendering);
    menu_rendering->addAction(a.m_rendering_start_final_rendering);
    menu_rendering->addAction(a.m_rendering_pause_resume_rendering);
    menu_rendering->addAction(a.m_rendering_stop_rendering);
    menu_rendering->addSeparator();
    menu_rendering->addAction(a.m_rendering_rendering_settings);

    // Diagnostics menu.
    QMenu* menu_diagnostics = menuBar()->addMenu("&Diagnostics");
    menu_diagnostics->setObjectName("menu_diagnostics");
    m_menu_override_shading = menu_diagnostics->addMenu("&Override Shading");
    m_menu_override_shading->setObjectName("menu_diagnostics_override_shading");
    m_menu_override_shading->setTearOffEnabled(true);
    a.m_diagnostics_override_shading_no_override =
        make_action(this, "action_diagnostics_override_shading_no_override", "&No Override", true);
    a.m_diagnostics_override_shading_no_override->setChecked(true);
    a.m_diagnostics_override_shading_no_override->setShortcut(QKeySequence("Ctrl+Shift+0"));
    m_menu_override_shading->addAction(a.m_diagnostics_override_shading_no_override);
    // Needs the No Override action made just above, which it puts into the same exclusive group as
    // the shading modes.
    build_override_shading_menu_item();
    a.m_diagnostics_false_colors = make_action(this, "action_diagnostics_false_colors", "&False Colors...");
    a.m_diagnostics_false_colors->setShortcut(QKeySequence("Ctrl+Shift+F"));
    menu_diagnostics->addAction(a.m_diagnostics_false_colors);
    connect(a.m_diagnostics_false_colors, &QAction::triggered, this, &MainWindow::slot_show_false_colors_window);

    // Debug menu.
    QMenu* menu_debug = menuBar()->addMenu("Debu&g");
    menu_debug->setObjectName("menu_debug");
    a.m_debug_tests = make_action(this, "action_debug_tests", "&Tests...");
    a.m_debug_tests->setShortcut(QKeySequence("Ctrl+Shift+T"));
    a.m_debug_benchmarks = make_action(this, "action_debug_benchmarks", "&Benchmarks...");
    a.m_debug_benchmarks->setShortcut(QKeySequence("Ctrl+Shift+B"));
    a.m_debug_profiler = make_action(this, "action_debug_profiler", "Profiler...");
    a.m_debug_profiler->setShortcut(QKeySequence("Ctrl+Shift+P"));
    a.m_debug_memory_map = make_action(this, "action_debug_memory_map", "&Memory Map...");
    a.m_debug_memory_map->setShortcut(QKeySequence("Ctrl+Shift+M"));
    // The tool windows are made on first use and kept, with their state, until the end.
    connect(a.m_debug_tests, &QAction::triggered, this, [this]() { show_tool_window<TestWindow>(this); });
    connect(a.m_debug_benchmarks, &QAction::triggered, this, [this]() { show_tool_window<BenchmarkWindow>(this); });
    menu_debug->addAction(a.m_debug_tests);
    menu_debug->addAction(a.m_debug_benchmarks);
    menu_debug->addSeparator();
    menu_debug->addAction(a.m_debug_profiler);
    menu_debug->addAction(a.m_debug_memory_map);

    // Tools menu.
    QMenu* menu_tools = menuBar()->addMenu("&Tools");
    menu_tools->setObjectName("menu_tools");
    a.m_tools_settings = make_action(this, "action_tools_settings", "&Settings...");
    connect(a.m_tools_settings, &QAction::triggered, this, &MainWindow::slot_show_application_settings_window);
    a.m_tools_save_settings = make_action(this, "action_tools_save_settings", "S&ave Settings");
    a.m_tools_save_settings->setShortcut(QKeySequence("Ctrl+Shift+S"));
    connect(a.m_tools_save_settings, &QAction::triggered, this, &MainWindow::slot_save_application_settings);
    a.m_tools_reload_settings = make_action(this, "action_tools_reload_settings", "&Reload Settings");
    a.m_tools_reload_settings->setShortcut(QKeySequence("Ctrl+Shift+R"));
    connect(a.m_tools_reload_settings, &QAction::triggered, this, &MainWindow::slot_load_application_settings);
    menu_tools->addAction(a.m_tools_settings);
    menu_tools->addAction(a.m_tools_save_settings);
    menu_tools->addAction(a.m_tools_reload_settings);

    // Help menu.
    QMenu* menu_help = menuBar()->addMenu("&Help");
    menu_help->setObjectName("menu_help");
    a.m_help_about = make_action(this, "action_help_about", "&About...");
    connect(a.m_help_about, &QAction::triggered, this, [this]()
    {
        AboutWindow* about_window = new AboutWindow(this);
        about_window->showNormal();
        about_window->activateWindow();
    });
    menu_help->addAction(a.m_help_about);
}

void MainWindow::build_recent_files_menu()
{
    // All the entries are made once, hidden, ahead of the separator and the two clearing commands.
    // Later updates only change their text, data and visibility, so the menu keeps its order and
    // slot_open_recent stays connected.
    for (int i = 0; i < MaxRecentlyOpenedFiles; ++i)
    {
        QAction* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &MainWindow::slot_open_recent);
        m_menu_open_recent->addAction(action);
        m_recently_opened.push_back(action);
    }

    const QSettings settings(OrganizationName, ApplicationName);
    update_recent_files_menu(settings.value("recent_file_list").toStringList());

    m_menu_open_recent->addSeparator();

    QAction* clear_missing = m_menu_open_recent->addAction("Clear &Missing Files");
    connect(clear_missing, &QAction::triggered, this, &MainWindow::slot_clear_recent_missing_project_files);

    QAction* clear_all = m_menu_open_recent->addAction("Clear &All Files");
    connect(clear_all, &QAction::triggered, this, &MainWindow::slot_clear_all_recent_project_files);
}

void MainWindow::update_recent_files_menu(const QString& filepath)
{
    QSettings settings(OrganizationName, ApplicationName);
    QStringList files = settings.value("recent_file_list").toStringList();

    // Removing before prepending moves a known file to the front instead of listing it twice. With
    // 15 files stored, reopening the fourth leaves 15, while opening a new one makes 16 and the
    // oldest is dropped. Paths are compared as text, so two spellings of one path count as two
    // files.
    files.removeAll(filepath);
    files.prepend(filepath);

    while (files.size() > MaxRecentlyOpenedFiles)
        files.removeLast();

    update_recent_files_menu(files);
    settings.setValue("recent_file_list", files);
}

void MainWindow::update_recent_files_menu(const QStringList& files)
{
    // The list comes from the user's settings and may be longer than the menu: entries beyond the
    // last action are not shown.
    const int file_count = std::min(files.size(), MaxRecentlyOpenedFiles);

    for (int i = 0; i < file_count; ++i)
    {
        const int number = i + 1;
        // The ampersand makes the digit a keyboard mnemonic. Only 1 to 9 get one, since a mnemonic
        // is a single character: the ninth file reads "&9 path" and the tenth "10 path".
        const QString text =
            number < 10
                ? QString("&%1 %2").arg(number).arg(files[i])
                : QString("%1 %2").arg(number).arg(files[i]);

        m_recently_opened[i]->setText(text);
        // The bare path is kept apart from the numbered text, and slot_open_recent opens what is
        // stored here.
        m_recently_opened[i]->setData(files[i]);
        m_recently_opened[i]->setVisible(true);
    }

    // Entries left over from a longer list are only hidden. Their old text and data stay until
    // they are used again.
    for (int i = file_count; i < MaxRecentlyOpenedFiles; ++i)
        m_recently_opened[i]->setVisible(false);
}

void MainWindow::build_status_bar()
{
    // The status bar becomes the parent of a widget that is a member of the window. Members are
    // destroyed before the base class deletes its child widgets, so the member leaves its parent
    // in time and is not deleted twice.
    statusBar()->addWidget(&m_status_bar);

    for (QDockWidget* dock : { m_dock_project_explorer, m_dock_attribute_editor, m_dock_log, m_dock_python_console })
    {
        MinimizeButton* button = new MinimizeButton(dock);
        m_minimize_buttons.push_back(button);
        // The size is read after the push, so the buttons get the positions 1 to 4, after
        // m_status_bar at 0. create_dock_widget carries on with the same count for docks added
        // later.
        statusBar()->insertPermanentWidget(static_cast<int>(m_minimize_buttons.size()), button);
    }
}

void MainWindow::build_toolbar()
{
    Actions& a = *m_actions;

    // The menu action passed in serves only to show its shortcut in the text. The shortcut is not
    // set on the toolbar action, since the same keys on two actions would be ambiguous to Qt and
    // trigger neither.
    auto add = [this](const char* icon_name, const char* name, const QAction* menu_action, const bool checkable)
    {
        QAction* action = new QAction(load_icons(icon_name), name, this);
        if (menu_action != nullptr)
            action->setText(combine_name_and_shortcut(name, menu_action->shortcut()));
        action->setCheckable(checkable);
        m_toolbar->addAction(action);
        return action;
    };

    a.m_toolbar_new_project = add("project_new", "New Project", a.m_file_new_project, false);
    connect(a.m_toolbar_new_project, &QAction::triggered, this, &MainWindow::slot_new_project);

    a.m_toolbar_open_project = add("project_open", "Open Project...", a.m_file_open_project, false);
    connect(a.m_toolbar_open_project, &QAction::triggered, this, &MainWindow::slot_open_project);

    a.m_toolbar_save_project = add("project_save", "Save Project", a.m_file_save_project, false);
    connect(a.m_toolbar_save_project, &QAction::triggered, this, &MainWindow::slot_save_project);

    a.m_toolbar_reload_project = add("project_reload", "Reload Project", a.m_file_reload_project, false);
    connect(a.m_toolbar_reload_project, &QAction::triggered, this, &MainWindow::slot_reload_project);

    // Has no menu action to read a shortcut from, hence the null. build_connections gives it its
    // behaviour.
    a.m_toolbar_monitor_project = add("project_monitor", "Toggle Project File Monitoring", nullptr, true);

    m_toolbar->addSeparator();

    a.m_toolbar_start_interactive_rendering =
        add("rendering_start_interactive", "Start Interactive Rendering", a.m_rendering_start_interactive_rendering, false);
    connect(a.m_toolbar_start_interactive_rendering, &QAction::triggered, this, &MainWindow::slot_start_interactive_rendering);

    a.m_toolbar_start_final_rendering =
        add("rendering_start_final", "Start Final Rendering", a.m_rendering_start_final_rendering, false);
    connect(a.m_toolbar_start_final_rendering, &QAction::triggered, this, &MainWindow::slot_start_final_rendering);

    a.m_toolbar_pause_resume_rendering =
        add("rendering_pause_resume", "Pause/Resume Rendering", a.m_rendering_pause_resume_rendering, true);
    // Connected to toggled like its twin in the menu. Whichever of the two is clicked, the slot
    // then sets both without signals, so the render is paused or resumed once for a click.
    connect(a.m_toolbar_pause_resume_rendering, &QAction::toggled, this, &MainWindow::slot_pause_or_resume_rendering);

    a.m_toolbar_stop_rendering = add("rendering_stop", "Stop Rendering", a.m_rendering_stop_rendering, false);
    connect(a.m_toolbar_stop_rendering, &QAction::triggered, &m_rendering_manager, &RenderingManager::slot_abort_rendering);

    a.m_toolbar_rendering_settings =
        add("rendering_settings", "Rendering Settings...", a.m_rendering_rendering_settings, false);
    connect(a.m_toolbar_rendering_settings, &QAction::triggered, this, &MainWindow::slot_show_rendering_settings_window);
}

void MainWindow::build_log_panel()
{
    QWidget* log_contents = m_dock_log->widget();

    m_log_widget = new LogWidget(log_contents);
    m_log_widget->setObjectName("textedit_log");
    // The log only grows by appending, and an undo history would hold on to every line added.
    m_log_widget->setUndoRedoEnabled(false);
    m_log_widget->setLineWrapMode(QTextEdit::NoWrap);
    m_log_widget->setReadOnly(true);
    m_log_widget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log_contents->layout()->addWidget(m_log_widget);

    m_log_target.reset(new QtLogTarget(m_log_widget));
    // From here on, what is logged also reaches the panel. The version and system lines that
    // follow are logged after this so that they appear in it.
    global_logger().add_target(m_log_target.get());

    LOG_INFO(
        global_logger(),
        "%s, %s configuration\n"
        "compiled on %s at %s using %s version %s",
        Lanterrow::get_synthetic_version_string(),
        Lanterrow::get_lib_configuration(),
        Lanterrow::get_lib_compilation_date(),
        Lanterrow::get_lib_compilation_time(),
        Compiler::get_compiler_name(),
        Compiler::get_compiler_version());

    System::print_information(global_logger());
}

void MainWindow::build_project_explorer()
{
    m_treewidget_project_explorer->setColumnWidth(0, 295);
    disable_osx_focus_rect(m_treewidget_project_explorer);

    // Connected once for the life of the window. The slot passes the text on to whichever explorer
    // exists at the time, so the explorer can be replaced without touching these connections.
    connect(m_lineedit_filter, &QLineEdit::textChanged, this, &MainWindow::slot_filter_text_changed);
    connect(m_pushbutton_clear_filter, &QPushButton::clicked, this, &MainWindow::slot_clear_filter);
    m_pushbutton_clear_filter->setEnabled(false);
}

void MainWindow::recreate_project_explorer()
{
    // Covers callers that did not go through release_project, such as end_script_run: the old
    // explorer has to be gone before a new one fills the same tree.
    destroy_project_explorer();

    if (!m_project_manager.is_project_open())
        return;

    renderer::Project& project = *m_project_manager.get_project();

    // Made before the explorer, which keeps a pointer to it, and released after it in
    // destroy_project_explorer.
    m_attribute_editor.reset(new AttributeEditor(m_attribute_editor_contents, project, m_application_settings));
    m_project_explorer.reset(
        new ProjectExplorer(
            m_treewidget_project_explorer,
            m_attribute_editor.get(),
            project,
            m_project_manager,
            m_rendering_manager,
            m_application_settings));

    // The connections end with the explorer, so each new one is connected again here.
    connect(m_project_explorer.get(), &ProjectExplorer::signal_project_modified, this, &MainWindow::slot_project_modified);

    // A new frame may have another size: the render views follow it.
    connect(m_project_explorer.get(), &ProjectExplorer::signal_frame_modified, this, [this]()
    {
        for (const auto& entry : m_render_tabs)
            entry.second->update_size();
    });
}

void MainWindow::destroy_project_explorer()
{
    // The explorer clears the tree and the attribute editor's form; no action made by
    // its items may outlive them.
    m_project_explorer.reset();
    // May be called when nothing exists: resetting an empty pointer and clearing an empty tree do
    // nothing. The constructor of a new explorer and several release paths count on that.
    m_attribute_editor.reset();
    m_treewidget_project_explorer->clear();
}

// Null without an open project, and replaced with each project change, so callers should fetch it
// when needed and not keep it.
ProjectExplorer* MainWindow::get_project_explorer() const
{
    return m_project_explorer.get();
}

AttributeEditor* MainWindow::get_attribute_editor() const
{
    return m_attribute_editor.get();
}

void MainWindow::build_connections()
{
    Actions& a = *m_actions;

    // The two check marks drive each other without looping, because setChecked emits toggled only
    // when the state really changes. The slot below can still run twice for one click, which the
    // enable and disable functions allow for by returning early.
    connect(a.m_toolbar_monitor_project, &QAction::toggled, a.m_file_monitor_project, &QAction::setChecked);
    connect(a.m_file_monitor_project, &QAction::toggled, a.m_toolbar_monitor_project, &QAction::setChecked);
    connect(a.m_toolbar_monitor_project, &QAction::toggled, this, &MainWindow::slot_toggle_project_file_monitoring);
    connect(a.m_file_monitor_project, &QAction::toggled, this, &MainWindow::slot_toggle_project_file_monitoring);

    // Connected while the window is being built, ahead of any OnLoadComplete. Qt calls slots in
    // the order of connection, so the workspace is rebuilt before an action that waits for the
    // load runs.
    connect(
        &m_project_manager, &ProjectManager::signal_load_project_async_complete,
        this, &MainWindow::slot_open_project_complete);

    connect(&m_rendering_manager, &RenderingManager::signal_rendering_end, this, &MainWindow::slot_rendering_end);
    connect(&m_rendering_manager, &RenderingManager::signal_rendering_stuck, this, &MainWindow::slot_rendering_stuck);
    connect(&m_rendering_manager, &RenderingManager::signal_rendering_failed, this, &MainWindow::slot_rendering_failed);
}

//
// Project commands.
//

bool MainWindow::can_close_project()
{
    // A project that is still loading cannot be judged or replaced. Commands that must go ahead
    // call wait_for_project_load first.
    if (m_project_manager.is_project_loading())
        return false;

    if (!m_project_manager.is_project_open() || !m_project_manager.is_project_dirty())
        return true;

    switch (ask_save_changes(this, "The project has been modified."))
    {
      // The answer passes through the save: cancelling the file dialog of a project without a path
      // gives false, just as a write that fails does.
      case QMessageBox::Save:
        // A failed or cancelled save keeps the project and its changes.
        return slot_save_project();

      case QMessageBox::Discard:
        return true;

      // Cancel and a box closed without an answer both keep the project.
      default:
        return false;
    }
}

void MainWindow::wait_for_project_load()
{
    // Events must be processed while waiting, since the end of the load is handled in this thread.
    // User input is processed too, so slots can run inside this call: callers look at the
    // project's state after it, not before.
    while (m_project_manager.is_project_loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Gives true at once when nothing renders. After an abort it waits for the end, and false means
// that the rendering threads still read the project, so it must be neither freed nor replaced.
bool MainWindow::stop_rendering()
{
    if (!m_rendering_manager.is_rendering())
        return true;

    m_rendering_manager.abort_rendering();
    return m_rendering_manager.wait_until_rendering_end();
}

void MainWindow::show_rendering_stuck_message()
{
    show_message_box(
        this,
        QMessageBox::Warning,
        "Rendering Cannot Stop",
        "The render did not stop: a shader or a file read does not return, and its threads still read the project.",
        "No project can be opened or closed until it ends. Save the project if needed, then quit the studio: "
        "quitting ends it at once.");
}

// True means that the command must stop, and that the user has been told why if a render cannot
// end. Commands call it before can_close_project, so that nobody is asked to save for a change
// that cannot happen.
bool MainWindow::refuse_project_change()
{
    if (!m_rendering_manager.is_rendering_stuck())
        return refuse_while_claimed_elsewhere();

    show_rendering_stuck_message();
    return true;
}

bool MainWindow::refuse_while_claimed_elsewhere()
{
    const Project* project = m_project_manager.get_project();
    if (project == nullptr)
        return false;

    // A write under way is waited for, as it ends by itself, and only then is the claim tested.
    // What still holds the project after that is a reason to refuse.
    m_rendering_manager.wait_for_write_elsewhere(*project);
    return m_rendering_manager.refuse_while_claimed_elsewhere(*project);
}

// Takes down all that points into the project, leaving the project itself for the caller to
// replace. When it returns false the tabs and the explorer are still in place, though an abort may
// already have been asked for.
bool MainWindow::release_project()
{
    if (refuse_while_claimed_elsewhere())
        return false;

    if (!stop_rendering())
    {
        show_rendering_stuck_message();
        return false;
    }

    // Actions waiting for a render were meant for the project that is about to go, and must not
    // run on the next one.
    m_rendering_manager.clear_scheduled_actions();
    // Tabs go before the explorer, because each RenderTab was given a reference to it.
    remove_render_tabs();
    destroy_project_explorer();
    return true;
}

void MainWindow::new_project()
{
    wait_for_project_load();
    // Leaves the project as it is when it cannot be released. Questions about unsaved changes
    // belong to slot_new_project, so a direct call discards them.
    if (!release_project())
        return;
    m_project_manager.create_project();
    on_project_change();
}

bool MainWindow::prepare_project_open()
{
    wait_for_project_load();

    // Both the rendering state and the views are read before release_project, which stops the
    // render and deletes the tabs.
    const bool was_rendering = m_rendering_manager.is_rendering();
    std::map<std::string, RenderTab::State> render_tab_states;
    for (const auto& entry : m_render_tabs)
        render_tab_states[entry.first] = entry.second->save_state();

    // Nothing may point into the project that the load frees on its thread.
    if (!release_project())
        return false;

    // Stored only after the release succeeded, so an open that is refused does not disturb the
    // state kept from an earlier one.
    m_has_saved_state = true;
    m_was_rendering_before_open = was_rendering;
    m_saved_render_tab_states = std::move(render_tab_states);

    // The user must not start a command on a project that another thread is loading. The widgets
    // come back through update_workspace, whether the load succeeds or fails.
    set_file_widgets_enabled(false, NotRendering);
    set_project_explorer_enabled(false);
    set_rendering_widgets_enabled(false, NotRendering);
    set_diagnostics_widgets_enabled(false, NotRendering);
    return true;
}

// Loads in this thread and returns once the workspace is rebuilt, so the result says whether the
// new project is in place. A failed load shows no message box here, unlike
// slot_open_project_complete.
bool MainWindow::open_project(const QString& filepath)
{
    if (!prepare_project_open())
        return false;

    const bool successful = m_project_manager.load_project(filepath.toUtf8().constData());

    if (successful)
        on_project_change();
    else restore_workspace_after_failed_open();

    return successful;
}

// The previous project stays open, with its tree, its views as they were and the frame
// they showed.
void MainWindow::restore_workspace_after_failed_open()
{
    // The explorer comes first, since add_render_tab dereferences it.
    recreate_project_explorer();
    recreate_render_tabs();

    if (m_project_manager.is_project_open())
    {
        for (const auto& entry : m_saved_render_tab_states)
        {
            const auto tab = m_render_tabs.find(entry.first);
            if (tab != m_render_tabs.end())
                tab->second->load_state(entry.second);
        }

        // The new tabs show nothing yet. This draws the project's frame in them, with or without
        // false colours, and needs an open project.
        apply_false_colors_settings();
    }

    update_workspace();
}

// True means only that the load has started. Its outcome arrives in slot_open_project_complete,
// and anything to be done afterwards should go through open_project_async_then.
bool MainWindow::open_project_async(const QString& filepath)
{
    if (!prepare_project_open())
        return false;

    m_project_manager.load_project_async(filepath.toUtf8().constData());
    return true;
}

namespace
{
    // Runs the action once, when the load under way completes, after
    // slot_open_project_complete (connected before) has put the new project, or the
    // previous one, in place; deletes itself then.
    class OnLoadComplete
      : public QObject
    {
      public:
        // Being a child of the window, the object is freed with it if the load does not complete
        // before the window goes.
        OnLoadComplete(
            MainWindow*                                                     window,
            ProjectManager*                                                 project_manager,
            std::function<void (const QString& filepath, bool successful)>  action)
          : QObject(window)
        {
            connect(
                project_manager, &ProjectManager::signal_load_project_async_complete,
                this,
                [this, action](const QString& filepath, const bool successful)
                {
                    // Deletion is put off to the event loop because this code runs inside the
                    // object's own connection, which also holds the action being called.
                    deleteLater();
                    disconnect(this);
                    action(filepath, successful);
                });
        }
    };
}

bool MainWindow::open_project_async_then(
    const QString&                                                  filepath,
    std::function<void (const QString& filepath, bool successful)>  action)
{
    // Connected before the load starts, so that its completion cannot be missed.
    OnLoadComplete* on_complete = new OnLoadComplete(this, &m_project_manager, std::move(action));

    if (open_project_async(filepath))
        return true;

    // No load was started. If the object stayed, it would run its action at the end of some later,
    // unrelated load.
    delete on_complete;
    return false;
}

void MainWindow::open_and_render_project(const QString& filepath, const QString& configuration)
{
    open_project_async_then(
        filepath,
        [this, configuration](const QString& path, const bool successful)
        {
            // The path handed over by the signal is used, while the configuration name is copied
            // into the lambda, as the caller's string may be gone by the time the load ends.
            slot_start_rendering_once(path, configuration, successful);
        });
}

// Returns true only if the file was written. can_close_project relies on this to decide whether
// changes may be dropped, so each early exit has to give false.
bool MainWindow::save_project(QString filepath)
{
    wait_for_project_load();

    if (!m_project_manager.is_project_open() || refuse_while_claimed_elsewhere())
        return false;

    // The extension is added, not replaced: "scene" becomes "scene.lanterrow" and "scene.v2"
    // becomes "scene.v2.lanterrow". The comparison is case-sensitive, so other capitals get the
    // extension appended too.
    if (QFileInfo(filepath).suffix() != "lanterrow")
        filepath += ".lanterrow";

    // Asked once the extension is complete, as only the final path tells whether this is the
    // project's own file, and before the render is stopped, so that cancelling does not cost the
    // user the render.
    if (!can_overwrite_project_file(filepath))
        return false;

    // The writer rebases the project's asset paths: no render may read them meanwhile.
    // A render that cannot stop is inside a shader or a file read, past the parameters
    // the writer changes; the project is saved all the same, since the studio must quit.
    stop_rendering();

    // Otherwise the studio's own write would be reported as a change on disk and start a reload.
    // The path removed is the project's current one, before a save under a new name changes it.
    if (m_project_file_watcher != nullptr)
        stop_monitoring_project_file();

    QString errors;
    const bool successful =
        save_recording_errors(
            [this, &filepath]() { return m_project_manager.save_project_as(filepath.toUtf8().constData()); },
            errors);

    // Reads the path again, so after a save under another name the new file is watched. It runs
    // after a failed save as well, which keeps the old file watched.
    if (m_project_file_watcher != nullptr)
        start_monitoring_project_file();

    if (successful)
        update_recent_files_menu(filepath);
    else show_saving_error(filepath, errors);

    // The rendering widgets of a render that cannot stop stay as they are.
    if (m_rendering_manager.is_rendering())
    {
        // The title has to lose its modified mark after a save. The rendering rules are left
        // alone, as update_workspace would set them as if nothing were rendering.
        update_window_title();
        set_file_widgets_enabled(true, NotRendering);
    }
    else update_workspace();

    return successful;
}

// Another program may have changed the project's file since it was read or written:
// saving over it asks first.
bool MainWindow::can_overwrite_project_file(const QString& filepath)
{
    const Project* project = m_project_manager.get_project();

    // Asks only when the target is the file the project came from: a new name or another existing
    // file passes here. QFileInfo compares the files and not the spelling of the paths.
    if (!project->has_path() ||
        QFileInfo(filepath) != QFileInfo(QString::fromUtf8(project->get_path())) ||
        !m_project_manager.is_project_file_changed_on_disk())
        return true;

    MessageBoxRequest request;
    request.m_parent = this;
    request.m_icon = QMessageBox::Warning;
    request.m_title = "Project File Changed";
    request.m_text = "The project file " + filepath + " was changed on disk since it was opened or saved.";
    request.m_informative_text = "Saving replaces those changes with the project as it is here. Do you want to save anyway?";
    request.m_buttons = QMessageBox::Save | QMessageBox::Cancel;
    // Pressing Enter without reading keeps the other program's changes.
    request.m_default_button = QMessageBox::Cancel;

    return dialogs().message_box(request) == QMessageBox::Save;
}

// Shows the messages recorded while saving, or points to the log when none were recorded.
void MainWindow::show_saving_error(const QString& filepath, const QString& errors)
{
    show_message_box(
        this,
        QMessageBox::Critical,
        "Saving Error",
        "Failed to save the project to " + filepath + ".",
        errors.isEmpty() ? QString("Please look at the Log window for details.") : errors);
}

// Writes a packed copy. Unlike save_project it does not touch the recent files, the watcher or the
// window title, and it does not check for changes on disk. The extension is appended by the same
// rule: "scene.lanterrow" becomes "scene.lanterrow.lanterrowz".
bool MainWindow::pack_project(QString filepath)
{
    wait_for_project_load();

    if (!m_project_manager.is_project_open() || refuse_while_claimed_elsewhere())
        return false;

    if (QFileInfo(filepath).suffix() != "lanterrowz")
        filepath += ".lanterrowz";

    // As in save_project, the outcome is not tested: packing goes ahead even if the render cannot
    // be stopped.
    stop_rendering();

    QString errors;
    const bool successful =
        save_recording_errors(
            [this, &filepath]() { return m_project_manager.pack_project_as(filepath.toUtf8().constData()); },
            errors);

    if (!successful)
        show_saving_error(filepath, errors);

    return successful;
}

void MainWindow::close_project()
{
    wait_for_project_load();
    // The project stays open if it cannot be released. As with new_project, unsaved changes are
    // dropped without a question, which slot_close_project asks beforehand.
    if (!release_project())
        return;
    m_project_manager.close_project();
    on_project_change();
}

// Rebuilds the window around whatever project is now in place, including none. The project must
// already be replaced when this is called, and no render may be drawing into the tabs, since they
// are deleted and made again.
void MainWindow::on_project_change()
{
    // A filter typed for the old project would hide items of the new one. The slot this triggers
    // checks that an explorer exists, so clearing works after release_project too.
    m_lineedit_filter->clear();
    recreate_project_explorer();

    recreate_render_tabs();

    m_status_bar.clear();

    update_workspace();

    // The window was initialized with a reference to the previous project. It is made again the
    // next time the user asks for it.
    delete_false_colors_window();

    if (m_project_manager.is_project_open())
        update_override_shading_menu_item();

    if (m_rendering_settings_window != nullptr && m_project_manager.is_project_open())
        m_rendering_settings_window->reload();

    if (m_has_saved_state)
    {
        // States are matched by tab name, so a tab that no longer exists is passed over. This runs
        // after the tabs were rebuilt and before a render starts, which then draws into the
        // restored view.
        for (const auto& entry : m_saved_render_tab_states)
        {
            const auto tab = m_render_tabs.find(entry.first);
            if (tab != m_render_tabs.end())
                tab->second->load_state(entry.second);
        }

        if (m_project_manager.is_project_open() && m_was_rendering_before_open)
            start_rendering(InteractiveRendering);
    }

    if (m_project_file_watcher != nullptr)
        start_monitoring_project_file();

    // A script that opens or creates a project gets a new baseline here. Otherwise end_script_run
    // would compare two different projects and mark a freshly opened one as modified.
    if (m_script_running)
        m_has_script_baseline = take_project_text(m_script_baseline);
}

// False when no text can be taken: no project, a load under way (its thread owns the
// project), a render preparing its scene (its thread edits it), or a script's write (it
// rebases the asset paths).
bool MainWindow::take_project_text(std::string& text)
{
    if (!m_project_manager.is_project_open() ||
        m_project_manager.is_project_loading() ||
        (m_rendering_manager.is_rendering() && m_rendering_manager.is_preparing_scene()) ||
        m_project_manager.get_project()->is_being_written())
        return false;

    // An unwritable project counts as the empty text.
    ProjectFileWriter::write_to_text(*m_project_manager.get_project(), text);
    return true;
}

// Scripts change the project without telling the window. The text taken here is compared with the
// one taken in end_script_run, so calls to the two must come in pairs around a run.
void MainWindow::begin_script_run()
{
    m_script_running = true;
    m_has_script_baseline = take_project_text(m_script_baseline);
}

void MainWindow::end_script_run()
{
    // Cleared first, so that the on_project_change call further down does not take another
    // baseline for a run that is over.
    m_script_running = false;

    // Without a baseline there is nothing to compare with, and the script's changes are not
    // reported by this function.
    if (!m_has_script_baseline)
        return;

    // A write that the run left under way hides what the run changed, and gives the
    // project another file at its end: counted as a change, which the window shows once
    // it next reads the project.
    if (m_project_manager.get_project() != nullptr && m_project_manager.get_project()->is_being_written())
    {
        m_project_manager.set_project_dirty_flag();
        return;
    }

    std::string text;
    // Equal texts mean that the run left the project as it was, even if it changed something and
    // set it back. The explorer and the tabs are then kept, with the user's selection and zoom.
    if (!take_project_text(text) || text == m_script_baseline)
        return;

    slot_project_modified();

    // Rebuilding the render tabs would pull the view from under a running render.
    if (!m_rendering_manager.is_rendering())
        on_project_change();
}

void MainWindow::slot_new_project()
{
    // The refusal comes first, so the question about unsaved changes appears only if the command
    // can go on.
    if (!refuse_project_change() && can_close_project())
        new_project();
}

void MainWindow::slot_open_project()
{
    if (refuse_project_change() || !can_close_project())
        return;

    QString filepath =
        get_open_filename(
            this,
            "Open...",
            get_project_files_filter(
                ProjectFilesFilterAllProjects | ProjectFilesFilterPlainProjects | ProjectFilesFilterPackedProjects),
            m_application_settings,
            "ui.file_dialog.projects");

    if (!filepath.isEmpty())
    {
        // Only a project that opened is worth reopening.
        open_project_async_then(
            QDir::toNativeSeparators(filepath),
            [this](const QString& path, const bool successful)
            {
                if (successful)
                    update_recent_files_menu(path);
            });
    }
}

void MainWindow::slot_open_recent()
{
    if (refuse_project_change() || !can_close_project())
        return;

    // The path comes from the menu action that sent the signal, so this slot works only when
    // triggered by one of the recent file entries.
    if (const QAction* action = qobject_cast<const QAction*>(sender()))
        open_project_async(action->data().toString());
}

void MainWindow::slot_clear_all_recent_project_files()
{
    QSettings settings(OrganizationName, ApplicationName);
    settings.setValue("recent_file_list", QStringList());
    update_recent_files_menu(QStringList());
}

void MainWindow::slot_clear_recent_missing_project_files()
{
    QSettings settings(OrganizationName, ApplicationName);

    QStringList files;
    // Keeps the order of the files that remain. A folder with the same name counts as missing, and
    // so does a file on a drive that is not connected at the moment.
    for (const QString& file : settings.value("recent_file_list").toStringList())
    {
        if (QFileInfo(file).isFile())
            files << file;
    }

    settings.setValue("recent_file_list", files);
    update_recent_files_menu(files);
}

void MainWindow::slot_open_cornellbox_builtin_project()
{
    // The three conditions run from left to right and each depends on the one before:
    // release_project frees the views only after the user has agreed to let the project go.
    if (refuse_project_change() || !can_close_project() || !release_project())
        return;

    m_project_manager.load_builtin_project("cornell_box");
    on_project_change();
}

void MainWindow::slot_reload_project()
{
    const Project* project = m_project_manager.get_project();

    // The path is read once a script's write, which gives the project the written file's, has ended.
    if (project != nullptr && !refuse_project_change() && project->has_path() && can_close_project())
        open_project_async(QString::fromUtf8(project->get_path()));
}

void MainWindow::slot_open_project_complete(const QString& filepath, const bool successful)
{
    // Runs in the window's thread after prepare_project_open has removed the views, so both
    // outcomes have to rebuild them.
    if (successful)
        on_project_change();
    else
    {
        show_message_box(
            this,
            QMessageBox::Critical,
            "Loading Error",
            "Failed to load the project file " + filepath + ".",
            "The project file may be invalid, corrupted or missing. Please look at the Log window for details.");

        // Its file stays watched: a reload that failed removed it from the watcher.
        restore_workspace_after_failed_open();

        if (m_project_file_watcher != nullptr)
            start_monitoring_project_file();
    }
}

bool MainWindow::slot_save_project()
{
    const Project* project = m_project_manager.get_project();

    if (project == nullptr)
        return false;

    // A project that was not yet saved has no path and needs the dialog. The result is passed on
    // in both cases, for can_close_project.
    return
        project->has_path()
            ? save_project(QString::fromUtf8(project->get_path()))
            : slot_save_project_as();
}

bool MainWindow::slot_save_project_as()
{
    QString filepath =
        get_save_filename(
            this,
            "Save As...",
            get_project_files_filter(ProjectFilesFilterPlainProjects),
            m_application_settings,
            "ui.file_dialog.projects");

    // Cancelling the dialog gives an empty path and counts as not saved.
    return !filepath.isEmpty() && save_project(QDir::toNativeSeparators(filepath));
}

void MainWindow::slot_pack_project_as()
{
    QString filepath =
        get_save_filename(
            this,
            "Pack As...",
            get_project_files_filter(ProjectFilesFilterPackedProjects),
            m_application_settings,
            "ui.file_dialog.projects");

    if (!filepath.isEmpty())
        pack_project(QDir::toNativeSeparators(filepath));
}

void MainWindow::slot_close_project()
{
    if (!refuse_project_change() && can_close_project())
        close_project();
}

// The single place to report a change: it marks the project and puts the asterisk in the title.
// Connected to the explorer, the render tabs and the settings window, it may be called any number
// of times.
void MainWindow::slot_project_modified()
{
    m_project_manager.set_project_dirty_flag();
    update_window_title();
}

void MainWindow::enable_project_file_monitoring()
{
    // Makes repeated calls harmless, which the mirrored actions and
    // slot_apply_application_settings both need. A null watcher is how the rest of the class knows
    // that monitoring is off.
    if (m_project_file_watcher != nullptr)
        return;

    m_project_file_watcher = new QFileSystemWatcher(this);
    connect(m_project_file_watcher, &QFileSystemWatcher::fileChanged, this, &MainWindow::slot_project_file_changed);
    LOG_INFO(global_logger(), "project file monitoring is now enabled.");

    // Does nothing for a project without a path. Such a project is watched once it is saved, as
    // save_project starts the monitoring again.
    start_monitoring_project_file();
}

void MainWindow::disable_project_file_monitoring()
{
    if (m_project_file_watcher == nullptr)
        return;

    delete m_project_file_watcher;
    m_project_file_watcher = nullptr;
    // Cleared so that a watcher made later, even during the same render, does not act on a pause
    // that belonged to this one.
    m_project_file_monitoring_paused = false;
    LOG_INFO(global_logger(), "project file monitoring is now disabled.");
}

void MainWindow::start_monitoring_project_file()
{
    const Project* project = m_project_manager.get_project();
    // The watcher must exist, which callers check. Adding a path that is already watched has no
    // effect, so this can follow any operation that may have dropped it.
    if (project != nullptr && project->has_path())
        m_project_file_watcher->addPath(QString::fromUtf8(project->get_path()));
}

void MainWindow::stop_monitoring_project_file()
{
    const Project* project = m_project_manager.get_project();
    if (project != nullptr && project->has_path())
        m_project_file_watcher->removePath(QString::fromUtf8(project->get_path()));
}

// The menu's and the toolbar's actions mirror each other, so one toggle may come twice.
void MainWindow::slot_toggle_project_file_monitoring(const bool checked)
{
    if (checked)
        enable_project_file_monitoring();
    else disable_project_file_monitoring();

    // Stores what is really in force rather than the argument, so the saved setting agrees with
    // the watcher.
    m_application_settings.insert_path("ui.watch_file_changes", m_project_file_watcher != nullptr);
}

void MainWindow::slot_project_file_changed(const QString& filepath)
{
    // Stops further signals for the same file while a question is open or a reload runs. Many
    // programs replace a file instead of rewriting it, and Qt drops a replaced file from the
    // watcher, so the path must be added again in any case.
    m_project_file_watcher->removePath(filepath);

    // The log says what became of the change.
    if (refuse_project_change())
    {
        LOG_WARNING(
            global_logger(),
            "project file changed on disk; it is not reloaded while a render that cannot stop or a script's render "
            "reads the project.");
    }
    else if (!can_close_project())
    {
        LOG_INFO(
            global_logger(),
            "project file changed on disk; the reload was cancelled: the project keeps its unsaved changes "
            "and the file is not read.");
    }
    else
    {
        LOG_INFO(global_logger(), "project file changed on disk, reloading it.");
        open_project_async(filepath);
    }

    // A reload cancelled in the "Save Changes?" box keeps the file watched.
    if (m_project_file_watcher != nullptr && !m_project_manager.is_project_loading())
        start_monitoring_project_file();
}

void MainWindow::pause_project_file_monitoring()
{
    // A reload aborts the render, which a final render must not suffer. The digest of the file at
    // this moment lets resume_project_file_monitoring find a change that no signal reported.
    stop_monitoring_project_file();
    m_project_file_monitoring_paused = true;
    m_paused_project_file_digest = m_project_manager.read_project_file_digest();
}

// A change made to the file during the pause is reported once the render is over.
void MainWindow::resume_project_file_monitoring()
{
    start_monitoring_project_file();

    // An interactive render does not pause the monitoring, so at its end only the path is added
    // again.
    if (!m_project_file_monitoring_paused)
        return;

    m_project_file_monitoring_paused = false;

    // The file is read again only when it changed during the pause.
    if (m_project_manager.read_project_file_digest() != m_paused_project_file_digest &&
        m_project_manager.is_project_file_changed_on_disk())
    {
        // Queued: the rendering manager lets go of the render after this signal.
        const QString filepath = QString::fromUtf8(m_project_manager.get_project()->get_path());
        QMetaObject::invokeMethod(
            this,
            [this, filepath]()
            {
                // Unless monitoring went off, or an open replaced the project meanwhile.
                const Project* project = m_project_manager.get_project();
                if (m_project_file_watcher != nullptr &&
                    !m_project_manager.is_project_loading() &&
                    project != nullptr &&
                    QString::fromUtf8(project->get_path()) == filepath)
                    slot_project_file_changed(filepath);
            },
            Qt::QueuedConnection);
    }
}

void MainWindow::slot_start_rendering_once(const QString& filepath, const QString& configuration, const bool successful)
{
    if (successful)
        start_rendering(configuration == "interactive" ? InteractiveRendering : FinalRendering);
}

void MainWindow::update_window_title()
{
    QString title;

    if (m_project_manager.is_project_open())
    {
        // The finished title reads, for example, "* scene - lanterrow.studio" for a modified
        // project and just "lanterrow.studio" when none is open.
        if (m_project_manager.is_project_dirty())
            title.append("* ");
        title.append(QString::fromUtf8(m_project_manager.get_project_display_name().c_str()));
        title.append(" - ");
    }

    title.append("lanterrow.studio");

    setWindowTitle(title);
}

//
// Rendering commands and enabling rules.
//

void MainWindow::set_file_widgets_enabled(const bool enabled, const RenderingMode mode)
{
    Actions& a = *m_actions;

    const bool is_project_open = m_project_manager.is_project_open();
    const bool project_has_path = is_project_open && m_project_manager.get_project()->has_path();

    a.m_file_new_project->setEnabled(enabled);
    a.m_toolbar_new_project->setEnabled(enabled);
    a.m_file_open_project->setEnabled(enabled);
    a.m_toolbar_open_project->setEnabled(enabled);
    m_menu_open_recent->setEnabled(enabled);
    m_menu_open_builtin->setEnabled(enabled);
    a.m_file_exit->setEnabled(enabled);

    // A reload is allowed during an interactive render, as the render is stopped and started again
    // around it. During a final render it would throw work away. While loading, the mode is
    // NotRendering and enabled is false, so it is off as well.
    const bool allow_reload = project_has_path && (enabled || mode == InteractiveRendering);
    a.m_file_reload_project->setEnabled(allow_reload);
    a.m_toolbar_reload_project->setEnabled(allow_reload);
    a.m_file_monitor_project->setEnabled(allow_reload);
    a.m_toolbar_monitor_project->setEnabled(allow_reload);

    // Saving needs a project but no path: a project without one goes to the Save As dialog.
    const bool allow_save = enabled && is_project_open;
    a.m_file_save_project->setEnabled(allow_save);
    a.m_toolbar_save_project->setEnabled(allow_save);
    a.m_file_save_project_as->setEnabled(allow_save);
    a.m_file_pack_project_as->setEnabled(allow_save);
    a.m_file_close_project->setEnabled(allow_save);
}

void MainWindow::set_project_explorer_enabled(const bool enabled)
{
    const bool e = enabled && m_project_manager.is_project_open();

    m_label_filter->setEnabled(e);
    m_lineedit_filter->setEnabled(e);
    m_treewidget_project_explorer->setEnabled(e);
    // The Clear button has a condition of its own, also kept up to date by
    // slot_filter_text_changed: with nothing in the field there is nothing to clear.
    m_pushbutton_clear_filter->setEnabled(e && !m_lineedit_filter->text().isEmpty());
}

void MainWindow::set_rendering_widgets_enabled(const bool enabled, const RenderingMode mode)
{
    Actions& a = *m_actions;

    const bool is_project_open = m_project_manager.is_project_open();
    // Starting and stopping exclude each other. With a project open and enabled true, NotRendering
    // gives start only, and the two rendering modes give pause and stop only. When enabled is
    // false both are off.
    const bool allow_start = enabled && is_project_open && mode == NotRendering;
    const bool allow_stop = enabled && is_project_open && mode != NotRendering;

    a.m_rendering_start_interactive_rendering->setEnabled(allow_start);
    a.m_toolbar_start_interactive_rendering->setEnabled(allow_start);
    a.m_rendering_start_final_rendering->setEnabled(allow_start);
    a.m_toolbar_start_final_rendering->setEnabled(allow_start);
    a.m_rendering_rendering_settings->setEnabled(allow_start);
    a.m_toolbar_rendering_settings->setEnabled(allow_start);

    a.m_rendering_pause_resume_rendering->setEnabled(allow_stop);
    a.m_toolbar_pause_resume_rendering->setEnabled(allow_stop);
    a.m_rendering_stop_rendering->setEnabled(allow_stop);
    a.m_toolbar_stop_rendering->setEnabled(allow_stop);

    // The map holds only render tabs, so nothing is found when the light paths tab is in front or
    // no tab exists.
    const auto i = m_tab_index_to_render_tab.find(m_tab_render_channels->currentIndex());
    if (i != m_tab_index_to_render_tab.end())
    {
        RenderTab* tab = i->second;
        tab->set_clear_frame_button_enabled(enabled && is_project_open && mode == NotRendering);
        // Regions and picking work during an interactive render because its changes can be
        // scheduled. A final render must keep its scene and frame as they were at the start.
        tab->set_render_region_buttons_enabled(enabled && is_project_open && mode != FinalRendering);
        tab->get_scene_picking_handler()->set_enabled(enabled && is_project_open && mode != FinalRendering);
    }
}

void MainWindow::set_diagnostics_widgets_enabled(const bool enabled, const RenderingMode mode)
{
    const bool is_project_open = m_project_manager.is_project_open();

    // The override may change during an interactive render, which is then reinitialized. False
    // colours work on a finished image, so they wait for the render to end.
    m_menu_override_shading->setEnabled(enabled && is_project_open);
    m_actions->m_diagnostics_false_colors->setEnabled(enabled && is_project_open && mode == NotRendering);
}

void MainWindow::update_pause_resume_checkbox(const bool checked)
{
    // Without the blockers each setChecked would emit toggled and call
    // slot_pause_or_resume_rendering, which would act on the render and come back here. They lift
    // the block at the end of the function.
    const QSignalBlocker menu_blocker(m_actions->m_rendering_pause_resume_rendering);
    const QSignalBlocker toolbar_blocker(m_actions->m_toolbar_pause_resume_rendering);

    m_actions->m_rendering_pause_resume_rendering->setChecked(checked);
    m_actions->m_toolbar_pause_resume_rendering->setChecked(checked);
}

// Puts the widgets in the idle state, so it must not be called while a render goes on. What needs
// an open project is switched off by the functions it calls.
void MainWindow::update_workspace()
{
    update_window_title();

    set_file_widgets_enabled(true, NotRendering);
    set_project_explorer_enabled(true);
    set_rendering_widgets_enabled(true, NotRendering);
    set_diagnostics_widgets_enabled(true, NotRendering);

    update_pause_resume_checkbox(false);

    m_attribute_editor_contents->setEnabled(true);

    // Done here because each finished render and each project change ends in this function, and
    // both can change whether there are light paths to show.
    update_light_paths_tab();
}

void MainWindow::start_rendering(const RenderingMode mode)
{
    // The project is dereferenced in the second test, so one must be open. A second start while a
    // render runs is ignored.
    if (m_rendering_manager.is_rendering() ||
        m_rendering_manager.refuse_while_claimed_elsewhere(*m_project_manager.get_project()))
        return;

    // A render draws the plain frame into the same views, and the window's settings could not be
    // shown on it.
    delete_false_colors_window();

    set_file_widgets_enabled(false, mode);
    set_project_explorer_enabled(mode == InteractiveRendering);
    set_rendering_widgets_enabled(true, mode);
    set_diagnostics_widgets_enabled(mode == InteractiveRendering, mode);
    m_attribute_editor_contents->setEnabled(mode == InteractiveRendering);

    Project* project = m_project_manager.get_project();
    Frame* frame = project->get_frame();
    // The image of the previous render goes before the new one starts, while no thread writes to
    // the frame.
    frame->clear_main_and_aov_images();

    // A reload would abort the final render.
    if (mode == FinalRendering && m_project_file_watcher != nullptr)
        pause_project_file_monitoring();

    // The old picture stays visible but darkened, so that the user sees it is out of date until
    // new tiles cover it.
    for (const auto& entry : m_render_tabs)
    {
        entry.second->darken();
        entry.second->update();
    }

    // Taken now and passed by value of the moment: settings changed later count from the next
    // start.
    const ParamArray params = get_project_params(mode == InteractiveRendering ? "interactive" : "final");

    m_rendering_manager.start_rendering(
        project,
        params,
        mode == InteractiveRendering
            ? RenderingManager::InteractiveRendering
            : RenderingManager::FinalRendering,
        m_render_tabs["RGB"]);
}

ParamArray MainWindow::get_project_params(const char* configuration_name) const
{
    // Three layers are merged in a fixed order: the base configuration, the application settings,
    // then the configuration's own values. For a key that is 1 in the base, 2 in the settings and
    // 3 in the configuration, the result is 3. The order is what lets a project override the
    // user's settings.
    ParamArray params;

    const Project* project = m_project_manager.get_project();
    const Configuration* configuration =
        project != nullptr ? project->configurations().get_by_name(configuration_name) : nullptr;

    // A missing configuration, or no open project, leaves only the application settings. A
    // configuration without a base skips the first layer.
    if (configuration != nullptr && configuration->get_base() != nullptr)
        params = configuration->get_base()->get_parameters();

    params.merge(m_application_settings);

    if (configuration != nullptr)
        params.merge(configuration->get_parameters());

    return params;
}

void MainWindow::slot_start_interactive_rendering()
{
    start_rendering(InteractiveRendering);
}

void MainWindow::slot_start_final_rendering()
{
    start_rendering(FinalRendering);
}

void MainWindow::slot_pause_or_resume_rendering(const bool checked)
{
    if (checked)
        m_rendering_manager.pause_rendering();
    else m_rendering_manager.resume_rendering();

    // The action that was clicked is already right. This call sets its twin.
    update_pause_resume_checkbox(checked);
}

void MainWindow::slot_rendering_end()
{
    update_workspace();

    if (m_project_manager.is_project_open())
        apply_false_colors_settings();

    // Comes after the workspace is back to idle, because a change made to the file during a final
    // render may now lead to a reload.
    if (m_project_file_watcher != nullptr)
        resume_project_file_monitoring();
}

// The file commands come back, so that the project can be saved and the studio quit;
// those that would replace or close the project say why they cannot.
void MainWindow::slot_rendering_stuck()
{
    set_file_widgets_enabled(true, NotRendering);
}

void MainWindow::slot_rendering_failed(const QString& errors)
{
    show_message_box(
        this,
        QMessageBox::Critical,
        "Rendering Failed",
        "The project could not be rendered.",
        errors.isEmpty() ? QString("Please look at the Log window for details.") : errors);
}

void MainWindow::slot_clear_frame()
{
    // Reached from a render tab or its context menu, so a project is open. Clearing the frame
    // alone would leave the old picture in the views, which keep their own.
    Frame* frame = m_project_manager.get_project()->get_frame();
    frame->clear_main_and_aov_images();

    for (const auto& entry : m_render_tabs)
        entry.second->clear();
}

namespace
{
    // Sets the frame's crop window, or resets it when given none.
    class SetCropWindowAction
      : public RenderingManager::IScheduledAction
    {
      public:
        SetCropWindowAction()
          : m_reset(true)
        {
        }

        // Keeps its own copy of the rectangle, because the action may run much later, at a point
        // that the rendering manager chooses.
        explicit SetCropWindowAction(const QRect& rect)
          : m_reset(false)
          , m_rect(rect)
        {
        }

        void operator()(Project& project) override
        {
            Frame* frame = project.get_frame();

            if (m_reset)
                frame->reset_crop_window();
            else
            {
                // QRect counts its last pixel as part of the rectangle: one at (10, 20) that is
                // 100 wide and 50 high gives the corners (10, 20) and (109, 69). The corners are
                // stored unsigned, so the rectangle must not reach below zero.
                frame->set_crop_window(
                    AABB2u(
                        Vector2u(m_rect.left(), m_rect.top()),
                        Vector2u(m_rect.right(), m_rect.bottom())));
            }
        }

      private:
        const bool  m_reset;
        const QRect m_rect;
    };
}

void MainWindow::slot_set_render_region(const QRect& rect)
{
    // Read before the action is handed over, so the decision further down rests on the state in
    // which the user drew the region.
    const bool was_rendering = m_rendering_manager.is_rendering();

    // False means that the change was refused. The project is then neither marked as modified nor
    // rendered.
    if (!m_rendering_manager.schedule_or_execute(
            std::unique_ptr<RenderingManager::IScheduledAction>(new SetCropWindowAction(rect)),
            *m_project_manager.get_project()))
        return;

    // The frame keeps its crop window among the parameters that a save writes.
    slot_project_modified();

    // A running interactive render takes up the new region by itself. Without one, a render starts
    // only if the user's setting asks for it, which by default it does not.
    if (!was_rendering && m_application_settings.get_path_optional<bool>("ui.render_region.triggers_rendering", false))
        start_rendering(InteractiveRendering);
}

void MainWindow::slot_clear_render_region()
{
    // Read first, because the action may run at once and remove the parameter. Clearing a region
    // that was not there must not mark the project as modified.
    const bool had_crop_window =
        m_project_manager.get_project()->get_frame()->get_parameters().strings().exist("crop_window");

    if (m_rendering_manager.schedule_or_execute(
            std::unique_ptr<RenderingManager::IScheduledAction>(new SetCropWindowAction()),
            *m_project_manager.get_project()) &&
        had_crop_window)
        slot_project_modified();
}

void MainWindow::slot_show_false_colors_window()
{
    if (m_false_colors_window == nullptr)
    {
        m_false_colors_window = new FalseColorsWindow(this);

        connect(m_false_colors_window, &FalseColorsWindow::signal_applied, this, &MainWindow::slot_apply_false_colors_settings_changes);
        connect(m_false_colors_window, &FalseColorsWindow::signal_accepted, this, &MainWindow::slot_apply_false_colors_settings_changes);
        // Cancelling sends values as well, and they are merged and shown like the others, which
        // lets the window take back a preview that was already applied.
        connect(m_false_colors_window, &FalseColorsWindow::signal_canceled, this, &MainWindow::slot_apply_false_colors_settings_changes);
    }

    // Repeated at each showing, since the stored values may have changed while the window was
    // hidden. An empty dictionary is passed when no false colours were set before.
    m_false_colors_window->initialize(
        *m_project_manager.get_project(),
        m_application_settings,
        m_application_settings.dictionaries().exist("false_colors")
            ? Dictionary(m_application_settings.child("false_colors"))
            : Dictionary());

    m_false_colors_window->showNormal();
    m_false_colors_window->activateWindow();
}

void MainWindow::delete_false_colors_window()
{
    // Deleting null does nothing, so this may be called whether or not the window was ever opened.
    // The pointer must go back to null, as it decides whether the window is made again.
    delete m_false_colors_window;
    m_false_colors_window = nullptr;
}

void MainWindow::slot_apply_false_colors_settings_changes(Dictionary values)
{
    // The values become application settings, so they outlast the project and are applied to the
    // next one too. Merging keeps stored keys that the window did not send.
    m_application_settings.push("false_colors").merge(values);
    apply_false_colors_settings();
}

// Draws the project's frame into all render tabs, through the colour map when it is enabled. It
// also serves as the plain way to redraw the frame after the tabs were rebuilt. An open project is
// required.
void MainWindow::apply_false_colors_settings()
{
    const Project& project = *m_project_manager.get_project();
    const Frame& frame = *project.get_frame();

    // A frame that this machine cannot render has no view: showing it would make its
    // images, which take the memory the machine lacks.
    if (!frame.describe_excess_image_memory().empty())
        return;

    const ParamArray false_colors =
        m_application_settings.dictionaries().exist("false_colors")
            ? m_application_settings.child("false_colors")
            : ParamArray();

    if (false_colors.get_optional<bool>("enabled", false))
    {
        // The project frame keeps its parameters and image: the display shows a copy.
        ParamArray working_params = frame.get_parameters();
        // The copy only carries an image to the screen, so it is made without the denoiser setting
        // of the frame.
        working_params.strings().remove("denoiser");
        auto_release_ptr<Frame> working_frame =
            FrameFactory::create((std::string(frame.get_name()) + "_copy").c_str(), working_params);
        // The stage changes the pixels it is given. Working on a copy keeps the rendered image
        // intact, so switching false colours off, or changing their scale, starts again from the
        // original.
        working_frame->image().copy_from(frame.image());

        auto_release_ptr<PostProcessingStage> stage =
            ColorMapPostProcessingStageFactory().create("__false_colors_post_processing_stage", false_colors);

        apply_post_processing_stage(*stage, *working_frame);
    }
    else
    {
        for (const auto& entry : m_render_tabs)
        {
            entry.second->get_render_widget()->blit_frame(frame);
            entry.second->get_render_widget()->update();
        }
    }
}

void MainWindow::apply_post_processing_stage(PostProcessingStage& stage, Frame& working_frame)
{
    // Keeps track of what on_frame_begin has prepared. The matching on_frame_end below is called
    // even when the stage fails to begin, so that what did begin is ended.
    OnFrameBeginRecorder recorder;

    // When the stage cannot begin, the views keep the picture they had.
    if (stage.on_frame_begin(*m_project_manager.get_project(), nullptr, recorder))
    {
        stage.execute(working_frame);

        for (const auto& entry : m_render_tabs)
        {
            entry.second->get_render_widget()->blit_frame(working_frame);
            entry.second->get_render_widget()->update();
        }
    }

    recorder.on_frame_end(*m_project_manager.get_project());
}

void MainWindow::build_override_shading_menu_item()
{
    // The group is exclusive, Qt's default, so choosing a mode unchecks the one before, No
    // Override included.
    QActionGroup* group = new QActionGroup(this);

    connect(m_actions->m_diagnostics_override_shading_no_override, &QAction::triggered,
            this, &MainWindow::slot_clear_shading_override);
    group->addAction(m_actions->m_diagnostics_override_shading_no_override);
    m_menu_override_shading->addSeparator();

    for (std::size_t i = 0; i < DiagnosticSurfaceShader::ShadingModeCount; ++i)
    {
        const char* mode = DiagnosticSurfaceShader::ShadingModeNames[i].m_key;
        QAction* action = new QAction(DiagnosticSurfaceShader::ShadingModeNames[i].m_value, this);
        action->setObjectName(QString("action_diagnostics_override_shading_") + mode);
        action->setCheckable(true);
        // The key is stored with the action. slot_set_shading_override reads it back, and
        // update_override_shading_menu_item finds the action by it.
        action->setData(QString(mode));
        // The digits 1 to 9 go to the first nine modes, so index 0 gets Ctrl+Shift+1 and index 8
        // gets Ctrl+Shift+9. The digit 0 belongs to No Override, and later modes have no shortcut.
        if (i < 9)
            action->setShortcut(QKeySequence(QString("Ctrl+Shift+%1").arg(i + 1)));
        connect(action, &QAction::triggered, this, &MainWindow::slot_set_shading_override);
        m_menu_override_shading->addAction(action);
        group->addAction(action);
    }
}

void MainWindow::update_override_shading_menu_item()
{
    // The interactive configuration decides what the menu shows.
    const ParamArray project_params = get_project_params("interactive");
    const ParamArray shading_engine_params =
        project_params.dictionaries().exist("shading_engine") ? project_params.child("shading_engine") : ParamArray();

    if (shading_engine_params.dictionaries().exist("override_shading"))
    {
        const std::string mode =
            shading_engine_params.child("override_shading").get_optional<std::string>(
                "mode", DiagnosticSurfaceShader::DefaultMode);

        for (QAction* action : m_menu_override_shading->actions())
        {
            if (action->data().toString().toStdString() == mode)
            {
                // Triggering does more than checking the entry: it runs slot_set_shading_override,
                // with the action as sender, and so registers the override with the rendering
                // manager.
                action->trigger();
                break;
            }
        }
    }
    else m_actions->m_diagnostics_override_shading_no_override->trigger();
}

void MainWindow::slot_clear_shading_override()
{
    // Registered under the same key as the action that sets an override, so that only the latest
    // choice stands.
    m_rendering_manager.set_sticky_action("override_shading", create_clear_shading_override_action());

    // Without a render the action runs at the next rendering begin.
    if (m_rendering_manager.is_rendering())
        m_rendering_manager.reinitialize_rendering();
}

void MainWindow::slot_set_shading_override()
{
    // Reads the mode from the action that sent the signal, so the slot cannot be called directly.
    const QAction* action = qobject_cast<QAction*>(sender());
    const std::string mode = action->data().toString().toStdString();
    m_rendering_manager.set_sticky_action("override_shading", create_set_shading_override_action(mode));

    if (m_rendering_manager.is_rendering())
        m_rendering_manager.reinitialize_rendering();
}

void MainWindow::slot_render_widget_context_menu(const QPoint& point)
{
    // The menu opens only with Shift held down and no render running, as its commands read or
    // clear the whole frame.
    if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier) || m_rendering_manager.is_rendering())
        return;

    QMenu* menu = new QMenu(this);
    // The menu deletes itself once closed. Otherwise each right click would leave another one
    // under the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction("Save Frame...", this, &MainWindow::slot_save_frame);
    menu->addAction("Save Frame and AOVs...", this, &MainWindow::slot_save_frame_and_aovs);
    menu->addSeparator();
    menu->addAction("Save Render Widget Content...", this, &MainWindow::slot_save_render_widget_content);
    menu->addSeparator();
    menu->addAction("Clear All", this, &MainWindow::slot_clear_frame);
    menu->exec(point);
}

QString MainWindow::ask_frame_save_file_path(
    const QString&  caption,
    const QString&  filter,
    const QString&  default_extension)
{
    QString filepath = get_save_filename(this, caption, filter, m_application_settings, "ui.file_dialog.frames");

    // The default applies only when no suffix was typed: "beauty" becomes "beauty.exr", while
    // "beauty.png" and also "beauty.v2" stay as they are. A cancelled dialog stays empty, which
    // callers test for.
    if (!filepath.isEmpty() && QFileInfo(filepath).suffix().isEmpty())
        filepath += default_extension;

    return QDir::toNativeSeparators(filepath);
}

void MainWindow::slot_save_frame()
{
    const QString filepath = ask_frame_save_file_path("Save Frame As...", get_oiio_image_files_filter(), ".exr");
    if (!filepath.isEmpty())
        m_project_manager.get_project()->get_frame()->write_main_image(filepath.toUtf8().constData());
}

void MainWindow::slot_save_frame_and_aovs()
{
    const QString filepath = ask_frame_save_file_path("Save Frame and AOVs As...", get_oiio_image_files_filter(), ".exr");
    if (!filepath.isEmpty())
        write_main_and_aov_images(*m_project_manager.get_project(), filepath.toUtf8().constData());
}

void MainWindow::slot_quicksave_frame_and_aovs()
{
    std::string error_message;
    // An empty result means failure, and error_message then holds the reason shown to the user.
    if (quicksave_frame_and_aovs(*m_project_manager.get_project(), error_message).empty())
    {
        show_message_box(
            this,
            QMessageBox::Warning,
            "Quick Save Failed",
            "The frame could not be quick saved.",
            QString::fromUtf8(error_message.c_str()));
    }
}

void MainWindow::slot_save_render_widget_content()
{
    const QString filepath =
        ask_frame_save_file_path(
            "Save Render Widget Content As...",
            g_qt_image_files_filter,
            ".png");

    const auto tab = m_render_tabs.find("RGB");
    // Saves what the view shows, with false colours if they are on, while the Save Frame commands
    // write the frame's own pixels.
    if (!filepath.isEmpty() && tab != m_render_tabs.end())
    {
        tab->second->get_render_widget()->capture().save(filepath);
        LOG_INFO(global_logger(), "wrote image file %s.", filepath.toUtf8().constData());
    }
}

void MainWindow::slot_reset_zoom()
{
    const auto i = m_tab_index_to_render_tab.find(m_tab_render_channels->currentIndex());
    if (i != m_tab_index_to_render_tab.end())
        i->second->reset_zoom();
}

void MainWindow::recreate_render_tabs()
{
    // Old tabs point to the previous explorer and project, so they are replaced and not reused.
    // Without a project no tab is made.
    remove_render_tabs();

    if (m_project_manager.is_project_open())
        add_render_tab("RGB");
}

void MainWindow::remove_render_tabs()
{
    // Deleted ahead of the render tabs that send it their signals.
    delete m_light_paths_tab;
    m_light_paths_tab = nullptr;

    for (const auto& entry : m_render_tabs)
        delete entry.second;

    m_render_tabs.clear();
    // Both maps hold plain pointers to the deleted tabs and must be emptied together.
    m_tab_index_to_render_tab.clear();

    while (m_tab_render_channels->count() > 0)
        m_tab_render_channels->removeTab(0);
}

void MainWindow::add_render_tab(const QString& label)
{
    // The explorer and the project are both dereferenced, so this may only follow
    // recreate_project_explorer with a project open.
    RenderTab* tab = new RenderTab(*m_project_explorer, *m_project_manager.get_project(), m_rendering_manager, m_ocio_config);

    connect(tab, &RenderTab::signal_clear_frame, this, &MainWindow::slot_clear_frame);
    connect(tab, &RenderTab::signal_set_render_region, this, &MainWindow::slot_set_render_region);
    connect(tab, &RenderTab::signal_clear_render_region, this, &MainWindow::slot_clear_render_region);
    connect(tab, &RenderTab::signal_save_frame_and_aovs, this, &MainWindow::slot_save_frame_and_aovs);
    connect(tab, &RenderTab::signal_quicksave_frame_and_aovs, this, &MainWindow::slot_quicksave_frame_and_aovs);
    connect(tab, &RenderTab::signal_render_widget_context_menu, this, &MainWindow::slot_render_widget_context_menu);
    connect(tab, &RenderTab::signal_reset_zoom, this, &MainWindow::slot_reset_zoom);
    // The filter might hide the item of the entity picked in the image, so it is cleared to make
    // the item visible in the tree.
    connect(tab, &RenderTab::signal_entity_picked, this, &MainWindow::slot_clear_filter);
    connect(tab, &RenderTab::signal_camera_change_begin, &m_rendering_manager, &RenderingManager::slot_camera_change_begin);
    connect(tab, &RenderTab::signal_camera_changed, &m_rendering_manager, &RenderingManager::slot_camera_changed);
    connect(tab, &RenderTab::signal_camera_change_end, &m_rendering_manager, &RenderingManager::slot_camera_change_end);

    // A camera move is written into the project's camera at the next frame begin.
    connect(tab, &RenderTab::signal_camera_changed, this, &MainWindow::slot_project_modified);
    connect(tab, &RenderTab::signal_project_modified, this, &MainWindow::slot_project_modified);

    const int tab_index = m_tab_render_channels->addTab(tab, label);

    m_render_tabs[label.toStdString()] = tab;
    // The index stays valid because the light paths tab is added after the render tabs, and
    // removing it does not shift them.
    m_tab_index_to_render_tab[tab_index] = tab;
}

// Called between renders, or once a render has ended and its recorder is complete.
void MainWindow::update_light_paths_tab()
{
    const bool has_light_paths =
        m_project_manager.is_project_open() &&
        m_project_manager.get_project()->get_light_path_recorder().get_light_path_count() > 0;

    if (has_light_paths && m_light_paths_tab == nullptr)
    {
        // An existing tab is kept from one render to the next. It goes only when the project has
        // no light paths or when the tabs are rebuilt.
        m_light_paths_tab = new LightPathsTab(*m_project_manager.get_project(), m_application_settings, m_rendering_manager);
        m_tab_render_channels->addTab(m_light_paths_tab, "Light Paths");

        for (const auto& entry : m_render_tabs)
        {
            // Links picking in the image to the light paths. The connections vanish with either
            // end, so nothing has to be undone when a tab is deleted.
            connect(entry.second, &RenderTab::signal_entity_picked, m_light_paths_tab, &LightPathsTab::slot_entity_picked);
            connect(entry.second, &RenderTab::signal_rectangle_selection, m_light_paths_tab, &LightPathsTab::slot_rectangle_selection);
        }
    }
    else if (!has_light_paths && m_light_paths_tab != nullptr)
    {
        delete m_light_paths_tab;
        m_light_paths_tab = nullptr;
    }
}

//
// Application settings, view and closing.
//

void MainWindow::slot_show_application_settings_window()
{
    if (m_application_settings_window == nullptr)
    {
        m_application_settings_window = new ApplicationSettingsWindow(m_application_settings, this);

        // The two slots run in this order: the settings are written to disk, then applied.
        // Applying emits signal_application_settings_modified, which makes the open settings
        // windows read the values again.
        connect(m_application_settings_window, &ApplicationSettingsWindow::signal_application_settings_modified,
                this, &MainWindow::slot_save_application_settings);
        connect(m_application_settings_window, &ApplicationSettingsWindow::signal_application_settings_modified,
                this, &MainWindow::slot_apply_application_settings);
        connect(this, &MainWindow::signal_application_settings_modified,
                m_application_settings_window, &ApplicationSettingsWindow::slot_reload_application_settings);
    }

    m_application_settings_window->showNormal();
    m_application_settings_window->activateWindow();
}

void MainWindow::slot_show_rendering_settings_window()
{
    if (m_rendering_settings_window == nullptr)
    {
        // Made once and kept across projects. It is given the project manager rather than a
        // project, and on_project_change has it reload for each new one.
        m_rendering_settings_window = new RenderingSettingsWindow(m_project_manager, m_application_settings, this);

        connect(m_rendering_settings_window, &RenderingSettingsWindow::signal_rendering_settings_modified,
                this, &MainWindow::slot_project_modified);
        connect(this, &MainWindow::signal_application_settings_modified,
                m_rendering_settings_window, &RenderingSettingsWindow::slot_reload_application_settings);
    }

    m_rendering_settings_window->showNormal();
    m_rendering_settings_window->activateWindow();
}

void MainWindow::slot_load_application_settings()
{
    const QSettings settings(OrganizationName, ApplicationName);

    // The layout is kept in QSettings, while the settings proper are in an XML file read below. On
    // a first start the stored values are empty, restoring does nothing and the layout of
    // build_form stays.
    restore_geometry_within_screen(this, settings.value("main_window_geometry").toByteArray());
    restoreState(settings.value("main_window_state").toByteArray());
    m_treewidget_project_explorer->header()->restoreGeometry(
        settings.value("main_window_project_explorer_geometry").toByteArray());
    m_treewidget_project_explorer->header()->restoreState(
        settings.value("main_window_project_explorer_state").toByteArray());

    Dictionary new_settings;
    // When the file cannot be read the current settings remain in force, and nothing is announced.
    if (lanterrow::shared::Application::load_settings(
            "lanterrow.studio.xml", new_settings, global_logger(), LogMessage::Info))
    {
        m_application_settings = new_settings;
        slot_apply_application_settings();
    }
}

void MainWindow::slot_save_application_settings()
{
    QSettings settings(OrganizationName, ApplicationName);
    settings.setValue("main_window_geometry", saveGeometry());
    settings.setValue("main_window_state", saveState());
    settings.setValue("main_window_project_explorer_geometry", m_treewidget_project_explorer->header()->saveGeometry());
    settings.setValue("main_window_project_explorer_state", m_treewidget_project_explorer->header()->saveState());

    lanterrow::shared::Application::save_settings(
        "lanterrow.studio.xml", m_application_settings, global_logger(), LogMessage::Info);
}

void MainWindow::slot_apply_application_settings()
{
    if (m_application_settings.strings().exist("message_verbosity"))
    {
        const char* level_name = m_application_settings.strings().get("message_verbosity");
        const LogMessage::Category level = LogMessage::get_category_value(level_name);

        // An unknown name gives the value past the last category. It is reported and the former
        // level stays.
        if (level < LogMessage::NumMessageCategories)
            global_logger().set_verbosity_level(level);
        else LOG_ERROR(global_logger(), "invalid message verbosity level \"%s\".", level_name);
    }

    // Checking the toolbar's action checks the menu's and toggles the monitoring.
    const bool watch_file_changes = m_application_settings.get_path_optional<bool>("ui.watch_file_changes", false);
    m_actions->m_toolbar_monitor_project->setChecked(watch_file_changes);
    if (watch_file_changes)
        enable_project_file_monitoring();
    else disable_project_file_monitoring();

    emit signal_application_settings_modified();
}

void MainWindow::slot_fullscreen()
{
    m_fullscreen = !m_fullscreen;

    bool all_minimized = true;
    for (const MinimizeButton* button : m_minimize_buttons)
        all_minimized = all_minimized && button->is_on();

    // With four docks of which three are minimized, fullscreen goes on and hides the last one.
    // With all four minimized it goes off and brings them back.
    m_fullscreen = !m_minimize_buttons.empty() && !all_minimized;

    for (MinimizeButton* button : m_minimize_buttons)
        button->set_fullscreen(m_fullscreen);
}

void MainWindow::slot_check_fullscreen()
{
    bool all_hidden = true;
    // isHidden tells whether a dock was hidden on purpose. isVisible would not do: it is false for
    // each dock until the window itself is shown, and the constructor calls this before that.
    for (const QDockWidget* dock : findChildren<QDockWidget*>())
        all_hidden = all_hidden && dock->isHidden();

    // Changes the mark without calling slot_fullscreen, which listens to triggered and not to
    // toggled.
    m_action_fullscreen->setChecked(all_hidden);
}

void MainWindow::slot_filter_text_changed(const QString& pattern)
{
    m_pushbutton_clear_filter->setEnabled(!pattern.isEmpty());

    // The field can change while no explorer exists, as when on_project_change clears it after the
    // old one was released.
    if (m_project_explorer)
        m_project_explorer->filter_items(pattern);
}

void MainWindow::slot_clear_filter()
{
    // Clearing the field sends textChanged, which removes the filter from the tree and disables
    // the Clear button.
    m_lineedit_filter->clear();
}

QDockWidget* MainWindow::create_dock_widget(const char* dock_name)
{
    QDockWidget* dock = new QDockWidget(this);

    const QString name = QString::fromUtf8(dock_name);
    // "My Panel" gets the object name "my_panel". Names have to differ between docks, as the saved
    // layout tells docks apart by them.
    dock->setObjectName(name.toLower().split(' ').join('_'));
    dock->setWindowTitle(name);

    const QList<QAction*> actions = m_menu_view->actions();
    QAction* before = actions.last();
    // Looks backwards for the last separator, to put the new entry at the end of the docks. With
    // four docks, a separator at 4 and Fullscreen at 5, the entry goes to 4 and the separator
    // moves to 5.
    for (int i = actions.size() - 2; i >= 1; --i)
    {
        if (actions[i]->isSeparator())
        {
            before = actions[i];
            break;
        }
    }
    m_menu_view->insertAction(before, dock->toggleViewAction());

    MinimizeButton* button = new MinimizeButton(dock);
    m_minimize_buttons.push_back(button);
    statusBar()->insertPermanentWidget(static_cast<int>(m_minimize_buttons.size()), button);

    // The dock belongs to the window but is not yet placed in any area: the caller adds it and
    // sets its contents.
    return dock;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (close_window_project(true))
        event->accept();
    else event->ignore();
}

// Serves both quitting and a dropped project. With quitting false the process and the script
// interpreter must live on, so the steps that end them are skipped. True means that the project
// was saved or given up and is now closed.
bool MainWindow::close_window_project(const bool quitting)
{
    if (m_rendering_manager.is_rendering_stuck())
    {
        // The project may be saved first; then nothing waits for the rendering threads.
        if (can_close_project())
        {
            slot_save_application_settings();
            LOG_ERROR(global_logger(), "quitting without waiting for the render that cannot stop.");
            // std::_Exit does not flush the C streams, so buffered log lines would be lost without
            // this.
            std::fflush(nullptr);
            g_process_end(1);
        }

        // Reached when the user cancels, or when a replaced end function returns: the window stays
        // open.
        return false;
    }

    if (m_rendering_manager.is_rendering())
    {
        MessageBoxRequest request;
        request.m_parent = this;
        request.m_icon = QMessageBox::Question;
        request.m_title = "Abort Rendering?";
        request.m_text = "Rendering is in progress.";
        request.m_informative_text = "Do you want to abort rendering?";
        request.m_buttons = QMessageBox::Yes | QMessageBox::No;
        request.m_default_button = QMessageBox::No;

        if (dialogs().message_box(request) != QMessageBox::Yes)
            return false;

        // The render may have got stuck after the check above, while the question was open or
        // during the abort. The window then stays, and the next attempt to close takes the path
        // for a render that cannot stop.
        if (!stop_rendering())
        {
            show_rendering_stuck_message();
            return false;
        }
    }

    // A script's write of the project is let end first, so that the project can be saved.
    const Project* project = m_project_manager.get_project();
    if (project != nullptr)
        m_rendering_manager.wait_for_write_elsewhere(*project);

    // Asked once the render has ended, so that no render is still changing the project while the
    // user decides.
    if (!can_close_project())
        return false;

    // Quitting while a script's thread runs (it may render, write or be inside another call
    // of the library, or about to begin one) ends the interpreter before anything here logs or frees the project: it stops
    // the scripts' renders and waits for their calls, a few seconds at most, and from then on
    // no thread that it leaves behind (in a file read, or in a log target that blocks while
    // it holds the logger's lock) holds up the exit. One that still holds the project then
    // is left behind, and the studio ends at once, without the temporary files of what it
    // wrote: each file that it put in place is whole.
    PythonInterpreter& interpreter = PythonInterpreter::instance();
    if (quitting &&
        ((project != nullptr && m_rendering_manager.is_claimed_elsewhere(*project)) || interpreter.has_other_threads()))
    {
        // After this no script can run again in this process, which is why only quitting gets
        // here.
        interpreter.end();

        if (project != nullptr && m_rendering_manager.is_claimed_elsewhere(*project))
        {
            LOG_ERROR(global_logger(), "quitting without waiting for the script's render or write that does not end.");
            // Has to be called by hand, because ending the process this way runs no cleanup code.
            FileReplacement::remove_temporary_files();
            std::fflush(nullptr);
            g_process_end(1);
        }
    }

    // Saved while the docks and the tree still have their layout, and only after the last point at
    // which the user can cancel.
    slot_save_application_settings();

    // A drop closes the project without closing the window: no view, tree or window of
    // the project may stay behind.
    if (!release_project() && !quitting)
        return false;
    m_project_manager.close_project();

    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting here is what lets Qt deliver the drop. Anything that is not a usable file shows
    // the user that it cannot be dropped.
    if (!dropped_file(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString filepath = dropped_file(*event->mimeData());

    // Closing the window while a render cannot stop would end the process.
    if (!filepath.isEmpty() && !refuse_project_change())
    {
        // The current project is closed completely before the load starts. If that load fails
        // there is no previous project to go back to, unlike with the Open command.
        if (close_window_project(false))
            open_project_async(filepath);
    }

    event->acceptProposedAction();
}

// Lets a caller replace the abrupt end of the process with a function of its own; null puts
// std::_Exit back. The pointer is shared by all windows and has no lock, so it should be set
// before a window can close.
void set_process_end_function(void (*end)(int status))
{
    g_process_end = end != nullptr ? end : &std::_Exit;
}

}   // namespace studio
}   // namespace lanterrow
