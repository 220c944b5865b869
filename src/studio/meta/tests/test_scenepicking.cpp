/*
 * Drives the studio's main window with synthetic mouse and key events and checks how picking,
 * camera moves, the frame and delete keys and edits behave around a render. Each test starts from
 * a new window on the Cornell box with a small sphere at the image centre, so a click there has a
 * known hit. A pick is judged by three traces: the emitted signal with its result, the item
 * selected in the project tree and the text in the log. What the render changes later is polled
 * with wait_until, and interactive tests stop their render at the end.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"
#include "studio/mainwindow/rendering/scenepickinghandler.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/string.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QSignalSpy>
#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtTest>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace test_scenepicking {

// Records the library's messages, without their headers, while it lives.
struct LogCapture
  : public foundation::ILogTarget
{
    // Mutable because text() is const and still has to lock.
    mutable std::mutex  m_mutex;    // render threads log too
    // Guarded by m_mutex. Each message ends with a newline, so a search can ask for a whole row,
    // or for several messages in a row.
    std::string         m_text;

    // The logger is given this object's address, so the destructor has to take it back before the
    // object dies.
    LogCapture() { renderer::global_logger().add_target(this); }
    ~LogCapture() override { renderer::global_logger().remove_target(this); }

    // Does nothing because the tests own the object, on the stack or through a unique_ptr;
    // deleting here would free it twice.
    void release() override {}

    // Keeps the message alone: category, source position and header are dropped, so errors and
    // plain information look the same in the text.
    void write(
        const foundation::LogMessage::Category  category,
        const char*                             file,
        const std::size_t                       line,
        const char*                             header,
        const char*                             message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += message;
        m_text += '\n';
    }

    // Returns a copy taken under the lock, so callers can search it while other threads go on
    // logging.
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }
};

// A sphere of the Cornell box's white material on the camera's axis, in front of the
// blocks, so that the image centre shows it.
inline void add_sphere(renderer::Project& project)
{
    // Takes the first assembly, so the project must have at least one; the tests look the sphere
    // up in the same one.
    renderer::Assembly& assembly = *project.get_scene()->assemblies().begin();

    // The radius and the facet counts matter to the distance check in the sphere test: flat facets
    // lie slightly inside the true sphere, and that check allows 0.002. The name "sphere" is what
    // the instance below refers to.
    foundation::auto_release_ptr<renderer::MeshObject> mesh =
        renderer::create_primitive_mesh(
            "sphere",
            renderer::ParamArray()
                .insert("primitive", "sphere")
                .insert("radius", 0.08)
                .insert("resolution_u", 32)
                .insert("resolution_v", 16));
    // The pointer types differ, so ownership moves by hand: release() empties mesh and the new
    // pointer passes the object on to the container. mesh must not be used after this.
    assembly.objects().insert(foundation::auto_release_ptr<renderer::Object>(mesh.release()));

    foundation::StringDictionary mappings;
    mappings.insert("default", "white_material");
    assembly.object_instances().insert(
        renderer::ObjectInstanceFactory::create(
            "sphere_inst",
            renderer::ParamArray(),
            "sphere",
            foundation::Transformd(foundation::Matrix4d::make_translation(foundation::Vector3d(0.278, 0.273, 0.2))),
            mappings,
            foundation::StringDictionary()));
}

// Builds a log row's label and value as the picking report prints them, for instance label"path"
// (#12). The label brings its own padding, and path and uid come from the entity, so no test
// spells them out.
inline std::string entity_text(const char* label, const renderer::Entity& entity)
{
    return foundation::format("{0}\"{1}\" (#{2})", label, entity.get_path().c_str(), entity.get_uid());
}

// Gives the text of the single selected item. Any other number of items gives a marker such as "<0
// items>" or "<2 items>", so a failed comparison shows how many there were.
inline QString selected_item_text(lanterrow::studio::MainWindow& window)
{
    const QList<QTreeWidgetItem*> items = window.findChild<QTreeWidget*>("treewidget_project_explorer_scene")->selectedItems();
    return items.size() == 1 ? items.first()->text(0) : QString("<%1 items>").arg(items.size());
}

}   // namespace test_scenepicking

// QtTest calls init() before and cleanup() after each test function and each of its data rows,
// also when a check fails, so tests share no window, project or render. A slot whose name ends in
// _data fills the table for the test of the same name.
class TestScenePicking
  : public QObject
{
    Q_OBJECT

  private:
    // Declared before the window so that it is destroyed after it; cleanup() keeps the same order.
    std::unique_ptr<studiotestutils::TestDialogs>   m_dialogs;
    std::unique_ptr<lanterrow::studio::MainWindow>  m_window;

    // Asks the window on each call, so no test holds on to a widget pointer.
    lanterrow::studio::RenderWidget* render_widget() { return m_window->get_render_tab()->get_render_widget(); }

    // In widget pixels, rounded down: a widget 512 wide gives 256. This is where the sphere shows,
    // and the details logged for it give 0.5 0.5 in normalised coordinates.
    QPoint centre() { return QPoint(render_widget()->width() / 2, render_widget()->height() / 2); }

    QComboBox* picking_mode_combo() { return m_window->get_render_tab()->findChild<QComboBox*>("picking_mode_combo"); }

    // Renders to the end, which leaves the scene ready for picks without a render running beside
    // the test.
    void render_once()
    {
        using lanterrow::studio::MainWindow;
        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
    }

    // Starts an interactive render and waits for its first tiles: its frame has begun.
    void start_interactive_render()
    {
        m_window->start_rendering(lanterrow::studio::MainWindow::InteractiveRendering);
        // Samples a 9 by 9 grid at tenths of the picture and leaves out the borders: at a width of
        // 512 the columns run from 51 to 460. A picture still black sums to 0 and the wait goes
        // on; a single lit sample ends it. This needs a window that has shown no earlier frame, so
        // tests call it first.
        QVERIFY(studiotestutils::wait_until([this]()
        {
            const QImage image = render_widget()->capture();
            int sum = 0;
            for (int y = 1; y < 10; ++y)
            {
                for (int x = 1; x < 10; ++x)
                    sum += qGray(image.pixel(image.width() * x / 10, image.height() * y / 10));
            }
            return sum > 0;
        }));
    }

  private slots:
    void init()
    {
        // Has to exist before the window, which may open dialogs at any time in its life.
        m_dialogs.reset(new studiotestutils::TestDialogs());
        m_window.reset(new lanterrow::studio::MainWindow());
        // The tests ask what is hit, not how clean the picture is, so one sample is enough.
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "1");
        m_window->slot_open_cornellbox_builtin_project();
        // The sphere goes straight into the scene, without the window's knowledge.
        // on_project_change() then brings the window up to date, and later tests find sphere_inst
        // in its tree.
        test_scenepicking::add_sphere(*m_window->get_project_manager()->get_project());
        m_window->on_project_change();
        m_window->show();
    }

    void cleanup()
    {
        // The answers are laid ready before close(), which may ask questions: a failed check can
        // leave a render running, and some tests leave the project modified.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // No render is started here, so both buttons must end in the explanation alone: no signal, no
    // selection, no menu.
    void nothing_is_picked_before_the_first_render()
    {
        using namespace test_scenepicking;

        QComboBox* modes = picking_mode_combo();
        // Nine entries make 8 the last index. The item data checked here is the key by which other
        // tests choose a mode through findData, whatever the shown text is.
        QCOMPARE(modes->count(), 9);
        QCOMPARE(modes->currentText(), QString("Object Instance"));
        QCOMPARE(modes->itemData(0).toString(), QString("assembly"));
        QCOMPARE(modes->itemData(8).toString(), QString("edf"));

        // A spy records only what is emitted after it is made, so it is set up right before the
        // clicks.
        QSignalSpy picked(m_window->get_render_tab(), &lanterrow::studio::RenderTab::signal_entity_picked);
        LogCapture log;

        // A menu opened by mistake would block: close whatever pops up.
        bool menu_shown = false;
        // Declared after menu_shown, which its lambda writes, and therefore destroyed before it.
        QTimer closer;
        // A menu that blocks the click runs an event loop of its own, and timers still fire in it.
        // The lambda can so close the menu from within the click and note that there was one.
        connect(&closer, &QTimer::timeout, [&menu_shown]()
        {
            if (QWidget* popup = QApplication::activePopupWidget())
            {
                menu_shown = true;
                popup->close();
            }
        });
        closer.start(50);

        // mouseClick delivers press and release before it returns, so log, spy and tree can be
        // read straight afterwards.
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());
        QTest::mouseClick(render_widget(), Qt::RightButton, Qt::NoModifier, centre());
        QVERIFY(log.contains("the scene must be rendering or must have been rendered at least once for picking to be available."));
        QVERIFY(!log.contains("picking details:"));
        QCOMPARE(picked.count(), 0);
        QCOMPARE(selected_item_text(*m_window), QString("<0 items>"));
        QVERIFY(!menu_shown);
    }

    // A render that fails as it sets up its shaders (F5, whose box is closed) builds no
    // ray tracing structures: a click then says why nothing is picked, as before any render.
    void nothing_is_picked_after_a_render_that_failed()
    {
        using namespace test_scenepicking;

        QVERIFY(studiotestutils::render_uncompilable_shader_project(*m_window, *m_dialogs, "picking_after_failed_render", Qt::Key_F5));

        // Made after the failed render, so spy and log hold only what the click causes.
        QSignalSpy picked(m_window->get_render_tab(), &lanterrow::studio::RenderTab::signal_entity_picked);
        LogCapture log;
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());

        QVERIFY(log.contains("the scene must be rendering or must have been rendered at least once for picking to be available."));
        QVERIFY(!log.contains("picking details:"));
        QCOMPARE(picked.count(), 0);
        QCOMPARE(selected_item_text(*m_window), QString("<0 items>"));
        // The picture is for a person to look at; nothing checks it.
        m_window->grab().save(studiotestutils::output_path("scene_picking_after_failed_render.png"));
    }

    // One finished render serves all the steps below, since picks stay available after it. The
    // steps build on each other: each leaves its picking mode and its selection to the next.
    void clicking_the_sphere_selects_its_instance_and_logs_the_details()
    {
        using namespace test_scenepicking;

        render_once();
        render_widget()->grab().save(studiotestutils::output_path("scene_picking_sphere.png"));

        const renderer::Project& project = *m_window->get_project_manager()->get_project();
        const renderer::Assembly& assembly = *project.get_scene()->assemblies().begin();
        // The reference is used for comparison by address further down, so it has to come from the
        // open project itself.
        const renderer::ObjectInstance& instance = *assembly.object_instances().get_by_name("sphere_inst");

        QSignalSpy picked(m_window->get_render_tab(), &lanterrow::studio::RenderTab::signal_entity_picked);
        // Held by pointer so that later steps can replace it and start with an empty text.
        std::unique_ptr<LogCapture> log(new LogCapture());
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());

        // Checked before the emission is read, as at(0) needs one to be there.
        QCOMPARE(picked.count(), 1);
        // The first index is the emission, the second the signal's argument, which the spy keeps
        // as a QVariant.
        const auto result = picked.at(0).at(0).value<renderer::ScenePicker::PickingResult>();
        QVERIFY(result.m_hit);
        // Compares addresses: the pick must name the project's own instance, not merely one of the
        // same name.
        QVERIFY(result.m_object_instance == &instance);
        QCOMPARE(selected_item_text(*m_window), QString("sphere_inst"));

        const std::string text = log->text();
        const auto& props = project.get_frame()->image().properties();
        // The row counts in pixels of the frame, not of the widget: a canvas of 512 by 512 gives
        // "256 256".
        const std::string pixel_row = foundation::format(
            "  pixel coordinates             {0} {1}\n", props.m_canvas_width / 2, props.m_canvas_height / 2);
        // The title and the two coordinate rows must follow each other directly. The whole
        // captured text is printed if they don't.
        QVERIFY2(text.find("picking details:\n" + pixel_row + "  ndc coordinates               0.5 0.5\n") != std::string::npos, text.c_str());
        // These rows are searched one by one, so their order is free. Each ends with its newline,
        // so nothing may follow the value on the row.
        for (const std::string& row :
             { std::string("  primitive type                triangle\n"),
               std::string("  side                          front\n"),
               entity_text("  camera                        ", *project.get_scene()->cameras().get_by_name("camera")) + "\n",
               entity_text("  assembly instance             ", *project.get_scene()->assembly_instances().begin()) + "\n",
               entity_text("  assembly                      ", assembly) + "\n",
               entity_text("  object instance               ", instance) + "\n",
               entity_text("  object                        ", *assembly.objects().get_by_name("sphere")) + "\n",
               entity_text("  material                      ", *assembly.materials().get_by_name("white_material")) + "\n",
               std::string("  bssrdf                        n/a\n"),
               std::string("  edf                           n/a\n") })
            QVERIFY2(text.find(row) != std::string::npos, row.c_str());

        // The distance from the eye, 1 unit away from the sphere's centre, to its surface.
        QVERIFY(std::abs(result.m_distance - 0.92) < 2.0e-3);
        // No number may be printed as negative zero. "-0 0.2" would be caught, while "-0.92"
        // passes because a point follows the zero.
        QVERIFY(text.find("-0\n") == std::string::npos && text.find("-0 ") == std::string::npos);

        // Other modes select other entities; the combo keeps its choice until the handlers are made again.
        picking_mode_combo()->setCurrentIndex(picking_mode_combo()->findData("material"));
        // The same point is clicked again, so the hit is the same; only the entity chosen from it
        // differs with the mode.
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());
        QCOMPARE(selected_item_text(*m_window), QString("white_material"));
        picking_mode_combo()->setCurrentIndex(picking_mode_combo()->findData("assembly"));
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());
        QCOMPARE(selected_item_text(*m_window), QString::fromUtf8(assembly.get_name()));

        // The background: nothing is hit, the camera is still named, every mode clears the selection.
        log.reset(new LogCapture());
        // The point lies outside the widget, above and to the left, but the event is sent to the
        // widget directly and still reaches it. The ray then passes the box by.
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, QPoint(-4, -4));
        QVERIFY(log->contains("  primitive type                none\n"));
        QVERIFY(log->contains(entity_text("  camera                        ", *project.get_scene()->cameras().get_by_name("camera"))));
        QVERIFY(log->contains("  object instance               n/a\n"));
        QCOMPARE(selected_item_text(*m_window), QString("<0 items>"));

        // Modifiers pass the click on.
        picked.clear();
        // The new capture is registered before reset() destroys the old one, so no message falls
        // between them, and its text starts empty.
        log.reset(new LogCapture());
        // Ctrl with the left button drags the camera, as a later test does, so such clicks must
        // not pick as well.
        for (const Qt::KeyboardModifier modifier : { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier })
            QTest::mouseClick(render_widget(), Qt::LeftButton, modifier, centre());
        QCOMPARE(picked.count(), 0);
        QVERIFY(!log->contains("picking details:"));

        // A right click opens the picked item's menu.
        picking_mode_combo()->setCurrentIndex(picking_mode_combo()->findData("material"));
        QString menu_title;
        // Scheduled before the click because the click does not return while the menu is open; the
        // timer fires inside the menu's own event loop and closes it.
        QTimer::singleShot(100, [&menu_title]()
        {
            if (QWidget* popup = QApplication::activePopupWidget())
            {
                // Holds the popup's class name, not its caption. It stays empty if no popup was
                // open when the timer fired.
                menu_title = popup->metaObject()->className();
                popup->close();
            }
        });
        QTest::mouseClick(render_widget(), Qt::RightButton, Qt::NoModifier, centre());
        QCOMPARE(menu_title, QString("QMenu"));
        QCOMPARE(selected_item_text(*m_window), QString("white_material"));

        // Handlers made again start in "Object Instance" mode.
        picking_mode_combo()->setCurrentIndex(picking_mode_combo()->findData("bsdf"));
        // The mode was moved to "bsdf" first, for with the default still chosen the check would
        // pass even without a reset.
        m_window->get_render_tab()->update_size();
        QCOMPARE(picking_mode_combo()->currentText(), QString("Object Instance"));
    }

    // Covers the time in which a render is running but its scene is not ready: a click must be
    // refused with a message, and work again once the frame renders.
    void picks_wait_for_the_render_to_prepare_the_scene()
    {
        using namespace test_scenepicking;
        using lanterrow::studio::MainWindow;
        using lanterrow::studio::RenderingManager;

        // A finished render comes first, so that the refusal below cannot be the one for a scene
        // never rendered.
        render_once();

        // An interactive render that rebuilds its scene: the action runs at its rendering
        // begin, before the render thread prepares the scene.
        m_window->start_rendering(MainWindow::InteractiveRendering);
        RenderingManager& manager = *m_window->get_rendering_manager();

        // Clicks from within the rendering begin and reports through pointers to the test's
        // locals. Being local to a member function, it may use the test's private members.
        struct ClickAction : RenderingManager::IScheduledAction
        {
            TestScenePicking* m_test;
            int* m_picks;
            bool* m_preparing;
            void operator()(renderer::Project&) override
            {
                // The spy counts this click alone. The preparing flag is read here too, since the
                // preparation may be over by the time the waiting test looks.
                QSignalSpy picked(m_test->m_window->get_render_tab(), &lanterrow::studio::RenderTab::signal_entity_picked);
                QTest::mouseClick(m_test->render_widget(), Qt::LeftButton, Qt::NoModifier, m_test->centre());
                *m_picks = picked.count();
                *m_preparing = m_test->m_window->get_rendering_manager()->is_preparing_scene();
            }
        };

        // -1 means that the action has not run yet; 0 cannot serve for that, being the expected
        // result.
        int picks = -1;
        bool preparing = false;
        std::unique_ptr<ClickAction> action(new ClickAction());
        action->m_test = this;
        action->m_picks = &picks;
        action->m_preparing = &preparing;

        LogCapture log;
        // Waits until a frame is being rendered, so that the action meets a new rendering begin
        // and not the one already under way.
        QVERIFY(studiotestutils::wait_until([&manager]() { return manager.is_rendering() && !manager.is_preparing_scene(); }));
        manager.schedule_or_execute(std::move(action), *m_window->get_project_manager()->get_project());
        // The action writes to picks and preparing, so the test must not leave their scope before
        // it has run.
        QVERIFY(studiotestutils::wait_until([&picks]() { return picks >= 0; }));
        // Shows that the click did fall into the preparation; without this, zero picks would prove
        // little.
        QVERIFY(preparing);
        QCOMPARE(picks, 0);
        QVERIFY(log.contains("picking is not available while the render prepares the scene"));

        // Once the frame renders, picks work again.
        QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_preparing_scene(); }));
        QSignalSpy picked(m_window->get_render_tab(), &lanterrow::studio::RenderTab::signal_entity_picked);
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());
        QCOMPARE(picked.count(), 1);
        QVERIFY(picked.at(0).at(0).value<renderer::ScenePicker::PickingResult>().m_object_instance != nullptr);

        // The end of the render is awaited after the request to abort, so that cleanup() does not
        // close the window on a running render.
        manager.abort_rendering();
        QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_rendering(); }));
    }

    // A camera move in the viewport is a change of the project: it is marked modified.
    void camera_moves_in_the_viewport_mark_the_project_modified()
    {
        using lanterrow::studio::RenderingManager;

        start_interactive_render();
        RenderingManager& manager = *m_window->get_rendering_manager();
        // Neither the sphere added in init() nor the render has marked the project, so the mark
        // found below comes from the drag.
        QVERIFY(!m_window->get_project_manager()->is_project_dirty());

        const renderer::Camera& camera = *m_window->get_project_manager()->get_project()->get_uncached_active_camera();
        const foundation::Matrix4d before = camera.get_transform_sequence().get_earliest_transform().get_local_to_parent();

        QTest::mousePress(render_widget(), Qt::LeftButton, Qt::ControlModifier, centre());
        // Built by hand because QTest::mouseMove takes neither a held button nor a modifier, and
        // the drag needs both.
        QMouseEvent move(QEvent::MouseMove, centre() + QPoint(60, 0), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(render_widget(), &move);
        QTest::mouseRelease(render_widget(), Qt::LeftButton, Qt::ControlModifier, centre() + QPoint(60, 0));

        // The mark and the title must change with the drag itself, while the camera's transform is
        // polled below because the render takes the move over later.
        QVERIFY(m_window->get_project_manager()->is_project_dirty());
        QCOMPARE(m_window->windowTitle(), QString("* cornell_box - lanterrow.studio"));
        QVERIFY(studiotestutils::wait_until([&camera, &before]()
        {
            return camera.get_transform_sequence().get_earliest_transform().get_local_to_parent() != before;
        }));

        // Gives the render a moment to show the moved view before it is stopped and saved.
        QTest::qWait(300);
        manager.abort_rendering();
        QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_rendering(); }));
        m_window->grab().save(studiotestutils::output_path("camera_moved_marks_the_project_modified.png"));
    }

    // Key F turns the camera, where it stands, to the centre of the instance picked last;
    // with nothing picked, to the centre of the scene.
    void frame_key_looks_at_the_picked_instance_data()
    {
        // Names and types of the columns must match the QFETCH lines of the test.
        QTest::addColumn<QPoint>("click");      // in tenths of the view
        QTest::addColumn<QString>("instance");

        // For a view of 512 by 512, (1, 5) becomes pixel (51, 256), on the left wall. The next row
        // becomes (-51, -51), outside the view, and names no instance.
        QTest::newRow("left wall") << QPoint(1, 5) << "left_wall_inst";
        QTest::newRow("background") << QPoint(-1, -1) << "";
    }

    void frame_key_looks_at_the_picked_instance()
    {
        using lanterrow::studio::RenderingManager;

        QFETCH(QPoint, click);
        QFETCH(QString, instance);

        start_interactive_render();
        RenderingManager& manager = *m_window->get_rendering_manager();

        QSignalSpy picked(m_window->get_render_tab(), &lanterrow::studio::RenderTab::signal_entity_picked);
        // Multiplies before it divides: 512 * 1 / 10 is 51, whereas 1 / 10 in integers would be 0
        // for every width.
        QTest::mouseClick(
            render_widget(), Qt::LeftButton, Qt::NoModifier,
            QPoint(render_widget()->width() * click.x() / 10, render_widget()->height() * click.y() / 10));
        // Holds for both rows: a click on the background emits the signal too, with a result that
        // hit nothing.
        QCOMPARE(picked.count(), 1);

        const renderer::Project& project = *m_window->get_project_manager()->get_project();
        const renderer::Assembly& assembly = *project.get_scene()->assemblies().begin();
        const foundation::Vector3d target =
            instance.isEmpty()
                ? foundation::Vector3d(project.get_scene()->compute_bbox().center())
                : foundation::Vector3d(
                      assembly.object_instances().get_by_name(instance.toUtf8().constData())->compute_parent_bbox().center());

        const renderer::Camera& camera = *project.get_uncached_active_camera();
        // Kept by value, so it stays the old matrix while the camera's own transform changes.
        const foundation::Matrix4d before = camera.get_transform_sequence().get_earliest_transform().get_local_to_parent();

        QTest::keyClick(render_widget(), Qt::Key_F);
        QVERIFY(studiotestutils::wait_until([&camera, &before]()
        {
            return camera.get_transform_sequence().get_earliest_transform().get_local_to_parent() != before;
        }));

        // The camera stays where it was and looks along -Z at the target.
        const foundation::Matrix4d after = camera.get_transform_sequence().get_earliest_transform().get_local_to_parent();
        // Column 3 of the matrix is the camera's position in its parent's space and column 2 its
        // local Z axis. The axis is negated because the camera looks along -Z: an identity matrix
        // would give the view (0, 0, -1).
        const foundation::Vector3d position(after(0, 3), after(1, 3), after(2, 3));
        const foundation::Vector3d view = -foundation::normalize(foundation::Vector3d(after(0, 2), after(1, 2), after(2, 2)));
        QVERIFY(foundation::norm(position - foundation::Vector3d(before(0, 3), before(1, 3), before(2, 3))) < 1.0e-9);
        // Both are unit vectors, so their difference is close to 0 only if they point the same
        // way; an opposite view would give 2.
        QVERIFY2(
            foundation::norm(view - foundation::normalize(target - position)) < 1.0e-6,
            qPrintable(QString("view %1 %2 %3").arg(view.x).arg(view.y).arg(view.z)));

        QTest::qWait(300);
        manager.abort_rendering();
        QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_rendering(); }));
        // The row's tag becomes part of the file name: "left wall" gives frame_key_left_wall.png,
        // so the rows do not overwrite each other.
        render_widget()->grab().save(
            studiotestutils::output_path(QString("frame_key_%1.png").arg(QString(QTest::currentDataTag()).replace(' ', '_'))));
    }

    // During an interactive render the Delete key deletes the instance picked in the
    // render, as its menu's Delete does, or the one clicked in the tree; the deletion
    // reaches the render at its next cycle.
    void delete_key_deletes_the_picked_instance_during_a_render_data()
    {
        QTest::addColumn<bool>("picked_in_the_render");

        QTest::newRow("picked in the render") << true;
        QTest::newRow("clicked in the tree") << false;
    }

    // Both rows must lead to the same state, sphere_inst selected and the clicked widget focused,
    // before the key is pressed; from there on they share all checks.
    void delete_key_deletes_the_picked_instance_during_a_render()
    {
        using namespace test_scenepicking;
        using lanterrow::studio::RenderingManager;

        QFETCH(bool, picked_in_the_render);

        // Key shortcuts reach the active window only.
        QApplication::setActiveWindow(m_window.get());
        // Activation comes through the event loop. Without the wait there might be no focus widget
        // yet, and the key would not count as a shortcut.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

        start_interactive_render();
        RenderingManager& manager = *m_window->get_rendering_manager();
        // A click during the preparation is refused, so the first pick has to wait for its end.
        QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_preparing_scene(); }));
        const renderer::Assembly& assembly = *m_window->get_project_manager()->get_project()->get_scene()->assemblies().begin();

        QWidget* focus = nullptr;
        if (picked_in_the_render)
        {
            QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());
            focus = render_widget();
        }
        else
        {
            QTreeWidget* tree = m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene");
            const QList<QTreeWidgetItem*> items = tree->findItems("sphere_inst", Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(items.size(), 1);
            // An item under a collapsed parent has no visible rectangle to click, so each ancestor
            // is opened first and the item then scrolled into view.
            for (QTreeWidgetItem* parent = items.first()->parent(); parent != nullptr; parent = parent->parent())
                parent->setExpanded(true);
            tree->scrollToItem(items.first());
            // Item rectangles are in viewport coordinates, so the viewport gets the click; the
            // focus goes to the tree itself.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(items.first()).center());
            focus = tree;
        }
        QCOMPARE(selected_item_text(*m_window), QString("sphere_inst"));
        // The click alone must have moved the focus, as the shortcut depends on it.
        QCOMPARE(QApplication::focusWidget(), focus);

        QTest::keyClick(focus, Qt::Key_Delete);
        // The instance goes away at the render's next cycle, not with the key press, so its
        // absence is polled.
        QVERIFY(studiotestutils::wait_until([&assembly]() { return assembly.object_instances().get_by_name("sphere_inst") == nullptr; }, 20000));
        // The deletion must restart the cycle without ending the render.
        QVERIFY(manager.is_rendering());

        // The next cycle renders the box without the sphere: the centre shows the wall behind it.
        QVERIFY(studiotestutils::wait_until([this]()
        {
            // Each try clicks afresh with a spy of its own. A click refused while the scene is
            // prepared counts 0 and is simply tried again.
            QSignalSpy picked(m_window->get_render_tab(), &lanterrow::studio::RenderTab::signal_entity_picked);
            QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, centre());
            // The count comes first because at(0) needs an emission; the instance must be set, so
            // a click into nothing does not pass.
            return
                picked.count() == 1 &&
                picked.at(0).at(0).value<renderer::ScenePicker::PickingResult>().m_object_instance != nullptr &&
                selected_item_text(*m_window) != "sphere_inst";
        }, 20000));
        QTest::qWait(300);

        manager.abort_rendering();
        QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_rendering(); }));
        m_window->grab().save(studiotestutils::output_path(
            QString("delete_key_%1.png").arg(QString(QTest::currentDataTag()).replace(' ', '_'))));
    }

    // A reinitialisation asked for while the scene is prepared outlives the frame begin:
    // the edit that asked for it reaches the render in the next cycle.
    void edits_made_while_the_scene_is_prepared_reach_the_render()
    {
        using lanterrow::studio::MainWindow;
        using lanterrow::studio::RenderingManager;

        m_window->start_rendering(MainWindow::InteractiveRendering);
        RenderingManager& manager = *m_window->get_rendering_manager();
        // The first preparation must be over, so that each round below starts from a frame being
        // rendered.
        QVERIFY(studiotestutils::wait_until([&manager]() { return manager.is_rendering() && !manager.is_preparing_scene(); }));

        struct CountingAction : RenderingManager::IScheduledAction
        {
            int* m_runs;
            void operator()(renderer::Project&) override { ++*m_runs; }
        };

        // Runs at a rendering begin and schedules the counting action right after, from the
        // event loop, while the render thread prepares the scene: the frame begin's event
        // is posted only once the preparation is over.
        struct SchedulingAction : RenderingManager::IScheduledAction
        {
            RenderingManager* m_manager;
            int* m_runs;
            bool* m_scheduled_while_preparing;
            void operator()(renderer::Project& project_ref) override
            {
                // The queued lambda runs after this call has returned, when the action may already
                // be destroyed. It therefore captures copies of the pointers and not this.
                renderer::Project* project = &project_ref;
                RenderingManager* manager = m_manager;
                int* runs = m_runs;
                bool* scheduled_while_preparing = m_scheduled_while_preparing;
                // Queued on purpose: from the application's own thread a direct call would run the
                // lambda at once, still inside the rendering begin.
                QMetaObject::invokeMethod(QCoreApplication::instance(), [manager, runs, scheduled_while_preparing, project]()
                {
                    *scheduled_while_preparing = manager->is_preparing_scene();
                    std::unique_ptr<CountingAction> action(new CountingAction());
                    action->m_runs = runs;
                    manager->schedule_or_execute(std::move(action), *project);
                }, Qt::QueuedConnection);
            }
        };

        for (int i = 0; i < 3; ++i)
        {
            // Both actions write to these through pointers, so the round may end only after the
            // counting action has run, which the wait below ensures.
            int runs = 0;
            bool scheduled_while_preparing = false;
            std::unique_ptr<SchedulingAction> action(new SchedulingAction());
            action->m_manager = &manager;
            action->m_runs = &runs;
            action->m_scheduled_while_preparing = &scheduled_while_preparing;

            manager.schedule_or_execute(std::move(action), *m_window->get_project_manager()->get_project());
            // A request lost at the frame begin would leave runs at 0 and let this wait time out.
            QVERIFY(studiotestutils::wait_until([&runs]() { return runs == 1; }, 20000));
            // Confirms that the request came during the preparation; otherwise the round would not
            // have tested the case.
            QVERIFY(scheduled_while_preparing);
            QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_preparing_scene(); }));
        }

        manager.abort_rendering();
        QVERIFY(studiotestutils::wait_until([&manager]() { return !manager.is_rendering(); }));
    }
};

// The include below brings in the meta-object code that Q_OBJECT needs; for a class defined in a
// .cpp file it has to follow the class.
STUDIO_TEST_CLASS(TestScenePicking)

#include "test_scenepicking.moc"
