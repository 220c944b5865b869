//
// OpenImageIO brings in OpenVDB and with it log4cplus, whose thread pool starts idle
// workers when the library is loaded. A process forked from this one has none of
// those threads, so the pool's static destructor, which waits for its workers to
// stop, would block the child's exit() forever. A forked child therefore ends right
// after the exit handlers that it registered itself, with stdio flushed and its exit
// status kept; processes that exec or end with _exit() are not concerned.
//

#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace foundation
{

namespace
{
    void end_forked_child(const int status, void*)
    {
        std::fflush(nullptr);
        _exit(status);
    }

    void on_fork_in_child()
    {
        on_exit(end_forked_child, nullptr);
    }

    struct ForkedExitInitializer
    {
        ForkedExitInitializer()
        {
            pthread_atfork(nullptr, nullptr, on_fork_in_child);
        }
    };

    const ForkedExitInitializer g_forked_exit_initializer;
}

}   // namespace foundation
