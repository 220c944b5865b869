/*
 * Shows the application settings as a form and writes the form back into the ParamArray that the
 * window refers to. The constructor builds the widgets, connects buttons, shortcuts and the thread
 * checkbox, then fills the form, in that order, because the later steps use the widgets made by
 * the first. load_settings() carries values from the settings to the widgets, with a default for
 * an absent one; save_settings() carries them back and then signals the change. Both depend on the
 * order of the combo box items set in build_form(), so the three have to change together.
 */
#include "applicationsettingswindow.h"

#include "studio/utility/miscellaneous.h"

#include "renderer/utility/paramarray.h"

#include "foundation/platform/system.h"
#include "foundation/utility/string.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace lanterrow {
namespace studio {

namespace
{
    // Texts stored under "message_verbosity", indexed by the position in the verbosity combo box.
    // The order must match the items added in build_form(), and the loop in load_settings() counts
    // on five entries.
    const char* const VerbosityLevels[] = { "debug", "info", "warning", "error", "fatal" };

    // The lower bound of 1 keeps the spin box range in build_form() valid and its value positive
    // even if the system reports 0 cores.
    int logical_core_count()
    {
        return std::max(1, static_cast<int>(foundation::System::get_logical_cpu_core_count()));
    }
}

// The defaults of the keys are those of the code that reads them: "autosave" on (the
// rendering manager), "ui.render_region.triggers_rendering" off (the main window).
ApplicationSettingsWindow::ApplicationSettingsWindow(renderer::ParamArray& settings, QWidget* parent)
  : WindowBase(parent, "application_settings_window")
  , m_settings(settings)
{
    // Comes first because the widget pointers have no value until build_form() assigns them, and
    // both the connections and load_settings() dereference them.
    build_form();

    setWindowFlags(Qt::Window);

    connect(m_buttonbox, &QDialogButtonBox::accepted, this, &ApplicationSettingsWindow::slot_save_configuration_and_close);
    connect(m_buttonbox, &QDialogButtonBox::rejected, this, &ApplicationSettingsWindow::slot_restore_configuration_and_close);

    // Qt tells the main Return key from the keypad's Enter key, so each needs its own shortcut to
    // act as OK.
    connect(create_window_local_shortcut(this, QKeySequence(Qt::Key_Return)), &QShortcut::activated,
            this, &ApplicationSettingsWindow::slot_save_configuration_and_close);
    connect(create_window_local_shortcut(this, QKeySequence(Qt::Key_Enter)), &QShortcut::activated,
            this, &ApplicationSettingsWindow::slot_save_configuration_and_close);
    connect(create_window_local_shortcut(this, QKeySequence(Qt::Key_Escape)), &QShortcut::activated,
            this, &ApplicationSettingsWindow::slot_restore_configuration_and_close);

    // The slot takes no argument and reads the checkbox itself, which Qt allows for a signal that
    // carries the new state. Connected before the form is filled, it also runs when
    // load_settings() changes the box.
    connect(m_checkbox_rendering_threads_auto, &QCheckBox::stateChanged,
            this, &ApplicationSettingsWindow::slot_enable_disable_rendering_threads_spinbox);

    // The qualified name is needed: a plain load_settings() here means this class's own method,
    // which fills the form and does not call the base class's.
    WindowBase::load_settings();
    load_settings();
}

// Widgets are created without a parent and get one when they are added to a layout that belongs to
// a widget, or through setWidget(); from then on Qt deletes them with the window. The members are
// plain pointers that own nothing.
void ApplicationSettingsWindow::build_form()
{
    setWindowTitle("Settings");
    resize(550, 600);
    setMinimumSize(550, 600);

    QVBoxLayout* layout = new QVBoxLayout(this);

    QScrollArea* scrollarea = new QScrollArea();
    scrollarea->setObjectName("scrollarea");
    scrollarea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets the contents follow the size of the scroll area; otherwise they would keep their own
    // size when the window is enlarged.
    scrollarea->setWidgetResizable(true);
    QWidget* contents = new QWidget();
    QVBoxLayout* contents_layout = new QVBoxLayout(contents);
    scrollarea->setWidget(contents);
    layout->addWidget(scrollarea);

    QGroupBox* user_interface = new QGroupBox("User Interface");
    user_interface->setObjectName("groupbox_user_interface");
    QGridLayout* ui_layout = new QGridLayout(user_interface);
    QLabel* label_message_verbosity = new QLabel("Message Verbosity");
    label_message_verbosity->setObjectName("label_message_verbosity");
    m_combobox_message_verbosity = new QComboBox();
    m_combobox_message_verbosity->setObjectName("combobox_message_verbosity");
    // Same order as VerbosityLevels: "Warning" is item 2 here and "warning" is entry 2 there. An
    // item added or moved on one side alone would store the wrong level.
    m_combobox_message_verbosity->addItems({ "Debug", "Info", "Warning", "Error", "Fatal" });
    ui_layout->addWidget(label_message_verbosity, 0, 0);
    ui_layout->addWidget(m_combobox_message_verbosity, 0, 1);
    m_checkbox_render_region_triggers_rendering = new QCheckBox("Start rendering after a render region is defined");
    m_checkbox_render_region_triggers_rendering->setObjectName("checkbox_render_region_triggers_rendering");
    // Row 1, column 0, spanning one row and two columns, so the long text runs under both the
    // label and the combo box of row 0.
    ui_layout->addWidget(m_checkbox_render_region_triggers_rendering, 1, 0, 1, 2);
    contents_layout->addWidget(user_interface);

    QGroupBox* rendering = new QGroupBox("Rendering");
    rendering->setObjectName("groupbox_rendering");
    QGridLayout* rendering_layout = new QGridLayout(rendering);
    QLabel* label_sampling_mode = new QLabel("Sampling Mode");
    label_sampling_mode->setObjectName("label_sampling_mode");
    m_combobox_sampling_mode = new QComboBox();
    m_combobox_sampling_mode->setObjectName("combobox_sampling_mode");
    // Item 0 stands for "rng" and item 1 for "qmc"; load_settings() and save_settings() use these
    // positions directly.
    m_combobox_sampling_mode->addItems({ "RNG", "QMC" });
    rendering_layout->addWidget(label_sampling_mode, 0, 0);
    rendering_layout->addWidget(m_combobox_sampling_mode, 0, 1);
    QLabel* label_rendering_threads = new QLabel("Rendering Threads");
    label_rendering_threads->setObjectName("label_rendering_threads");
    m_spinbox_rendering_threads = new QSpinBox();
    m_spinbox_rendering_threads->setObjectName("spinbox_rendering_threads");
    // Every count up to the machine's cores, not capped at 99.
    m_spinbox_rendering_threads->setRange(1, logical_core_count());
    m_checkbox_rendering_threads_auto = new QCheckBox("Auto");
    m_checkbox_rendering_threads_auto->setObjectName("checkbox_rendering_threads_auto");
    QHBoxLayout* threads_layout = new QHBoxLayout();
    threads_layout->addWidget(m_spinbox_rendering_threads);
    threads_layout->addWidget(m_checkbox_rendering_threads_auto);
    rendering_layout->addWidget(label_rendering_threads, 1, 0);
    rendering_layout->addLayout(threads_layout, 1, 1);
    m_checkbox_autosave = new QCheckBox("Automatically save all renders to disk");
    m_checkbox_autosave->setObjectName("checkbox_autosave");
    rendering_layout->addWidget(m_checkbox_autosave, 2, 0, 1, 2);
    m_checkbox_print_final_average_luminance = new QCheckBox("Print average luminance when render ends");
    m_checkbox_print_final_average_luminance->setObjectName("checkbox_print_final_average_luminance");
    rendering_layout->addWidget(m_checkbox_print_final_average_luminance, 3, 0, 1, 2);
    contents_layout->addWidget(rendering);
    contents_layout->addStretch();

    m_buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttonbox->setObjectName("buttonbox");
    layout->addWidget(m_buttonbox);
}

void ApplicationSettingsWindow::slot_reload_application_settings()
{
    load_settings();
}

void ApplicationSettingsWindow::slot_save_configuration_and_close()
{
    save_settings();
    close();
}

// Refills the form before closing, so that edits dropped by Cancel are not still in the widgets if
// the window is shown again. The settings need no undoing, since edits reach them only through
// save_settings().
void ApplicationSettingsWindow::slot_restore_configuration_and_close()
{
    load_settings();
    close();
}

// Disabling the spin box leaves its number in place, so unticking "Auto" brings back the count
// that was shown before.
void ApplicationSettingsWindow::slot_enable_disable_rendering_threads_spinbox()
{
    m_spinbox_rendering_threads->setEnabled(m_checkbox_rendering_threads_auto->checkState() != Qt::Checked);
}

// Only reads the settings and does not emit signal_application_settings_modified(), so a reload
// cannot set off another round of change notices.
void ApplicationSettingsWindow::load_settings()
{
    const std::string verbosity = m_settings.get_path_optional<std::string>("message_verbosity", "info");
    // Index 1 is "info", which also stands in for a text that matches no level. The comparison is
    // case-sensitive: "error" selects index 3, while "Error" matches nothing and shows as Info.
    int verbosity_index = 1;
    for (int i = 0; i < 5; ++i)
    {
        if (verbosity == VerbosityLevels[i])
            verbosity_index = i;
    }
    m_combobox_message_verbosity->setCurrentIndex(verbosity_index);

    const std::string sampling_mode = m_settings.get_path_optional<std::string>("sampling_mode", "qmc");
    // Whatever is not exactly "rng" shows as QMC, and the next save then stores "qmc".
    m_combobox_sampling_mode->setCurrentIndex(sampling_mode == "rng" ? 0 : 1);

    // Starts from the automatic state, which stays in force unless a usable count is found below.
    // The spin box is disabled explicitly because stateChanged is not emitted when the box was
    // already ticked, so the slot cannot be relied on here.
    m_spinbox_rendering_threads->setValue(logical_core_count());
    m_checkbox_rendering_threads_auto->setChecked(true);
    m_spinbox_rendering_threads->setEnabled(false);

    const std::string threads = m_settings.get_path_optional<std::string>("rendering_threads", "auto");
    if (threads != "auto")
    {
        try
        {
            // The setting is text, either "auto" or a number. On a machine with 16 cores, "8"
            // shows 8 with "Auto" off, and "0", "-2" or "abc" leave "Auto" on. setValue() limits
            // the number to the spin box range, so "32" shows as 16.
            const int count = foundation::from_string<int>(threads);
            if (count > 0)
            {
                m_spinbox_rendering_threads->setValue(count);
                m_checkbox_rendering_threads_auto->setChecked(false);
                m_spinbox_rendering_threads->setEnabled(true);
            }
        }
        catch (const foundation::ExceptionStringConversionError&)
        {
        }
    }

    m_checkbox_autosave->setChecked(m_settings.get_path_optional<bool>("autosave", true));
    m_checkbox_render_region_triggers_rendering->setChecked(
        m_settings.get_path_optional<bool>("ui.render_region.triggers_rendering", false));
    m_checkbox_print_final_average_luminance->setChecked(
        m_settings.get_path_optional<bool>("print_final_average_luminance", false));
}

// Writes every setting of the form, changed or not, so a default that was merely implied becomes
// an explicit entry after the first OK.
void ApplicationSettingsWindow::save_settings()
{
    // The index is within 0 to 4 because the constructor has already run load_settings(), which
    // selects one of the five items.
    m_settings.insert_path("message_verbosity", VerbosityLevels[m_combobox_message_verbosity->currentIndex()]);
    m_settings.insert_path("sampling_mode", m_combobox_sampling_mode->currentIndex() == 0 ? "rng" : "qmc");
    // Both branches have to be std::string for the conditional to have one type. With "Auto"
    // ticked, the number still shown in the spin box is not stored.
    m_settings.insert_path(
        "rendering_threads",
        m_checkbox_rendering_threads_auto->isChecked()
            ? std::string("auto")
            : foundation::to_string(m_spinbox_rendering_threads->value()));
    m_settings.insert_path("autosave", m_checkbox_autosave->isChecked() ? "true" : "false");
    m_settings.insert_path(
        "ui.render_region.triggers_rendering",
        m_checkbox_render_region_triggers_rendering->isChecked() ? "true" : "false");
    m_settings.insert_path(
        "print_final_average_luminance",
        m_checkbox_print_final_average_luminance->isChecked() ? "true" : "false");

    // Emitted after the last insert, so that a receiver reading the settings finds all the new
    // values and not a mixture.
    emit signal_application_settings_modified();
}

}   // namespace studio
}   // namespace lanterrow
