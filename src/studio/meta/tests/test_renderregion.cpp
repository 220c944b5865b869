/*
 * Checks region selection by mouse at two levels. The first test sends synthetic drags to a
 * handler on a bare widget and reads the emitted rectangles through signal spies. The second goes
 * through the main window, where a drag must become the frame's crop window, and then renders to
 * see which pixels get filled. The helpers in the namespace find buttons by label, play a drag and
 * classify pixels. Within each test the steps build on one another, so their order matters.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/rendering/renderregionhandler.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/utility/mousecoordinatestracker.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRubberBand>
#include <QSignalSpy>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace test_renderregion {

// Searches all descendants and needs the exact label. Without a match it returns null, and callers
// use the result directly, so the labels here must follow those in the tab.
inline QToolButton* tool_button(QWidget* parent, const QString& text)
{
    for (QToolButton* button : parent->findChildren<QToolButton*>())
    {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Points are in widget coordinates and may lie outside the widget. The modifiers apply to the
// press and the release; the move carries none.
inline void drag(QWidget* widget, const QPoint& from, const QPoint& to, const Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
}

// Alpha is ignored, so a fully transparent pixel with zero colour counts as black too.
inline bool is_black(const QRgb pixel)
{
    return qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
}

}   // namespace test_renderregion

class TestRenderRegion
  : public QObject
{
    Q_OBJECT

  private slots:
    void reports_normalized_rectangles_in_image_pixels()
    {
        using namespace lanterrow::studio;
        using test_renderregion::drag;

        // A widget twice the size of its image.
        QWidget widget;
        widget.resize(100, 50);
        QLabel label;
        // The tracker is built while the widget is 100x50, before the resize to 200x100. The
        // expected values below rely on that order: two widget pixels make one image pixel.
        MouseCoordinatesTracker tracker(&widget, &label);
        widget.resize(200, 100);
        widget.show();

        RenderRegionHandler handler(&widget, tracker);
        QSignalSpy selections(&handler, &RenderRegionHandler::signal_rectangle_selection);
        QSignalSpy regions(&handler, &RenderRegionHandler::signal_render_region);

        // A QRect built from two points includes both corners. The drag from (20, 10) to (60, 40)
        // halves to (10, 5) and (30, 20), and the click at (50, 50) gives a rectangle one pixel
        // wide and high, not an empty one.
        const struct { QPoint m_from, m_to; QRect m_expected; } cases[] =
        {
            { QPoint(20, 10), QPoint(60, 40), QRect(QPoint(10, 5), QPoint(30, 20)) },
            { QPoint(60, 40), QPoint(20, 10), QRect(QPoint(10, 5), QPoint(30, 20)) },   // right to left, bottom to top
            { QPoint(-30, -8), QPoint(40, 30), QRect(QPoint(0, 0), QPoint(20, 15)) },   // starts off the image
            { QPoint(50, 50), QPoint(50, 50), QRect(QPoint(25, 25), QPoint(25, 25)) }   // a click: one pixel
        };
        for (const auto& c : cases)
        {
            drag(&widget, c.m_from, c.m_to);
            // Taking the record out leaves the spy empty again, which the count of zero at the end
            // of the test depends on.
            QCOMPARE(selections.takeLast().at(0).toRect(), c.m_expected);
        }
        QCOMPARE(regions.count(), 0);

        // With a modifier held no band shows, and the release uses the previous origin.
        QTest::mousePress(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 80));
        QVERIFY(!widget.findChild<QRubberBand*>()->isVisible());
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 80));
        // The origin (25, 25) comes from the click that ends the table, and (150, 80) halves to
        // (75, 40). Reordering the cases changes this expectation.
        QCOMPARE(selections.takeLast().at(0).toRect(), QRect(QPoint(25, 25), QPoint(75, 40)));

        handler.set_mode(RenderRegionHandler::RenderRegionMode);
        drag(&widget, QPoint(20, 10), QPoint(60, 40));
        QCOMPARE(regions.count(), 1);
        QCOMPARE(selections.count(), 0);
    }

    void rubber_band_sets_the_crop_window_and_the_next_render_covers_only_it()
    {
        using namespace lanterrow::studio;
        using namespace test_renderregion;

        studiotestutils::TestDialogs dialogs;
        MainWindow window;
        window.get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        window.slot_open_cornellbox_builtin_project();
        window.show();

        RenderTab* tab = window.get_render_tab();
        RenderWidget* widget = tab->get_render_widget();
        renderer::Frame& frame = *window.get_project_manager()->get_project()->get_frame();

        QToolButton* set_region = tool_button(tab, "Set Render Region");
        QTest::mouseClick(set_region, Qt::LeftButton);
        QVERIFY(set_region->isChecked());
        // Widget coordinates are later compared with the crop window unscaled, so the view must
        // show the frame at one widget pixel per frame pixel. With a width of 640, the region
        // spans columns 160 to 320.
        const QRect region(QPoint(widget->width() / 4, widget->height() / 4), QPoint(widget->width() / 2, widget->height() / 2));
        drag(widget, region.topLeft(), region.bottomRight());
        // One drag ends the selection mode, so the button pops back up by itself.
        QVERIFY(!set_region->isChecked());
        QVERIFY(frame.has_crop_window());
        QVERIFY(window.get_project_manager()->is_project_dirty());
        QCOMPARE(frame.get_crop_window().min, foundation::Vector2u(region.left(), region.top()));
        QCOMPARE(frame.get_crop_window().max, foundation::Vector2u(region.right(), region.bottom()));

        // Cleared first, so that colour found outside the region could only come from the render
        // that follows.
        window.slot_clear_frame();
        window.start_rendering(MainWindow::FinalRendering);
        QVERIFY(studiotestutils::wait_until([&window]() { return !window.get_rendering_manager()->is_rendering(); }));
        widget->grab().save(studiotestutils::output_path("render_region.png"));

        const QImage image = widget->capture();
        QVERIFY(!is_black(image.pixel(region.center())));
        // Samples sit two pixels beyond the edge: for columns 160 to 320, at 158 and 322.
        QVERIFY(is_black(image.pixel(region.left() - 2, region.center().y())));
        QVERIFY(is_black(image.pixel(region.right() + 2, region.center().y())));
        QVERIFY(is_black(image.pixel(region.center().x(), region.bottom() + 2)));

        // The clipboard gets the view's image.
        widget->setFocus();
        // This must precede the plain Ctrl+C, after which the clipboard would hold the image
        // anyway.
        QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QApplication::clipboard()->image() != image);
        QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
        // QImage equality also depends on the pixel format, which the clipboard may change.
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(image.format()), image);

        // Clearing a region is a change too; clearing none is not.
        window.get_project_manager()->clear_project_dirty_flag();
        QTest::mouseClick(tool_button(tab, "Clear Render Region"), Qt::LeftButton);
        QVERIFY(!frame.has_crop_window());
        QVERIFY(window.get_project_manager()->is_project_dirty());
        // Reset again, or the flag raised by the first click would hide what the second one does.
        window.get_project_manager()->clear_project_dirty_flag();
        QTest::mouseClick(tool_button(tab, "Clear Render Region"), Qt::LeftButton);
        QVERIFY(!window.get_project_manager()->is_project_dirty());
    }
};

STUDIO_TEST_CLASS(TestRenderRegion)

#include "test_renderregion.moc"
