/*
 * Parks the exception of a Python signal handler until the render can raise it. Watches of one
 * thread form a stack through m_previous, so they must be destroyed in reverse order of creation.
 */
#include "python/signalwatch.h"

#include "python/gillocks.h"

#include <boost/python/errors.hpp>

namespace
{
    // A render started from a callback of another one hides the outer one's watch
    // until it ends.
    thread_local SignalWatch* t_current = nullptr;
}

SignalWatch::SignalWatch()
  : m_previous(t_current)
{
    t_current = this;
}

SignalWatch::~SignalWatch()
{
    t_current = m_previous;
}

void SignalWatch::check()
{
    ScopedGILLock lock;

    // Once an exception is stored, further signals stay pending and cannot replace it.
    if (!lock.held() || m_type || PyErr_CheckSignals() == 0)
        return;

    PyObject* type;
    PyObject* value;
    PyObject* traceback;
    // Takes ownership of the three references and clears the error; value and traceback may be
    // null.
    PyErr_Fetch(&type, &value, &traceback);
    m_type = boost::python::handle<>(boost::python::allow_null(type));
    m_value = boost::python::handle<>(boost::python::allow_null(value));
    m_traceback = boost::python::handle<>(boost::python::allow_null(traceback));
}

void SignalWatch::check_current()
{
    if (t_current != nullptr)
        t_current->check();
}

bool SignalWatch::interrupted() const
{
    return m_type.get() != nullptr;
}

void SignalWatch::raise_if_interrupted()
{
    if (!m_type)
        return;

    // PyErr_Restore steals references, hence the extra ones.
    PyErr_Restore(
        boost::python::xincref(m_type.get()),
        boost::python::xincref(m_value.get()),
        boost::python::xincref(m_traceback.get()));
    boost::python::throw_error_already_set();
}
