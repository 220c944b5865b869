/*
 * Checks the controller that passes renderer events on as Qt signals, the widget that turns linear
 * frame pixels into display pixels, the status bar, and the button that hides a dock. The pixel
 * tests fill the frame of the built-in Cornell box with one value, blit it into a render widget
 * and read it back through capture(), so no renderer has to run. The tests share no state, as each
 * builds the objects it needs.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/mainwindow/minimizebutton.h"
#include "studio/mainwindow/rendering/qtrenderercontroller.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/statusbar.h"

#include "shared/application/application.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/utility/autoreleaseptr.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QSignalSpy>
#include <QtTest>

#include <boost/filesystem/path.hpp>

#include <cstdlib>

using namespace lanterrow::studio;
using renderer::IRendererController;
namespace OCIO = OCIO_NAMESPACE;

class TestRendering
  : public QObject
{
    Q_OBJECT

  private:
    static OCIO::ConstConfigRcPtr shipped_config()
    {
        // The path is built from the application's root path, so the tests using this
        // configuration depend on the ocio folder found there.
        const std::string path =
            (boost::filesystem::path(lanterrow::shared::Application::get_root_path()) / "ocio" / "config.ocio").string();
        return OCIO::Config::CreateFromFile(path.c_str());
    }

    // The pixel of the display image of a frame filled with one linear value.
    static QRgb display_pixel(const OCIO::ConstConfigRcPtr& config, const float value)
    {
        renderer::ProjectFileReader reader;
        foundation::auto_release_ptr<renderer::Project> project = reader.load_builtin("cornell_box");
        // The frame belongs to the project, so the project has to stay alive as long as this
        // reference is used.
        renderer::Frame& frame = *project->get_frame();
        frame.image().clear(foundation::Color4f(value, value, value, 1.0f));

        const foundation::CanvasProperties& props = frame.image().properties();
        RenderWidget widget(props.m_canvas_width, props.m_canvas_height, config);
        widget.blit_frame(frame);
        // The fill is uniform, so any position inside the canvas would give the same answer.
        return widget.capture().pixel(3, 3);
    }

  private slots:
    void controller_status_follows_the_events_data()
    {
        // The statuses travel as int because a QtTest column needs a type known to Qt's meta-type
        // system, which int is without a declaration.
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("rendering_begin");
        QTest::addColumn<int>("expected");

        QTest::newRow("frame begin consumes restart") << int(IRendererController::RestartRendering) << false << int(IRendererController::ContinueRendering);
        // A reinitialisation asked for during the scene's preparation must still end the cycle.
        QTest::newRow("frame begin keeps reinitialize") << int(IRendererController::ReinitializeRendering) << false << int(IRendererController::ReinitializeRendering);
        QTest::newRow("frame begin keeps pause") << int(IRendererController::PauseRendering) << false << int(IRendererController::PauseRendering);
        QTest::newRow("frame begin keeps abort") << int(IRendererController::AbortRendering) << false << int(IRendererController::AbortRendering);
        // An abort asked for before the rendering thread began is kept; what a previous
        // render left is dropped when the next one is started (RenderingManager).
        QTest::newRow("rendering begin keeps an early abort") << int(IRendererController::AbortRendering) << true << int(IRendererController::AbortRendering);
        QTest::newRow("rendering begin resets pause") << int(IRendererController::PauseRendering) << true << int(IRendererController::ContinueRendering);
        QTest::newRow("rendering begin resets restart") << int(IRendererController::RestartRendering) << true << int(IRendererController::ContinueRendering);
    }

    void controller_status_follows_the_events()
    {
        QFETCH(int, stored);
        QFETCH(bool, rendering_begin);
        QFETCH(int, expected);

        QtRendererController controller;
        QCOMPARE(int(controller.get_status()), int(IRendererController::ContinueRendering));

        QSignalSpy frame_begin_spy(&controller, &QtRendererController::signal_frame_begin);
        QSignalSpy rendering_begin_spy(&controller, &QtRendererController::signal_rendering_begin);

        // The status is stored before the event to stand for a request that came early. With
        // PauseRendering stored, on_rendering_begin() has to turn it into ContinueRendering, while
        // on_frame_begin() has to leave it alone. The progress call that follows must not alter
        // the outcome.
        controller.set_status(static_cast<IRendererController::Status>(stored));
        if (rendering_begin)
            controller.on_rendering_begin();
        else controller.on_frame_begin();
        controller.on_progress();

        QCOMPARE(int(controller.get_status()), expected);
        // One event is sent per row, so the two counts add up to 1 whichever branch ran, and
        // on_progress() must not raise either signal.
        QCOMPARE(frame_begin_spy.count() + rendering_begin_spy.count(), 1);
    }

    void linear_half_shows_as_188_through_the_srgb_display_transform()
    {
        // The sRGB curve gives 1.055 * 0.5^(1/2.4) - 0.055 = 0.735, and 0.735 * 255 is about
        // 187.5. The result sits on a rounding edge, hence the tolerance of 1.
        const QRgb pixel = display_pixel(shipped_config(), 0.5f);
        QVERIFY2(std::abs(qRed(pixel) - 188) <= 1, qPrintable(QString::number(qRed(pixel))));
        QVERIFY(std::abs(qGreen(pixel) - 188) <= 1);
        QVERIFY(std::abs(qBlue(pixel) - 188) <= 1);
    }

    // A configuration without displays: the pixels are shown without a transform.
    void the_empty_configuration_shows_linear_values()
    {
        // Without a curve 0.5 stays 0.5, which is 127.5 on a scale of 255. The test expects it as
        // 128.
        const QRgb pixel = display_pixel(OCIO::Config::CreateRaw(), 0.5f);
        QCOMPARE(qRed(pixel), 128);
    }

    void display_transform_change_reconverts_the_working_copy()
    {
        const OCIO::ConstConfigRcPtr config = shipped_config();

        renderer::ProjectFileReader reader;
        foundation::auto_release_ptr<renderer::Project> project = reader.load_builtin("cornell_box");
        renderer::Frame& frame = *project->get_frame();
        frame.image().clear(foundation::Color4f(0.5f, 0.5f, 0.5f, 1.0f));

        const foundation::CanvasProperties& props = frame.image().properties();
        RenderWidget widget(props.m_canvas_width, props.m_canvas_height, config);
        widget.blit_frame(frame);

        // 188 * 0.2 is 37.6, cut to 37. Starting from 187 or 189 also gives 37, so the exact
        // comparison holds despite the rounding of the conversion.
        widget.multiply(0.2f);
        QCOMPARE(qRed(widget.capture().pixel(0, 0)), int(188 * 0.2f));

        // The conversion has to start from the frame the widget keeps. Starting from the darkened
        // image would not bring 188 back.
        widget.slot_display_transform_changed("Standard");
        QVERIFY(std::abs(qRed(widget.capture().pixel(0, 0)) - 188) <= 1);

        // Clearing must also drop the kept frame, or the next change of transform would bring the
        // grey back.
        widget.clear();
        widget.slot_display_transform_changed("Standard");
        QCOMPARE(qRed(widget.capture().pixel(0, 0)), 0);
    }

    void status_bar_stop_without_display_changes_nothing()
    {
        StatusBar status_bar;
        status_bar.set_text("Rendering finished in 1 second");
        // No time display was started, so there is nothing to stop and the final message must
        // survive the call.
        status_bar.stop_rendering_time_display();
        QCOMPARE(status_bar.text(), QString("Rendering finished in 1 second"));
    }

    void minimize_button_toggles_its_dock_with_the_left_button_only()
    {
        QMainWindow window;
        QDockWidget* dock = new QDockWidget("Log", &window);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        MinimizeButton* button = new MinimizeButton(dock, &window);
        // A child widget counts as visible only while its parents are shown, so the checks of the
        // dock need a shown window.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(button, Qt::RightButton);
        QVERIFY(dock->isVisible());

        // The button's first state is not assumed; the test only requires that a left press flips
        // it and that the object name follows.
        const bool on_before = button->is_on();
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(!dock->isVisible());
        QCOMPARE(button->is_on(), !on_before);
        QCOMPARE(button->objectName(), QString(button->is_on() ? "toggle_button_on" : "toggle_button_off"));

        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(dock->isVisible());
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc file included after the class,
// as done below.
STUDIO_TEST_CLASS(TestRendering)

#include "test_rendering.moc"
