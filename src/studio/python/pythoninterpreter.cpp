// Python's headers come first: Qt's "slots" macro would break them.
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/pythoncommon.h"

#include "pythoninterpreter.h"

#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/pythonconsole/outputredirector.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"

#include "foundation/platform/path.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <QCoreApplication>
#include <QObject>

using namespace foundation;
namespace bf = boost::filesystem;

// Declared here so that initialize() can enter the function in the table of built-in modules.
extern "C" PyObject* PyInit__lanterrowstudio();

// The macro defines PyInit__lanterrowpythonbuiltin, which initialize() registers under the same
// name; the two must change together.
BOOST_PYTHON_MODULE(_lanterrowpythonbuiltin)
{
    bind_lanterrow_python_classes();
}

namespace lanterrow {
namespace studio {

namespace
{
    bf::path installation_path(const char* relative_path)
    {
        return safe_canonical(bf::path(shared::Application::get_root_path()) / relative_path);
    }

    // A missing directory only brings a warning and its path is returned all the same, so startup
    // goes on. Each message needs exactly one %s, for the path.
    bf::path find_directory(const char* relative_path, const char* found_message, const char* missing_message)
    {
        const bf::path path = installation_path(relative_path);

        if (bf::is_directory(path))
            LOG_INFO(renderer::global_logger(), found_message, path.string().c_str());
        else LOG_WARNING(renderer::global_logger(), missing_message, path.string().c_str());

        return path;
    }

    // A free function whose first parameter takes the place of self, so Python can call it as a
    // method.
    void redirector_write(const OutputRedirector& redirector, const bpy::object& text)
    {
        redirector.write(extract_text(text, "text"));
    }

    // Python's own streams flush; the pane shows every write at once.
    void redirector_flush(const OutputRedirector&)
    {
    }

    // Both assignments convert the redirector to a Python object, which works only once its class
    // is registered in initialize(). The caller must hold the lock and catch Python errors.
    void redirect_output(const OutputRedirector& redirector)
    {
        bpy::object sys = bpy::import("sys");
        sys.attr("stdout") = redirector;
        sys.attr("stderr") = redirector;
    }
}

// Created at the first call and shared by the whole process.
PythonInterpreter& PythonInterpreter::instance()
{
    static PythonInterpreter interpreter;
    return interpreter;
}

PythonInterpreter::PythonInterpreter()
  : m_main_window(nullptr)
  , m_main_namespace(nullptr)
{
}

PythonInterpreter::~PythonInterpreter()
{
    // The namespace stays null if Python never started, and then there is nothing to release.
    // Otherwise the lock is needed, because initialize() gave it up.
    if (m_main_namespace != nullptr)
    {
        ScopedGILLock lock;
        Py_DECREF(m_main_namespace);
    }
}

// The window is not owned. With null, scripts run without a window being told, and SystemExit
// closes nothing.
void PythonInterpreter::set_main_window(MainWindow* main_window)
{
    m_main_window = main_window;
}

MainWindow* PythonInterpreter::get_main_window() const
{
    return m_main_window;
}

// The first call starts Python, sets up paths and output, and releases the lock; a later call only
// points the output to the new redirector. If the start fails, the main namespace stays null, and
// the other methods that run Python test for that first.
void PythonInterpreter::initialize(const OutputRedirector& redirector)
{
    if (Py_IsInitialized())
    {
        ScopedGILLock lock;
        try
        {
            redirect_output(redirector);
        }
        catch (const bpy::error_already_set&)
        {
            print_python_error();
        }
        return;
    }

    // The table of built-in modules is read when the interpreter starts.
    PyImport_AppendInittab("_lanterrowpythonbuiltin", &PyInit__lanterrowpythonbuiltin);
    PyImport_AppendInittab("_lanterrowstudio", &PyInit__lanterrowstudio);

    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    // Leaves signals such as Ctrl+C to the application instead of Python's handlers.
    config.install_signal_handlers = 0;
    const PyStatus status = Py_InitializeFromConfig(&config);
    // Cleared before the status is looked at, so the failing path releases it too.
    PyConfig_Clear(&config);

    if (PyStatus_Exception(status))
    {
        LOG_ERROR(
            renderer::global_logger(),
            "cannot start the embedded Python interpreter: %s",
            status.err_msg != nullptr ? status.err_msg : "unknown error");
        return;
    }

    // Both calls return borrowed references, so the dictionary needs a reference of its own, which
    // the destructor gives back.
    m_main_namespace = PyModule_GetDict(PyImport_AddModule("__main__"));
    Py_INCREF(m_main_namespace);

    const bf::path site_packages_path =
        find_directory(
            "lib/python/site-packages",
            "Python's site-packages directory found at %s.",
            "Python's site-packages directory does not exist: %s");
    const bf::path package_path =
        find_directory(
            "lib/python",
            "lanterrow Python module's directory found at %s.",
            "lanterrow Python module's directory does not exist: %s");

    try
    {
        bpy::object sys_path = bpy::import("sys").attr("path");
        // Appending puts these directories last, so a module of the same name found earlier in the
        // path wins.
        sys_path.attr("append")(site_packages_path.string());
        sys_path.attr("append")(package_path.string());

        bpy::object main_module = bpy::import("__main__");
        // While this scope lives, new classes become attributes of __main__; without it the class
        // would have no module to belong to.
        bpy::scope main_scope(main_module);
        bpy::class_<OutputRedirector>("OutputRedirector", bpy::no_init)
            .def("write", &redirector_write)
            .def("flush", &redirector_flush);

        redirect_output(redirector);
    }
    catch (const bpy::error_already_set&)
    {
        print_python_error();
    }

    // From now on the lock is taken around every run.
    PyEval_SaveThread();

    // The rendering threads of scripts would otherwise go on calling into Python while
    // the application is destroyed around them.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { instance().end(); });

    // These come after the lock is released, since execute() takes it itself. The short names stay
    // in the main namespace for later scripts.
    import_python_module("lanterrow", "lwr");
    import_python_module("lanterrow.studio", "studio");
}

// Runs source text in the one main namespace, so names defined by one run are there for the next.
// Returns false before a successful start, after an error, and when the script asked to exit with
// a window set.
bool PythonInterpreter::execute(const std::string& command, const bool notify)
{
    if (m_main_namespace == nullptr)
        return false;

    bool succeeded = false;
    bool exit_requested = false;

    // The window is told before the lock is taken and again after it is released, so its own code
    // does not run under this lock.
    MainWindow* watching_window = begin_run(notify);

    {
        ScopedGILLock lock;

        // The file mode accepts whole scripts, not just one expression. Using one dictionary for
        // globals and locals lets functions see names defined at the top level.
        PyObject* result = PyRun_String(command.c_str(), Py_file_input, m_main_namespace, m_main_namespace);

        if (result != nullptr)
        {
            Py_DECREF(result);
            succeeded = true;
        }
        else if (m_main_window != nullptr && PyErr_ExceptionMatches(PyExc_SystemExit))
        {
            // Python's usual error printing would end the process on SystemExit. The error is
            // cleared instead, and the close waits until the lock is released and the run has
            // ended.
            PyErr_Clear();
            exit_requested = true;
        }
        else print_python_error();
    }

    end_run(watching_window);

    // The normal close: it asks whether to abort a render and to save changes, the
    // run's own included.
    if (exit_requested)
    {
        m_main_window->close();
        return false;
    }

    return succeeded;
}

bool PythonInterpreter::import_python_module(const char* module_name, const char* alias_name)
{
    // For "lanterrow.studio" and "studio" this runs "import lanterrow.studio" and then "studio =
    // lanterrow.studio". Both names become source text, so they must be valid Python names.
    return execute(format("import {0}\n{1} = {0}\n", module_name, alias_name), true);
}

void PythonInterpreter::load_plugins()
{
    if (m_main_namespace == nullptr)
        return;

    const bf::path plugins_path = installation_path("studio/plugins");

    // Loading plugins counts as a run the window is told about, just as a script is.
    MainWindow* watching_window = begin_run(true);

    {
        ScopedGILLock lock;
        try
        {
            // The path goes to the loader as a value, never spliced into source text.
            bpy::import("lanterrow.studio.plugins").attr("load_plugins")(plugins_path.string());
        }
        catch (const bpy::error_already_set&)
        {
            print_python_error();
        }
    }

    end_run(watching_window);
}

// Runs the functions that scripts registered with atexit, while the application still exists.
// Errors are printed and do not stop the application from quitting.
void PythonInterpreter::end()
{
    if (m_main_namespace == nullptr)
        return;

    // The functions are dropped once run, so a second call runs nothing.
    ScopedGILLock lock;
    try
    {
        bpy::import("atexit").attr("_run_exitfuncs")();
    }
    catch (const bpy::error_already_set&)
    {
        print_python_error();
    }
}

bool PythonInterpreter::has_other_threads() const
{
    if (m_main_namespace == nullptr)
        return false;

    ScopedGILLock lock;
    // Without the lock the thread list must not be read, so the answer is false.
    if (!lock.held())
        return false;

    // The calling thread has a state of its own in the list; it is skipped, so a lone caller gives
    // false and one further Python thread gives true.
    const PyThreadState* current = PyThreadState_Get();
    for (PyThreadState* thread = PyInterpreterState_ThreadHead(current->interp); thread != nullptr; thread = PyThreadState_Next(thread))
    {
        if (thread != current)
            return true;
    }

    return false;
}

// Returns the window that was told, or null if none was. The caller hands this to end_run(), so
// each start is matched with an end on the same window.
MainWindow* PythonInterpreter::begin_run(const bool notify) const
{
    if (!notify || m_main_window == nullptr)
        return nullptr;

    m_main_window->begin_script_run();
    return m_main_window;
}

void PythonInterpreter::end_run(MainWindow* watching_window) const
{
    // A window set aside during the run is not reached.
    if (watching_window != nullptr && watching_window == m_main_window)
        watching_window->end_script_run();
}

}   // namespace studio
}   // namespace lanterrow
