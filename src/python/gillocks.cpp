#include "python/gillocks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>


// Since Python 3.7 the interpreter's thread support exists as soon as the interpreter
// does, so a running interpreter is the condition under which the lock can be used.

namespace
{
    std::mutex                  g_gil_gate_mutex;
    std::condition_variable     g_gil_gate_left;
    bool                        g_gil_gate_closed = false;
    std::thread::id             g_gil_gate_exiting_thread;
    int                         g_gil_gate_holders = 0;     // in a ScopedGILLock that takes the lock
    thread_local int            t_gil_gate_holds = 0;       // of the calling thread

    bool enter_gil_gate()
    {
        const std::lock_guard<std::mutex> lock(g_gil_gate_mutex);
        if (g_gil_gate_closed && std::this_thread::get_id() != g_gil_gate_exiting_thread)
            return false;
        ++g_gil_gate_holders;
        ++t_gil_gate_holds;
        return true;
    }

    void leave_gil_gate()
    {
        {
            const std::lock_guard<std::mutex> lock(g_gil_gate_mutex);
            --g_gil_gate_holders;
            --t_gil_gate_holds;
        }
        g_gil_gate_left.notify_all();
    }
}

ScopedGILLock::ScopedGILLock()
  : m_active(Py_IsInitialized() != 0 && enter_gil_gate())
  , m_state(PyGILState_UNLOCKED)
{
    if (m_active)
        m_state = stopped_at_finalization([] { return PyGILState_Ensure(); });
}

ScopedGILLock::~ScopedGILLock()
{
    if (m_active)
    {
        PyGILState_Release(m_state);
        leave_gil_gate();
    }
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

void close_interpreter_to_other_threads(const std::chrono::steady_clock::time_point deadline)
{
    {
        const std::lock_guard<std::mutex> lock(g_gil_gate_mutex);
        g_gil_gate_closed = true;
        g_gil_gate_exiting_thread = std::this_thread::get_id();
    }

    without_gil(
        [deadline]
        {
            std::unique_lock<std::mutex> lock(g_gil_gate_mutex);
            g_gil_gate_left.wait_until(lock, deadline, [] { return g_gil_gate_holders == t_gil_gate_holds; });
        });
}
