#pragma once

#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/statusbar.h"

#include "renderer/utility/paramarray.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QByteArray>
#include <QMainWindow>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCloseEvent;
class QDockWidget;
class QDragEnterEvent;
class QDropEvent;
class QFileSystemWatcher;
class QPoint;
class QRect;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QWidget;
namespace lanterrow { namespace studio { class ApplicationSettingsWindow; } }
namespace lanterrow { namespace studio { class AttributeEditor; } }
namespace lanterrow { namespace studio { class LogWidget; } }
namespace lanterrow { namespace studio { class MinimizeButton; } }
namespace lanterrow { namespace studio { class ProjectExplorer; } }
namespace lanterrow { namespace studio { class QtLogTarget; } }
namespace lanterrow { namespace studio { class FalseColorsWindow; } }
namespace lanterrow { namespace studio { class LightPathsTab; } }
namespace lanterrow { namespace studio { class RenderingSettingsWindow; } }
namespace renderer { class Frame; }
namespace renderer { class PostProcessingStage; }

namespace lanterrow {
namespace studio {

//
// The application's one top-level window. It owns the project manager, the rendering
// manager, the application settings, the render tab of the open project and the log
// target that shows the library's messages; its menus and toolbar drive the project
// and rendering commands, and its enabling rules decide what the user can reach in
// each state (no project, project open, rendering, loading).
//
// GUI thread only. Before the project is replaced, closed or written, whether from the
// menus or from a script, a running render is aborted and waited for and the render tab
// is removed, so that no render reads a project being changed and no view points into a
// freed project. A render that cannot stop (see RenderingManager::is_rendering_stuck())
// keeps the project: replacing or closing it is refused with a message, saving it goes
// on, and closing the window ends the process at once, without waiting for the render.
// A script's render or write of the project refuses the studio's edits and renders; the
// commands that save, replace or close the project first let a write end, within a few
// seconds, and quitting ends the interpreter, which stops the renders of scripts and
// waits for their writes, before the project goes.
//

class MainWindow
  : public QMainWindow
{
    Q_OBJECT

  public:
    enum RenderingMode
    {
        NotRendering,
        InteractiveRendering,
        FinalRendering
    };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    ProjectManager* get_project_manager();
    RenderingManager* get_rendering_manager();
    renderer::ParamArray& get_application_settings();

    // The render tab of the open project, or null.
    RenderTab* get_render_tab() const;

    // The explorer of the open project's tree and the attribute editor dock's form, or null.
    ProjectExplorer* get_project_explorer() const;
    AttributeEditor* get_attribute_editor() const;

    QDockWidget* create_dock_widget(const char* dock_name);

    void new_project();
    bool open_project(const QString& filepath);
    // False when the project could not be released: a render that cannot stop keeps it.
    bool open_project_async(const QString& filepath);
    void open_and_render_project(const QString& filepath, const QString& configuration);
    bool save_project(QString filepath);
    bool pack_project(QString filepath);
    void close_project();
    void on_project_change();

    // Serves the event loop until an asynchronous load has completed and its completion
    // has been handled; at once when none runs. Every command that uses or replaces the
    // project waits so, since the load thread takes the project over meanwhile.
    void wait_for_project_load();

    // Around each script run: a run that changed what a save keeps marks the project
    // modified and refreshes the workspace (unless a render runs); a run that changed
    // nothing leaves the views and the tree as they were. A project replaced during the
    // run is watched from its arrival.
    void begin_script_run();
    void end_script_run();

    void start_rendering(const RenderingMode mode);

  signals:
    void signal_application_settings_modified();

  public slots:
    void slot_new_project();
    void slot_open_project();
    void slot_open_recent();
    void slot_clear_all_recent_project_files();
    void slot_clear_recent_missing_project_files();
    void slot_open_cornellbox_builtin_project();
    void slot_reload_project();
    void slot_open_project_complete(const QString& filepath, const bool successful);
    // True when the project was written.
    bool slot_save_project();
    bool slot_save_project_as();
    void slot_pack_project_as();
    void slot_close_project();
    void slot_project_modified();
    void slot_toggle_project_file_monitoring(const bool checked);
    void slot_project_file_changed(const QString& filepath);
    void slot_start_rendering_once(const QString& filepath, const QString& configuration, const bool successful);

    void slot_start_interactive_rendering();
    void slot_start_final_rendering();
    void slot_pause_or_resume_rendering(const bool checked);
    void slot_rendering_end();
    void slot_rendering_stuck();
    void slot_rendering_failed(const QString& errors);     // a message box with the errors
    void slot_clear_frame();
    void slot_set_render_region(const QRect& rect);
    void slot_clear_render_region();
    void slot_show_false_colors_window();
    void slot_apply_false_colors_settings_changes(foundation::Dictionary values);
    void slot_clear_shading_override();
    void slot_set_shading_override();
    void slot_render_widget_context_menu(const QPoint& point);
    void slot_save_frame();
    void slot_save_frame_and_aovs();
    void slot_quicksave_frame_and_aovs();
    void slot_save_render_widget_content();
    void slot_reset_zoom();

    void slot_show_application_settings_window();
    void slot_show_rendering_settings_window();
    void slot_load_application_settings();
    void slot_save_application_settings();
    void slot_apply_application_settings();

    void slot_fullscreen();
    void slot_check_fullscreen();
    void slot_filter_text_changed(const QString& pattern);
    void slot_clear_filter();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    struct Actions;

    std::unique_ptr<Actions>                    m_actions;
    QAction*                                    m_action_fullscreen;
    std::vector<QAction*>                       m_recently_opened;
    std::vector<MinimizeButton*>                m_minimize_buttons;
    StatusBar                                   m_status_bar;
    std::unique_ptr<QtLogTarget>                m_log_target;
    renderer::ParamArray                        m_application_settings;
    ApplicationSettingsWindow*                  m_application_settings_window;     // child of the window, made on first use
    RenderingSettingsWindow*                    m_rendering_settings_window;       // child of the window, made on first use
    FalseColorsWindow*                          m_false_colors_window;             // child of the window, dropped at project changes and render starts
    QFileSystemWatcher*                         m_project_file_watcher;            // child of the window while monitoring is on
    bool                                        m_project_file_monitoring_paused;  // during a final render
    QByteArray                                  m_paused_project_file_digest;      // what the file held when the pause began
    ProjectManager                              m_project_manager;
    RenderingManager                            m_rendering_manager;
    std::map<std::string, RenderTab*>           m_render_tabs;
    std::map<int, RenderTab*>                   m_tab_index_to_render_tab;
    LightPathsTab*                              m_light_paths_tab;                 // while the recorder holds paths
    bool                                        m_has_saved_state;
    bool                                        m_was_rendering_before_open;
    std::map<std::string, RenderTab::State>     m_saved_render_tab_states;
    bool                                        m_fullscreen;
    bool                                        m_script_running;
    bool                                        m_has_script_baseline;
    std::string                                 m_script_baseline;                 // the project's text when the run began
    OCIO_NAMESPACE::ConstConfigRcPtr            m_ocio_config;

    QTabWidget*                                 m_tab_render_channels;
    QToolBar*                                   m_toolbar;
    QMenu*                                      m_menu_view;
    QMenu*                                      m_menu_open_recent;
    QMenu*                                      m_menu_open_builtin;
    QMenu*                                      m_menu_override_shading;
    QDockWidget*                                m_dock_project_explorer;
    QDockWidget*                                m_dock_attribute_editor;
    QDockWidget*                                m_dock_log;
    QDockWidget*                                m_dock_python_console;
    QLabel*                                     m_label_filter;
    QLineEdit*                                  m_lineedit_filter;
    QPushButton*                                m_pushbutton_clear_filter;
    QTreeWidget*                                m_treewidget_project_explorer;
    QWidget*                                    m_attribute_editor_contents;
    LogWidget*                                  m_log_widget;
    std::unique_ptr<AttributeEditor>            m_attribute_editor;
    std::unique_ptr<ProjectExplorer>            m_project_explorer;

    void initialize_ocio();
    void build_form();
    void build_menus();
    void build_recent_files_menu();
    void update_recent_files_menu(const QString& filepath);
    void update_recent_files_menu(const QStringList& files);
    void build_status_bar();
    void build_toolbar();
    void build_log_panel();
    void build_project_explorer();
    void recreate_project_explorer();
    void destroy_project_explorer();
    void build_connections();
    void build_override_shading_menu_item();
    void apply_false_colors_settings();
    void apply_post_processing_stage(renderer::PostProcessingStage& stage, renderer::Frame& working_frame);
    void delete_false_colors_window();
    void update_override_shading_menu_item();
    QString ask_frame_save_file_path(const QString& caption, const QString& filter, const QString& default_extension);

    bool can_close_project();

    // What closing the window does, and a drop before it opens the dropped file: false when
    // the project stays (the user cancelled, a render does not stop). Quitting also ends the
    // interpreter (see PythonInterpreter::end()).
    bool close_window_project(const bool quitting);

    bool can_overwrite_project_file(const QString& filepath);
    // The errors that the save logged say why it failed; without any, the Log window is named.
    void show_saving_error(const QString& filepath, const QString& errors);

    // Aborts a running render and serves the event loop until it has ended (true) or is
    // stuck (false).
    bool stop_rendering();
    void show_rendering_stuck_message();

    // True, having said why, while a render that cannot stop or a script's render still
    // reads the project, or a script's write still writes it once given time to end (see
    // refuse_while_claimed_elsewhere()): the commands that would replace or close it ask
    // nothing and stop there.
    bool refuse_project_change();

    // True, having said why, when a script's render or write claims the project, once a
    // write has been given RenderingManager::ScriptWriteGracePeriod seconds to end: for
    // the commands that save, replace or close the project, which a user expects to go
    // through after a brief write.
    bool refuse_while_claimed_elsewhere();

    // Before the project is replaced or closed: the render stops, its pending edits are
    // dropped, and the views and the tree that read the project go. False, having said
    // why, when the render cannot stop or a script renders or writes the project: nothing
    // is released then.
    bool release_project();

    bool prepare_project_open();

    // Opens in the background, then runs the action once the load has completed and
    // slot_open_project_complete has run; false when the open does not start.
    bool open_project_async_then(
        const QString&                                                  filepath,
        std::function<void (const QString& filepath, bool successful)>  action);

    void restore_workspace_after_failed_open();
    bool take_project_text(std::string& text);
    void enable_project_file_monitoring();
    void disable_project_file_monitoring();
    void start_monitoring_project_file();
    void stop_monitoring_project_file();
    void pause_project_file_monitoring();
    void resume_project_file_monitoring();
    void update_workspace();
    void update_window_title();
    void set_file_widgets_enabled(const bool enabled, const RenderingMode mode);
    void set_project_explorer_enabled(const bool enabled);
    void set_rendering_widgets_enabled(const bool enabled, const RenderingMode mode);
    void set_diagnostics_widgets_enabled(const bool enabled, const RenderingMode mode);
    void update_pause_resume_checkbox(const bool checked);
    void recreate_render_tabs();
    void remove_render_tabs();
    void add_render_tab(const QString& label);
    void update_light_paths_tab();
    renderer::ParamArray get_project_params(const char* configuration_name) const;
};

// The tests' seam into closing the window while a render cannot stop: the function that
// then ends the process at once, without running destructors (std::_Exit unless one is
// installed). GUI thread; null goes back to std::_Exit.
void set_process_end_function(void (*end)(int status));

}   // namespace studio
}   // namespace lanterrow
