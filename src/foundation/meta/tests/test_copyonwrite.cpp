/*
 * Checks when CopyOnWrite objects share a value and when they part. Copying makes two objects
 * share, moving hands the share over, and write() separates a shared object from the others before
 * it is changed. The tests follow this through unique(), which tells whether an object is the sole
 * holder, and through read().
 */
#include "foundation/utility/copyonwrite.h"
#include "foundation/utility/test.h"

#include <utility>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_CopyOnWrite)
{
    TEST_CASE(ConstructWithCopyableType)
    {
        const CopyOnWrite<int> cow(7);

        EXPECT_TRUE(cow.unique());
        EXPECT_EQ(7, cow.read());
    }

    TEST_CASE(ConstructWithMovableType)
    {
        const CopyOnWrite<std::vector<int>> cow(std::vector<int>{ 11 });

        EXPECT_TRUE(cow.unique());
        EXPECT_EQ(11, cow.read()[0]);
    }

    TEST_CASE(CopyConstruct)
    {
        const CopyOnWrite<int> a(7);
        EXPECT_TRUE(a.unique());

        {
            // The inner scope ends the life of b, after which a must be the sole holder again.
            const CopyOnWrite<int> b(a);
            EXPECT_EQ(7, b.read());
            EXPECT_FALSE(a.unique());
            EXPECT_FALSE(b.unique());
        }

        EXPECT_TRUE(a.unique());
    }

    TEST_CASE(MoveConstruct)
    {
        CopyOnWrite<int> a(11);
        EXPECT_TRUE(a.unique());

        const CopyOnWrite<int> b(std::move(a));

        // The moved-from object holds nothing and can be given a new value.
        a = CopyOnWrite<int>(5);
        EXPECT_TRUE(a.unique());

        // A move that added a share instead of passing it on would leave b not unique.
        EXPECT_TRUE(b.unique());
        EXPECT_EQ(11, b.read());
    }

    TEST_CASE(CopyAssign)
    {
        const CopyOnWrite<int> a(7);
        EXPECT_TRUE(a.unique());

        {
            CopyOnWrite<int> b;
            // The value b held before is given up, and b joins the share of a.
            b = a;
            EXPECT_EQ(7, b.read());
            EXPECT_FALSE(a.unique());
            EXPECT_FALSE(b.unique());
        }

        EXPECT_TRUE(a.unique());
    }

    TEST_CASE(MoveAssign)
    {
        CopyOnWrite<int> a(11);
        EXPECT_TRUE(a.unique());

        CopyOnWrite<int> b;
        b = std::move(a);

        // The moved-from object holds nothing and can be given a new value.
        a = CopyOnWrite<int>(5);
        EXPECT_TRUE(a.unique());

        EXPECT_TRUE(b.unique());
        EXPECT_EQ(11, b.read());
    }

    TEST_CASE(Write)
    {
        CopyOnWrite<int> a(7);
        const CopyOnWrite<int> b(a);

        EXPECT_FALSE(a.unique());
        EXPECT_FALSE(b.unique());
        EXPECT_EQ(7, a.read());
        EXPECT_EQ(7, b.read());

        // The value is shared, so a gets its own copy first. That leaves b as the sole holder of
        // the old 7, which is why both are unique afterwards.
        a.write() = 11;

        EXPECT_TRUE(a.unique());
        EXPECT_TRUE(b.unique());
        EXPECT_EQ(11, a.read());
        EXPECT_EQ(7, b.read());
    }
}

TEST_SUITE(Foundation_Utility_CopyOnWrite_Sharing)
{
    TEST_CASE(Write_GivenUniqueObject_ChangesValueInPlace)
    {
        CopyOnWrite<int> a(7);
        // The address is the evidence here: a copy made by write() would live elsewhere.
        const int* before = &a.read();
        a.write() = 8;

        EXPECT_EQ(before, &a.read());
        EXPECT_EQ(8, a.read());
    }

    TEST_CASE(CopyAssign_GivenSelf_KeepsValueAndCount)
    {
        CopyOnWrite<int> a(7);
        CopyOnWrite<int>& alias = a;
        // Source and target are the same object with a single share. Releasing the old value
        // before taking the new one would destroy it.
        a = alias;

        EXPECT_TRUE(a.unique());
        EXPECT_EQ(7, a.read());
    }
}
