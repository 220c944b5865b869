/*
 * Checks what the render view tells about the pixel under the mouse: the four colour labels, the
 * spacing of the toolbar's texts and the pixel inspector's tool tip. init() opens the Cornell box
 * in a fresh window. The label tests fill the frame's image with one colour and blit it into the
 * widget instead of rendering, so the expected texts are known exactly; the inspector test runs a
 * real render. Mouse moves are sent straight to the widget, so its labels can be read as soon as
 * the helper returns.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QString>
#include <QToolButton>
#include <QToolTip>
#include <QVector>
#include <QtTest>

#include <memory>

namespace test_pixeltools {

// Compares the whole text and returns the first match, or null when no button bears it.
inline QToolButton* tool_button(QWidget* parent, const QString& text)
{
    for (QToolButton* button : parent->findChildren<QToolButton*>())
    {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The texts come in the order red, green, blue, alpha, which the expected lists follow. The four
// labels must exist, as the lookup is dereferenced unchecked.
inline QStringList labels(lanterrow::studio::RenderTab* tab)
{
    QStringList texts;
    for (const char* name : { "r_label", "g_label", "b_label", "a_label" })
        texts << tab->findChild<QLabel*>(name)->text();
    return texts;
}

// sendEvent() runs the handler before it returns. The point may lie outside the widget, as (-20,
// 10) does, which lets a test leave the image without moving the real cursor.
inline void send_move(QWidget* widget, const QPoint& point)
{
    QMouseEvent event(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}   // namespace test_pixeltools

class TestPixelTools
  : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<studiotestutils::TestDialogs>       m_dialogs;
    std::unique_ptr<lanterrow::studio::MainWindow>      m_window;

  private slots:
    void init()
    {
        m_dialogs.reset(new studiotestutils::TestDialogs());
        m_window.reset(new lanterrow::studio::MainWindow());
        // Few samples keep the one real render short. The value is set before the project is
        // opened and a render started.
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        m_window->slot_open_cornellbox_builtin_project();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        m_dialogs.reset();
    }

    void colour_labels_show_the_rendered_values_and_empty_off_the_image()
    {
        using namespace test_pixeltools;

        lanterrow::studio::RenderTab* tab = m_window->get_render_tab();
        lanterrow::studio::RenderWidget* widget = tab->get_render_widget();

        // Before any tile arrived there is nothing to read.
        send_move(widget, QPoint(10, 10));
        QCOMPARE(labels(tab), QStringList({ "", "", "", "" }));

        renderer::Frame& frame = *m_window->get_project_manager()->get_project()->get_frame();
        // With one colour in each pixel the position read does not matter. 12.25 and -1 lie
        // outside 0 to 1 and must appear as they are, not clamped.
        frame.image().clear(foundation::Color4f(0.5f, 12.25f, -1.0f, 1.0f));
        widget->blit_frame(frame);

        send_move(widget, QPoint(10, 10));
        QCOMPARE(labels(tab), QStringList({ "0.500", "12.250", "-1.000", "1.000" }));

        send_move(widget, QPoint(-20, 10));
        QCOMPARE(labels(tab), QStringList({ "", "", "", "" }));

        // Fills the labels again, so that the leave event below has something to empty.
        send_move(widget, QPoint(10, 10));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
        QCOMPARE(labels(tab), QStringList({ "", "", "", "" }));
    }

    // The mouse coordinates end where the red value begins; each text keeps room from the
    // next, so that "NDC: ..., 0.24219" and "0.517" read as two numbers.
    void coordinates_and_colour_values_stand_apart_in_the_toolbar()
    {
        using namespace test_pixeltools;

        // A wide window leaves the toolbar room for its five fields, which must be visible for
        // their distances to mean anything.
        m_window->resize(1800, 900);
        lanterrow::studio::RenderTab* tab = m_window->get_render_tab();
        lanterrow::studio::RenderWidget* widget = tab->get_render_widget();
        renderer::Frame& frame = *m_window->get_project_manager()->get_project()->get_frame();
        frame.image().clear(foundation::Color4f(0.517f, 12.25f, -1.0f, 1.0f));
        widget->blit_frame(frame);

        // Half the width and a quarter of the height give the NDC values 0.50000 and 0.25 looked
        // for below.
        const QPoint point(widget->width() / 2, widget->height() / 4);
        QCursor::setPos(widget->mapToGlobal(point));
        send_move(widget, point);
        QCoreApplication::processEvents();

        QStringList names({ "info_label", "r_label", "g_label", "b_label", "a_label" });
        QVector<QLabel*> fields;
        for (const QString& name : names)
            fields << tab->findChild<QLabel*>(name);
        QVERIFY(fields[0]->text().contains("NDC: 0.50000, 0.25"));
        QCOMPARE(fields[1]->text(), QString("0.517"));

        for (int i = 0; i + 1 < fields.size(); ++i)
        {
            QVERIFY2(fields[i]->isVisible() && fields[i + 1]->isVisible(), qPrintable(names[i]));
            // Measures where the text ends, not the label, which may be wider than its text. Both
            // positions are mapped to the tab so that they share an origin: a text ending at 300
            // passes with the next field at 306 and fails at 305.
            const int text_end = fields[i]->mapTo(tab, QPoint(fields[i]->fontMetrics().horizontalAdvance(fields[i]->text()), 0)).x();
            const int next_start = fields[i + 1]->mapTo(tab, QPoint(0, 0)).x();
            QVERIFY2(
                next_start - text_end >= 6,
                qPrintable(QString("%1 ends at %2, %3 begins at %4").arg(names[i]).arg(text_end).arg(names[i + 1]).arg(next_start)));
        }

        tab->findChild<QWidget*>("pixel_readout_toolbar")->grab().save(studiotestutils::output_path("render_toolbar_pixel_values.png"));
    }

    void pixel_inspector_shows_the_pixel_under_the_cursor_over_the_cornell_box()
    {
        using namespace test_pixeltools;

        m_window->start_rendering(lanterrow::studio::MainWindow::FinalRendering);
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        lanterrow::studio::RenderTab* tab = m_window->get_render_tab();
        lanterrow::studio::RenderWidget* widget = tab->get_render_widget();
        QToolButton* inspector = tool_button(tab, "Toggle Pixel Inspector");
        QVERIFY(inspector != nullptr && inspector->isCheckable());

        // Off the render widget: no tool tip.
        QCursor::setPos(m_window->mapToGlobal(QPoint(2, 2)));
        QTest::mouseClick(inspector, Qt::LeftButton);
        QVERIFY(inspector->isChecked());
        QVERIFY(QToolTip::text().isEmpty());

        const QPoint point(widget->width() / 2, widget->height() / 3);
        // The real cursor is moved as well as the event sent, so that the cursor's position and
        // the event agree.
        QCursor::setPos(widget->mapToGlobal(point));
        send_move(widget, point);
        const QString text = QToolTip::text();
        // The pixel coordinates equal the widget's own, so one widget pixel stands for one image
        // pixel here.
        QVERIFY2(text.startsWith(QString("Pixel:\n  X: %1\n  Y: %2\n\nNDC:\n  X: ").arg(point.x()).arg(point.y())), qPrintable(text));
        QVERIFY(text.contains("\n\nColor:\n  R: "));
        QVERIFY(text.endsWith("A: 1.000"));
        QVERIFY(QToolTip::isVisible());

        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(studiotestutils::output_path("pixel_inspector_cornell_box.png"));

        QTest::mouseClick(inspector, Qt::LeftButton);
        // Qt hides a tool tip after a short delay, so its disappearance is polled for.
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

STUDIO_TEST_CLASS(TestPixelTools)

#include "test_pixeltools.moc"
