#pragma once

#include <boost/python/handle.hpp>

// Catches what the interpreter's signal handlers raise (KeyboardInterrupt on Ctrl-C)
// while a render runs on the calling thread, so that the render can end and raise it.
// A render creates one on its thread for its duration; the controller, tile callback
// and log target wrappers call check_current() before they call Python code, since a
// pending signal would otherwise be raised inside that code, then printed and cleared.
// Signal handlers run on the interpreter's main thread only: elsewhere nothing is ever
// caught. Created, used and destroyed under the interpreter lock, except check(),
// which takes the lock itself.
class SignalWatch
{
  public:
    SignalWatch();
    ~SignalWatch();

    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Runs the pending signal handlers, unless one already raised.
    void check();

    // check() of the watch of the render running on this thread, if any. The caller
    // holds the interpreter lock.
    static void check_current();

    bool interrupted() const;

    // Raises what a handler raised, if anything.
    void raise_if_interrupted();

  private:
    SignalWatch*            m_previous;
    boost::python::handle<> m_type;
    boost::python::handle<> m_value;
    boost::python::handle<> m_traceback;
};
