#pragma once

#include <string>

struct _object;
namespace lanterrow { namespace studio { class MainWindow; } }
namespace lanterrow { namespace studio { class OutputRedirector; } }

namespace lanterrow {
namespace studio {

//
// The application's side of the embedded Python interpreter, one per process. It
// registers the built-in modules "_lanterrowpythonbuiltin" (the rendering library's
// bindings) and "_lanterrowstudio" (the application's functions), starts the interpreter,
// appends the installation's Python directories to the module search path, sends what
// Python prints to the console's output pane, imports lanterrow as lwr and
// lanterrow.studio as studio, runs the console's scripts and loads the Python plug-ins.
//
// GUI thread only. Once initialised, the GUI thread does not hold the interpreter lock:
// every run takes it for its duration, so that Python code called from rendering threads
// (log targets, tile callbacks) runs while the GUI thread waits for a render. The
// interpreter is never finalised; it ends with the application's event loop (see end()).
//

class PythonInterpreter
{
  public:
    static PythonInterpreter& instance();

    // The main window that runs refresh and that the module's functions act on; null
    // when none exists.
    void set_main_window(MainWindow* main_window);
    MainWindow* get_main_window() const;

    // Starts the interpreter on the first call; later calls (a new console) only send
    // Python's output to the new pane.
    void initialize(const OutputRedirector& redirector);

    // Runs script text, exactly as given, as a sequence of statements in the main
    // namespace. A Python error prints its traceback in the output pane; a SystemExit
    // asks the main window to close (which asks about a render and unsaved changes).
    // When notify is true, the main window watches the project across the run: a run
    // that changed it marks it modified and refreshes the window, and a run that changed
    // nothing leaves the window as it was. Returns whether the run succeeded.
    bool execute(const std::string& command, const bool notify);

    // Imports a module and binds it under a second name in the main namespace.
    bool import_python_module(const char* module_name, const char* alias_name);

    // Hands the installation's plug-in directory to lanterrow.studio.plugins.load_plugins.
    void load_plugins();

    // Runs the functions registered with Python's atexit, as Python does first when it
    // exits, once: among them the module's, which tells the renders that scripts still
    // run to abort and waits for them, a few seconds at most; no render starts from
    // Python after it. Called as the main window closes to quit, before it frees the
    // project, and when the application's event loop ends.
    void end();

    // Whether threads other than the GUI thread are known to the interpreter: the threads
    // that scripts started and that have not ended, whose calls of the library (a file read
    // or written, a render) end() waits for.
    bool has_other_threads() const;

  private:
    MainWindow*     m_main_window;
    _object*        m_main_namespace;   // the dictionary of __main__, one reference held

    PythonInterpreter();
    ~PythonInterpreter();

    // The main window that watches a run, or null: none is set, or notify is false.
    MainWindow* begin_run(const bool notify) const;
    void end_run(MainWindow* watching_window) const;
};

}   // namespace studio
}   // namespace lanterrow
