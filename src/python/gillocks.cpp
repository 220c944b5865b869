#include "python/gillocks.h"

#include <chrono>
#include <thread>


// Since Python 3.7 the interpreter's thread support exists as soon as the interpreter
// does, so a running interpreter is the condition under which the lock can be used.

ScopedGILLock::ScopedGILLock()
  : m_active(Py_IsInitialized() != 0)
  , m_state(PyGILState_UNLOCKED)
{
    if (m_active)
        m_state = stopped_at_finalization([] { return PyGILState_Ensure(); });
}

ScopedGILLock::~ScopedGILLock()
{
    if (m_active)
        PyGILState_Release(m_state);
}

bool ScopedGILLock::held() const
{
    return m_active;
}

ScopedGILUnlock::ScopedGILUnlock()
  : m_active(Py_IsInitialized() != 0 && PyGILState_Check() != 0)
  , m_state(nullptr)
{
    if (m_active)
        m_state = PyEval_SaveThread();
}

ScopedGILUnlock::~ScopedGILUnlock()
{
    if (m_active)
        stopped_at_finalization([this] { PyEval_RestoreThread(m_state); });
}

void wait_for_the_process_to_end()
{
    while (true)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
