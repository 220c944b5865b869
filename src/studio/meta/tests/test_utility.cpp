#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/mousecoordinatestracker.h"
#include "studio/utility/scrollareapanhandler.h"
#include "studio/utility/widgetzoomhandler.h"
#include "studio/utility/windowbase.h"

#include "renderer/utility/paramarray.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QObject>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include <string>

using namespace lanterrow::studio;

class TestUtility
  : public QObject
{
    Q_OBJECT

  private slots:
    void project_files_filter()
    {
        // The argument acts as a set of bits: 0 leaves only the entry for all files, 4 adds the
        // packed one, and 7 gives both kinds plus a combined entry in front.
        QCOMPARE(get_project_files_filter(0), QString("All Files (*.*)"));
        QCOMPARE(
            get_project_files_filter(7),
            QString("Project Files (*.lanterrow *.lanterrowz);;Plain Project Files (*.lanterrow);;"
                    "Packed Project Files (*.lanterrowz);;All Files (*.*)"));
        QCOMPARE(get_project_files_filter(4), QString("Packed Project Files (*.lanterrowz);;All Files (*.*)"));
    }

    void combine_paths_does_not_double_the_separator()
    {
        QCOMPARE(combine_paths("/a/b/", "c.txt"), QString("/a/b/c.txt"));
        QCOMPARE(combine_paths("/a/b", "c.txt"), QString("/a/b/c.txt"));
    }

    void find_sorted_position_is_the_upper_bound()
    {
        QTreeWidget tree;
        // In an empty tree the only position is 0.
        QCOMPARE(find_sorted_position(&tree, "B"), 0);

        for (const char* text : { "A", "B", "B", "C" })
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList(text)));

        // With A, B, B, C a new B goes behind its equals, at 3. "0" sorts before A and gets 0; D
        // goes past the last item, at 4, which is the item count.
        QCOMPARE(find_sorted_position(&tree, "B"), 3);
        QCOMPARE(find_sorted_position(&tree, "0"), 0);
        QCOMPARE(find_sorted_position(&tree, "D"), 4);
    }

    void move_to_sorted_position_keeps_the_selection()
    {
        QTreeWidget tree;
        QTreeWidgetItem* parent = new QTreeWidgetItem(QStringList("parent"));
        tree.addTopLevelItem(parent);
        for (const char* text : { "A", "C", "E" })
            parent->addChild(new QTreeWidgetItem(QStringList(text)));

        // Renaming A to D leaves D, C, E. Moving it gives C, D, E, so the item ends at index 1.
        QTreeWidgetItem* item = parent->child(0);
        // Taking an item out of a tree normally drops its selection, so the move has to restore
        // it.
        item->setSelected(true);
        item->setText(0, "D");
        move_to_sorted_position(item);

        QCOMPARE(parent->indexOfChild(item), 1);
        QVERIFY(item->isSelected());
    }

    // The file dialogs remember the directory and the filter under their key; a
    // cancelled dialog writes the filter but keeps the directory.
    void file_dialogs_remember_directory_and_filter()
    {
        studiotestutils::TestDialogs dialogs;
        renderer::ParamArray settings;

        dialogs.m_filter_answer = "Plain Project Files (*.lanterrow)";
        // Only one answer is queued. The open dialog further down finds none left, which stands
        // for a cancelled dialog.
        dialogs.m_file_answers.push_back(QStringList("/tmp/x/scene"));
        const QString saved =
            get_save_filename(nullptr, "Save As...", get_project_files_filter(2), settings, "ui.file_dialog.projects");

        // The name was given without a suffix, so the one extension of the chosen filter is added.
        QCOMPARE(saved, QString("/tmp/x/scene.lanterrow"));
        // Nothing was stored under the key yet, so the first dialog gets an empty directory.
        QCOMPARE(dialogs.m_file_dialogs.back().m_directory, QString());
        QCOMPARE(
            QString::fromStdString(settings.get_path_optional<std::string>("ui.file_dialog.projects.last_directory")),
            QString("/tmp/x"));

        const QString opened =
            get_open_filename(nullptr, "Open...", get_project_files_filter(7), settings, "ui.file_dialog.projects");

        QVERIFY(opened.isEmpty());
        // Both calls use the same key, so the open dialog starts where the file was saved.
        QCOMPARE(dialogs.m_file_dialogs.back().m_directory, QString("/tmp/x"));
        QCOMPARE(
            QString::fromStdString(settings.get_path_optional<std::string>("ui.file_dialog.projects.selected_filter")),
            QString("Plain Project Files (*.lanterrow)"));
    }

    void save_filename_keeps_a_suffix_and_ignores_filters_of_two_extensions()
    {
        studiotestutils::TestDialogs dialogs;
        renderer::ParamArray settings;

        dialogs.m_filter_answer = "Plain Project Files (*.lanterrow)";
        dialogs.m_file_answers.push_back(QStringList("/tmp/x/scene.xml"));
        // The file already has a suffix, so .xml stays although the filter names another one.
        QCOMPARE(get_save_filename(nullptr, "", "", settings, "k"), QString("/tmp/x/scene.xml"));

        dialogs.m_filter_answer = "Project Files (*.lanterrow *.lanterrowz)";
        dialogs.m_file_answers.push_back(QStringList("/tmp/x/scene"));
        // A filter with two extensions does not tell which to add, so the name stays bare.
        QCOMPARE(get_save_filename(nullptr, "", "", settings, "k"), QString("/tmp/x/scene"));
    }

    void window_base_restores_the_geometry_saved_at_close()
    {
        {
            // The inner scope destroys the settings object, which writes the removal out, before a
            // window uses the same entry.
            QSettings settings(OrganizationName, ApplicationName);
            settings.remove("test_window_base_geometry");
        }

        WindowBase first(nullptr, "test_window_base");
        first.setGeometry(QRect(100, 120, 321, 234));
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.close();

        // The same name leads to the same settings entry, which is how the second window finds
        // what the first one stored.
        WindowBase second(nullptr, "test_window_base");
        // A clearly different size first, so that 321 x 234 can only come from load_settings().
        second.resize(50, 50);
        second.load_settings();
        QCOMPARE(second.size(), QSize(321, 234));
    }

    void zoom_follows_keys_and_stays_within_its_limits()
    {
        QScrollArea scroll_area;
        QWidget* wrapper = new QWidget();
        QGridLayout* layout = new QGridLayout(wrapper);
        // Makes the wrapper follow the size of its content, so the scroll area sees every zoom
        // step.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        QWidget* content = new QWidget();
        content->setFixedSize(100, 50);
        layout->addWidget(content);
        scroll_area.setWidget(wrapper);
        scroll_area.resize(200, 200);
        scroll_area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll_area));

        WidgetZoomHandler zoom_handler(&scroll_area, content);

        QTest::keyClick(&scroll_area, Qt::Key_Plus);
        // One step is a factor of 1.25: 100 becomes 125, and 50 becomes 62.5, cut to 62.
        QCOMPARE(content->size(), QSize(125, 62));
        // The equal key must leave the size alone, although it shares a key with plus on many
        // keyboards.
        QTest::keyClick(&scroll_area, Qt::Key_Equal);
        QCOMPARE(content->size(), QSize(125, 62));
        QTest::keyClick(&scroll_area, Qt::Key_Minus);
        // The size is worked out from the original one: dividing the cut height of 62 by 1.25
        // would give 49.6 and not return to 50.
        QCOMPARE(content->size(), QSize(100, 50));

        // Forty unchecked steps would shrink a height of 50 to less than a hundredth of a pixel;
        // the limit keeps it at 1.
        for (int i = 0; i < 40; ++i)
            zoom_handler.zoom_out();
        QCOMPARE(content->height(), 1);

        zoom_handler.reset_zoom();
        QCOMPARE(content->size(), QSize(100, 50));
        QCOMPARE(zoom_handler.save_state().m_scale_factor, 1.0);
    }

    void shift_drag_pans_and_the_tracker_names_the_pixel()
    {
        QScrollArea scroll_area;
        QWidget* content = new QWidget();
        content->setFixedSize(1000, 1000);
        scroll_area.setWidget(content);
        scroll_area.resize(200, 200);
        scroll_area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll_area));

        ScrollAreaPanHandler pan_handler(&scroll_area);
        QTest::mousePress(&scroll_area, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
        // Shift is needed only at the press: this move carries the left button and no modifier,
        // and still pans.
        QMouseEvent move(QEvent::MouseMove, QPoint(60, 70), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&scroll_area, &move);
        QTest::mouseRelease(&scroll_area, Qt::LeftButton, Qt::NoModifier, QPoint(60, 70));
        // The content follows the pointer. Dragging from (100, 100) to (60, 70) scrolls 40 to the
        // right and 30 down.
        QCOMPARE(scroll_area.horizontalScrollBar()->value(), 40);
        QCOMPARE(scroll_area.verticalScrollBar()->value(), 30);

        // As the render widget: without tracking, Qt delivers no move without buttons.
        content->setMouseTracking(true);
        QLabel label;
        MouseCoordinatesTracker tracker(content, &label);
        QMouseEvent hover(QEvent::MouseMove, QPoint(250, 500), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(content, &hover);
        // NDC is the position divided by the widget's size: 250 / 1000 is 0.25 and 500 / 1000 is
        // 0.5.
        QCOMPARE(label.text(), QString("Pixel:  250,  500 - NDC: 0.25000, 0.50000"));
    }
};

STUDIO_TEST_CLASS(TestUtility)

#include "test_utility.moc"
