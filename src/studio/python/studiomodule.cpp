// The built-in module _lanterrowstudio: the application's project commands and its
// handles for scripts typed in the console and for the Python plug-ins. The functions
// act as the menus do, without their questions; since the console stays live while the
// menus are disabled, the main window's commands first wait for a load under way and
// stop a running render. Each function gives up the interpreter lock while the
// application works, so that rendering threads calling Python go on.

// Python's headers come first: Qt's "slots" macro would break them.
#include "python/bindentity.h"
#include "python/gillocks.h"
#include "python/pythoncommon.h"

#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/python/pythoninterpreter.h"

#include "shared/application/application.h"

#include "renderer/modeling/project/project.h"

#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <string>

namespace lanterrow {
namespace studio {
namespace studiomodule {

// The main window, or a RuntimeError when none exists (before start-up made it, after
// it was destroyed): no function follows a pointer it cannot vouch for.
MainWindow& main_window()
{
    MainWindow* window = PythonInterpreter::instance().get_main_window();
    if (window == nullptr)
        raise_python_error(PyExc_RuntimeError, "The application's main window does not exist.");
    return *window;
}

// The project manager once no asynchronous load is under way: the load's thread owns
// the project until it completes.
ProjectManager& project_manager()
{
    MainWindow& window = main_window();
    without_gil([&] { window.wait_for_project_load(); });
    return *window.get_project_manager();
}

QString extract_path(const bpy::object& value, const char* parameter)
{
    return QString::fromUtf8(extract_text(value, parameter).c_str());
}

void new_project()
{
    MainWindow& window = main_window();
    without_gil([&] { window.new_project(); });
}

bool open_project(const bpy::object& project_path)
{
    MainWindow& window = main_window();
    const QString path = extract_path(project_path, "project_path");
    return without_gil([&] { return window.open_project(path); });
}

bool save_project()
{
    MainWindow& window = main_window();
    const renderer::Project* project = project_manager().get_project();
    if (project == nullptr || !project->has_path())
        return false;
    const QString path = QString::fromUtf8(project->get_path());
    return without_gil([&] { return window.save_project(path); });
}

bool save_project_as(const bpy::object& project_path)
{
    MainWindow& window = main_window();
    const QString path = extract_path(project_path, "project_path");
    return without_gil([&] { return window.save_project(path); });
}

bool pack_project_as(const bpy::object& project_path)
{
    MainWindow& window = main_window();
    const QString path = extract_path(project_path, "project_path");
    return without_gil([&] { return window.pack_project(path); });
}

void close_project()
{
    MainWindow& window = main_window();
    without_gil([&] { window.close_project(); });
}

// A reference that the bindings check for life at every use: after the project is
// closed or replaced, using it raises.
bpy::object current_project()
{
    renderer::Project* project = project_manager().get_project();
    const bpy::converter::registration* registration =
        bpy::converter::registry::query(bpy::type_id<::Handle<renderer::Project>>());
    if (project == nullptr || registration == nullptr || registration->m_to_python == nullptr)
        return bpy::object();
    return ::detail::reference_object(project);
}

bool is_project_dirty()
{
    return project_manager().is_project_dirty();
}

void set_project_dirty()
{
    project_manager().set_project_dirty_flag();
}

std::uint64_t main_window_address()
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&main_window()));
}

std::uint64_t create_dock_widget(const bpy::object& dock_name)
{
    MainWindow& window = main_window();
    const std::string name = extract_text(dock_name, "dock_name");
    QDockWidget* dock = window.create_dock_widget(name.c_str());
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(dock));
}

std::string get_root_path()
{
    return shared::Application::get_root_path();
}

}   // namespace studiomodule
}   // namespace studio
}   // namespace lanterrow

BOOST_PYTHON_MODULE(_lanterrowstudio)
{
    using namespace lanterrow::studio::studiomodule;

    bpy::def("new_project", &new_project);
    bpy::def("open_project", &open_project, (bpy::arg("project_path")));
    bpy::def("save_project", &save_project);
    bpy::def("save_project_as", &save_project_as, (bpy::arg("project_path")));
    bpy::def("pack_project_as", &pack_project_as, (bpy::arg("project_path")));
    bpy::def("close_project", &close_project);
    bpy::def("current_project", &current_project);
    bpy::def("is_project_dirty", &is_project_dirty);
    bpy::def("set_project_dirty", &set_project_dirty);
    bpy::def("main_window", &main_window_address);
    bpy::def("create_dock_widget", &create_dock_widget, (bpy::arg("dock_name")));
    bpy::def("get_root_path", &get_root_path);
}
