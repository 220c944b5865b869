/*
 * Shows a main window on a built-in scene and drops material names on its render widget, then
 * checks the instance's material mappings, the popup menu, the log text and the project's modified
 * state. Window, dialogs and project are built anew before a test or data row and torn down after
 * it. A drop needs the ray tracing structures left by a render, so the tests that expect an
 * assignment render first and then pick the instance under a pixel. Popups and drags block in
 * nested event loops, so their answers are queued as zero-delay timers before the event that opens
 * them is sent.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/kernel/rendering/scenepicker.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::wait_until;

class TestMaterialDrop
  : public QObject
{
    Q_OBJECT

  private:
    // Created before the window and released after it, so that it is there for the window's whole
    // life, closing included.
    std::unique_ptr<TestDialogs>    m_dialogs;
    std::unique_ptr<MainWindow>     m_window;
    // Clears itself when the menu is deleted, so null means either that no popup was seen or that
    // it has since been destroyed.
    QPointer<QMenu>                 m_popup;
    // Kept beside m_popup because that pointer goes back to null once the menu is deleted, while
    // this flag still tells that one was seen.
    bool                            m_popup_shown = false;

    // Looks the project up on each call and needs one to be open. Opening another project replaces
    // it, so a reference or an instance pointer obtained earlier must not be used afterwards.
    renderer::Project& project() const
    {
        return *m_window->get_project_manager()->get_project();
    }

    RenderWidget* render_widget() const
    {
        return m_window->get_render_tab()->get_render_widget();
    }

    // Returns the whole log, not just the latest lines. To detect a new message of a kind already
    // logged, count its occurrences before the action and compare afterwards.
    QString log_text() const
    {
        return m_window->findChild<QTextEdit*>("textedit_log")->toPlainText();
    }

    // Drops the text on the render widget at the pixel; the popup that may open is
    // answered with the entry of that text, or dismissed with Escape for an empty one.
    void drop(const QPoint& pixel, const QString& text, const QString& answer)
    {
        // Forgets the menu of an earlier drop, so that a null pointer after this call says
        // something about this drop.
        m_popup.clear();
        // Must be queued before the event is sent: a menu that runs its own loop blocks the
        // delivery below, and the timer fires inside that loop. The answer is captured by value
        // because, when no popup opens, the lambda can still be pending after this method has
        // returned.
        QTimer::singleShot(0, [this, answer]()
        {
            m_popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (m_popup == nullptr)
                return;
            if (answer.isEmpty())
            {
                QTest::keyClick(m_popup, Qt::Key_Escape);
                return;
            }
            for (QAction* action : m_popup->actions())
            {
                if (action->text() == answer)
                {
                    // Return triggers the active entry of a menu, so the entry has to be made
                    // active first.
                    m_popup->setActiveAction(action);
                    QTest::keyClick(m_popup, Qt::Key_Return);
                }
            }
        });

        // The event keeps just a pointer to this object. It can live on the stack because the
        // delivery is synchronous.
        QMimeData mime_data;
        mime_data.setText(text);
        QDropEvent event(QPointF(pixel), Qt::MoveAction, &mime_data, Qt::LeftButton, Qt::NoModifier);
        // Delivered straight to the widget: the application forwards drops only
        // during a drag of its own.
        static_cast<QObject*>(render_widget())->event(&event);
        // Destroys at once the objects waiting on deleteLater. Without it, a dismissed menu could
        // still exist when the caller checks that m_popup is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Drags the data onto the render widget and drops it at the pixel; the popup that may
    // open is answered with the entry of that text.
    // True when a popup opened.
    bool drag_and_drop(const QPoint& pixel, QMimeData& mime_data, const QString& answer)
    {
        // The flag outlives the call, so a popup seen by an earlier drag would otherwise be
        // reported again.
        m_popup_shown = false;
        QTimer::singleShot(0, [this, answer]()
        {
            m_popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (m_popup == nullptr)
                return;
            m_popup_shown = true;
            for (QAction* action : m_popup->actions())
            {
                if (action->text() == answer)
                {
                    m_popup->setActiveAction(action);
                    QTest::keyClick(m_popup, Qt::Key_Return);
                }
            }
        });

        studiotestutils::drag_and_drop(render_widget(), pixel, mime_data);
        // A popup counts if the timer ran while the helper was busy, which is why the timer is
        // queued before the helper is called.
        return m_popup_shown;
    }

    // A pixel of the render widget showing an instance, and that instance.
    QPoint pixel_on_instance(const renderer::ObjectInstance*& instance) const
    {
        // Centred horizontally, a tenth of the height above the bottom. In a 640 by 480 widget
        // this is pixel (320, 432), which the picker receives as (0.5, 0.9).
        const QPoint pixel(render_widget()->width() / 2, render_widget()->height() * 9 / 10);
        const renderer::ScenePicker picker(project());
        // The picker takes coordinates relative to the widget's size. The conversion to double
        // prevents an integer division, which would give 0 for both. The instance may come back
        // null, so callers check it before use.
        instance = picker.pick(
            foundation::Vector2d(
                double(pixel.x()) / render_widget()->width(),
                double(pixel.y()) / render_widget()->height())).m_object_instance;
        return pixel;
    }

    void render_once()
    {
        // Set before the start so that this render uses it. The render during which a material is
        // dropped later raises the value to 4.
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "1");
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        // Drops and picking depend on this context, so a render that ended without building it
        // must not pass for a success.
        QVERIFY(project().has_trace_context());
    }

  private slots:
    // QtTest calls this before each test function and again for each data row, so no row sees the
    // scene edits, log or modified state of another.
    void init()
    {
        m_dialogs.reset(new TestDialogs());
        m_window.reset(new MainWindow());
        m_window->resize(1400, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->open_project("builtin:cornell_box"));
        QVERIFY(render_widget() != nullptr);
    }

    void cleanup()
    {
        // Put in place before the window closes, since a test that assigned a material leaves the
        // project modified and closing can then ask what to do with it.
        m_dialogs->m_button_answers = { QMessageBox::Discard, QMessageBox::Discard };
        if (m_window->get_rendering_manager()->is_rendering())
        {
            // The test that drops during an interactive render ends with it still running. The
            // render has to be stopped and waited for before the window and its project go away.
            m_window->get_rendering_manager()->abort_rendering();
            m_window->get_rendering_manager()->wait_until_rendering_end();
        }
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    void dragging_a_material_item_carries_its_name_as_text()
    {
        QTreeWidget* tree = m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
        const QList<QTreeWidgetItem*> found = tree->findItems("red_material", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        // The item's rectangle is in viewport coordinates and is empty for an item under a
        // collapsed parent, so the item is brought into view before its centre is taken.
        tree->scrollToItem(found.first());
        const QPoint start = tree->visualItemRect(found.first()).center();

        // The drag runs its own loop; it is read, then cancelled, from inside.
        QString dragged_text;
        // Queued before the mouse moves, because starting the drag blocks in the call that
        // delivers the move. If no drag starts, the text stays empty and the comparison below
        // fails.
        QTimer::singleShot(0, [tree, &dragged_text]()
        {
            if (QDrag* drag = tree->findChild<QDrag*>())
                dragged_text = drag->mimeData()->text();
            QDrag::cancel();
        });
        // Item views receive their mouse events on the viewport, so the press, move and release go
        // there and not to the tree itself.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // A move has no button of its own, hence NoButton, but the left one must be reported as
        // held. The 20 pixels exceed Qt's default start distance for a drag, which is 10.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(20, 0));
        QCOMPARE(dragged_text, QString("red_material"));

        // Other items are not dragged.
        const QList<QTreeWidgetItem*> instances = tree->findItems("floor_inst", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(instances.size(), 1);
        QVERIFY(!(instances.first()->flags() & Qt::ItemIsDragEnabled));
    }

    void a_drop_before_any_render_only_tells_why_nothing_happens()
    {
        QVERIFY(!project().has_trace_context());
        drop(QPoint(10, 10), "red_material", "Front Side");
        QVERIFY(m_popup == nullptr);
        QVERIFY(log_text().contains(
            "the scene must be rendering or must have been rendered at least once for drag and drop to be available."));
    }

    // A render that fails as it sets up its shaders (F6, whose box is closed) builds no
    // ray tracing structures: a drop then says why nothing is assigned, as before any render.
    void a_drop_after_a_render_that_failed_only_tells_why_nothing_happens()
    {
        QVERIFY(studiotestutils::render_uncompilable_shader_project(*m_window, *m_dialogs, "drop_after_failed_render", Qt::Key_F6));
        // Inserted after the failed render, into the assembly that holds the instance. The dropped
        // name is thus a valid, reachable material, and the missing ray tracing structures are
        // what is left to refuse it.
        project().get_scene()->assemblies().get_by_name("assembly")->materials().insert(
            renderer::GenericMaterialFactory().create("plain_material", renderer::ParamArray()));

        const renderer::ObjectInstance* instance =
            project().get_scene()->assemblies().get_by_name("assembly")->object_instances().get_by_name("quad_inst");
        // Held by value, as the state to compare with after the drop.
        const foundation::StringDictionary front = instance->get_front_material_mappings();

        drop(QPoint(render_widget()->width() / 2, render_widget()->height() / 2), "plain_material", "Front Side");
        QVERIFY(m_popup == nullptr);
        QVERIFY(instance->get_front_material_mappings() == front);
        QVERIFY(log_text().contains(
            "the scene must be rendering or must have been rendered at least once for drag and drop to be available."));
        m_window->grab().save(studiotestutils::output_path("material_drop_after_failed_render.png"));
    }

    void a_dropped_material_lands_on_the_picked_instance()
    {
        render_once();
        const renderer::ObjectInstance* instance = nullptr;
        const QPoint pixel = pixel_on_instance(instance);
        QVERIFY(instance != nullptr);
        const foundation::StringDictionary front = instance->get_front_material_mappings();
        QVERIFY(!front.empty());
        // The instance must start with another material, or the checks after the drop would pass
        // without anything having been assigned. The line above makes sure there is a first
        // mapping to read.
        QVERIFY(std::string(front.begin().value()) != "red_material");

        // Escape: nothing is assigned, and the menu goes.
        drop(pixel, "red_material", QString());
        QVERIFY(instance->get_front_material_mappings() == front);
        // Holds because drop() flushes deferred deletions before it returns.
        QVERIFY(m_popup == nullptr);
        QVERIFY(!m_window->get_project_manager()->is_project_dirty());

        // The front side: every front slot gets the material; the back side stays; the
        // project is modified.
        const foundation::StringDictionary back = instance->get_back_material_mappings();
        drop(pixel, "red_material", "Front Side");
        // Comparing the sizes catches a slot that was lost or added, which the loop over the
        // values alone would miss.
        QCOMPARE(instance->get_front_material_mappings().size(), front.size());
        for (const auto& mapping : instance->get_front_material_mappings())
            QCOMPARE(std::string(mapping.value()), std::string("red_material"));
        QVERIFY(instance->get_back_material_mappings() == back);
        QVERIFY(m_window->get_project_manager()->is_project_dirty());
    }

    // A project file dragged from a file manager carries its URL as text too: dropped on
    // the render, it opens as it does on the rest of the window. A text that names no
    // material of the project, or one the instance's assembly cannot reach, assigns
    // nothing and says why.
    void only_a_material_name_dropped_on_the_render_is_assigned_data()
    {
        // Values in a row are streamed in the order of these columns, and the test fetches them by
        // name and type, so both places must change together.
        QTest::addColumn<bool>("project_file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("menu_shown");
        QTest::addColumn<QString>("message");

        const QString not_a_material =
            "the text dropped on the render, \"%1\", is not the name of a material of the project: nothing was assigned.";

        // The text and message stay empty because the file is written by the test itself, and its
        // branch checks the opened project instead of the log.
        QTest::newRow("project file") << true << QString() << false << QString();
        QTest::newRow("text naming no material")
            << false << QString("no_such_material") << false << not_a_material.arg("no_such_material");
        QTest::newRow("file URL as text only")
            << false << QString("file:///tmp/checker.lanterrow") << false << not_a_material.arg("file:///tmp/checker.lanterrow");
        // The menu does open here, since the name belongs to a material of the project; the
        // refusal comes after a side is chosen. The expected message stops at the opening quote,
        // as the name of the picked instance follows it.
        QTest::newRow("material of another assembly")
            << false << QString("far_material") << true
            << QString("material \"far_material\" is not in the assembly of object instance \"");
    }

    void only_a_material_name_dropped_on_the_render_is_assigned()
    {
        QFETCH(bool, project_file);
        QFETCH(QString, text);
        QFETCH(bool, menu_shown);
        QFETCH(QString, message);

        // An assembly beside the instanced one, with a material of its own.
        foundation::auto_release_ptr<renderer::Assembly> other = renderer::AssemblyFactory().create("other", renderer::ParamArray());
        other->materials().insert(renderer::GenericMaterialFactory().create("far_material", renderer::ParamArray()));
        // Added straight to the scene and not through the project manager, so the project still
        // counts as unmodified, which the end of the test relies on. It is done before the render,
        // so the render already sees the assembly.
        project().get_scene()->assemblies().insert(other);

        render_once();
        const renderer::ObjectInstance* instance = nullptr;
        const QPoint pixel = pixel_on_instance(instance);
        QVERIFY(instance != nullptr);
        const foundation::StringDictionary front = instance->get_front_material_mappings();

        QMimeData mime_data;
        QString path;
        if (project_file)
        {
            path = studiotestutils::write_quad_project(
                studiotestutils::output_path("checker.lanterrow"), studiotestutils::grey_quad_material(), "quad_material");
            QVERIFY(!path.isEmpty());
            mime_data.setUrls({ QUrl::fromLocalFile(path) });
            // The same kind of text as in the row with a file URL as text, but here with a URL
            // list beside it. The two rows together show that the list, and not the look of the
            // text, makes the drop open a project.
            mime_data.setText(QUrl::fromLocalFile(path).toString());
        }
        else mime_data.setText(text);

        QCOMPARE(drag_and_drop(pixel, mime_data, "Front Side"), menu_shown);

        if (project_file)
        {
            // Loading goes on after the drop has returned. From here on the instance and mappings
            // taken above belong to the replaced project, so this branch looks everything up
            // again.
            QVERIFY(wait_until([this]() { return !m_window->get_project_manager()->is_project_loading(); }));
            QVERIFY(m_window->get_project_manager()->is_project_open());
            QCOMPARE(QString::fromUtf8(project().get_path()), path);
            QVERIFY(project().get_scene()->assemblies().get_by_name("assembly")->object_instances().get_by_name("quad_inst") != nullptr);
        }
        else
        {
            QVERIFY(instance->get_front_material_mappings() == front);
            QVERIFY2(log_text().contains(message), qPrintable(message));
            QVERIFY(!m_window->get_project_manager()->is_project_dirty());
        }

        // Lets pending repaints and log updates happen before the window is captured.
        QCoreApplication::processEvents();
        // The row's name becomes part of the file name, with underscores for spaces: "project
        // file" gives drop_on_render_project_file.png.
        m_window->grab().save(studiotestutils::output_path(
            QString("drop_on_render_%1.png").arg(QString(QTest::currentDataTag()).replace(' ', '_'))));
    }

    void a_drop_during_a_render_is_scheduled_like_every_other_edit()
    {
        render_once();
        const renderer::ObjectInstance* instance = nullptr;
        const QPoint pixel = pixel_on_instance(instance);
        QVERIFY(instance != nullptr);

        // Once the render has prepared the scene and renders its frame, which it logs.
        const int frame_count = log_text().count("  camera name");
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "4");
        m_window->start_rendering(MainWindow::InteractiveRendering);
        QVERIFY(wait_until([this, frame_count]() {
            return m_window->get_rendering_manager()->is_rendering() && log_text().count("  camera name") > frame_count; }));
        QVERIFY(!m_window->get_rendering_manager()->is_preparing_scene());

        drop(pixel, "green_material", "Both Sides");
        // During a render the change is applied later than the drop, so the mapping is polled
        // here, whereas the test without a running render reads it immediately.
        QVERIFY(wait_until([instance]() {
            return std::string(instance->get_front_material_mappings().begin().value()) == "green_material"; }));
        QVERIFY(m_window->get_rendering_manager()->is_rendering());

        // A drop queued behind the deletion of its instance finds nothing to change.
        const QString name = QString::fromUtf8(instance->get_name());
        QTreeWidget* tree = m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        // Waits for any scene preparation to finish, so that the deletion and the drop are both
        // issued while a frame is rendering.
        QVERIFY(wait_until([this]() { return !m_window->get_rendering_manager()->is_preparing_scene(); }));
        // Called directly on the tree item, which must be an ItemBase for the cast to hold. It has
        // to come before the drop, so that the deletion is first in the queue.
        static_cast<ItemBase*>(found.first())->delete_multiple(QList<ItemBase*>({ static_cast<ItemBase*>(found.first()) }));
        drop(pixel, "red_material", "Front Side");
        QVERIFY(wait_until([this, name]() {
            return project().get_scene()->assemblies().get_by_name("assembly")->object_instances().get_by_name(name.toUtf8().constData()) == nullptr; }));
        // The assignment that found no instance must not have stopped the render either.
        QVERIFY(m_window->get_rendering_manager()->is_rendering());
    }
};

STUDIO_TEST_CLASS(TestMaterialDrop)

#include "test_materialdrop.moc"
