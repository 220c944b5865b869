/*
 * Checks that a switch ending in throw_otherwise throws SwitchException for a value without a
 * case, here 3 beside cases 1 and 2.
 */
#include "foundation/utility/otherwise.h"
#include "foundation/utility/test.h"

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

}
