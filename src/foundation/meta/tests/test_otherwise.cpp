#include "foundation/utility/otherwise.h"
#include "foundation/utility/test.h"

#include <cstring>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Otherwise)
{
    int classify(const int value)
    {
        switch (value)
        {
          case 1: return 10;
          case 2: return 20;
          throw_otherwise;
        }
    }

    TEST_CASE(TestThrowOtherwiseMacro)
    {
        EXPECT_EXCEPTION(SwitchException,
        {
            classify(3);
        });
    }

    TEST_CASE(HandledCase_DoesNotThrow)
    {
        EXPECT_EQ(20, classify(2));
    }

    TEST_CASE(SwitchException_HasMessage)
    {
        EXPECT_EQ(0, std::strcmp("unhandled case in switch statement", SwitchException().what()));
    }
}
