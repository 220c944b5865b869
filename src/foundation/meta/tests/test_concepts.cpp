/*
 * Checks that two calls to instance() on a class derived from Singleton give the same address.
 */
#include "foundation/utility/singleton.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Core_Concepts_Singleton)
{
    class Foo
      : public Singleton<Foo>
    {
    };

    TEST_CASE(Instance_WhenCalledTwice_ReturnsTheSameInstance)
    {
        const Foo* p1 = &Foo::instance();
        const Foo* p2 = &Foo::instance();

        EXPECT_EQ(p1, p2);
    }
}
