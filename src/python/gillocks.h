#pragma once

#include <Python.h>


// Takes the interpreter lock for its lifetime, on any thread. Does nothing while the
// interpreter is not running, so that library code may use it unconditionally.
class ScopedGILLock
{
  public:
    ScopedGILLock();
    ~ScopedGILLock();

    ScopedGILLock(const ScopedGILLock&) = delete;
    ScopedGILLock& operator=(const ScopedGILLock&) = delete;

  private:
    const bool          m_active;
    PyGILState_STATE    m_state;
};

// Releases the interpreter lock held by the calling thread for its lifetime, so that
// other Python threads run during long library work. Python objects must not be touched
// while it lives. Does nothing while the interpreter is not running.
class ScopedGILUnlock
{
  public:
    ScopedGILUnlock();
    ~ScopedGILUnlock();

    ScopedGILUnlock(const ScopedGILUnlock&) = delete;
    ScopedGILUnlock& operator=(const ScopedGILUnlock&) = delete;

  private:
    const bool          m_active;
    PyThreadState*      m_state;
};

