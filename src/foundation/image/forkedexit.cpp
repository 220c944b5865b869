//
// OpenImageIO and the libraries it brings in start idle worker threads when they are
// loaded. A process forked from this one has none of those threads, so the static
// destructors of their pools, which wait for the workers to stop, would block its
// exit() forever. A forked child therefore ends right after the exit handlers that
// it registered itself, with stdio flushed and its exit status kept.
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
