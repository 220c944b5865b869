/*
 * Checks a window that edits false colour settings, first alone and then as part of the main
 * window. The settings travel as a dictionary: initialize() fills the widgets from it, changes are
 * sent out at once by a signal, and Cancel sends back the dictionary received at the start. The
 * second test follows them to the render widget, whose picture must change while the settings are
 * on and return exactly when they are off.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/falsecolorswindow.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QtTest>

#include <memory>
#include <string>

// Lets a QVariant carry the dictionary, which is how the signal spies store the arguments read
// below. The macro has to stand at global scope, before its first use.
Q_DECLARE_METATYPE(foundation::Dictionary)

class TestFalseColorsWindow
  : public QObject
{
    Q_OBJECT

  private slots:
    void window_hands_out_its_values_with_order_zero()
    {
        // Registers the type at run time before the spies are made, so that they can copy this
        // argument out of a signal.
        qRegisterMetaType<foundation::Dictionary>();
        // Declared before the windows and so destroyed after them, which keeps the dialogs
        // scripted for as long as a window exists.
        studiotestutils::TestDialogs dialogs;
        lanterrow::studio::MainWindow main_window;
        main_window.slot_open_cornellbox_builtin_project();

        lanterrow::studio::FalseColorsWindow window;
        renderer::ParamArray settings;
        // The dictionary is empty, so the values checked below are the window's own defaults.
        window.initialize(*main_window.get_project_manager()->get_project(), settings, foundation::Dictionary());
        window.show();

        QGroupBox* groupbox = window.findChild<QGroupBox*>("groupbox_false_colors");
        QVERIFY(!groupbox->isChecked());
        const foundation::Dictionary values = window.get_values();
        QCOMPARE(values.get<std::string>("order"), std::string("0"));
        QCOMPARE(values.get<std::string>("enabled"), std::string("false"));
        QVERIFY(values.strings().exist("color_map"));

        QSignalSpy applied(&window, &lanterrow::studio::FalseColorsWindow::signal_applied);
        QSignalSpy canceled(&window, &lanterrow::studio::FalseColorsWindow::signal_canceled);
        // Checking the box applies immediately, without OK.
        groupbox->setChecked(true);
        QCOMPARE(applied.count(), 1);
        // takeFirst() also removes the record, so the count is back at zero for the last check of
        // this test.
        QCOMPARE(applied.takeFirst().at(0).value<foundation::Dictionary>().get<std::string>("enabled"), std::string("true"));

        // Cancel sends back the values the window was opened with.
        QTest::mouseClick(window.findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(canceled.count(), 1);
        // The result is the empty dictionary passed to initialize(), not the filled one that
        // get_values() returns.
        QVERIFY(canceled.takeFirst().at(0).value<foundation::Dictionary>().empty());
        QVERIFY(!window.isVisible());

        // Initialised enabled, the box is checked without applying anything.
        foundation::Dictionary enabled;
        enabled.insert("enabled", "true");
        // The same window object is initialised again after Cancel has hidden it, so old widget
        // states must give way to the new values.
        window.initialize(*main_window.get_project_manager()->get_project(), settings, enabled);
        QVERIFY(groupbox->isChecked());
        QCOMPARE(applied.count(), 0);
    }

    void false_colours_show_a_colour_mapped_copy_of_the_frame()
    {
        studiotestutils::TestDialogs dialogs;
        lanterrow::studio::MainWindow main_window;
        // A low sample count keeps the render short; it is set before rendering starts.
        main_window.get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        main_window.slot_open_cornellbox_builtin_project();
        main_window.show();
        main_window.start_rendering(lanterrow::studio::MainWindow::FinalRendering);
        // The frame must have stopped changing, or the later comparisons with the plain picture
        // would mean nothing.
        QVERIFY(studiotestutils::wait_until([&main_window]() { return !main_window.get_rendering_manager()->is_rendering(); }));

        lanterrow::studio::RenderWidget* widget = main_window.get_render_tab()->get_render_widget();
        const QImage plain = widget->capture();
        renderer::Frame& frame = *main_window.get_project_manager()->get_project()->get_frame();
        const std::string frame_params_before = frame.get_parameters().strings().exist("denoiser") ? "denoiser" : "";

        main_window.findChild<QAction*>("action_diagnostics_false_colors")->trigger();
        // This pointer is used again after OK and the second trigger, so the test relies on the
        // window being hidden by OK and not deleted.
        lanterrow::studio::FalseColorsWindow* window = main_window.findChild<lanterrow::studio::FalseColorsWindow*>();
        QVERIFY(window != nullptr && window->isVisible());
        window->findChild<QGroupBox*>("groupbox_false_colors")->setChecked(true);

        // The picture already differs here, before OK: the change is previewed in the render
        // widget.
        const QImage false_colored = widget->capture();
        QVERIFY(false_colored != plain);
        widget->grab().save(studiotestutils::output_path("false_colors.png"));
        window->grab().save(studiotestutils::output_path("false_colors_window.png"));
        QCOMPARE(std::string(frame.get_parameters().strings().exist("denoiser") ? "denoiser" : ""), frame_params_before);

        // OK keeps the settings; disabling shows the plain frame again.
        QTest::mouseClick(window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The settings are read only after OK, from the child dictionary "false_colors" of the
        // application settings.
        QCOMPARE(main_window.get_application_settings().child("false_colors").get<std::string>("enabled"), std::string("true"));
        main_window.findChild<QAction*>("action_diagnostics_false_colors")->trigger();
        window->findChild<QGroupBox*>("groupbox_false_colors")->setChecked(false);
        // Equality of the whole image shows that the colour mapping did not alter the rendered
        // frame itself.
        QCOMPARE(widget->capture(), plain);
    }
};

STUDIO_TEST_CLASS(TestFalseColorsWindow)

#include "test_falsecolorswindow.moc"
