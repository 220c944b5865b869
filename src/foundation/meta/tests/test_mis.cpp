/*
 * Checks the multiple importance sampling weights against values worked out by hand, for two and
 * three densities, where the first argument is the density being weighted.
 */
#include "foundation/math/mis.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Math_MIS)
{
    TEST_CASE(MisBalance)
    {
        EXPECT_FEQ(0.5, mis_balance(1.0, 1.0));
        EXPECT_FEQ(1.0, mis_balance(1.0, 0.0));
        EXPECT_FEQ(0.75, mis_balance(3.0, 1.0));
        EXPECT_FEQ(0.25, mis_balance(1.0, 3.0));
        EXPECT_FEQ(0.5, mis_balance(2.0, 2.0));
        EXPECT_FEQ(0.25, mis_balance(0.5, 1.5));
        EXPECT_FEQ(0.5f, mis_balance(1.0f, 1.0f));
        // The third argument is another density, not an exponent: 1 / (1 + 1 + 2) = 0.25.
        EXPECT_FEQ(0.25, mis_balance(1.0, 1.0, 2.0));
        EXPECT_FEQ(0.5, mis_balance(2.0, 1.0, 1.0));
        EXPECT_FEQ(1.0, mis_balance(1.0, 0.0, 0.0));
        EXPECT_FEQ(0.75, mis_balance(3.0, 1.0, 0.0));
    }

    TEST_CASE(MisPower)
    {
        EXPECT_FEQ(0.5, mis_power(1.0, 1.0, 2.0));
        EXPECT_FEQ(1.0, mis_power(1.0, 0.0, 2.0));
        // The last argument is the exponent: 3^2 / (3^2 + 1^2) = 0.9.
        EXPECT_FEQ(0.9, mis_power(3.0, 1.0, 2.0));
        EXPECT_FEQ(0.1, mis_power(1.0, 3.0, 2.0));
        EXPECT_FEQ(2.0 / 3.0, mis_power(2.0, 1.0, 1.0));
        EXPECT_FEQ(8.0 / 9.0, mis_power(2.0, 1.0, 3.0));
        EXPECT_FEQ(0.5, mis_power(1.0, 1.0, 0.5));
        EXPECT_FEQ(0.9f, mis_power(3.0f, 1.0f, 2.0f));
        EXPECT_FEQ(1.0 / 3.0, mis_power(1.0, 1.0, 1.0, 2.0));
        EXPECT_FEQ(2.0 / 3.0, mis_power(2.0, 1.0, 1.0, 2.0));
        // With four arguments there are three densities before the exponent, here 1 / (1 + 2 + 2)
        // = 0.2.
        EXPECT_FEQ(0.2, mis_power(1.0, 2.0, 2.0, 1.0));
    }

    TEST_CASE(MisPower2)
    {
        // The exponent is fixed at 2, so the results match mis_power with 2.0 as its last
        // argument.
        EXPECT_FEQ(0.5, mis_power2(1.0, 1.0));
        EXPECT_FEQ(1.0, mis_power2(1.0, 0.0));
        EXPECT_FEQ(0.9, mis_power2(3.0, 1.0));
        EXPECT_FEQ(0.1, mis_power2(1.0, 3.0));
        EXPECT_FEQ(0.5, mis_power2(2.0, 2.0));
        // 0.25 / (0.25 + 2.25) = 0.1, the same as for densities 1 and 3, since only their ratio
        // matters.
        EXPECT_FEQ(0.1, mis_power2(0.5, 1.5));
        EXPECT_FEQ(0.9f, mis_power2(3.0f, 1.0f));
        EXPECT_FEQ(1.0 / 3.0, mis_power2(1.0, 1.0, 1.0));
        EXPECT_FEQ(2.0 / 3.0, mis_power2(2.0, 1.0, 1.0));
        EXPECT_FEQ(1.0, mis_power2(1.0, 0.0, 0.0));
        EXPECT_FEQ(0.9, mis_power2(3.0, 1.0, 0.0));
    }
}
