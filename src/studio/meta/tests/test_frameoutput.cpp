/*
 * Covers how a rendered frame leaves the main window: shading overrides, quick saves and named
 * saves. Each test opens the built-in Cornell box in a new main window, and most then save it into
 * an emptied directory with a depth AOV added, so that a save has two images to write. File
 * dialogs are answered from a queue, and message boxes are recorded for the checks. The results
 * are read back from disk, including the files that must not be there.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/geometricaovs.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace test_frameoutput {

// Compares the full text and returns the first match, or null if no button below the parent has
// it.
inline QToolButton* tool_button(QWidget* parent, const QString& text)
{
    for (QToolButton* button : parent->findChildren<QToolButton*>())
    {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The channels must be exactly equal: (90, 90, 90) is grey, (90, 90, 91) is not. Black counts as
// grey too.
inline bool is_grey(const QRgb pixel)
{
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
}

}   // namespace test_frameoutput

class TestFrameOutput
  : public QObject
{
    Q_OBJECT

  private:
    // Declared before the window, so it is also destroyed after it, in the same order as in
    // cleanup().
    std::unique_ptr<studiotestutils::TestDialogs>       m_dialogs;
    std::unique_ptr<lanterrow::studio::MainWindow>      m_window;

    // Looks the action up by object name; null means that the menu does not have it.
    QAction* action(const char* name) const
    {
        return m_window->findChild<QAction*>(name);
    }

    // Looked up on each call because the tests open several projects in one window; a reference
    // kept from before an open would be stale.
    renderer::Project& project() const
    {
        return *m_window->get_project_manager()->get_project();
    }

    // A fresh directory below the test outputs.
    static QString fresh_directory(const QString& name)
    {
        QDir directory(QDir(studiotestutils::output_path("")).absoluteFilePath(name));
        // Emptied first because quick saves are numbered by what is already in the folder, so old
        // files would shift the names.
        directory.removeRecursively();
        QDir().mkpath(directory.path());
        return directory.path();
    }

    // The Cornell box saved into the directory with a depth AOV in its frame, reopened.
    void open_cornell_box_with_an_aov(const QString& directory)
    {
        m_window->slot_open_cornellbox_builtin_project();
        project().get_frame()->aovs().insert(renderer::DepthAOVFactory().create(renderer::ParamArray()));
        const QString path = directory + "/cornell_box.lanterrow";
        // Saving gives the built-in project a place on disk, and its quicksaves folder belongs
        // beside that file.
        QVERIFY(m_window->save_project(path));
        QVERIFY(m_window->open_project(path));
        // The reopened project still has its AOV, so later tests can expect a depth file with each
        // save.
        QCOMPARE(project().get_frame()->aovs().size(), std::size_t(1));
    }

  private slots:
    void init()
    {
        m_dialogs.reset(new studiotestutils::TestDialogs());
        m_window.reset(new lanterrow::studio::MainWindow());
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
    }

    void cleanup()
    {
        // The window goes first, while the scripted dialogs are still in place.
        m_window.reset();
        m_dialogs.reset();
    }

    void override_shading_menu_offers_every_mode_and_follows_the_project()
    {
        QAction* no_override = action("action_diagnostics_override_shading_no_override");
        QAction* coverage = action("action_diagnostics_override_shading_coverage");
        QAction* depth = action("action_diagnostics_override_shading_depth");
        QVERIFY(coverage != nullptr && depth != nullptr);
        // The shortcuts run from 1 for coverage to 9 for the shading normal; a mode such as depth
        // is in the menu without one.
        QCOMPARE(coverage->shortcut(), QKeySequence("Ctrl+Shift+1"));
        QCOMPARE(action("action_diagnostics_override_shading_shading_normal")->shortcut(), QKeySequence("Ctrl+Shift+9"));
        QVERIFY(depth->shortcut().isEmpty());
        QCOMPARE(depth->text(), QString("Depth"));
        QVERIFY(action("action_diagnostics_override_shading_ray_spread") != nullptr);
        // In an exclusive group, checking one mode unchecks the others, so "no override" has to be
        // a member as well.
        QVERIFY(no_override->actionGroup() == depth->actionGroup() && depth->actionGroup()->isExclusive());

        // A project whose interactive configuration overrides shading without a mode.
        const QString directory = fresh_directory("override_shading");
        m_window->slot_open_cornellbox_builtin_project();
        // The two pushes create an override_shading section that names no mode. The menu is
        // expected to fall back to coverage.
        project().configurations().get_by_name("interactive")->get_parameters()
            .push("shading_engine").push("override_shading");
        const QString path = directory + "/override.lanterrow";
        QVERIFY(m_window->save_project(path));
        QVERIFY(m_window->open_project(path));
        QVERIFY(coverage->isChecked());

        // Opening a project without an override must clear the choice left by the previous one.
        m_window->slot_open_cornellbox_builtin_project();
        QVERIFY(no_override->isChecked());
    }

    void depth_override_render_and_three_quick_saves()
    {
        using namespace test_frameoutput;

        const QString directory = fresh_directory("quicksave_project");
        open_cornell_box_with_an_aov(directory);

        // The mode is chosen before the render starts, so the whole frame is shaded with it.
        action("action_diagnostics_override_shading_depth")->trigger();
        m_window->start_rendering(lanterrow::studio::MainWindow::FinalRendering);
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        // Depth shading is grey where the plain render shows the red and green walls.
        lanterrow::studio::RenderWidget* widget = m_window->get_render_tab()->get_render_widget();
        widget->grab().save(studiotestutils::output_path("render_override_depth.png"));
        const QImage image = widget->capture();
        // The samples lie at one tenth and nine tenths of the width, where the side walls are:
        // columns 51 and 460 for a width of 512. Multiplying by 9 before dividing matters, as 9 /
        // 10 is 0 in integers.
        QVERIFY(is_grey(image.pixel(image.width() / 10, image.height() / 2)));
        QVERIFY(is_grey(image.pixel(image.width() * 9 / 10, image.height() / 2)));
        // Rules out an all-black image, which would pass both grey checks.
        QVERIFY(qRed(image.pixel(image.width() / 2, image.height() / 2)) > 0);

        QToolButton* quicksave = tool_button(m_window->get_render_tab(), "Quicksave Frame and AOVs");
        QVERIFY(quicksave != nullptr);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(quicksave, Qt::LeftButton);

        QDir quicksaves(directory + "/quicksaves");
        // Three clicks leave numbered pairs 0001 to 0003 and a single unnumbered pair, eight files
        // in all. In name order the dot sorts before the digits, and ".depth" before ".exr", which
        // fixes the order of this list.
        QCOMPARE(
            quicksaves.entryList(QStringList("*.exr"), QDir::Files, QDir::Name),
            QStringList({ "quicksave.depth.exr", "quicksave.exr",
                          "quicksave0001.depth.exr", "quicksave0001.exr",
                          "quicksave0002.depth.exr", "quicksave0002.exr",
                          "quicksave0003.depth.exr", "quicksave0003.exr" }));
        QVERIFY(m_dialogs->m_message_boxes.isEmpty());
    }

    // With all four-digit numbers taken, the quick save has to give up as a whole: it reuses no
    // number, writes no unnumbered image and does not go on to five digits.
    void quick_save_never_overwrites_a_numbered_save()
    {
        using namespace test_frameoutput;

        const QString directory = fresh_directory("quicksave_full");
        open_cornell_box_with_an_aov(directory);

        QDir().mkpath(directory + "/quicksaves");
        for (int i = 1; i <= 9999; ++i)
        {
            // The number is padded to four digits, so 7 gives quicksave0007.exr. Opening for
            // writing is enough to create the file, which stays empty.
            QFile file(directory + QString("/quicksaves/quicksave%1.exr").arg(i, 4, 10, QChar('0')));
            QVERIFY(file.open(QFile::WriteOnly));
        }

        QTest::mouseClick(tool_button(m_window->get_render_tab(), "Quicksave Frame and AOVs"), Qt::LeftButton);

        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Quick Save Failed"));
        QVERIFY(m_dialogs->m_message_boxes[0].m_informative_text.contains("0001 to 9999"));
        QFile first(directory + "/quicksaves/quicksave0001.exr");
        // The file was created empty, so any size other than zero would mean that it had been
        // overwritten.
        QCOMPARE(first.size(), qint64(0));
        QVERIFY(!QFile::exists(directory + "/quicksaves/quicksave.exr"));
        QVERIFY(!QFile::exists(directory + "/quicksaves/quicksave10000.exr"));
    }

    // A quick save goes to the project's folder quicksaves: where a stranger's project
    // holds a link instead (to a folder of the user's, or to none yet) or a file, nothing
    // is written, and the box says why.
    void quick_save_refuses_a_link_or_a_file_for_its_folder_data()
    {
        // The text both names the row and selects what the test puts in the place of the folder.
        QTest::addColumn<QString>("planted");

        QTest::newRow("link to a folder") << "link to a folder";
        QTest::newRow("link to a missing folder") << "link to a missing folder";
        QTest::newRow("file") << "file";
    }

    void quick_save_refuses_a_link_or_a_file_for_its_folder()
    {
        using namespace test_frameoutput;

        QFETCH(QString, planted);

        const QString directory = fresh_directory("quicksave_planted");
        // The target of the links lies beside the project's directory, so anything written through
        // a link would show up here.
        const QString outside = fresh_directory("quicksave_outside");
        // The project is saved before the obstacle is made, so only the quick save meets it.
        open_cornell_box_with_an_aov(directory);

        const QString quicksaves = directory + "/quicksaves";
        if (planted == "link to a folder")
            QVERIFY(QFile::link(outside, quicksaves));
        else if (planted == "link to a missing folder")
            QVERIFY(QFile::link(outside + "/missing", quicksaves));
        else
        {
            // An ordinary file takes the folder's name, so the directory cannot be created.
            QFile file(quicksaves);
            QVERIFY(file.open(QFile::WriteOnly));
        }

        QTest::mouseClick(tool_button(m_window->get_render_tab(), "Quicksave Frame and AOVs"), Qt::LeftButton);

        QCOMPARE(m_dialogs->message_box_titles(), QStringList("Quick Save Failed"));
        const QString reason = m_dialogs->m_message_boxes[0].m_informative_text;
        QVERIFY2(reason.contains("a link or a file stands where a folder of the project goes"), qPrintable(reason));
        QVERIFY2(reason.contains(quicksaves), qPrintable(reason));
        // Hidden entries are listed as well. The list must be empty in the missing-folder row too,
        // where a save that followed the link would have created "missing" here.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // The link is still a link, so it was not replaced with a real folder to make the save
        // succeed.
        QCOMPARE(QFileInfo(quicksaves).isSymLink(), planted != "file");
    }

    void saved_frames_get_the_default_extension_only_without_one()
    {
        const QString directory = fresh_directory("saved_frames");
        open_cornell_box_with_an_aov(directory);

        // The answers are used in order, one for each save: "render" becomes render.exr, while
        // render.png keeps its suffix.
        m_dialogs->m_file_answers << QStringList(directory + "/render") << QStringList(directory + "/render.png");
        m_window->slot_save_frame();
        m_window->slot_save_frame();
        QCOMPARE(m_dialogs->m_file_dialogs[0].m_caption, QString("Save Frame As..."));
        QVERIFY(QFile::exists(directory + "/render.exr"));
        QVERIFY(QFile::exists(directory + "/render.png"));

        m_dialogs->m_file_answers << QStringList(directory + "/all");
        QTest::mouseClick(test_frameoutput::tool_button(m_window->get_render_tab(), "Save Frame and AOVs..."), Qt::LeftButton);
        QVERIFY(QFile::exists(directory + "/all.exr"));
        // The AOV's name goes between the chosen name and the extension.
        QVERIFY(QFile::exists(directory + "/all.depth.exr"));

        m_dialogs->m_file_answers << QStringList(directory + "/widget");
        m_window->slot_save_render_widget_content();
        // Loading the image shows that the file holds a readable picture. The default extension
        // here is .png, not .exr.
        QVERIFY(!QImage(directory + "/widget.png").isNull());

        // Cancelled: nothing is written.
        m_window->slot_save_frame();
        // The answers are used up, so the last dialog was cancelled. The three files are
        // render.exr, all.exr and all.depth.exr.
        QCOMPARE(QDir(directory).entryList(QStringList("*.exr"), QDir::Files).size(), 3);

        // Without Shift the context menu does not open.
        const int menus = m_window->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size();
        // The slot is called directly with no key held. A menu that opened would be a new direct
        // child of the window, so an unchanged count means none was created.
        m_window->slot_render_widget_context_menu(QPoint(10, 10));
        QCOMPARE(m_window->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), menus);
    }
};

STUDIO_TEST_CLASS(TestFrameOutput)

#include "test_frameoutput.moc"
