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

    std::condition_variable     g_call_returned;
    bool                        g_library_closed = false;
    std::size_t                 g_calls_in_flight = 0;      // of threads' own Python code
    thread_local std::size_t    t_calls_in_flight = 0;      // of the calling thread

    // Whether the exit closed the library to the calling thread's own calls.
    bool closed_to_calling_thread()
    {
        return g_library_closed && std::this_thread::get_id() != g_gil_gate_exiting_thread;
    }

    // Called holding the interpreter lock, under which the exit closes the library, so
    // that a call that was let in is counted before the exit can wait for it.
    bool enter_call()
    {
        const std::lock_guard<std::mutex> lock(g_gil_gate_mutex);

        // A callback of the library belongs to the call that runs it.
        if (t_gil_gate_holds > 0)
            return false;

        ++g_calls_in_flight;
        ++t_calls_in_flight;
        return true;
    }

    void leave_call()
    {
        {
            const std::lock_guard<std::mutex> lock(g_gil_gate_mutex);
            --g_calls_in_flight;
            --t_calls_in_flight;
        }
        g_call_returned.notify_all();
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
  , m_in_flight(false)
{
    if (m_active)
    {
        stop_if_library_closed();
        m_in_flight = enter_call();
        m_state = PyEval_SaveThread();
    }
}

ScopedGILUnlock::~ScopedGILUnlock()
{
    if (m_active)
    {
        // The work is done: what is left is Python's to stop.
        if (m_in_flight)
            leave_call();
        stopped_at_finalization([this] { PyEval_RestoreThread(m_state); });
    }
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

void stop_if_library_closed()
{
    if (Py_IsInitialized() == 0 || PyGILState_Check() == 0)
        return;

    bool closed;
    {
        const std::lock_guard<std::mutex> lock(g_gil_gate_mutex);
        closed = t_gil_gate_holds == 0 && closed_to_calling_thread();
    }

    if (closed)
    {
        PyEval_SaveThread();
        wait_for_the_process_to_end();
    }
}

void close_library_to_other_threads()
{
    const std::lock_guard<std::mutex> lock(g_gil_gate_mutex);
    g_library_closed = true;
    g_gil_gate_exiting_thread = std::this_thread::get_id();
}

std::size_t wait_for_library_calls(const std::chrono::steady_clock::time_point deadline)
{
    return without_gil(
        [deadline]
        {
            std::unique_lock<std::mutex> lock(g_gil_gate_mutex);
            g_call_returned.wait_until(lock, deadline, [] { return g_calls_in_flight == t_calls_in_flight; });
            return g_calls_in_flight - t_calls_in_flight;
        });
}
