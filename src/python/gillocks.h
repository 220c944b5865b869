#pragma once

#include <Python.h>

#include <cxxabi.h>

#include <chrono>
#include <cstddef>


// Takes the interpreter lock for its lifetime, on any thread. Takes nothing while the
// interpreter is not running, nor on any thread but the exiting one once the interpreter
// is closed to the others (see close_interpreter_to_other_threads): held() tells whether
// the calling thread may use Python objects.
class ScopedGILLock
{
  public:
    ScopedGILLock();
    ~ScopedGILLock();

    ScopedGILLock(const ScopedGILLock&) = delete;
    ScopedGILLock& operator=(const ScopedGILLock&) = delete;

    bool held() const;

  private:
    const bool          m_active;
    PyGILState_STATE    m_state;
};

// Releases the interpreter lock held by the calling thread for its lifetime, so that
// other Python threads run during long library work. Python objects must not be touched
// while it lives. Does nothing while the interpreter is not running or when the calling
// thread does not hold the lock (inside another unlock, on a library thread).
// An unlock in a thread's own Python code, outside the callbacks of the library, is a
// call in flight, which the interpreter's exit waits for (see close_library_to_other_threads).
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
    bool                m_in_flight;
};


// Runs work with the interpreter lock released and gives its result. Every library call
// that may log goes through it: a rendering thread may hold the logger's lock while a
// Python log target waits for the interpreter lock, so waiting for the logger's lock
// while holding the interpreter lock would deadlock. work must not touch Python objects.
template <typename Work>
decltype(auto) without_gil(Work&& work)
{
    ScopedGILUnlock unlock;
    return work();
}

// Once its finalization has begun, Python ends every other thread that takes the
// interpreter lock by unwinding it (pthread_exit); through library frames, which catch
// everything, that unwinding ends the process. Runs call, which takes the lock or runs
// Python code; a thread that Python ends in it waits there until the process ends.
[[noreturn]] void wait_for_the_process_to_end();

template <typename Call>
decltype(auto) stopped_at_finalization(Call&& call)
{
    try
    {
        return call();
    }
    catch (abi::__forced_unwind&)
    {
        wait_for_the_process_to_end();
    }
}

// Called as the interpreter exits, by the thread that runs the exit, holding the lock:
// from then on only that thread takes the lock through ScopedGILLock. Waits, with the lock
// released, until the threads that hold it or wait for it in a ScopedGILLock have left it,
// or until the deadline.
void close_interpreter_to_other_threads(const std::chrono::steady_clock::time_point deadline);

// Called as the interpreter exits, by the exiting thread, holding the lock: from then on a
// call that another thread's own Python code makes releases the lock and waits there until
// the process ends, so that no call starts while the process is torn down; the calls that
// callbacks of calls in flight make still run.
void close_library_to_other_threads();

// For code that must not begin once the library is closed to the calling thread (see
// close_library_to_other_threads): from then on, releases the lock that the thread holds
// and waits there until the process ends. Does nothing on a thread that does not hold it.
void stop_if_library_closed();

// Waits, with the lock released, until the calls in flight on other threads have returned,
// or until the deadline; gives the number of those left.
std::size_t wait_for_library_calls(const std::chrono::steady_clock::time_point deadline);
