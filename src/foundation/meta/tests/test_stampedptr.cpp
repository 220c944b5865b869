/*
 * Checks that a StampedPtr gives back both the address and the 16-bit stamp packed with it, for
 * stack, heap, null and high addresses, and that the stamp starts at 0.
 */
#include "foundation/utility/stampedptr.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Utility_StampedPtr)
{
    TEST_CASE(TestWithStackPointer)
    {
        const int value = 11;
        const StampedPtr<const int> x(&value);

        EXPECT_EQ(&value, x.get_ptr());
        EXPECT_EQ(0, x.get_stamp());
        EXPECT_EQ(11, *x.get_ptr());
    }

    TEST_CASE(TestWithHeapPointer)
    {
        int* p = new int(11);
        const StampedPtr<int> x(p);

        EXPECT_EQ(p, x.get_ptr());
        EXPECT_EQ(0, x.get_stamp());
        EXPECT_EQ(*p, *x.get_ptr());

        // The test keeps ownership and frees the object through the raw pointer.
        delete p;
    }

    TEST_CASE(TestWithNullPtr)
    {
        const StampedPtr<int> x(nullptr);

        EXPECT_EQ(0, x.get_stamp());
        EXPECT_TRUE(x.get_ptr() == nullptr);
    }
}

TEST_SUITE(Foundation_Utility_StampedPtr_Stamp)
{
    TEST_CASE(Stamp_DoesNotChangePointer)
    {
        int value = 7;
        StampedPtr<int> x(&value);
        // Sets all 16 bits of the stamp, so that one spilling into the address would show.
        x.set_stamp(0xFFFF);

        EXPECT_EQ(0xFFFF, x.get_stamp());
        EXPECT_EQ(&value, x.get_ptr());
    }

    TEST_CASE(GetPtr_GivenAddressWithBit47Set_SignExtendsOverStamp)
    {
        // This address is never dereferenced. Its top 16 bits, where the stamp goes, are all ones,
        // and get_ptr must rebuild them from bit 47.
        StampedPtr<int> x(reinterpret_cast<int*>(std::uintptr_t(0xFFFF800000001000ull)));
        x.set_stamp(0x1234);

        EXPECT_EQ(std::uintptr_t(0xFFFF800000001000ull), reinterpret_cast<std::uintptr_t>(x.get_ptr()));
    }
}
