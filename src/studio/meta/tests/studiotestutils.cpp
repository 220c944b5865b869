/*
 * Helpers that let tests drive the studio as a user would: they look up project explorer items by
 * title, trigger context menu entries by text, and run renders that fail or are stopped on demand.
 * The menu helpers funnel into one recursive function. The two script render functions form a
 * pair, since stopping uses the Python variables that starting leaves in the console. The void
 * helpers check with QVERIFY or QFAIL, which record a failure and return from the helper alone, so
 * the calling test carries on.
 */
#include "studio/meta/tests/studiotestutils.h"

#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/pythonconsole/pythonconsolewidget.h"
#include "studio/mainwindow/rendering/renderingmanager.h"

#include "renderer/modeling/project/project.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

namespace studiotestutils {

lanterrow::studio::ItemBase* find_item(const QTreeWidget* tree, const QStringList& path)
{
    // The path must hold at least one title, and its first names the root itself: { "Project",
    // "Scene" } checks the root's text, then looks for "Scene" among its children.
    QTreeWidgetItem* current = tree->topLevelItem(0);
    if (current == nullptr || current->text(0) != path.first())
        return nullptr;

    for (int i = 1; i < path.size() && current != nullptr; ++i)
    {
        // The first child with the title wins. Without a match next stays null, which ends the
        // outer loop and makes the result null.
        QTreeWidgetItem* next = nullptr;
        for (int c = 0; c < current->childCount() && next == nullptr; ++c)
        {
            if (current->child(c)->text(0) == path[i])
                next = current->child(c);
        }
        current = next;
    }

    // The cast is unchecked, so the items reached by a path must be ItemBase objects; null stays
    // null.
    return static_cast<lanterrow::studio::ItemBase*>(current);
}

QStringList child_titles(const QTreeWidgetItem* item)
{
    QStringList titles;
    for (int i = 0; i < item->childCount(); ++i)
        titles << item->child(i)->text(0);
    return titles;
}

QStringList menu_entries(const QMenu* menu)
{
    QStringList entries;
    for (QAction* action : menu->actions())
    {
        if (!action->isSeparator())
            entries << action->text();
    }
    return entries;
}

void trigger(QMenu* menu, const QStringList& path)
{
    // Texts are compared whole, with any mnemonic mark, so an entry shown as Exit may have to be
    // named "&Exit".
    for (QAction* action : menu->actions())
    {
        if (action->text() != path.first())
            continue;
        // The last text triggers its entry; before that, each level drops its own text and goes on
        // in the submenu, so { "A", "B" } looks for "B" in the menu of "A".
        if (path.size() == 1)
            action->trigger();
        else trigger(action->menu(), path.mid(1));
        return;
    }
    QFAIL(qPrintable("no menu entry " + path.first()));
}

void trigger(const lanterrow::studio::ItemBase* item, const QStringList& path)
{
    // The caller owns the menu that the item returns. It lives until the triggered action's
    // directly connected slots have run, then goes with its actions.
    std::unique_ptr<QMenu> menu(item->get_single_item_context_menu());
    trigger(menu.get(), path);
}

void trigger(const lanterrow::studio::ItemBase* item, const char* text)
{
    trigger(item, QStringList(QString(text)));
}

bool render_uncompilable_shader_project(
    lanterrow::studio::MainWindow&  window,
    const TestDialogs&              dialogs,
    const QString&                  folder,
    const Qt::Key                   key)
{
    // The folder is emptied first, so that nothing from an earlier run is found beside the new
    // project.
    const QString directory = QDir(output_path("")).absoluteFilePath(folder);
    QDir(directory).removeRecursively();
    if (!QDir().mkpath(directory))
        return false;

    // The shader's one statement lacks its closing semicolon, which is what keeps the source from
    // compiling. The rest of the project is complete, so the failure comes from the shader alone.
    const QString path =
        write_quad_project(
            directory + "/broken_shader.lanterrow",
            "<shader_group name=\"group\"><shader type=\"surface\" name=\"broken\" layer=\"layer\"><osl_code>"
            "surface broken() { Ci = diffuse(N) }"
            "</osl_code></shader></shader_group>"
            "<surface_shader name=\"physical_shader\" model=\"physical_surface_shader\" />"
            "<material name=\"quad_material\" model=\"osl_material\">"
            "<parameter name=\"osl_surface\" value=\"group\" /><parameter name=\"surface_shader\" value=\"physical_shader\" />"
            "</material>",
            "quad_material");
    if (path.isEmpty() || !window.open_project(path))
        return false;

    // The key is a window shortcut, which answers in the active window only.
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QTest::keyClick(&window, key);

    // The box is awaited first: right after the key press the render may not have begun, and
    // is_rendering() alone could be false too early. The titles accumulate in the dialogs, so an
    // earlier "Rendering Failed" box would satisfy the first wait at once.
    return
        wait_until([&dialogs]() { return dialogs.message_box_titles().contains("Rendering Failed"); }) &&
        wait_until([&window]() { return !window.get_rendering_manager()->is_rendering(); });
}

void start_script_render(lanterrow::studio::MainWindow& window, const char* configuration)
{
    lanterrow::studio::PythonConsoleWidget* console =
        window.findChild<lanterrow::studio::PythonConsoleWidget*>("textedit_python_console");
    QVERIFY(console != nullptr);
    // The script returns as soon as its thread has started. The names controller and thread stay
    // defined in the console, where stop_script_render() finds them. get_status() answers
    // ContinueRendering until the stop flag is set, so the render does not end by the controller's
    // choice before that.
    QVERIFY(console->execute(
        QString(
            "import threading\n"
            "class Controller(lwr.IRendererController):\n"
            "    def __init__(self):\n"
            "        lwr.IRendererController.__init__(self)\n"
            "        self.stop = False\n"
            "    def on_rendering_begin(self): pass\n"
            "    def on_rendering_success(self): pass\n"
            "    def on_rendering_abort(self): pass\n"
            "    def on_frame_begin(self): pass\n"
            "    def on_frame_end(self): pass\n"
            "    def on_progress(self): pass\n"
            "    def get_status(self):\n"
            "        s = lwr.IRenderControllerStatus\n"
            "        return s.AbortRendering if self.stop else s.ContinueRendering\n"
            "controller = Controller()\n"
            "p = studio.current_project()\n"
            "params = p.configurations()['%1'].get_inherited_parameters()\n"
            "renderer = lwr.MasterRenderer(p, params, [])\n"
            "thread = threading.Thread(target=lambda: renderer.render(controller), daemon=True)\n"
            "thread.start()\n").arg(configuration)));

    // The render belongs to the script's own MasterRenderer, so it is the project that is asked
    // whether it is being rendered. Waiting up to 20 seconds here lets the caller rely on a render
    // in progress.
    const renderer::Project& project = *window.get_project_manager()->get_project();
    QVERIFY(wait_until([&project]() { return project.is_rendering(); }, 20000));
}

void stop_script_render(lanterrow::studio::MainWindow& window)
{
    lanterrow::studio::PythonConsoleWidget* console =
        window.findChild<lanterrow::studio::PythonConsoleWidget*>("textedit_python_console");
    QVERIFY(console != nullptr);
    // Once the flag is set, get_status() answers AbortRendering. The join holds the console call
    // until the thread has ended, so the project can be checked next without another wait.
    QVERIFY(console->execute("controller.stop = True\nthread.join()\n"));
    QVERIFY(!window.get_project_manager()->get_project()->is_rendering());
}

}   // namespace studiotestutils
