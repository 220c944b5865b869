/*
 * Checks that the indentation string and the level move together, one fixed-width step at a time,
 * and that neither goes below empty.
 */
#include "foundation/utility/indenter.h"
#include "foundation/utility/test.h"

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Indenter)
{
    TEST_CASE(IncrementsAndDecrements_ChangeIndentationByOneLevel)
    {
        Indenter indenter(4, ' ');
        EXPECT_EQ(std::string(""), indenter.c_str());
        EXPECT_EQ(0, indenter.get_level());

        ++indenter;
        EXPECT_EQ(std::string("    "), indenter.c_str());

        ++indenter;
        EXPECT_EQ(std::string("        "), indenter.c_str());
        EXPECT_EQ(2, indenter.get_level());

        --indenter;
        EXPECT_EQ(std::string("    "), indenter.c_str());
        EXPECT_EQ(1, indenter.get_level());
    }

    TEST_CASE(Decrement_GivenEmptyIndentation_LeavesItEmpty)
    {
        Indenter indenter(4, ' ');
        // Decrements at level zero are not remembered: after two of them, a single increment still
        // gives one full level.
        --indenter;
        --indenter;

        EXPECT_EQ(std::string(""), indenter.c_str());
        EXPECT_EQ(0, indenter.get_level());

        ++indenter;
        EXPECT_EQ(std::string("    "), indenter.c_str());
        EXPECT_EQ(1, indenter.get_level());
    }

    TEST_CASE(GivenFillCharacter_UsesIt)
    {
        Indenter indenter(2, '\t');
        // Chaining works on the indenter itself because the first increment yields the same
        // object. Two levels of two tabs make four.
        ++++indenter;

        EXPECT_EQ(std::string("\t\t\t\t"), indenter.c_str());
    }
}
