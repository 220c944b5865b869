/*
 * Drives the studio's main window through Qt Test to check that light paths recorded by a render
 * can be picked, stepped through, drawn and saved. A test turns recording on in a configuration,
 * renders, finds the light paths tab among the window's children and then acts on it with mouse,
 * keys or slots. Results are read back from captured log messages, the view's selection signal,
 * pixel counts of captured images and the bytes of saved files. The fixture holds a fresh window
 * with the Cornell box for each test, and renders have to be waited for before their recording is
 * queried.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/rendering/lightpathstab.h"
#include "studio/mainwindow/rendering/lightpathswidget.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendering/rendertab.h"
#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightpatharray.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/kernel/rendering/scenepicker.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/string.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPoint>
#include <QRect>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace test_lightpaths {

// Records the library's messages, without their headers, while it lives.
struct LogCapture
  : public foundation::ILogTarget
{
    // Guards m_text, which write() appends to and text() copies. It is mutable so that the const
    // readers can lock it.
    mutable std::mutex  m_mutex;
    std::string         m_text;

    // The logger is given this object's address, so a capture has to stay where it was built.
    // Messages logged before construction are not in the text, which is why tests replace a
    // capture to look at one step alone.
    LogCapture() { renderer::global_logger().add_target(this); }
    ~LogCapture() override { renderer::global_logger().remove_target(this); }

    // Does nothing because captures live on the stack or in a unique_ptr: deleting here would
    // destroy them twice.
    void release() override {}

    // Keeps the message text alone, so a test cannot tell a warning from an error through this
    // class. The newline closes each message; a message that itself spans lines keeps its inner
    // newlines, which lets tests search for text such as "\n  vertex 2: entity:".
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

    // Returns a copy, so the caller can search it without holding the lock while other messages
    // arrive.
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }

    // Works on one copy of the text, so that positions stay valid while logging goes on. The
    // search resumes one character after each match, so overlapping matches count too: "aa" occurs
    // twice in "aaa".
    int count(const std::string& s) const
    {
        const std::string t = text();
        int n = 0;
        for (std::size_t i = t.find(s); i != std::string::npos; i = t.find(s, i + 1))
            ++n;
        return n;
    }
};

// The frame of the project at a lower resolution, so that a render records few paths.
inline void set_resolution(renderer::Project& project, const char* resolution)
{
    // This is a copy: the existing frame keeps its resolution, and the new frame takes over its
    // other parameters. The resolution is given as text, width then height, as in "128 128".
    renderer::ParamArray params = project.get_frame()->get_parameters();
    params.insert("resolution", resolution);
    project.set_frame(renderer::FrameFactory::create("beauty", params));
}

// Matches the start of the tool tip because the rest can vary: the save button's tip contains the
// number of paths, so "Save " finds it whatever was recorded. The first match wins, and null is
// returned when there is none.
inline QToolButton* tool_button(QWidget* parent, const QString& tool_tip_start)
{
    for (QToolButton* button : parent->findChildren<QToolButton*>())
    {
        if (button->toolTip().startsWith(tool_tip_start))
            return button;
    }
    return nullptr;
}

// Pixels whose channels differ: the scene is drawn in greys, the paths in colours.
inline int coloured_pixels(const QImage& image)
{
    // The comparison is exact: (90, 90, 90) is grey and (90, 90, 91) already counts as coloured. A
    // test that expects 0 therefore relies on the scene being drawn in exact greys.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                ++count;
        }
    }
    return count;
}

// Counts pixels brighter than near-black. qGray weighs the three channels, and for a grey it gives
// the channel value itself: (8, 8, 8) is not counted and (9, 9, 9) is.
inline int lit_pixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            if (qGray(image.pixel(x, y)) > 8)
                ++count;
        }
    }
    return count;
}

// The size a light path file of the recorder's content has.
inline std::uint64_t expected_file_size(const renderer::Project& project)
{
    const renderer::LightPathRecorder& recorder = project.get_light_path_recorder();
    const foundation::CanvasProperties& props = project.get_frame()->image().properties();

    // The part that depends on the frame alone. At 128 x 128 it is 17 + 163840 + 2 = 163859 bytes,
    // even if no path was recorded.
    std::uint64_t size = 17 + props.m_canvas_width * props.m_canvas_height * 10 + 2;

    // An entity's path is counted once however many vertices lie on it: insert() reports true for
    // the first occurrence alone. A path of 4 characters adds 6 bytes. The entities are
    // dereferenced here, so this has to run before any of them is deleted.
    std::set<const renderer::Entity*> entities;
    for (std::size_t i = 0; i < recorder.get_vertex_count(); ++i)
    {
        renderer::LightPathVertex vertex;
        recorder.get_light_path_vertex(i, vertex);
        if (entities.insert(vertex.m_entity).second)
            size += 2 + std::strlen(vertex.m_entity->get_path().c_str());
    }

    renderer::LightPathArray paths;
    // The corners of a query are inclusive, hence the minus one to cover exactly the whole frame.
    recorder.query(0, 0, props.m_canvas_width - 1, props.m_canvas_height - 1, paths);
    // A path's vertices are the half-open index range from begin to end. A path of 3 vertices adds
    // 10 + 26 * 3 = 88 bytes.
    for (std::size_t i = 0; i < paths.size(); ++i)
        size += 10 + 26 * (paths[i].m_vertex_end_index - paths[i].m_vertex_begin_index);

    return size;
}

// An assembly "inner" of one sphere of that name, inside the main assembly, instantiated
// there at the image centre (the instance is made with the first such assembly).
inline void add_nested_sphere(renderer::Project& project, const char* object_name)
{
    renderer::Assembly& assembly = *project.get_scene()->assemblies().begin();

    // A later call replaces the assembly under the same name. The old one goes first so that the
    // name is free again, and the instance, which refers to "inner" by name, serves the new
    // assembly as well.
    if (renderer::Assembly* previous = assembly.assemblies().get_by_name("inner"))
        assembly.assemblies().remove(previous);

    foundation::auto_release_ptr<renderer::Assembly> inner = renderer::AssemblyFactory().create("inner", renderer::ParamArray());
    foundation::auto_release_ptr<renderer::MeshObject> mesh =
        renderer::create_primitive_mesh(
            object_name,
            renderer::ParamArray()
                .insert("primitive", "sphere")
                .insert("radius", 0.08)
                .insert("resolution_u", 32)
                .insert("resolution_v", 16));
    // The factory returns a pointer to a mesh object while the container takes one to the base
    // type, so ownership is released from the first and wrapped again.
    inner->objects().insert(foundation::auto_release_ptr<renderer::Object>(mesh.release()));
    foundation::StringDictionary mappings;
    mappings.insert("default", "white_material");
    // The object is referred to by name, so the instance has to use the same object_name as the
    // mesh. The identity transform leaves the sphere centred on the nested assembly's origin.
    inner->object_instances().insert(
        renderer::ObjectInstanceFactory::create(
            "sphere_inst", renderer::ParamArray(), object_name, foundation::Transformd::make_identity(),
            mappings, foundation::StringDictionary()));
    assembly.assemblies().insert(inner);

    if (assembly.assembly_instances().get_by_name("inner_inst") == nullptr)
    {
        foundation::auto_release_ptr<renderer::AssemblyInstance> inner_inst =
            renderer::AssemblyInstanceFactory::create("inner_inst", renderer::ParamArray(), "inner");
        // The assembly instance alone positions the sphere: its centre ends up at (0.278, 0.273,
        // 0.2) in the main assembly. Drawing it in the right place therefore requires the nested
        // instance's transform to be applied.
        inner_inst->transform_sequence().set_transform(
            0.0f, foundation::Transformd(foundation::Matrix4d::make_translation(foundation::Vector3d(0.278, 0.273, 0.2))));
        assembly.assembly_instances().insert(inner_inst);
    }
}

// An exact comparison of whole pixel values, without tolerance. The loops follow the size of lhs,
// so rhs has to be at least as large.
inline int differing_pixels(const QImage& lhs, const QImage& rhs)
{
    int count = 0;
    for (int y = 0; y < lhs.height(); ++y)
    {
        for (int x = 0; x < lhs.width(); ++x)
            count += lhs.pixel(x, y) != rhs.pixel(x, y) ? 1 : 0;
    }
    return count;
}

}   // namespace test_lightpaths

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one. QVERIFY and QCOMPARE return from the function they stand in, so after a failure
// inside a helper the calling test carries on; this is why tests check the tab again after a
// helper has done so.
class TestLightPaths
  : public QObject
{
    Q_OBJECT

  private:
    // Has to be there before the window and outlive it, since closing the window can ask questions
    // that are answered from here. Being declared first, it is also destroyed last.
    std::unique_ptr<studiotestutils::TestDialogs>   m_dialogs;
    std::unique_ptr<lanterrow::studio::MainWindow>  m_window;

    // Looks the project up afresh at each call, so the result always belongs to the window's
    // current project.
    renderer::Project& project() { return *m_window->get_project_manager()->get_project(); }

    // Null when the window has no such tab, which tests use to check that a render recorded
    // nothing. Look the tab up again after a render has ended rather than keep the old pointer.
    lanterrow::studio::LightPathsTab* light_paths_tab() { return m_window->findChild<lanterrow::studio::LightPathsTab*>(); }

    // A view that is not exposed in time gives a null image. That image has no pixels, so the
    // pixel counts of it are 0 and a check for a minimum number of lit pixels fails.
    QImage show_and_capture(lanterrow::studio::LightPathsWidget& widget)
    {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget) ? widget.capture() : QImage();
    }

    QTabWidget* render_tabs() const { return m_window->findChild<QTabWidget*>("tab_render_channels"); }

    lanterrow::studio::RenderWidget* render_widget() const { return m_window->get_render_tab()->get_render_widget(); }

    // The action of the window's menus that the key starts.
    void press(const char* action_name, const Qt::Key key)
    {
        // The key is compared with the action's shortcut and the action is then triggered
        // directly. No key event is sent, so the result does not depend on which widget has the
        // keyboard focus.
        QAction* action = m_window->findChild<QAction*>(action_name);
        QVERIFY(action != nullptr);
        QCOMPARE(action->shortcut(), QKeySequence(key));
        action->trigger();
    }

    // Renders the Cornell box at 128 x 128 with F6, its final configuration recording
    // light paths, and waits for the render's end.
    void render_recording_light_paths()
    {
        test_lightpaths::set_resolution(project(), "128 128");
        project().configurations().get_by_name("final")->get_parameters().insert_path("pt.record_light_paths", "true");
        // Comes after the new frame and the changed configuration, so that the window takes up
        // both before the render starts.
        m_window->on_project_change();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        press("action_rendering_start_final_rendering", Qt::Key_F6);
        // Waiting for the start first keeps the next wait from being satisfied by a render that
        // has not begun yet.
        QVERIFY(studiotestutils::wait_until([this]() { return project().is_rendering(); }));
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY(light_paths_tab() != nullptr);
    }

    // The light paths tab's view, shown and saved under that name; the count of its
    // coloured pixels (the paths' segments), or -1 when it could not be shown.
    int capture_light_paths_view(lanterrow::studio::LightPathsTab* tab, const QString& filename)
    {
        // The view has to be on the current tab to be exposed and painted; the events processed
        // below let pending painting happen before the capture. Callers compare the result with 0
        // or more, so -1 fails their check just as a picture without paths does.
        render_tabs()->setCurrentWidget(tab);
        if (!QTest::qWaitForWindowExposed(tab->get_light_paths_widget()))
            return -1;
        QCoreApplication::processEvents();
        const QImage shown = tab->get_light_paths_widget()->capture();
        return shown.save(studiotestutils::output_path(filename)) ? test_lightpaths::coloured_pixels(shown) : -1;
    }

    // A pixel of the lower half of the frame that holds at least that many paths.
    QPoint pixel_with_light_paths(const std::size_t count)
    {
        // Index i runs row by row through a 128 x 128 frame, starting at row 64: i = 8200 is
        // column 8 of row 64. The array is new for each pixel, so its size is that pixel's count
        // alone. If no pixel qualifies the result is (-1, -1), which callers detect by a negative
        // x.
        for (int i = 128 * 64; i < 128 * 128; ++i)
        {
            renderer::LightPathArray paths;
            project().get_light_path_recorder().query(i % 128, i / 128, i % 128, i / 128, paths);
            if (paths.size() >= count)
                return QPoint(i % 128, i / 128);
        }
        return QPoint(-1, -1);
    }

  private slots:
    void init()
    {
        // The order matters: dialogs first, then the window, then its settings, and the project
        // last. One sample per pixel keeps the number of recorded paths, and so the render time,
        // low.
        m_dialogs.reset(new studiotestutils::TestDialogs());
        m_window.reset(new lanterrow::studio::MainWindow());
        m_window->get_application_settings().insert_path("uniform_pixel_renderer.samples", "1");
        m_window->slot_open_cornellbox_builtin_project();
    }

    void cleanup()
    {
        // Runs after failed tests too, so a render may still be going on at this point. A script's
        // render is stopped first, then one of the window's own, because both work on the project
        // that goes away with the window.
        if (m_window->get_rendering_manager()->is_claimed_elsewhere(project()))
            studiotestutils::stop_script_render(*m_window);
        if (m_window->get_rendering_manager()->is_rendering())
        {
            // Aborting asks the render to stop, and the wait that follows makes sure it has ended
            // before the window is closed and destroyed.
            m_window->get_rendering_manager()->abort_rendering();
            m_window->get_rendering_manager()->wait_until_rendering_end();
        }

        // Queued before close(), so that questions asked while closing find their answers and do
        // not block the test run.
        m_dialogs->m_button_answers = { QMessageBox::Yes, QMessageBox::Discard };
        m_window->close();
        m_window.reset();
        m_dialogs.reset();
    }

    // One walk through the feature in which each step starts from the state the step before it
    // left: the paths picked, the index displayed and the signals already taken from the spy.
    // Inserting or moving a step can change what the later checks find.
    void recorded_paths_are_picked_shown_and_saved()
    {
        using namespace test_lightpaths;
        using lanterrow::studio::LightPathsWidget;
        using lanterrow::studio::MainWindow;

        set_resolution(project(), "128 128");
        project().configurations().get_by_name("final")->get_parameters().insert_path("pt.record_light_paths", "true");
        m_window->on_project_change();
        m_window->show();
        QVERIFY(light_paths_tab() == nullptr);

        m_window->start_rendering(MainWindow::FinalRendering);
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        lanterrow::studio::LightPathsTab* tab = light_paths_tab();
        QVERIFY(tab != nullptr);
        QTabWidget* tabs = m_window->findChild<QTabWidget*>("tab_render_channels");
        QVERIFY(tabs != nullptr);
        QCOMPARE(tabs->tabText(tabs->indexOf(tab)), QString("Light Paths"));

        const renderer::LightPathRecorder& recorder = project().get_light_path_recorder();
        const std::size_t path_count = recorder.get_light_path_count();
        // The frame has 16384 pixels at one sample each, so this asks for more than 8192 paths:
        // enough to tell a real recording from a few stray ones.
        QVERIFY(path_count > 128 * 128 / 2);
        QCOMPARE(
            tool_button(tab, "Save ")->toolTip(),
            QString("Save %1 Light Paths...").arg(QString::fromStdString(foundation::pretty_uint(path_count))));

        // Shown for the first time: the scene is uploaded.
        std::unique_ptr<LogCapture> log(new LogCapture());
        tabs->setCurrentWidget(tab);
        LightPathsWidget* view = tab->get_light_paths_widget();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCoreApplication::processEvents();
        QVERIFY2(!log->contains("opengl:"), log->text().c_str());
        const QImage scene_only = view->capture();
        // More than 4096 lit pixels show that the scene was drawn. No pixel may be coloured yet,
        // because no paths have been given to the view.
        QVERIFY(lit_pixels(scene_only) > 128 * 128 / 4);
        QCOMPARE(coloured_pixels(scene_only), 0);

        // A rectangle dragged over the render view picks the paths of the whole frame.
        QSignalSpy selection(view, &LightPathsWidget::signal_light_path_selection_changed);
        tabs->setCurrentWidget(m_window->get_render_tab());
        lanterrow::studio::RenderWidget* render_widget = m_window->get_render_tab()->get_render_widget();
        // Both ends of the drag lie outside the 128 x 128 image, at -10 and at 300. The rectangle
        // is clipped to the frame, and its expected log message names (0, 0)-(127, 127).
        QTest::mousePress(render_widget, Qt::LeftButton, Qt::NoModifier, QPoint(-10, -10));
        QTest::mouseMove(render_widget, QPoint(300, 300));
        QTest::mouseRelease(render_widget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
        const std::string count_text = foundation::pretty_uint(path_count);
        QVERIFY2(log->contains(count_text + " light paths found in rectangle (0, 0)-(127, 127)."), log->text().c_str());
        QVERIFY(log->contains("displaying all " + count_text + " light paths."));
        // The signal carries the displayed index and the number of paths, with index -1 for all of
        // them at once. takeLast() also removes the entry, which the count of signals further down
        // relies on.
        QCOMPARE(selection.takeLast(), QList<QVariant>({ -1, static_cast<int>(path_count) }));

        tabs->setCurrentWidget(tab);
        QCoreApplication::processEvents();
        const QImage with_paths = view->capture();
        QVERIFY(with_paths.save(studiotestutils::output_path("light_paths_cornell_box.png")));
        QVERIFY(coloured_pixels(with_paths) > 100);

        // Stepping: previous is disabled at all paths, next steps to the brightest path.
        QToolButton* previous = tool_button(tab, "Display previous light path");
        QToolButton* next = tool_button(tab, "Display next light path");
        QVERIFY(!previous->isEnabled() && next->isEnabled());
        view->setFocus();
        // The signal's index counts from 0 and the log from 1, so index 0 is logged as "light path
        // 1". Previous becomes enabled here because it leads back from the first path to the
        // display of all.
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(selection.takeLast(), QList<QVariant>({ 0, static_cast<int>(path_count) }));
        QVERIFY(log->contains("displaying light path 1:\n  vertex 1: entity: \""));
        QVERIFY(previous->isEnabled() && next->isEnabled());
        QCoreApplication::processEvents();
        view->capture().save(studiotestutils::output_path("light_paths_cornell_box_first.png"));
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(selection.takeLast(), QList<QVariant>({ -1, static_cast<int>(path_count) }));
        QTest::keyClick(view, Qt::Key_Left);
        // Left has nowhere to go from index -1 and must emit nothing. As each earlier signal was
        // taken off the spy, an empty spy also shows that the drag, Right and Home emitted one
        // signal each.
        QCOMPARE(selection.count(), 0);

        // Clamped rectangles, rectangles off the frame and single pixels.
        log.reset(new LogCapture());
        // The corners of this QRect are inclusive: (-5, -5)-(3, 2) is cut to (0, 0)-(3, 2).
        tab->slot_rectangle_selection(QRect(QPoint(-5, -5), QPoint(3, 2)));
        QVERIFY2(log->text().find("found in rectangle (0, 0)-(3, 2).") != std::string::npos, log->text().c_str());
        log.reset(new LogCapture());
        // Column 128 is the first one past the frame, so nothing is left of the rectangle after
        // clipping, and no message at all is expected.
        tab->slot_rectangle_selection(QRect(QPoint(128, 0), QPoint(150, 20)));
        QVERIFY(log->text().empty());

        // A pick in the render view: a pixel that holds paths.
        renderer::LightPathArray at_pixel;
        foundation::Vector2i pixel(0, 0);
        // Stops at the first pixel that holds paths, with pixel and at_pixel both still describing
        // it.
        for (int i = 0; i < 128 * 128 && at_pixel.empty(); ++i)
        {
            pixel = foundation::Vector2i(i % 128, i / 128);
            recorder.query(pixel.x, pixel.y, pixel.x, pixel.y, at_pixel);
        }
        QVERIFY(!at_pixel.empty());
        // All other fields stay zero-initialised, so the slot has nothing but the position to go
        // by.
        renderer::ScenePicker::PickingResult pick = {};
        // Aims at the pixel's centre, so that rounding on the way back cannot land on a neighbour.
        // Pixel (3, 2) becomes (3.5 / 128, 2.5 / 128) = (0.02734375, 0.01953125).
        pick.m_ndc = foundation::Vector2d((pixel.x + 0.5) / 128.0, (pixel.y + 0.5) / 128.0);
        tab->slot_entity_picked(pick);
        const std::string pixel_text =
            foundation::pretty_uint(at_pixel.size()) + (at_pixel.size() > 1 ? " light paths" : " light path") +
            foundation::format(" found at pixel ({0}, {1}).", pixel.x, pixel.y);
        QVERIFY2(log->contains(pixel_text), log->text().c_str());
        QCOMPARE(selection.takeLast(), QList<QVariant>({ -1, static_cast<int>(at_pixel.size()) }));

        // Nothing picked: the scene alone.
        view->set_light_paths(renderer::LightPathSnapshot());
        QVERIFY(log->contains("no light path to display."));
        QCOMPARE(selection.takeLast(), QList<QVariant>({ -1, 0 }));
        QVERIFY(!previous->isEnabled() && !next->isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(coloured_pixels(view->capture()), 0);

        // Saving, under a name without a suffix.
        const QString directory = QDir(studiotestutils::output_path("")).absoluteFilePath("light_paths");
        // Files left by an earlier run would otherwise satisfy the checks on existence and content
        // below.
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);
        // The answer has to be queued before the click, since the file dialog is opened and
        // answered while the click is handled. The name has no suffix; the file is read back
        // further down as recording.lwpaths.
        m_dialogs->m_file_answers << QStringList(directory + "/recording");
        QTest::mouseClick(tool_button(tab, "Save "), Qt::LeftButton);
        QCOMPARE(m_dialogs->m_file_dialogs.back().m_caption, QString("Save Light Paths As..."));

        // A name with another suffix is kept; without Shift the view has no menu.
        m_dialogs->m_file_answers << QStringList(directory + "/recording.bin");
        QTest::mouseClick(tool_button(tab, "Save "), Qt::LeftButton);
        QVERIFY(QFile::exists(directory + "/recording.bin"));
        QVERIFY(!QFile::exists(directory + "/recording.bin.lwpaths"));
        // The menu is looked for by counting: the number of QMenu children must be the same after
        // the request as before it.
        const int menus = tab->findChildren<QMenu*>().size();
        emit view->customContextMenuRequested(QPoint(10, 10));
        QCOMPARE(tab->findChildren<QMenu*>().size(), menus);

        QFile file(directory + "/recording.lwpaths");
        QVERIFY(file.open(QFile::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.startsWith("LWPATHS"));
        // Bytes 7 and 8, right after the seven letters, form a number with its low byte first:
        // bytes 1 and 0 give 1 | (0 << 8) = 1. The casts keep a byte above 127 from turning
        // negative where char is signed.
        QCOMPARE(static_cast<unsigned char>(content[7]) | (static_cast<unsigned char>(content[8]) << 8), 1);
        QCOMPARE(static_cast<std::uint64_t>(content.size()), expected_file_size(project()));

        // A render that records nothing drops the tab.
        // While a render runs the recorder is refilled: picks are refused.
        project().configurations().get_by_name("final")->get_parameters().insert_path("pt.record_light_paths", "false");
        log.reset(new LogCapture());
        m_window->start_rendering(MainWindow::FinalRendering);
        // Called straight after the start, before any events are processed or the render's end is
        // waited for, so the pick meets a render in progress.
        tab->slot_rectangle_selection(QRect(QPoint(0, 0), QPoint(127, 127)));
        QVERIFY(log->contains("light paths can be picked once the render has ended."));
        QVERIFY(!log->contains("found in rectangle"));
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        // From here on the pointers to the tab, its view and its buttons must not be used.
        QVERIFY(light_paths_tab() == nullptr);
    }

    // A click in the render view picks the paths of its pixel once, however many of the
    // view's handlers see it.
    void a_click_in_the_render_view_picks_its_light_paths_once()
    {
        using namespace test_lightpaths;

        // Recording needs no key or exposed window here, so the render is started directly and
        // awaited.
        set_resolution(project(), "128 128");
        project().configurations().get_by_name("final")->get_parameters().insert_path("pt.record_light_paths", "true");
        m_window->on_project_change();
        m_window->show();
        m_window->start_rendering(lanterrow::studio::MainWindow::FinalRendering);
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));
        QVERIFY(light_paths_tab() != nullptr);

        // A pixel that holds paths, in a view as large as the frame.
        const renderer::LightPathRecorder& recorder = project().get_light_path_recorder();
        renderer::LightPathArray at_pixel;
        QPoint pixel;
        for (int i = 128 * 64; i < 128 * 128 && at_pixel.empty(); ++i)
        {
            pixel = QPoint(i % 128, i / 128);
            recorder.query(pixel.x(), pixel.y(), pixel.x(), pixel.y(), at_pixel);
        }
        QVERIFY(!at_pixel.empty());
        lanterrow::studio::RenderWidget* render_widget = m_window->get_render_tab()->get_render_widget();
        // Widget and frame have the same size, so a widget position can be used as a pixel
        // position without conversion.
        QCOMPARE(render_widget->size(), QSize(128, 128));

        LogCapture log;
        QTest::mouseClick(render_widget, Qt::LeftButton, Qt::NoModifier, pixel);
        QCoreApplication::processEvents();

        const std::string found =
            foundation::pretty_uint(at_pixel.size()) + (at_pixel.size() > 1 ? " light paths" : " light path") +
            foundation::format(" found at pixel ({0}, {1}).", pixel.x(), pixel.y());
        // Three counts, because one alone would miss a repeat: the expected message appears once,
        // no other pick logs " found " (a pick without result would contain it as well), and the
        // paths are displayed once.
        QVERIFY2(log.count(found) == 1, log.text().c_str());
        QVERIFY2(log.count(" found ") == 1, log.text().c_str());
        QVERIFY2(log.count("displaying all ") == 1, log.text().c_str());

        // A drag still picks its rectangle.
        LogCapture drag_log;
        QTest::mousePress(render_widget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(render_widget, QPoint(20, 30));
        QTest::mouseRelease(render_widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
        QVERIFY2(drag_log.contains(" found in rectangle (10, 10)-(20, 30)."), drag_log.text().c_str());
    }

    // Qt Test finds this function by its name, which is that of the test followed by _data. Each
    // row is a separate run with its own window. The flag decides whether picks are refused before
    // the view is stepped and drawn or after it, so both orders are covered for a script's render.
    void view_holds_the_picked_paths_while_another_render_clears_the_recorder_data()
    {
        QTest::addColumn<QString>("render");
        QTest::addColumn<bool>("pick_first");

        QTest::newRow("interactive render, next path") << "F5" << false;
        QTest::newRow("script's render, next path") << "script" << false;
        QTest::newRow("script's render, pick") << "script" << true;
    }

    // The view steps through and draws the paths it was given while another render
    // empties and refills the recorder; picks and saves wait for that render's end.
    void view_holds_the_picked_paths_while_another_render_clears_the_recorder()
    {
        using namespace test_lightpaths;
        using lanterrow::studio::LightPathsWidget;

        QFETCH(QString, render);
        QFETCH(bool, pick_first);

        render_recording_light_paths();
        lanterrow::studio::LightPathsTab* tab = light_paths_tab();
        QVERIFY(tab != nullptr);
        LightPathsWidget* view = tab->get_light_paths_widget();
        // Two paths are the minimum here, because the test later steps twice and expects to arrive
        // at the second one.
        const QPoint pixel = pixel_with_light_paths(2);
        QVERIFY(pixel.x() >= 0);

        std::unique_ptr<LogCapture> log(new LogCapture());
        QSignalSpy selection(view, &LightPathsWidget::signal_light_path_selection_changed);
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, pixel);
        QVERIFY2(log->contains(foundation::format(" light paths found at pixel ({0}, {1}).", pixel.x(), pixel.y())), log->text().c_str());
        QCOMPARE(selection.count(), 1);
        // The second argument of the signal is the number of paths. It is kept to check that the
        // view still has the same number during the other render.
        const int picked = selection.takeLast()[1].toInt();
        QVERIFY(picked >= 2);

        // The other render's frame begins by emptying the recorder.
        if (render == "F5")
            press("action_rendering_start_interactive_rendering", Qt::Key_F5);
        else studiotestutils::start_script_render(*m_window);
        // Waits until the recorder is really empty. From then on, paths that the view can still
        // step through and draw must come from what it holds itself.
        QVERIFY(studiotestutils::wait_until([this]() { return project().get_light_path_recorder().get_light_path_count() == 0; }));
        QVERIFY(project().is_rendering());

        // Picks and saves are refused until that render has ended: the view keeps its paths.
        const auto refused = [&]()
        {
            selection.clear();
            LogCapture refusals;
            // The click needs the render view to be the current tab. The spy is cleared and the
            // log is new, so the checks below see this attempt alone: two refusals, nothing found,
            // no file dialog and no change of selection.
            render_tabs()->setCurrentWidget(m_window->get_render_tab());
            QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, pixel);
            tab->slot_rectangle_selection(QRect(QPoint(0, 0), QPoint(127, 127)));
            QTest::mouseClick(tool_button(tab, "Save "), Qt::LeftButton);
            QVERIFY2(refusals.contains("light paths can be picked once the render has ended."), refusals.text().c_str());
            QVERIFY2(refusals.contains("light paths can be saved once the render has ended."), refusals.text().c_str());
            QVERIFY(!refusals.contains(" found "));
            QVERIFY(m_dialogs->m_file_dialogs.isEmpty());
            QCOMPARE(selection.count(), 0);
        };
        if (pick_first)
            refused();

        // Stepping, then drawing the view for the first time.
        log.reset(new LogCapture());
        QToolButton* next = tool_button(tab, "Display next light path");
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        // Two steps lead from -1 over 0 to 1, which the log calls light path 2. The count must be
        // the one of the pick, not that of the recorder, which was emptied in the meantime.
        QCOMPARE(selection.takeLast(), QList<QVariant>({ 1, picked }));
        QVERIFY2(log->contains("displaying light path 2:\n  vertex 1: entity: \"/"), log->text().c_str());
        QVERIFY2(log->contains("\n  vertex 2: entity: \"/"), log->text().c_str());

        // Each row writes a picture of its own; the last one is
        // light_paths_during_script_render_after_a_pick.png. Any coloured pixel shows that the
        // held paths were drawn, while a view that could not be shown gives -1 and fails.
        QVERIFY(capture_light_paths_view(tab, QString("light_paths_during_%1_render%2.png").arg(render, pick_first ? "_after_a_pick" : "")) > 0);

        if (!pick_first)
            refused();
        // One step back from index 1 to 0 shows that refused picks have not disturbed the view's
        // position either.
        QTest::mouseClick(tool_button(tab, "Display previous light path"), Qt::LeftButton);
        QCOMPARE(selection.takeLast(), QList<QVariant>({ 0, picked }));

        if (render == "F5")
        {
            m_window->get_rendering_manager()->abort_rendering();
            QVERIFY(m_window->get_rendering_manager()->wait_until_rendering_end());

            // The interactive render recorded nothing.
            QVERIFY(light_paths_tab() == nullptr);
        }
        else
        {
            // Here the tab stays, unlike after the interactive render, and picks are accepted
            // again. The new pick replaces the held paths with none, which the signal reports as
            // (-1, 0).
            studiotestutils::stop_script_render(*m_window);

            // Picks read the script's recording, of no path.
            log.reset(new LogCapture());
            QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, pixel);
            QVERIFY2(log->contains(foundation::format("no light path found at pixel ({0}, {1}).", pixel.x(), pixel.y())), log->text().c_str());
            QCOMPARE(selection.takeLast(), QList<QVariant>({ -1, 0 }));
        }
    }

    // Every frame of an interactive render that records light paths, as camera moves
    // restart it, keeps the paths of all its threads.
    void camera_moves_during_an_interactive_render_that_records_keep_every_threads_paths()
    {
        using namespace test_lightpaths;

        test_lightpaths::set_resolution(project(), "128 128");
        // Every sample is recorded, hundreds of megabytes a second: the waits are short.
        renderer::ParamArray& params = project().configurations().get_by_name("interactive")->get_parameters();
        params.insert_path("pt.record_light_paths", "true");
        // Two threads are fixed so that the number in the merge message checked at the end is
        // known.
        params.insert("rendering_threads", "2");
        m_window->on_project_change();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        LogCapture log;
        press("action_rendering_start_interactive_rendering", Qt::Key_F5);
        QVERIFY(studiotestutils::wait_until([this]() { return project().is_rendering(); }));

        // A move, once the frame has begun (its camera's settings are logged), ends the
        // frame, whose paths the recorder merges, and begins the next one.
        for (int i = 0; i < 6; ++i)
        {
            // Round i needs more than i matches, so round 0 waits for the first frame and round 5
            // for the sixth. Moving earlier could act on a frame that has not begun.
            QVERIFY(studiotestutils::wait_until([&]() { return log.count("shutter close end time") > i; }, 10000));
            // Moves alternate between x = 68 in even rounds and x = 60 in odd ones, so the camera
            // swings to and fro instead of drifting away from the scene.
            const QPoint from(64, 64), to(64 + 4 * (i % 2 == 0 ? 1 : -1), 64);
            QTest::mousePress(render_widget(), Qt::LeftButton, Qt::ControlModifier, from);
            // QTest::mouseMove takes no keyboard modifiers, so the event is built by hand with
            // Ctrl and the left button held, matching the press and the release around it.
            QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
            QApplication::sendEvent(render_widget(), &move);
            QTest::mouseRelease(render_widget(), Qt::LeftButton, Qt::ControlModifier, to);
            // Shows that the frame ended by this move has been indexed, which keeps the rounds in
            // step with the frames.
            QVERIFY(studiotestutils::wait_until([&]() { return log.count("indexing light path") > i; }, 10000));
        }

        m_window->get_rendering_manager()->abort_rendering();
        QVERIFY(m_window->get_rendering_manager()->wait_until_rendering_end());
        // Compares two counts of the same log: one merge of exactly 2 streams for each indexing. A
        // frame merged from another number of streams would leave the first count short. It is
        // read after the render's end, when the last frame has been handled too.
        QVERIFY2(log.count("merging 2 light path streams") == log.count("indexing light path"), log.text().c_str());

        lanterrow::studio::LightPathsTab* tab = light_paths_tab();
        QVERIFY(tab != nullptr);
        tab->slot_rectangle_selection(QRect(QPoint(0, 0), QPoint(127, 127)));
        QVERIFY2(log.contains(" found in rectangle (0, 0)-(127, 127)."), log.text().c_str());
        QVERIFY(capture_light_paths_view(tab, "light_paths_after_camera_moves.png") > 100);
    }

    // What the view shows and what a save writes name the paths' entities as they were
    // when the render ended: deleting the entities afterwards changes neither.
    void picked_and_saved_paths_outlive_the_entities_they_pass()
    {
        using namespace test_lightpaths;

        render_recording_light_paths();
        lanterrow::studio::LightPathsTab* tab = light_paths_tab();
        QVERIFY(tab != nullptr);
        const QPoint pixel = pixel_with_light_paths(2);
        QVERIFY(pixel.x() >= 0);
        QTest::mouseClick(render_widget(), Qt::LeftButton, Qt::NoModifier, pixel);

        const QString directory = QDir(studiotestutils::output_path("")).absoluteFilePath("light_paths_of_deleted_entities");
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);

        // The second path's vertices as the view logs them, and the saved recording.
        QToolButton* next = tool_button(tab, "Display next light path");
        QToolButton* save = tool_button(tab, "Save ");
        // Steps to paths 1 and 2 and back over 1 to the display of all, so it ends where it began
        // and can be called again after the deletion. The way back matters for the log as well:
        // the next "displaying light path 1:" marks where the text of path 2 ends.
        const auto shown_and_saved = [&](const QString& filename, std::string& shown, QByteArray& saved)
        {
            LogCapture log;
            QTest::mouseClick(next, Qt::LeftButton);
            QTest::mouseClick(next, Qt::LeftButton);
            QTest::mouseClick(tool_button(tab, "Display previous light path"), Qt::LeftButton);
            QTest::mouseClick(tool_button(tab, "Display previous light path"), Qt::LeftButton);
            const std::string text = log.text();
            const std::size_t begin = text.find("displaying light path 2:");
            QVERIFY2(begin != std::string::npos, text.c_str());
            shown = text.substr(begin, text.find("displaying light path 1:", begin) - begin);

            // Has to precede the click on the save button, whose file dialog takes this answer.
            m_dialogs->m_file_answers << QStringList(directory + "/" + filename);
            QTest::mouseClick(save, Qt::LeftButton);
            QFile file(directory + "/" + filename);
            QVERIFY(file.open(QFile::ReadOnly));
            saved = file.readAll();
        };

        std::string shown_before, shown_after;
        QByteArray saved_before, saved_after;
        shown_and_saved("before.lwpaths", shown_before, saved_before);
        // Makes sure the reference text names a second vertex with an entity's path; comparing two
        // texts without any entity would prove nothing.
        QVERIFY2(shown_before.find("\n  vertex 2: entity: \"/") != std::string::npos, shown_before.c_str());

        lanterrow::studio::ItemBase* instances =
            studiotestutils::find_item(
                m_window->findChild<QTreeWidget*>("treewidget_project_explorer_scene"),
                { "Project", "Scene", "Assemblies", "assembly", "Object Instances" });
        QVERIFY(instances != nullptr);
        // Each deletion takes the first item out of the tree, so the count is read again each time
        // and the loop ends when no child is left.
        while (instances->childCount() > 0)
            studiotestutils::trigger(static_cast<lanterrow::studio::ItemBase*>(instances->child(0)), "Delete");
        QCOMPARE(project().get_scene()->assemblies().get_by_name("assembly")->object_instances().size(), std::size_t(0));

        shown_and_saved("after.lwpaths", shown_after, saved_after);
        // The text and the file are compared whole with those from before the deletion, so a lost
        // or changed entity name anywhere in either would show.
        QCOMPARE(shown_after, shown_before);
        QVERIFY(saved_after == saved_before);

        // Drawn over the scene as the view loaded it when it opened, as the render saw it.
        QVERIFY(capture_light_paths_view(tab, "light_paths_of_deleted_entities.png") > 0);
    }

    void view_draws_nested_instances_and_same_named_objects_apart()
    {
        using namespace test_lightpaths;
        using lanterrow::studio::LightPathsWidget;

        // The camera's film is read when a render begins.
        set_resolution(project(), "128 128");
        // The render is needed for its effect on the camera alone: no path is recorded or looked
        // at in this test.
        m_window->on_project_change();
        m_window->start_rendering(lanterrow::studio::MainWindow::FinalRendering);
        QVERIFY(studiotestutils::wait_until([this]() { return !m_window->get_rendering_manager()->is_rendering(); }));

        QImage without_sphere;
        {
            // Each view lives in its own scope, so it is gone before the project's assemblies are
            // changed and the next view loads the scene anew.
            LightPathsWidget view(project(), 128, 128);
            without_sphere = show_and_capture(view);

            // The scene program, the last one used, is given the eye's position.
            view.makeCurrent();
            QOpenGLFunctions_3_3_Core* f = view.context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
            QVERIFY(f != nullptr && f->initializeOpenGLFunctions());
            // Reads the uniform back from whichever program is current, which works while the
            // view's context is current. The eye starts as zeros, so a uniform that was not found
            // leaves a value the last check rejects.
            GLint program = 0;
            f->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            GLfloat eye[3] = { 0.0f, 0.0f, 0.0f };
            f->glGetUniformfv(program, f->glGetUniformLocation(program, "u_camera_pos"), eye);
            view.doneCurrent();
            // The camera may have several transforms over time; the expected eye is the
            // translation of the earliest one.
            const foundation::Vector3d expected =
                project().get_uncached_active_camera()->get_transform_sequence().get_earliest_transform()
                    .get_local_to_parent().extract_translation();
            for (int i = 0; i < 3; ++i)
                QVERIFY2(std::abs(eye[i] - expected[i]) < 1.0e-6, QByteArray::number(eye[i]).constData());
            // Compares with the Cornell box's own value, so the loop above cannot pass merely
            // because both sides are zero.
            QVERIFY(std::abs(eye[1] - 0.273f) < 1.0e-6);
        }

        // A nested instance of an object of its own name, then of a name the main
        // assembly's short block has too: both draw the sphere.
        LogCapture log;
        QImage with_sphere, with_same_named_sphere;
        add_nested_sphere(project(), "sphere");
        {
            LightPathsWidget view(project(), 128, 128);
            with_sphere = show_and_capture(view);
        }
        // The geometry is the same and the name now clashes with an object of the main assembly.
        // If objects were looked up by bare name, the block could be drawn in place of the sphere
        // and the two images would differ.
        add_nested_sphere(project(), "short_block");
        {
            LightPathsWidget view(project(), 128, 128);
            with_same_named_sphere = show_and_capture(view);
        }
        with_same_named_sphere.save(studiotestutils::output_path("light_paths_nested_sphere.png"));
        QVERIFY2(!log.contains("opengl:") && !log.contains("null base"), log.text().c_str());

        QVERIFY(lit_pixels(without_sphere) > 128 * 128 / 4);
        // More than 300 changed pixels show that the sphere is visible at all; without this, two
        // pictures that both lack it would also be equal.
        QVERIFY(differing_pixels(without_sphere, with_sphere) > 300);
        QCOMPARE(differing_pixels(with_sphere, with_same_named_sphere), 0);
    }

    void view_without_opengl_3_3_says_so()
    {
        using lanterrow::studio::LightPathsWidget;

        test_lightpaths::LogCapture log;
        LightPathsWidget view(project(), 64, 64);
        QSurfaceFormat format;
        // OpenGL ES 2.0 cannot supply the 3.3 core functions the view asks for. The format has to
        // be set before the view is first shown, because that is when its context is created.
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        format.setVersion(2, 0);
        view.setFormat(format);
        // Declares the warning as expected; Qt Test also fails the test if it never comes.
        QTest::ignoreMessage(QtWarningMsg, "versionFunctions: Not supported on OpenGL ES");
        const QImage image = show_and_capture(view);

        // The driver may create a context of another version than the one requested, so the
        // expected message is built from the actual one.
        const QSurfaceFormat loaded = view.context()->format();
        QVERIFY2(
            log.contains(
                QString("opengl: could not load required gl functions: loaded version %1.%2, required version 3.3.")
                    .arg(loaded.majorVersion()).arg(loaded.minorVersion()).toStdString()),
            log.text().c_str());
        QCOMPARE(test_lightpaths::lit_pixels(image), 0);

        // Nothing is drawn, nothing fails.
        view.set_light_paths(renderer::LightPathSnapshot());
        view.slot_toggle_backface_culling(true);
        QCOMPARE(test_lightpaths::lit_pixels(view.capture()), 0);
    }

    void view_without_an_active_camera_says_so()
    {
        using lanterrow::studio::LightPathsWidget;

        // Changes the frame's parameters in place, before the view is built. As no camera has this
        // name, the project is left without an active one.
        project().get_frame()->get_parameters().insert("camera", "no_such_camera");
        test_lightpaths::LogCapture log;
        LightPathsWidget view(project(), 64, 64);
        const QImage image = show_and_capture(view);
        QVERIFY(log.contains("light paths: the project has no active camera"));
        QVERIFY(view.findChild<QLabel*>("no_camera_label")->isVisible());
        QCOMPARE(test_lightpaths::lit_pixels(image), 0);

        // The view's slots are called although it has no camera to draw with; none of them may
        // lead to an OpenGL message.
        view.set_light_paths(renderer::LightPathSnapshot());
        view.slot_synchronize_camera();
        view.slot_display_next_light_path();
        QVERIFY(!log.contains("opengl:"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file: its
// generated code has to be compiled here, after the class definition.
STUDIO_TEST_CLASS(TestLightPaths)

#include "test_lightpaths.moc"
