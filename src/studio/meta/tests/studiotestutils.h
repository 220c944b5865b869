#pragma once

#include "studio/utility/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
namespace lanterrow { namespace studio { class ItemBase; } }
namespace lanterrow { namespace studio { class MainWindow; } }

namespace studiotestutils {

//
// The dialog seam of the tests: records every request and answers from queues set by
// the test; an empty queue answers Cancel (or no file). Installed for its lifetime.
//

class TestDialogs
  : public lanterrow::studio::IDialogs
{
  public:
    QVector<lanterrow::studio::MessageBoxRequest>   m_message_boxes;
    QVector<lanterrow::studio::FileDialogRequest>   m_file_dialogs;
    QVector<QMessageBox::StandardButton>            m_button_answers;
    QVector<QStringList>                            m_file_answers;
    QString                                         m_filter_answer;

    TestDialogs()
    {
        lanterrow::studio::set_dialogs(this);
    }

    ~TestDialogs() override
    {
        lanterrow::studio::set_dialogs(nullptr);
    }

    QMessageBox::StandardButton message_box(const lanterrow::studio::MessageBoxRequest& request) override
    {
        m_message_boxes.push_back(request);
        return m_button_answers.isEmpty() ? QMessageBox::Cancel : m_button_answers.takeFirst();
    }

    QStringList file_dialog(const lanterrow::studio::FileDialogRequest& request, QString& selected_filter) override
    {
        m_file_dialogs.push_back(request);
        if (!m_filter_answer.isEmpty())
            selected_filter = m_filter_answer;
        return m_file_answers.isEmpty() ? QStringList() : m_file_answers.takeFirst();
    }

    QStringList message_box_titles() const
    {
        QStringList titles;
        for (const lanterrow::studio::MessageBoxRequest& request : m_message_boxes)
            titles << request.m_title;
        return titles;
    }
};

// Serves the event loop until the condition holds or the time runs out; returns the
// condition.
inline bool wait_until(const std::function<bool()>& condition, const int timeout_ms = 60000)
{
    QElapsedTimer timer;
    timer.start();

    while (!condition())
    {
        if (timer.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    return true;
}

// Runs the deferred deletions and the posted events, several times: a rebuilt form's nested
// layouts settle over several passes, as the event loop runs them before the next paint.
inline void settle_events()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Drags the data onto the widget and drops it at the point, as the window delivers a
// drag to the widget under the mouse: enter, move, drop. Qt passes them on as it passes
// real ones: an enter goes up the parents until one accepts it, and the move and the drop
// go to that one, or nowhere when none did.
inline void drag_and_drop(QWidget* widget, const QPoint& point, QMimeData& mime_data)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, &mime_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(point, actions, &mime_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(point), actions, &mime_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The item of the project explorer's tree reached from its root by titles ("Project",
// "Scene", ...), or null.
lanterrow::studio::ItemBase* find_item(const QTreeWidget* tree, const QStringList& path);

QStringList child_titles(const QTreeWidgetItem* item);

// The texts of the menu's entries, separators left out.
QStringList menu_entries(const QMenu* menu);

// Triggers the entry reached through the menu and its submenus by texts; fails the test
// when there is none.
void trigger(QMenu* menu, const QStringList& path);

// Triggers the entry of the item's context menu reached by texts.
void trigger(const lanterrow::studio::ItemBase* item, const QStringList& path);
void trigger(const lanterrow::studio::ItemBase* item, const char* text);

// The Python literal of the text, for the scripts that tests run in the console.
inline QString python_text(const QString& text)
{
    return "'" + QString(text).replace("\\", "\\\\").replace("'", "\\'") + "'";
}

// The console script that puts count meshes of one triangle each, "mesh0" and on, into the
// assembly "assembly" of the studio's project: 3,000 of them take a write about half a
// second.
inline QString adding_meshes_script(const int count)
{
    return QString(
        "a = studio.current_project().get_scene().assemblies()['assembly']\n"
        "for i in range(%1):\n"
        "    m = lwr.MeshObject('mesh%d' % i, {})\n"
        "    for x, y in ((0, 0), (1, 0), (1, 1)):\n"
        "        m.push_vertex(lwr.Vector3f(x, y, 0))\n"
        "    m.push_triangle(lwr.Triangle(0, 1, 2, 0))\n"
        "    a.objects().insert(m)\n").arg(count);
}

// The console script that writes a mesh of n by n vertices, "grid.obj", into the folder that
// "folder" names, reads it and puts it into the assembly that "a" names: "grid" is then that
// mesh of the project.
inline QString adding_grid_mesh_script(const int n)
{
    return QString(
        "n = %1\n"
        "with open(os.path.join(folder, 'grid.obj'), 'w') as f:\n"
        "    f.write('o grid\\n')\n"
        "    f.write(''.join('v %d %d 0\\n' % (i % n, i // n) for i in range(n * n)))\n"
        "    f.write(''.join('f %d %d %d\\n' % (i + 1, i + 2, i + n + 1) for i in range(n * (n - 1) - 1)))\n"
        "grid = lwr.MeshObjectReader.read([folder], 'grid', {'filename': 'grid.obj'})[0]\n"
        "name = grid.get_name()\n"
        "a.objects().insert(grid)\n"
        "grid = a.objects().get_by_name(name)\n").arg(n);
}

// "unit tests/outputs/studio" below the tests root, the working directory of the tests.
inline QString output_path(const QString& filename)
{
    return QString("unit tests/outputs/studio/") + filename;
}

// Writes, at the path, a project of one quad facing its camera with the quad's mesh
// beside it: the assembly holds the given entities, and the quad's instance uses the
// named material on both sides. Returns the absolute path, or nothing when it could not
// be written.
inline QString write_quad_project(const QString& path, const QString& assembly_entities, const QString& material)
{
    const QFileInfo info(path);
    QFile mesh(info.absoluteDir().filePath("quad.obj"));
    if (!mesh.open(QFile::WriteOnly | QFile::Truncate) ||
        mesh.write("o quad\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n") < 0)
        return QString();
    mesh.close();

    const QString text = QString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<project format_revision=\"31\">\n"
        "  <scene>\n"
        "    <camera name=\"camera\" model=\"pinhole_camera\">\n"
        "      <parameter name=\"film_dimensions\" value=\"0.025 0.025\" />\n"
        "      <parameter name=\"focal_length\" value=\"0.035\" />\n"
        "      <transform time=\"0\"><translation value=\"0 0 2\" /></transform>\n"
        "    </camera>\n"
        "    <assembly name=\"assembly\">\n"
        "      %1\n"
        "      <object name=\"quad\" model=\"mesh_object\"><parameter name=\"filename\" value=\"quad.obj\" /></object>\n"
        "      <object_instance name=\"quad_inst\" object=\"quad.quad\">\n"
        "        <assign_material slot=\"default\" side=\"front\" material=\"%2\" />\n"
        "        <assign_material slot=\"default\" side=\"back\" material=\"%2\" />\n"
        "      </object_instance>\n"
        "    </assembly>\n"
        "    <assembly_instance name=\"assembly_inst\" assembly=\"assembly\" />\n"
        "  </scene>\n"
        "  <output>\n"
        "    <frame name=\"beauty\">\n"
        "      <parameter name=\"camera\" value=\"camera\" />\n"
        "      <parameter name=\"resolution\" value=\"32 32\" />\n"
        "    </frame>\n"
        "  </output>\n"
        "  <configurations>\n"
        "    <configuration name=\"final\" base=\"base_final\" />\n"
        "    <configuration name=\"interactive\" base=\"base_interactive\" />\n"
        "  </configurations>\n"
        "</project>\n").arg(assembly_entities, material);

    QFile file(info.absoluteFilePath());
    if (!file.open(QFile::WriteOnly | QFile::Truncate) || file.write(text.toUtf8()) < 0)
        return QString();

    return info.absoluteFilePath();
}

// A grey Lambertian material named "quad_material", for write_quad_project().
inline QString grey_quad_material()
{
    return
        "<color name=\"grey\"><parameter name=\"color_space\" value=\"linear_rgb\" /><values>0.5</values></color>"
        "<bsdf name=\"brdf\" model=\"lambertian_brdf\"><parameter name=\"reflectance\" value=\"grey\" /></bsdf>"
        "<surface_shader name=\"physical_shader\" model=\"physical_surface_shader\" />"
        "<material name=\"quad_material\" model=\"generic_material\">"
        "<parameter name=\"bsdf\" value=\"brdf\" /><parameter name=\"surface_shader\" value=\"physical_shader\" />"
        "</material>";
}

// Opens, in the window, a quad project whose shader group's OSL source does not compile,
// written into the outputs' folder of that name, and renders it with the key (F5 or F6):
// the render fails as it sets up its shaders, before it builds the scene's ray tracing
// structures. Returns true once the render has ended and its "Rendering Failed" box was
// answered (closed).
bool render_uncompilable_shader_project(
    lanterrow::studio::MainWindow&  window,
    const TestDialogs&              dialogs,
    const QString&                  folder,
    const Qt::Key                   key);

// Starts, from the window's console, a thread that renders the open project with the
// named configuration until stop_script_render() (the script's "controller.stop"), and
// waits until that render claims the project. Fails the test when it does not.
void start_script_render(lanterrow::studio::MainWindow& window, const char* configuration = "interactive");

// Stops the render of start_script_render() and joins its thread.
void stop_script_render(lanterrow::studio::MainWindow& window);

}   // namespace studiotestutils
