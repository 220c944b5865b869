#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/windowbase.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"

#include "foundation/image/color.h"
#include "foundation/image/image.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;

namespace test_toolbars {

// The tool buttons of a toolbar, its overflow button excepted.
inline QList<QToolButton*> tool_buttons(const QToolBar* toolbar)
{
    // The search goes through all descendants, so buttons nested inside widgets placed on the
    // toolbar are returned as well as those made for actions.
    QList<QToolButton*> buttons;
    for (QToolButton* button : toolbar->findChildren<QToolButton*>())
    {
        // Qt's own overflow button is a QToolButton child of the toolbar too, and would otherwise
        // count as one of its tools.
        if (button->objectName() != "qt_toolbar_ext_button")
            buttons << button;
    }
    return buttons;
}

// Qt gives the overflow button this object name. The result can be null, and a button that is
// found can still be invisible, so callers test both.
inline QToolButton* overflow_button(const QToolBar* toolbar)
{
    return toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
}

// What a toolbar does not show, named by tooltip or object name.
inline QStringList hidden_items(const QToolBar* toolbar)
{
    // Visibility depends on the parents too: on a toolbar that is itself hidden, everything would
    // be listed. The result says something about overflow only while the toolbar is on screen.
    QStringList hidden;
    for (QAction* action : toolbar->actions())
    {
        // An action without a widget on this toolbar yields null and is passed over, not counted
        // as hidden.
        const QWidget* widget = toolbar->widgetForAction(action);
        if (widget != nullptr && !widget->isVisible())
            hidden << (action->isSeparator() ? QString("separator") : widget->toolTip() + widget->objectName());
    }
    return hidden;
}

// Compares the button's text, which is kept even when the button draws only its icon. The match is
// exact, the first one wins, and null means there is none.
inline QToolButton* button_with_text(const QToolBar* toolbar, const QString& text)
{
    for (QToolButton* button : tool_buttons(toolbar))
    {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

}   // namespace test_toolbars

using test_toolbars::button_with_text;
using test_toolbars::hidden_items;
using test_toolbars::overflow_button;
using test_toolbars::tool_buttons;

class TestToolbars
  : public QObject
{
    Q_OBJECT

  private:
    // Declared before the window so that it also outlives the window when members are destroyed in
    // reverse order.
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;

    // Finds a toolbar at any depth below the window, so one inside a tab or a dock is reached by
    // name alone. The name must exist: the assertion stops a debug build at a misspelt one.
    QToolBar* toolbar(const char* name) const
    {
        QToolBar* toolbar = m_window->findChild<QToolBar*>(name);
        Q_ASSERT(toolbar != nullptr);
        return toolbar;
    }

    // The window with the Cornell box at the given size, its docks as they first come.
    void show_cornell_box(const int width, const int height)
    {
        // The project is opened before the window is shown, so the first layout already includes
        // the render tab and its toolbars.
        m_window->slot_open_cornellbox_builtin_project();
        m_window->resize(width, height);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Lets pending layout events run; only then have the toolbars settled which items go into
        // the overflow.
        QCoreApplication::processEvents();
    }

  private slots:
    // Qt Test calls this before every test function, and again for each row of a data-driven one,
    // so no test sees a window that another has changed.
    void init()
    {
        // Geometry and state stored by an earlier window are removed before the new one is built,
        // so that tests of the first size and of the default docks do not depend on previous runs.
        QSettings settings(OrganizationName, ApplicationName);
        settings.remove("main_window_geometry");
        settings.remove("main_window_state");

        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
    }

    // Runs after each test, also after a failed one, so the window is closed the same way in both
    // cases.
    void cleanup()
    {
        // The answers are set before close(), which may ask questions; a real message box would
        // wait for a user and hold up the whole run.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // Every icon that a toolbar or a button loads is installed with its hover and
    // disabled forms.
    void every_icon_is_installed_with_its_forms()
    {
        const char* const names[] =
        {
            "project_new", "project_open", "project_save", "project_reload", "project_monitor",
            "rendering_start_interactive", "rendering_start_final", "rendering_pause_resume",
            "rendering_stop", "rendering_settings",
            "python_execute_all", "python_execute_selection", "python_clear_output",
            "rendertab_save_all_aovs", "rendertab_quicksave_all_aovs", "rendertab_set_render_region",
            "rendertab_clear_render_region", "rendertab_clear_frame", "rendertab_reset_zoom",
            "rendertab_toggle_pixel_inspector",
            "lightpathstab_save_light_paths", "lightpathstab_prev_light_path", "lightpathstab_next_light_path",
            "lightpathstab_toggle_backface_culling", "lightpathstab_synchronize_camera",
            "disney_texture", "disney_expression",
        };

        for (const char* name : names)
        {
            const QIcon icon = load_icons(name);
            QVERIFY2(!icon.isNull(), name);
            // Without a hover image of its own, an icon gives its normal pixmap for the active
            // mode. Equal images therefore mean that the hover form was not loaded.
            const QImage normal = icon.pixmap(18, QIcon::Normal).toImage();
            QVERIFY2(icon.pixmap(18, QIcon::Active).toImage() != normal, name);
            // The disabled form is checked as a file, because Qt makes a greyed pixmap from the
            // normal one when none is supplied; comparing pixmaps would not reveal that it is
            // missing.
            QVERIFY2(QFile::exists(make_app_path("icons/%1_disabled.png").arg(name)), name);
        }

        QVERIFY(!QIcon(make_app_path("icons/lanterrow.png")).isNull());
    }

    // Icon-only buttons whose tooltips name the action and its shortcut.
    void toolbar_buttons_show_icons_and_name_their_shortcuts()
    {
        show_cornell_box(1600, 1000);

        // The tooltips are listed in toolbar order. Where a shortcut is expected it stands in
        // brackets at the end, as in "Save Project (Ctrl+S)".
        const struct { const char* m_toolbar; QStringList m_tooltips; } toolbars[] =
        {
            { "main_toolbar",
              { "New Project (Ctrl+N)", "Open Project (Ctrl+O)", "Save Project (Ctrl+S)", "Reload Project (Ctrl+R)",
                "Toggle Project File Monitoring", "Start Interactive Rendering (F5)", "Start Final Rendering (F6)",
                "Pause/Resume Rendering (Ctrl+F5)", "Stop Rendering (Shift+F5)", "Rendering Settings (F7)" } },
            { "render_toolbar",
              { "Save Frame and AOVs...", "Quicksave Frame and AOVs", "Set Render Region (R)", "Clear Render Region (C)",
                "Clear Frame (X)", "Reset Zoom (*)", "Toggle Pixel Inspector (I)" } },
            { "python_console_toolbar",
              { "New Python Script", "Open Python Script", "Save Python Script", "Save Python Script As",
                "Execute Selected Code (Ctrl+Return)", "Execute All Code (Ctrl+Shift+Return)",
                "Clear Console Output (Ctrl+D)" } },
        };

        for (const auto& expected : toolbars)
        {
            QStringList tooltips;
            for (QAction* action : toolbar(expected.m_toolbar)->actions())
            {
                QToolButton* button = qobject_cast<QToolButton*>(toolbar(expected.m_toolbar)->widgetForAction(action));
                // Separators and embedded widgets such as labels are not tool buttons, so they are
                // left out of the comparison.
                if (button == nullptr)
                    continue;
                tooltips << button->toolTip();
                QVERIFY2(!button->icon().isNull(), qPrintable(button->toolTip()));
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            }
            // Comparing whole lists makes a missing, added or reordered button fail, not just a
            // changed text.
            QCOMPARE(tooltips, expected.m_tooltips);
        }
    }

    // Nothing in an overflow at 1600 pixels, also with the mouse coordinates shown (the
    // longest readout); kept as screenshots, with a button in its hover form.
    void toolbars_fit_at_1600_pixels()
    {
        show_cornell_box(1600, 1000);
        RenderWidget* render_widget = m_window->get_render_tab()->get_render_widget();
        // Coordinates count from 0, so the last pixel is at width - 1 and height - 1, where the
        // numbers have the most digits. The event is sent straight to the widget, so the result
        // does not depend on where the real pointer is.
        QMouseEvent move(
            QEvent::MouseMove, QPointF(render_widget->width() - 1, render_widget->height() - 1),
            Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(render_widget, &move);
        QCoreApplication::processEvents();
        // Makes sure the readout was filled; with an empty label the checks below would pass
        // without having tested the longest text.
        QVERIFY(!m_window->findChild<QLabel*>("info_label")->text().isEmpty());

        for (const char* name : { "main_toolbar", "render_toolbar", "pixel_readout_toolbar", "python_console_toolbar" })
        {
            // The inner brackets are needed: they build a QString first, to which the plain
            // character pointer can then be joined. Two character pointers cannot be added.
            QVERIFY2(hidden_items(toolbar(name)).isEmpty(), qPrintable(name + (": " + hidden_items(toolbar(name)).join(", "))));
            // The overflow button may exist without being shown, so either its absence or its
            // invisibility is accepted.
            QVERIFY2(overflow_button(toolbar(name)) == nullptr || !overflow_button(toolbar(name))->isVisible(), name);
        }

        m_window->grab().save(output_path("toolbars_1600.png"));
        m_window->get_render_tab()->grab().save(output_path("render_tab_1600.png"));

        // The button under the mouse shows its hover form.
        QWidget* start = toolbar("main_toolbar")->widgetForAction(toolbar("main_toolbar")->actions()[6]);
        // Taken before the pointer moves, as the picture that the hover form must differ from.
        const QImage before = start->grab().toImage();
        QTest::mouseMove(start, start->rect().center());
        // The enter event comes through the window system some time after the move, so the test
        // waits for it, up to 5000 milliseconds, before comparing pictures.
        QVERIFY(studiotestutils::wait_until([start]() { return start->underMouse(); }, 5000));
        QCoreApplication::processEvents();
        QVERIFY(start->grab().toImage() != before);
        toolbar("main_toolbar")->grab().save(output_path("main_toolbar_hover.png"));
    }

    // Supplies the rows for the test function of the same name without "_data"; each row runs with
    // its own init() and cleanup().
    void pixel_readouts_show_in_full_at_the_first_window_size_data()
    {
        QTest::addColumn<QSize>("size");

        // A default QSize is -1 x -1 and so not valid, which the test takes to mean that the
        // window keeps the size it opens with.
        QTest::newRow("first window") << QSize();
        QTest::newRow("first window on a 1024 x 768 screen") << QSize(1024, 740);
    }

    // The mouse coordinates and the four colour values of the pixel under the mouse show
    // in full, in that order and apart, in the window as it first opens (sized to the
    // screen when that is smaller): no overflow button hides them.
    void pixel_readouts_show_in_full_at_the_first_window_size()
    {
        QFETCH(QSize, size);

        m_window->slot_open_cornellbox_builtin_project();
        // A valid size replaces the window's own. Otherwise the initial size is pinned at 1280 x
        // 1024, so a change of that default shows up here and not as a puzzling layout failure.
        if (size.isValid())
            m_window->resize(size);
        else QCOMPARE(m_window->size(), QSize(1280, 1024));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();

        // The widest values: the far corner, a negative value and one above ten.
        RenderTab* tab = m_window->get_render_tab();
        RenderWidget* widget = tab->get_render_widget();
        renderer::Frame& frame = *m_window->get_project_manager()->get_project()->get_frame();
        // The frame is filled and handed to the widget before the mouse event, so the readout
        // triggered by that event finds these values.
        frame.image().clear(foundation::Color4f(0.517f, 12.25f, -1.0f, 1.0f));
        widget->blit_frame(frame);
        const QPoint corner(widget->width() - 1, widget->height() - 1);
        QMouseEvent move(QEvent::MouseMove, corner, widget->mapToGlobal(corner), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QCoreApplication::processEvents();

        const QRect tab_rect = tab->rect();
        // Holds where the previous label's text ends, not where its rectangle ends. Starting from
        // 0, the first label must begin at 6 or further right.
        int previous_end = 0;
        for (const char* name : { "info_label", "r_label", "g_label", "b_label", "a_label" })
        {
            const QLabel* label = tab->findChild<QLabel*>(name);
            QVERIFY2(label != nullptr && label->isVisible(), name);
            QVERIFY2(!label->text().isEmpty(), name);
            // The labels' own positions are relative to their parents; mapping them to the tab
            // gives all five the same origin, so they can be compared.
            const QRect rect(label->mapTo(tab, QPoint(0, 0)), label->size());
            // A label that is too narrow still returns its whole text, so only the measured width
            // of the text shows that part of it is cut off.
            const int text_width = label->fontMetrics().horizontalAdvance(label->text());
            // The two strings are put in by one call, so a percent sign in the label's text cannot
            // be taken for a later placeholder.
            const QString where =
                QString("%1 \"%2\" (%3 pixels) at %4 to %5 in a tab %6 pixels wide, after %7")
                    .arg(name, label->text()).arg(text_width).arg(rect.left()).arg(rect.right())
                    .arg(tab_rect.width()).arg(previous_end);
            QVERIFY2(tab_rect.contains(rect) && text_width <= rect.width(), qPrintable(where));
            // The 6 pixel gap also proves the order, since each label must start to the right of
            // the one before. A text from 10 that is 90 wide ends at 100, so the next label may
            // start at 106 but not at 105.
            QVERIFY2(rect.left() >= previous_end + 6, qPrintable(where));
            previous_end = rect.left() + text_width;
        }
        QToolBar* readouts = toolbar("pixel_readout_toolbar");
        QVERIFY2(hidden_items(readouts).isEmpty(), qPrintable(hidden_items(readouts).join(", ")));
        QVERIFY(overflow_button(readouts) == nullptr || !overflow_button(readouts)->isVisible());

        // The row name becomes part of a file name: "first window" gives
        // pixel_readouts_first_window.png.
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '_');
        m_window->grab().save(output_path(QString("pixel_readouts_%1.png").arg(tag)));
        // A second picture of only the top 80 pixels of the tab, where the readouts can be
        // inspected closely.
        tab->grab(QRect(0, 0, tab->width(), 80)).save(output_path(QString("pixel_readouts_%1_toolbars.png").arg(tag)));
    }

    // In a narrower window the render tab's overflow button shows what the toolbar hides.
    void render_toolbar_overflow_shows_what_it_hides()
    {
        show_cornell_box(1000, 800);

        QToolBar* render_toolbar = toolbar("render_toolbar");
        // Confirms that this width really makes the toolbar overflow; otherwise the rest would
        // test nothing.
        QVERIFY(!hidden_items(render_toolbar).isEmpty());
        QToolButton* overflow = overflow_button(render_toolbar);
        QVERIFY(overflow != nullptr && overflow->isVisible());

        // A menu of the hidden items would hold no widget; it is closed if it opens.
        bool popup_opened = false;
        QTimer::singleShot(500, [&popup_opened]()
        {
            if (QWidget* popup = QApplication::activePopupWidget())
            {
                popup_opened = true;
                popup->close();
            }
        });
        QTest::mouseClick(overflow, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!popup_opened);
        // After the click the toolbar itself must show every item, embedded widgets included.
        QVERIFY2(hidden_items(render_toolbar).isEmpty(), qPrintable(hidden_items(render_toolbar).join(", ")));
        m_window->get_render_tab()->grab().save(output_path("render_tab_overflow_open.png"));

        // The same button folds the toolbar again, after which some items must be hidden as
        // before.
        QTest::mouseClick(overflow, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!hidden_items(render_toolbar).isEmpty());
    }

    // The render tab's shortcuts belong to the tab, not to buttons the toolbar may hide.
    void render_tab_shortcuts_work_with_the_toolbar_hidden()
    {
        show_cornell_box(1600, 1000);
        // Qt runs a window's shortcuts only while that window is active, so the keys are held back
        // until it is.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        RenderTab* tab = m_window->get_render_tab();
        QToolBar* render_toolbar = toolbar("render_toolbar");
        // The buttons are looked up before the toolbar is hidden and serve below only to read the
        // checked state. Hiding does not delete them, so the pointers stay valid.
        QToolButton* set_region = button_with_text(render_toolbar, "Set Render Region");
        QToolButton* inspector = button_with_text(render_toolbar, "Toggle Pixel Inspector");
        QVERIFY(set_region != nullptr && inspector != nullptr);
        // Qt does not trigger a shortcut that belongs only to a hidden widget, so from here on the
        // keys work only if something still visible owns them.
        render_toolbar->hide();

        RenderWidget* widget = tab->get_render_widget();
        widget->setFocus();
        // A spy records only what is emitted after its construction, so all three are set up
        // before the first key.
        QSignalSpy clear_region(tab, &RenderTab::signal_clear_render_region);
        QSignalSpy clear_frame(tab, &RenderTab::signal_clear_frame);
        QSignalSpy reset_zoom(tab, &RenderTab::signal_reset_zoom);

        // R toggles: the first press checks the button, the second releases it.
        QTest::keyClick(widget, Qt::Key_R);
        QVERIFY(set_region->isChecked());
        QTest::keyClick(widget, Qt::Key_R);
        QVERIFY(!set_region->isChecked());
        QTest::keyClick(widget, Qt::Key_I);
        QVERIFY(inspector->isChecked());
        QTest::keyClick(widget, Qt::Key_C);
        QTest::keyClick(widget, Qt::Key_X);
        QTest::keyClick(widget, Qt::Key_Asterisk);
        // Exactly one signal per key: none would mean a dead shortcut, two that the key is handled
        // twice.
        QCOMPARE(clear_region.count(), 1);
        QCOMPARE(clear_frame.count(), 1);
        QCOMPARE(reset_zoom.count(), 1);
    }

    // Tool windows opened from a main window in the screen's lower right corner open over
    // it and within the screen, whatever their size.
    void tool_windows_open_over_their_main_window_and_inside_the_screen()
    {
        // With a stored geometry a window could reopen at its old place; removing the entries
        // makes each one choose its position afresh.
        QSettings settings(OrganizationName, ApplicationName);
        for (const char* name : { "test_window", "benchmark_window", "application_settings_window", "about_window",
                                  "rendering_settings_window", "false_colors_window" })
            settings.remove(QString(name) + "_geometry");

        m_window->slot_open_cornellbox_builtin_project();
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        m_window->resize(1000, 520);
        // QRect::right() is the last column inside, hence the + 1. On an area 1920 wide starting
        // at 0, right() is 1919 and the window 1000 wide goes to x = 920, flush with the edge.
        m_window->move(screen.right() + 1 - m_window->width(), screen.bottom() + 1 - m_window->height());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(screen.contains(m_window->frameGeometry()));

        for (const char* action : { "action_debug_tests", "action_debug_benchmarks", "action_tools_settings",
                                    "action_help_about", "action_rendering_rendering_settings",
                                    "action_diagnostics_false_colors" })
        {
            m_window->findChild<QAction*>(action)->trigger();
            QWidget* window = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
            {
                // The window is recognised by being visible, of the common base class and a child
                // of this main window. As each pass closes its window, only the newly opened one
                // should match.
                if (widget->isVisible() && qobject_cast<WindowBase*>(widget) != nullptr && widget->parentWidget() == m_window.get())
                    window = widget;
            }
            QVERIFY2(window != nullptr, action);
            QVERIFY(QTest::qWaitForWindowExposed(window));

            // The frame is included, so a title bar or border outside the screen fails as well.
            const QRect geometry = window->frameGeometry();
            const QString where =
                QString("%1 at %2, %3, %4 x %5").arg(action)
                    .arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
            QVERIFY2(screen.contains(geometry), qPrintable(where));
            QVERIFY2(geometry.intersects(m_window->frameGeometry()), qPrintable(where));
            // Closed before the next action, so that the next search does not find this window
            // again.
            window->close();
        }
    }
};

STUDIO_TEST_CLASS(TestToolbars)

#include "test_toolbars.moc"
