/*
 * Works the search path window through its buttons and in-place editors and compares its rows with
 * the explicit paths held by the project. The first test goes the user's way: it opens the window
 * from the project item's menu, adds and reorders paths, accepts them, then saves and reopens the
 * project. The second builds the window on bare managers and cancels, and the project must keep
 * its paths. Where the environment supplies a path, it takes row 0, which is left out of the
 * comparison.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/project/searchpathswindow.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/statusbar.h"

#include "renderer/modeling/project/project.h"

#include "foundation/utility/searchpaths.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace test_searchpathswindow {

// Paths from the environment are not among these, so rows that show them are compared from the
// next row on.
inline QStringList explicit_paths(const renderer::Project& project)
{
    QStringList paths;
    for (std::size_t i = 0; i < project.search_paths().get_explicit_path_count(); ++i)
        paths << QString::fromUtf8(project.search_paths().get_explicit_path(i));
    return paths;
}

inline QStringList rows(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Adds a row through the Add button and types its text into the in-place editor.
inline void add_path(QWidget* window, const QString& text, const Qt::Key end_key)
{
    QTest::mouseClick(window->findChild<QPushButton*>("pushbutton_add"), Qt::LeftButton);
    QListWidget* list = window->findChild<QListWidget*>("listwidget_paths");
    // The editor is a child of the list only while a row is being edited, so finding it also shows
    // that Add has started an edit.
    QLineEdit* editor = list->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, end_key);

    // The delegate commits and closes the editor from the event loop.
    QCoreApplication::processEvents();
    // processEvents() may leave deferred deletions pending. Without this the next call could find
    // the old editor instead of its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}   // namespace test_searchpathswindow

// The tests share no members: each builds its own dialogs, project and window.
class TestSearchPathsWindow
  : public QObject
{
    Q_OBJECT

  private slots:
    void paths_added_and_moved_up_are_saved_in_that_order()
    {
        using namespace test_searchpathswindow;
        using lanterrow::studio::SearchPathsWindow;

        // Set before the project is opened, so that its search paths take it in, and removed right
        // after so that other tests do not see it.
        qputenv("LANTERROW_SEARCHPATH", "/env/first");
        studiotestutils::TestDialogs dialogs;
        lanterrow::studio::MainWindow main_window;
        main_window.slot_open_cornellbox_builtin_project();
        qunsetenv("LANTERROW_SEARCHPATH");
        main_window.show();
        renderer::Project& project = *main_window.get_project_manager()->get_project();
        const QStringList initial = explicit_paths(project);

        // The project item's context menu opens the window.
        QTreeWidget* tree = main_window.findChild<QTreeWidget*>("treewidget_project_explorer_scene");
        if (tree == nullptr)
            tree = main_window.findChildren<QTreeWidget*>().front();
        // Gives null if the first top-level item is not one of the studio's own, which the next
        // check catches.
        lanterrow::studio::ItemBase* project_item = dynamic_cast<lanterrow::studio::ItemBase*>(tree->topLevelItem(0));
        QVERIFY(project_item != nullptr);
        // The caller owns the menu; the unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(project_item->get_single_item_context_menu());
        QCOMPARE(menu->actions().front()->text(), QString("Edit Search Paths..."));
        menu->actions().front()->trigger();
        // Looked up below the tree because the window is created as its child.
        SearchPathsWindow* window = tree->findChild<SearchPathsWindow*>();
        QVERIFY(window != nullptr && window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QListWidget* list = window->findChild<QListWidget*>("listwidget_paths");
        QCOMPARE(list->item(0)->text(), QString("/env/first"));
        QVERIFY(!(list->item(0)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(rows(list).mid(1), initial);

        // An addition cancelled or left empty disappears.
        add_path(window, "/cancelled", Qt::Key_Escape);
        add_path(window, "", Qt::Key_Return);
        QCOMPARE(rows(list).mid(1), initial);

        add_path(window, "/textures", Qt::Key_Return);
        add_path(window, "/meshes", Qt::Key_Return);
        QCOMPARE(rows(list).mid(1), initial + QStringList({ "/textures", "/meshes" }));

        QPushButton* move_up = window->findChild<QPushButton*>("pushbutton_moveup");
        list->setCurrentRow(list->count() - 1);
        QVERIFY(move_up->isEnabled());
        QTest::mouseClick(move_up, Qt::LeftButton);
        // The selection moves with the row, so further clicks would carry the same path on
        // upwards.
        QCOMPARE(list->currentRow(), list->count() - 2);

        // The first explicit path never moves above the environment paths.
        list->setCurrentRow(1);
        QVERIFY(!move_up->isEnabled());

        // Edits stay in the window until OK: the title has no mark yet, and the project changes
        // only with the click below.
        QVERIFY(!main_window.windowTitle().startsWith("* "));
        QTest::mouseClick(window->findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(explicit_paths(project), initial + QStringList({ "/meshes", "/textures" }));
        QVERIFY(main_window.windowTitle().startsWith("* "));

        // Saved and reopened, the order stands.
        const QString path = QDir(studiotestutils::output_path("")).absoluteFilePath("search_paths.lanterrow");
        QVERIFY(main_window.save_project(path));
        QVERIFY(main_window.open_project(path));
        // Asks the manager again, since opening the file replaces the project that the earlier
        // reference names.
        QCOMPARE(explicit_paths(*main_window.get_project_manager()->get_project()), initial + QStringList({ "/meshes", "/textures" }));
    }

    void cancel_discards_the_edits()
    {
        using namespace test_searchpathswindow;

        studiotestutils::TestDialogs dialogs;
        lanterrow::studio::ProjectManager project_manager;
        QVERIFY(project_manager.load_builtin_project("cornell_box"));
        renderer::Project& project = *project_manager.get_project();
        // Added before the window is built, so the window lists it as an existing row.
        project.search_paths().push_back_explicit_path("/kept");

        lanterrow::studio::StatusBar status_bar;
        lanterrow::studio::RenderingManager rendering_manager(status_bar);
        lanterrow::studio::SearchPathsWindow window(project, project_manager, rendering_manager);
        window.show();
        QListWidget* list = window.findChild<QListWidget*>("listwidget_paths");
        add_path(&window, "/dropped", Qt::Key_Return);
        QVERIFY(rows(list).contains("/dropped"));

        // An existing row whose edit is cancelled stays.
        list->setCurrentRow(list->count() - 2);
        // "/dropped" was added last, so "/kept" is the row before it, at count - 2.
        list->editItem(list->currentItem());
        QTest::keyClick(list->findChild<QLineEdit*>(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(rows(list).contains("/kept"));
        // Escape must end the edit alone and not close the window too.
        QVERIFY(window.isVisible());

        // Made after the edits, so it shows that cancelling itself reports no change.
        QSignalSpy modified(&window, &lanterrow::studio::SearchPathsWindow::signal_paths_modified);
        QTest::mouseClick(window.findChild<QDialogButtonBox*>("buttonbox")->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(modified.count(), 0);
        QCOMPARE(explicit_paths(project).back(), QString("/kept"));
        // Cancel also puts the window's own list back to what the project holds, so the discarded
        // row is gone from it.
        QVERIFY(!rows(list).contains("/dropped"));
        QCOMPARE(window.findChild<QLineEdit*>("lineedit_root_path")->property("isSet").toBool(),
                 project.search_paths().has_root_path());
    }
};

STUDIO_TEST_CLASS(TestSearchPathsWindow)

#include "test_searchpathswindow.moc"
