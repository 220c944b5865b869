/*
 * Drives the rendering settings window as a user would and compares three views of the same data:
 * the widget values, the parameters a configuration itself holds, and the message boxes raised.
 * The free functions find panels by title and widgets by object name, because switching
 * configuration can replace the panels and make stored pointers stale. Most flows are the same:
 * select a configuration, edit widgets, press OK or switch away, then read the project with own().
 * The fixture gives each test a new project, new application settings and a new dialog recorder.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/configurationmanagerwindow.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/renderingsettingswindow.h"
#include "studio/mainwindow/rendersettingspanel.h"
#include "studio/utility/collapsiblesectionwidget.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/platform/system.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/stringlogtarget.h"
#include "foundation/utility/string.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QTreeWidget>
#include <QLayout>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QtTest>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace test_renderingsettingswindow {

using namespace lanterrow::studio;

// Maps a panel title and a widget key to the widget's value as text. The title is needed because
// keys repeat between panels: "lighting_components.ibl" exists for both the path tracer and SPPM.
typedef std::map<std::pair<QString, std::string>, std::string> AllValues;

// The panels of the window's column, top to bottom.
inline QList<RenderSettingsPanel*> panels(QWidget* window)
{
    // Reads the layout rather than the list of children, so the result follows the order on
    // screen. Layout items that hold no widget, or a widget of another type, give a null cast and
    // are skipped.
    QList<RenderSettingsPanel*> result;
    QLayout* column = window->findChild<QWidget*>("scrollareawidget")->layout();
    for (int i = 0; i < column->count(); ++i)
    {
        if (RenderSettingsPanel* panel = dynamic_cast<RenderSettingsPanel*>(column->itemAt(i)->widget()))
            result << panel;
    }
    return result;
}

inline QString title(RenderSettingsPanel* panel)
{
    // Only direct children are searched, so a push button deeper inside the panel's content cannot
    // be taken for the one carrying the title.
    return panel->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)->text();
}

inline QStringList titles(QWidget* window)
{
    QStringList result;
    for (RenderSettingsPanel* panel : panels(window))
        result << title(panel);
    return result;
}

inline RenderSettingsPanel* panel(QWidget* window, const QString& panel_title)
{
    // Returns the first panel with this title, or null when the selected configuration has none,
    // as with the SPPM panel under an interactive configuration.
    for (RenderSettingsPanel* p : panels(window))
    {
        if (title(p) == panel_title)
            return p;
    }
    return nullptr;
}

inline std::string value(QWidget* window, const QString& panel_title, const std::string& key)
{
    // A missing panel or key gives a marker text instead of a crash, so a failing QCOMPARE prints
    // which of the two was not found.
    RenderSettingsPanel* p = panel(window, panel_title);
    if (p == nullptr)
        return "<no panel>";
    const auto values = p->get_widget_values();
    const auto i = values.find(key);
    return i == values.end() ? "<no widget>" : i->second;
}

template <typename Widget>
Widget* widget(QWidget* window, const QString& panel_title, const char* key)
{
    // Unlike value(), this needs the panel to exist, since the result of panel() is used
    // unchecked. A key that is missing, or that belongs to another widget type, gives null.
    return panel(window, panel_title)->findChild<Widget*>(key);
}

inline AllValues all_values(QWidget* window)
{
    // Takes copies, so a snapshot stays usable for comparison after the panels it came from are
    // gone.
    AllValues result;
    for (RenderSettingsPanel* p : panels(window))
    {
        for (const auto& entry : p->get_widget_values())
            result[std::make_pair(title(p), entry.first)] = entry.second;
    }
    return result;
}

inline QStringList combo_data(QComboBox* combobox)
{
    // Collects the data stored with each entry, which is what gets compared with parameter values,
    // not the text shown to the user.
    QStringList result;
    for (int i = 0; i < combobox->count(); ++i)
        result << combobox->itemData(i).toString();
    return result;
}

inline void select(QWidget* window, const QString& configuration)
{
    QComboBox* configurations = window->findChild<QComboBox*>("combobox_configurations");
    // A name that is not listed gives index -1, which clears the selection. Choosing the entry
    // that is already current emits no index change, so a test that needs panels built anew has to
    // select another configuration first.
    configurations->setCurrentIndex(configurations->findText(configuration));
    // No event loop runs between the steps of a test, so objects waiting for deleteLater() are
    // destroyed here. Otherwise later lookups could still find widgets on their way out. Widget
    // pointers obtained before a call to select() must not be used after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline std::string own(renderer::Project& project, const char* configuration, const char* path)
{
    // Looks only at what the configuration itself stores. "<absent>" therefore means that nothing
    // was written to it, even if the window shows a value from a base configuration or a default.
    const renderer::ParamArray& params = project.configurations().get_by_name(configuration)->get_parameters();
    return params.exist_path(path) ? params.get_path(path) : "<absent>";
}

inline renderer::Configuration& add_configuration(renderer::Project& project, const char* name, const char* base)
{
    foundation::auto_release_ptr<renderer::Configuration> config = renderer::ConfigurationFactory::create(name);
    config->set_base(project.configurations().get_by_name(base));
    // The pointer is taken before insert(), which receives the ownership. The returned reference
    // lives as long as the project keeps the configuration.
    renderer::Configuration* result = config.get();
    project.configurations().insert(config);
    return *result;
}

inline void press_ok(QWidget* window)
{
    QTest::mouseClick(
        window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Unfolds a panel and expands its collapsible sections, for a screenshot.
inline void open_up(RenderSettingsPanel* p)
{
    p->unfold();
    for (CollapsibleSectionWidget* section : p->findChildren<CollapsibleSectionWidget*>())
        section->findChild<QToolButton*>()->setChecked(true);
}

}   // namespace test_renderingsettingswindow

// QtTest calls init() before and cleanup() after each test function, and also for each data row,
// so edits made to the project or to the settings never reach the next run.
class TestRenderingSettingsWindow
  : public QObject
{
    Q_OBJECT

  private:
    // Answers put into m_button_answers are used for the message boxes a test provokes, and the
    // boxes shown are recorded in m_message_boxes.
    std::unique_ptr<studiotestutils::TestDialogs>   m_dialogs;
    std::unique_ptr<lanterrow::studio::ProjectManager> m_project_manager;
    // The window keeps working with this object: tests change it and then call
    // slot_reload_application_settings() to have the change shown.
    renderer::ParamArray                            m_application_settings;

    // The reference is good only for the project currently loaded, and no longer than the project
    // manager.
    renderer::Project& project() { return *m_project_manager->get_project(); }

    std::unique_ptr<lanterrow::studio::RenderingSettingsWindow> make_window()
    {
        // The window refers to the project manager, so it has to go first. It does, because each
        // test holds it in a local variable that is destroyed before cleanup() runs, even when a
        // failed check returns early.
        std::unique_ptr<lanterrow::studio::RenderingSettingsWindow> window(
            new lanterrow::studio::RenderingSettingsWindow(*m_project_manager, m_application_settings));
        window->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window;
    }

  private slots:
    void init()
    {
        // The dialog recorder is in place before the project is loaded and is removed after the
        // project manager in cleanup(), so it covers the manager's whole life.
        m_dialogs.reset(new studiotestutils::TestDialogs());
        m_project_manager.reset(new lanterrow::studio::ProjectManager());
        QVERIFY(m_project_manager->load_builtin_project("cornell_box"));
        m_application_settings = renderer::ParamArray();
    }

    void cleanup()
    {
        m_project_manager.reset();
        m_dialogs.reset();
    }

    void lists_configurations_and_builds_each_panel_set()
    {
        using namespace test_renderingsettingswindow;

        // One new configuration rests directly on base_final and the other on interactive, which
        // has a base of its own. The panels therefore have to be chosen by following the whole
        // chain of bases, not just the direct one.
        add_configuration(project(), "Preview", "base_final");
        add_configuration(project(), "Draft", "interactive");

        auto window = make_window();
        QCOMPARE(window->windowTitle(), QString("Rendering Settings"));

        QComboBox* configurations = window->findChild<QComboBox*>("combobox_configurations");
        QStringList names;
        for (int i = 0; i < configurations->count(); ++i)
            names << configurations->itemText(i);
        // Upper case sorts before lower case here, so Draft comes first and is the one selected
        // when the window opens. The base configurations are not offered.
        QCOMPARE(names, QStringList({ "Draft", "Preview", "final", "interactive" }));

        // Draft reaches base_interactive through interactive.
        QCOMPARE(window->get_configuration_name(), QString("Draft"));
        // There is no SPPM panel for Draft, and its engine list lacks sppm as well. Both appear
        // once Preview is selected, so panels and engine list have to change together.
        QCOMPARE(
            titles(window.get()),
            QStringList({ "General Settings", "Image Plane Sampling", "Lighting", "Unidirectional Path Tracer",
                          "Bidirectional Path Tracer", "System" }));
        QCOMPARE(combo_data(widget<QComboBox>(window.get(), "Lighting", "engine")), QStringList({ "pt", "bdpt" }));

        select(window.get(), "Preview");
        QCOMPARE(
            titles(window.get()),
            QStringList({ "General Settings", "Image Plane Sampling", "Lighting", "Unidirectional Path Tracer",
                          "Bidirectional Path Tracer", "Stochastic Progressive Photon Mapping", "System" }));
        QCOMPARE(combo_data(widget<QComboBox>(window.get(), "Lighting", "engine")), QStringList({ "pt", "bdpt", "sppm" }));

        // Tool tips come from the parameter metadata.
        QVERIFY(!widget<QComboBox>(window.get(), "Lighting", "engine")->toolTip().isEmpty());
        QVERIFY(!widget<QRadioButton>(window.get(), "Stochastic Progressive Photon Mapping", "lighting_components.dl.sppm")->toolTip().isEmpty());
        QVERIFY(!widget<QSpinBox>(window.get(), "Bidirectional Path Tracer", "bdpt.bounces.max_bounces")->toolTip().isEmpty());

        // Choosing an engine changes no other panel.
        const AllValues before = all_values(window.get());
        // Index 2 is sppm in the list pt, bdpt, sppm checked above. It would be out of range for a
        // configuration with an interactive base.
        widget<QComboBox>(window.get(), "Lighting", "engine")->setCurrentIndex(2);
        AllValues after = all_values(window.get());
        QCOMPARE(after[std::make_pair(QString("Lighting"), std::string("engine"))], std::string("sppm"));
        // Undoing the one expected difference in the copy lets a single map comparison prove that
        // no other widget moved.
        after[std::make_pair(QString("Lighting"), std::string("engine"))] = "pt";
        QVERIFY(after == before);

        for (const auto& shot : { std::make_pair("Unidirectional Path Tracer", "rendering_settings_pt.png"),
                                  std::make_pair("Bidirectional Path Tracer", "rendering_settings_bdpt.png"),
                                  std::make_pair("Stochastic Progressive Photon Mapping", "rendering_settings_sppm.png"),
                                  std::make_pair("System", "rendering_settings_system.png") })
        {
            RenderSettingsPanel* p = panel(window.get(), shot.first);
            open_up(p);
            // Lets the layout settle after unfolding, so the image shows the panel at its new
            // size.
            QCoreApplication::processEvents();
            QVERIFY(p->grab().save(studiotestutils::output_path(shot.second)));
        }
        window->findChild<QWidget*>("scrollareawidget")->grab().save(studiotestutils::output_path("rendering_settings_column.png"));
        QCoreApplication::processEvents();
        // Unfolding the panels can leave the column scrolled, so it is put back to the top before
        // the whole window is captured.
        window->findChild<QScrollArea*>("scrollarea")->verticalScrollBar()->setValue(0);
        window->grab().save(studiotestutils::output_path("rendering_settings_window.png"));
    }

    void engine_panels_load_defaults_and_limits_and_save_them_back()
    {
        using namespace test_renderingsettingswindow;

        // The returned reference is used further down, both to plant values and as the target of
        // save_config().
        renderer::Configuration& preview = add_configuration(project(), "Preview", "base_final");
        auto window = make_window();
        select(window.get(), "Preview");

        const QString pt = "Unidirectional Path Tracer";
        const QString sppm = "Stochastic Progressive Photon Mapping";
        // The expected values are the texts the widgets report: check boxes give true or false,
        // and decimal spin boxes give six decimals, so 1 is expected as 1.000000.
        const std::pair<const char*, const char*> pt_defaults[] =
        {
            { "lighting_components.dl", "true" }, { "lighting_components.ibl", "true" }, { "lighting_components.caustics", "false" },
            { "pt.bounces.max_bounces", "8" }, { "pt.bounces.unlimited_bounces", "false" },
            { "pt.bounces.max_diffuse_bounces", "3" }, { "pt.bounces.max_glossy_bounces", "8" },
            { "pt.bounces.max_specular_bounces", "8" }, { "pt.bounces.max_volume_bounces", "8" },
            { "pt.bounces.unlimited_specular_bounces", "false" }, { "pt.bounces.rr_start_bounce", "6" },
            { "volume.distance_samples", "2" }, { "advanced.next_event_estimation", "true" },
            { "advanced.light_sampler.algorithm", "cdf" }, { "advanced.dl.light_samples", "1.000000" },
            { "advanced.dl.low_light_threshold", "0.000000" }, { "advanced.ibl.env_samples", "1.000000" },
            { "advanced.max_ray_intensity", "1.000000" }, { "advanced.unlimited_ray_intensity", "true" }
        };
        for (const auto& row : pt_defaults)
            QCOMPARE(value(window.get(), pt, row.first), std::string(row.second));

        const std::pair<const char*, const char*> sppm_defaults[] =
        {
            { "photon_type.poly", "true" }, { "photon_type.mono", "false" }, { "lighting_components.dl.rt", "true" },
            { "lighting_components.ibl", "true" }, { "lighting_components.caustics", "true" },
            { "photon_tracing.bounces.unlimited_bounces", "true" }, { "photon_tracing.bounces.max_bounces", "8" },
            { "radiance_estimation.bounces.unlimited_bounces", "true" }, { "photon_tracing.bounces.rr_start_bounce", "6" },
            { "photon_tracing.light_photons", "1000000" }, { "photon_tracing.env_photons", "1000000" },
            { "radiance_estimation.initial_radius", "0.100000" }, { "radiance_estimation.max_photons", "100" },
            { "radiance_estimation.alpha", "0.700000" }, { "advanced.unlimited_ray_intensity", "true" }
        };
        for (const auto& row : sppm_defaults)
            QCOMPARE(value(window.get(), sppm, row.first), std::string(row.second));
        QCOMPARE(value(window.get(), "Bidirectional Path Tracer", "bdpt.bounces.max_bounces"), std::string("8"));

        // Limits and texts the widgets cannot show.
        renderer::ParamArray& params = preview.get_parameters();
        // Each line plants a case with its own rule. For pt.max_bounces, -1 means no limit: the
        // check box goes on and the number falls back to 8. The text "many" is no number, so the
        // default 3 is shown and a message logged. A ray intensity of 2.5 switches the unlimited
        // box off. "RT" in upper case is not taken for rt, so the off button is checked.
        params.insert_path("pt.max_bounces", "-1");
        params.insert_path("pt.max_volume_bounces", "-1");
        params.insert_path("pt.max_diffuse_bounces", "many");
        params.insert_path("pt.max_ray_intensity", "2.5");
        params.insert_path("sppm.dl_mode", "RT");
        params.insert_path("sppm.photon_type", "mono");

        foundation::StringLogTarget log;
        // The log target is a local object, so it must be removed again before the function ends.
        // No QVERIFY or QCOMPARE may stand between adding and removing it, because a failing one
        // returns at once and would leave the logger with a dangling pointer.
        renderer::global_logger().add_target(&log);
        window->reload();
        // Selecting again makes sure that the checks below read Preview, whichever entry the
        // reload leaves current.
        select(window.get(), "Preview");
        renderer::global_logger().remove_target(&log);

        QVERIFY(std::string(log.get_string()).find("invalid value \"many\" for parameter \"pt.max_diffuse_bounces\"") != std::string::npos);
        QCOMPARE(value(window.get(), pt, "pt.bounces.unlimited_bounces"), std::string("true"));
        QCOMPARE(value(window.get(), pt, "pt.bounces.max_bounces"), std::string("8"));
        QCOMPARE(value(window.get(), pt, "pt.bounces.max_volume_bounces"), std::string("8"));
        QCOMPARE(value(window.get(), pt, "pt.bounces.max_diffuse_bounces"), std::string("3"));
        QCOMPARE(value(window.get(), pt, "advanced.unlimited_ray_intensity"), std::string("false"));
        QCOMPARE(value(window.get(), sppm, "lighting_components.dl.off"), std::string("true"));
        QCOMPARE(value(window.get(), sppm, "photon_type.mono"), std::string("true"));

        // The SPPM direct lighting mode is written as chosen.
        widget<QRadioButton>(window.get(), sppm, "lighting_components.dl.sppm")->setChecked(true);
        // Calling save_config() on each panel goes round the OK button and its search for changes.
        // Values nobody edited are written too, such as lighting_engine = pt, which lets the
        // checks below cover the complete mapping from widgets to parameters.
        for (RenderSettingsPanel* p : panels(window.get()))
            p->save_config(preview);

        // The unlimited box decides here: -1 is written although the number beside it shows 8.
        QCOMPARE(own(project(), "Preview", "pt.max_bounces"), std::string("-1"));
        QCOMPARE(own(project(), "Preview", "pt.max_volume_bounces"), std::string("8"));
        QCOMPARE(own(project(), "Preview", "pt.max_diffuse_bounces"), std::string("3"));
        // The text stays 2.5 and does not become 2.500000, the form the spin box would give for
        // the same number.
        QCOMPARE(own(project(), "Preview", "pt.max_ray_intensity"), std::string("2.5"));
        QCOMPARE(own(project(), "Preview", "pt.rr_min_path_length"), std::string("6"));
        QCOMPARE(own(project(), "Preview", "pt.dl_light_samples"), std::string("1.000000"));
        QCOMPARE(own(project(), "Preview", "sppm.dl_mode"), std::string("sppm"));
        QCOMPARE(own(project(), "Preview", "sppm.photon_type"), std::string("mono"));
        // No limit is stored in two ways. A bounce count gets -1, while an unlimited ray
        // intensity, as in the next check, is expressed by leaving the parameter out.
        QCOMPARE(own(project(), "Preview", "sppm.photon_tracing_max_bounces"), std::string("-1"));
        QCOMPARE(own(project(), "Preview", "sppm.path_tracing_max_ray_intensity"), std::string("<absent>"));
        QCOMPARE(own(project(), "Preview", "bdpt.max_bounces"), std::string("8"));
        QCOMPARE(own(project(), "Preview", "lighting_engine"), std::string("pt"));
        QCOMPARE(own(project(), "Preview", "tile_renderer"), std::string("generic"));
        QCOMPARE(own(project(), "Preview", "pixel_renderer"), std::string("uniform"));
        QCOMPARE(own(project(), "Preview", "shading_result_framebuffer"), std::string("ephemeral"));
        QCOMPARE(own(project(), "Preview", "use_embree"), std::string("false"));
        // The override box of the thread count is off, so the panel writes no value and the
        // application settings keep deciding.
        QCOMPARE(own(project(), "Preview", "rendering_threads"), std::string("<absent>"));

        // Every parameter the panels write is a setting the renderer reads.
        QString unknown;
        // The paths are joined into one text so that a failing comparison names the parameters
        // concerned.
        for (const std::string& path : renderer::Configuration::find_unknown_parameters(preview.get_parameters()))
            unknown += QString::fromStdString(path) + " ";
        QCOMPARE(unknown, QString());
    }

    void ok_writes_only_changes_and_never_loses_a_value()
    {
        using namespace test_renderingsettingswindow;

        // The planted values are ones a form could easily lose: a limit above one day, a high
        // thread count, and an engine that configurations with an interactive base are not
        // offered. They have to be shown, and to survive an OK that concerns something else.
        renderer::ParamArray& params = project().configurations().get_by_name("interactive")->get_parameters();
        params.insert_path("progressive_frame_renderer.time_limit", "100000");
        params.insert("rendering_threads", "128");
        params.insert("lighting_engine", "sppm");
        params.insert_path("generic_frame_renderer.tile_ordering", "zigzag");
        const std::string own_before = foundation::to_string(params.strings().size());

        auto window = make_window();
        select(window.get(), "interactive");
        // The spy counts over the whole test, so 0 after the first OK and 1 after the second mean
        // that only the OK with an edit raised the signal.
        QSignalSpy modified(window.get(), &RenderingSettingsWindow::signal_rendering_settings_modified);

        // 100000 seconds are 27 hours (97200), 46 minutes (2760) and 40 seconds. Hours go past 23
        // because there is no field for days.
        QCOMPARE(value(window.get(), "General Settings", "hours"), std::string("27"));
        QCOMPARE(value(window.get(), "General Settings", "minutes"), std::string("46"));
        QCOMPARE(value(window.get(), "General Settings", "seconds"), std::string("40"));
        QCOMPARE(value(window.get(), "General Settings", "unlimited_time"), std::string("false"));
        QCOMPARE(value(window.get(), "System", "rendering_threads.value"), std::string("128"));
        // The stored engine is shown although it is not among the usual choices here. Falling back
        // to pt would overwrite it at the next save.
        QCOMPARE(value(window.get(), "Lighting", "engine"), std::string("sppm"));
        QCOMPARE(value(window.get(), "System", "tile_ordering.value"), std::string("zigzag"));

        // Nothing changed: nothing is written and the project stays unmodified.
        press_ok(window.get());
        QVERIFY(!window->isVisible());
        QCOMPARE(modified.count(), 0);
        // Comparing the number of stored strings catches an OK that writes defaults which were not
        // there before.
        QCOMPARE(foundation::to_string(params.strings().size()), own_before);
        QCOMPARE(own(project(), "interactive", "spectrum_mode"), std::string("<absent>"));

        // OK only hid the window, so the same object can be shown again for the second round.
        window->show();
        // A single edit is made so that the checks below can tell a save of the changed value from
        // a rewrite of all values, which could damage the planted ones.
        widget<QComboBox>(window.get(), "General Settings", "spectrum_mode")->setCurrentIndex(1);
        press_ok(window.get());
        QCOMPARE(modified.count(), 1);
        QCOMPARE(own(project(), "interactive", "spectrum_mode"), std::string("spectral"));
        QCOMPARE(own(project(), "interactive", "progressive_frame_renderer.time_limit"), std::string("100000"));
        QCOMPARE(own(project(), "interactive", "rendering_threads"), std::string("128"));
        QCOMPARE(own(project(), "interactive", "lighting_engine"), std::string("sppm"));
        QCOMPARE(own(project(), "interactive", "generic_frame_renderer.tile_ordering"), std::string("zigzag"));
    }

    // A script's write reads the configurations: OK, or switching with a save, is refused
    // with a message while it runs, the window keeping the edits, and saves once it ended.
    void saving_while_a_script_writes_the_project_is_refused_and_keeps_the_edits_data()
    {
        QTest::addColumn<bool>("by_switching");

        // Both rows run the same checks; they differ only in the way the save is started.
        QTest::newRow("OK") << false;
        QTest::newRow("switching, saving the edits") << true;
    }

    void saving_while_a_script_writes_the_project_is_refused_and_keeps_the_edits()
    {
        using namespace test_renderingsettingswindow;

        QFETCH(bool, by_switching);

        auto window = make_window();
        select(window.get(), "interactive");
        widget<QComboBox>(window.get(), "General Settings", "spectrum_mode")->setCurrentIndex(1);

        // The save is tried twice, once while the project is claimed and once after. Each try by
        // switching queues its own Save answer, for the question raised when a configuration with
        // edits is left.
        const auto save = [&]()
        {
            if (by_switching)
            {
                m_dialogs->m_button_answers.push_back(QMessageBox::Save);
                select(window.get(), "final");
            }
            else press_ok(window.get());
        };

        {
            // The claim that a script's write holds.
            const renderer::ProjectWriteClaim claim(project());
            // Without the claim the save would go through and the checks below would test nothing,
            // so holding it is verified first.
            QVERIFY(claim.is_held());
            save();
            open_up(panel(window.get(), "General Settings"));
            QCoreApplication::processEvents();
            window->findChild<QScrollArea*>("scrollarea")->verticalScrollBar()->setValue(0);
            window->grab().save(studiotestutils::output_path(
                QString("rendering_settings_while_a_script_writes_%1.png").arg(by_switching ? "switching" : "ok")));
            QCOMPARE(m_dialogs->message_box_titles().count("Project Being Written"), 1);
            QVERIFY(window->isVisible());
            // A refused switch has to leave interactive selected. Moving on to final would drop
            // the edit that was not saved.
            QCOMPARE(window->get_configuration_name(), QString("interactive"));
            QCOMPARE(value(window.get(), "General Settings", "spectrum_mode"), std::string("spectral"));
            // Together with the check above, this shows that the edit lives only in the widgets:
            // the window says spectral while the configuration holds nothing.
            QCOMPARE(own(project(), "interactive", "spectrum_mode"), std::string("<absent>"));
        }

        // The claim ended with the block above, so the same action now succeeds. The count of
        // messages stays at 1 afterwards, as this second try must not be refused.
        save();
        QCOMPARE(own(project(), "interactive", "spectrum_mode"), std::string("spectral"));
        QCOMPARE(window->get_configuration_name(), QString(by_switching ? "final" : "interactive"));
        QCOMPARE(m_dialogs->message_box_titles().count("Project Being Written"), 1);
    }

    void switching_asks_to_save_only_edited_values_and_escape_restores()
    {
        using namespace test_renderingsettingswindow;

        auto window = make_window();
        // Going from one configuration to another changes the set of panels and many values. None
        // of that is an edit, so no question may appear.
        select(window.get(), "final");
        select(window.get(), "interactive");
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());

        // An edit taken back counts as unchanged.
        select(window.get(), "final");
        const QString sppm = "Stochastic Progressive Photon Mapping";
        // This pointer may be used only until the next select(). Ticking the box off and on again
        // ends at the starting value, so changes have to be found by comparing values, not by
        // noting that a widget was touched.
        QCheckBox* ibl = widget<QCheckBox>(window.get(), sppm, "lighting_components.ibl");
        ibl->setChecked(false);
        ibl->setChecked(true);
        select(window.get(), "interactive");
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());

        // Only SPPM's check box changes although the path tracer has one under the same key.
        select(window.get(), "final");
        widget<QCheckBox>(window.get(), sppm, "lighting_components.ibl")->setChecked(false);
        // The answer is queued first because the question is asked within the select() call that
        // follows.
        m_dialogs->m_button_answers << QMessageBox::Save;
        select(window.get(), "interactive");
        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Save Changes?"));
        // The question offers just Save and Discard, so it has no button for staying with the
        // current configuration.
        QCOMPARE(m_dialogs->m_message_boxes[0].m_buttons, QMessageBox::Save | QMessageBox::Discard);
        QCOMPARE(own(project(), "final", "sppm.enable_ibl"), std::string("false"));
        // If edits were tracked by key alone, the path tracer's value would have been switched off
        // along with SPPM's.
        QCOMPARE(own(project(), "final", "pt.enable_ibl"), std::string("true"));

        // Discarded edits are dropped.
        select(window.get(), "final");
        widget<QCheckBox>(window.get(), sppm, "lighting_components.caustics")->setChecked(false);
        m_dialogs->m_button_answers << QMessageBox::Discard;
        select(window.get(), "interactive");
        // The recorder keeps all boxes of the test: one from the saved edit and one from the
        // discarded edit.
        QCOMPARE(m_dialogs->m_message_boxes.size(), 2);
        QCOMPARE(own(project(), "final", "sppm.enable_caustics"), std::string("true"));

        // Escape reloads the configuration and closes the window.
        widget<QSpinBox>(window.get(), "Unidirectional Path Tracer", "pt.bounces.max_bounces")->setValue(42);
        QApplication::setActiveWindow(window.get());
        window->findChild<QComboBox*>("combobox_configurations")->setFocus();
        // The key goes to the combo box and not to the window itself, so this also shows that
        // Escape works while a child widget has the focus.
        QTest::keyClick(window->findChild<QComboBox*>("combobox_configurations"), Qt::Key_Escape);
        // The reload can leave replaced panels waiting for deletion. They are removed now, so that
        // value() reads the new ones and not an old spin box still holding 42.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window->isVisible());
        QCOMPARE(value(window.get(), "Unidirectional Path Tracer", "pt.bounces.max_bounces"), std::string("8"));
        QCOMPARE(own(project(), "interactive", "pt.max_bounces"), std::string("<absent>"));
    }

    void system_panel_follows_application_settings_until_overridden()
    {
        using namespace test_renderingsettingswindow;

        auto window = make_window();
        select(window.get(), "final");
        const QString system = "System";
        // The automatic thread count depends on the machine, so the expected number is asked from
        // the system rather than written down.
        const std::string cores = foundation::to_string(foundation::System::get_logical_cpu_core_count());
        QCOMPARE(value(window.get(), system, "rendering_threads.override"), std::string("false"));
        QCOMPARE(value(window.get(), system, "rendering_threads.auto"), std::string("true"));
        QCOMPARE(value(window.get(), system, "rendering_threads.value"), cores);
        QCOMPARE(value(window.get(), system, "texture_store_max_size.value"), std::string("1024"));
        QCOMPARE(value(window.get(), system, "tile_ordering.value"), std::string("spiral"));

        m_application_settings.insert("rendering_threads", "4");
        // Changing the settings object notifies nobody, so the window has to be told to read it
        // again.
        window->slot_reload_application_settings();
        QCOMPARE(value(window.get(), system, "rendering_threads.auto"), std::string("false"));
        QCOMPARE(value(window.get(), system, "rendering_threads.value"), std::string("4"));

        // From here the configuration has its own thread count. The application value 8 set below
        // must therefore not replace the -2, whereas the 4 above was taken over while the override
        // was off.
        widget<QGroupBox>(window.get(), system, "rendering_threads.override")->setChecked(true);
        widget<QSpinBox>(window.get(), system, "rendering_threads.value")->setValue(-2);
        m_application_settings.insert("rendering_threads", "8");
        window->slot_reload_application_settings();
        QCOMPARE(value(window.get(), system, "rendering_threads.value"), std::string("-2"));

        widget<QGroupBox>(window.get(), system, "texture_store_max_size.override")->setChecked(true);
        widget<QSpinBox>(window.get(), system, "texture_store_max_size.value")->setValue(2048);
        widget<QGroupBox>(window.get(), system, "tile_ordering.override")->setChecked(true);
        QComboBox* ordering = widget<QComboBox>(window.get(), system, "tile_ordering.value");
        // Looking the entry up by its data keeps the test independent of the order of the list.
        ordering->setCurrentIndex(ordering->findData("hilbert"));
        press_ok(window.get());

        QCOMPARE(own(project(), "final", "rendering_threads"), std::string("-2"));
        // The widget counts in MiB and the parameter in bytes: 2048 * 1024 * 1024 = 2147483648.
        // That is one more than a signed 32-bit integer can hold, so the conversion needs a wider
        // type.
        QCOMPARE(own(project(), "final", "texture_store.max_size"), std::string("2147483648"));
        QCOMPARE(own(project(), "final", "generic_frame_renderer.tile_ordering"), std::string("hilbert"));

        window->show();
        // Switching an override off has to remove the parameter. Writing the value now displayed
        // would keep the configuration cut off from later changes of the application settings.
        widget<QGroupBox>(window.get(), system, "tile_ordering.override")->setChecked(false);
        widget<QGroupBox>(window.get(), system, "rendering_threads.override")->setChecked(false);
        press_ok(window.get());
        QCOMPARE(own(project(), "final", "generic_frame_renderer.tile_ordering"), std::string("<absent>"));
        QCOMPARE(own(project(), "final", "rendering_threads"), std::string("<absent>"));
    }

    void manage_opens_a_new_configuration_manager_at_every_click()
    {
        using lanterrow::studio::ConfigurationManagerWindow;

        auto window = make_window();
        QPushButton* manage = window->findChild<QPushButton*>("pushbutton_manage");
        QTest::mouseClick(manage, Qt::LeftButton);
        QTest::mouseClick(manage, Qt::LeftButton);

        // The managers are children of the settings window, which is how they are found here and
        // why they are destroyed along with it.
        const QList<ConfigurationManagerWindow*> managers = window->findChildren<ConfigurationManagerWindow*>();
        QCOMPARE(managers.size(), 2);
        ConfigurationManagerWindow* manager = managers.back();
        QCOMPARE(manager->windowTitle(), QString("Configuration Manager"));
        QCOMPARE(manager->findChild<QTreeWidget*>("treewidget_configurations")->topLevelItemCount(), 0);
        QVERIFY(manager->isVisible());
        QTest::mouseClick(manager->findChild<QPushButton*>("pushbutton_new"), Qt::LeftButton);
        QVERIFY(manager->isVisible());
        QApplication::setActiveWindow(manager);
        manager->findChild<QTreeWidget*>("treewidget_configurations")->setFocus();
        QTest::keyClick(manager->findChild<QTreeWidget*>("treewidget_configurations"), Qt::Key_Escape);
        QVERIFY(!manager->isVisible());
        // Escape closes just the manager that received it; the one opened by the other click
        // stays.
        QVERIFY(managers.front()->isVisible());
    }

    void switching_to_sppm_survives_saving_and_reopening_the_project()
    {
        using namespace test_renderingsettingswindow;
        using lanterrow::studio::MainWindow;

        // This test runs the complete main window with its own project manager, since it needs the
        // window title, saving and reopening. The project loaded by init() plays no part.
        MainWindow main_window;
        main_window.slot_open_cornellbox_builtin_project();
        main_window.findChild<QAction*>("action_rendering_rendering_settings")->trigger();
        // The main window owns this one, so it is held by a plain pointer, unlike the windows from
        // make_window().
        RenderingSettingsWindow* window = main_window.findChild<RenderingSettingsWindow*>();
        QVERIFY(window != nullptr && window->isVisible());

        select(window, "final");
        const QString sppm = "Stochastic Progressive Photon Mapping";
        widget<QComboBox>(window, "Lighting", "engine")->setCurrentIndex(2);
        widget<QRadioButton>(window, sppm, "lighting_components.dl.sppm")->setChecked(true);
        widget<QDoubleSpinBox>(window, sppm, "radiance_estimation.alpha")->setValue(0.5);
        // The limit has to be switched on for the 12 to be kept. With no limit the parameter is
        // saved as -1, and the number would come back as the default 8.
        widget<QCheckBox>(window, sppm, "photon_tracing.bounces.unlimited_bounces")->setChecked(false);
        widget<QSpinBox>(window, sppm, "photon_tracing.bounces.max_bounces")->setValue(12);
        // The snapshot is taken before OK and covers all panels, so the comparison at the end also
        // catches values that a save or a load changes by accident.
        const AllValues edited = all_values(window);

        // A leading "* " in the title marks a project with unsaved changes. The edits alone must
        // not set it; pressing OK must.
        QVERIFY(!main_window.windowTitle().startsWith("* "));
        press_ok(window);
        QVERIFY(main_window.windowTitle().startsWith("* "));

        const QString path = QDir(studiotestutils::output_path("")).absoluteFilePath("rendering_settings_sppm.lanterrow");
        QVERIFY(main_window.save_project(path));
        QVERIFY(main_window.open_project(path));
        // Reads the parameter from the reopened project, so a setting lost in the file is told
        // apart from one the window fails to show.
        QCOMPARE(main_window.get_project_manager()->get_project()->configurations().get_by_name("final")
                     ->get_parameters().get_path("sppm.dl_mode"), "sppm");

        main_window.findChild<QAction*>("action_rendering_rendering_settings")->trigger();
        // Leaving final and coming back forces its panels to be filled from the reopened project.
        // If final were still current, selecting it would do nothing, and the old widgets would be
        // compared with themselves.
        select(window, "interactive");
        select(window, "final");
        QVERIFY(all_values(window) == edited);
    }
};

STUDIO_TEST_CLASS(TestRenderingSettingsWindow)

#include "test_renderingsettingswindow.moc"
