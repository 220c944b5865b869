#include "foundation/utility/test.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

TEST_SUITE(Foundation_Image_ForkedExit)
{
    // Would block forever in the destructors of thread pools that the fork did not copy.
    TEST_CASE(Exit_InForkedChild_EndsWithItsStatus)
    {
        std::fflush(nullptr);

        const pid_t pid = fork();
        if (pid == 0)
            std::exit(5);

        int status = 0;
        waitpid(pid, &status, 0);

        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(5, WEXITSTATUS(status));
    }
}
