#pragma once

#include "studio/utility/windowbase.h"

#include <QObject>
#include <QString>

#include <map>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QScrollArea;
class QWidget;
namespace lanterrow { namespace studio { class ProjectManager; } }
namespace lanterrow { namespace studio { class RenderSettingsPanel; } }
namespace renderer { class Configuration; }
namespace renderer { class ParamArray; }

namespace lanterrow {
namespace studio {

//
// The editor of the open project's rendering configurations: a list of the editable
// configurations and a column of settings panels for the one shown. OK saves the panels
// into that configuration when a value differs from what was loaded; switching
// configurations with unsaved edits asks whether to save them. While a script writes the
// project, saving is refused with a message that says that the edits, which the window
// keeps, were not applied.
//
// Lives from its first opening until the main window goes; closing it only hides it.
// It keeps a configuration's name, never a pointer, and looks the configuration up at
// each use, so a project changed behind its back is never reached through a stale
// pointer. GUI thread only.
//

class RenderingSettingsWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    RenderingSettingsWindow(
        ProjectManager&                 project_manager,
        const renderer::ParamArray&     application_settings,
        QWidget*                        parent = nullptr);

    // Refills the configuration list from the open project, dropping unsaved edits.
    void reload();

    // The name of the configuration shown; empty when none.
    const QString& get_configuration_name() const;

  signals:
    void signal_rendering_settings_modified() const;
    void signal_application_settings_modified() const;

  public slots:
    void slot_reload_application_settings();

  private slots:
    void slot_open_configuration_manager_window();
    void slot_change_active_configuration(const QString& configuration_name);
    void slot_save_configuration_and_close();
    void slot_restore_configuration_and_close();

  private:
    // Widget values keyed by panel position and widget key.
    typedef std::map<std::pair<int, std::string>, std::string> WidgetValues;

    ProjectManager&                     m_project_manager;
    const renderer::ParamArray&         m_application_settings;
    QComboBox*                          m_combobox_configurations;
    QScrollArea*                        m_scrollarea;
    QWidget*                            m_scrollareawidget;
    std::vector<RenderSettingsPanel*>   m_panels;
    QString                             m_current_configuration_name;
    WidgetValues                        m_initial_values;

    void create_connections();
    void create_panels(const renderer::Configuration& config);
    void create_layout();
    void set_panels_enabled(const bool enabled);
    void load_configuration(const QString& name);
    renderer::Configuration* get_configuration(const QString& name) const;
    WidgetValues get_widget_values() const;
    // False when it was refused (a script writes the project): the edits stay.
    bool save_current_configuration();
};

}   // namespace studio
}   // namespace lanterrow
