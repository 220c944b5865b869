#pragma once

#include "studio/utility/windowbase.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QSpinBox;
class QWidget;
namespace renderer { class ParamArray; }

namespace lanterrow {
namespace studio {

//
// The "Settings" window: edits the application settings that the main window owns (and
// that outlive the window) in place. OK writes the form into the settings and raises
// signal_application_settings_modified(); Cancel restores the form from them. GUI
// thread only.
//

class ApplicationSettingsWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    ApplicationSettingsWindow(renderer::ParamArray& settings, QWidget* parent = nullptr);

  signals:
    void signal_application_settings_modified();

  public slots:
    void slot_reload_application_settings();
    void slot_save_configuration_and_close();
    void slot_restore_configuration_and_close();
    void slot_enable_disable_rendering_threads_spinbox();

  private:
    renderer::ParamArray&   m_settings;
    QComboBox*              m_combobox_message_verbosity;
    QCheckBox*              m_checkbox_render_region_triggers_rendering;
    QComboBox*              m_combobox_sampling_mode;
    QSpinBox*               m_spinbox_rendering_threads;
    QCheckBox*              m_checkbox_rendering_threads_auto;
    QCheckBox*              m_checkbox_autosave;
    QCheckBox*              m_checkbox_print_final_average_luminance;
    QDialogButtonBox*       m_buttonbox;

    void build_form();
    void load_settings();
    void save_settings();
};

}   // namespace studio
}   // namespace lanterrow
