#pragma once

#include "foundation/meta/tests/filetestutils.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace lanterrow {
namespace shared {
namespace child_process_test {

// What a child process wrote on its standard error, and how it ended.
struct ChildOutcome
{
    int         m_exit_status;  // -1 when the child did not exit
    std::string m_stderr;
};

// Runs the action in a forked child whose standard error goes to the file, for code that
// writes to standard error or ends the process. The child exits with status 0 after the
// action, unless the action ends it first.
inline ChildOutcome run_in_child(const char* stderr_path, const std::function<void()>& action)
{
    // The child's exit would write out the parent's pending output a second time.
    std::fflush(nullptr);

    const pid_t pid = fork();
    if (pid == 0)
    {
        std::FILE* file = std::fopen(stderr_path, "w");
        if (file == nullptr)
            _exit(127);
        dup2(fileno(file), STDERR_FILENO);

        action();
        std::exit(0);
    }

    int status = 0;
    waitpid(pid, &status, 0);

    ChildOutcome outcome;
    outcome.m_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.m_stderr = foundation::file_test::read_file(stderr_path);
    return outcome;
}

}   // namespace child_process_test
}   // namespace shared
}   // namespace lanterrow
