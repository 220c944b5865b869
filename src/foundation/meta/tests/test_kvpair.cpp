/*
 * Looks up entries of a constant key-value array with a macro, once with a key that is present and
 * once with one that is not.
 */
#include "foundation/utility/kvpair.h"
#include "foundation/utility/test.h"

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_KVPair)
{
    const KVPair<int, const char*> Colors[] =
    {
        { 0, "Red" },
        { 1, "Green" },
        { 2, "Blue" }
    };

    TEST_CASE(FoundationLookupKVPairArray_GivenKeyOfExistingEntry_ReturnsPointerToEntry)
    {
        const KVPair<int, const char*>* entry = FOUNDATION_LOOKUP_KVPAIR_ARRAY(Colors, 1);

        // Comparing addresses proves that the result points into the array itself and not at a
        // copy.
        EXPECT_EQ(&Colors[1], entry);
        if (entry != nullptr)
            EXPECT_EQ(std::string("Green"), std::string(entry->m_value));
    }

    TEST_CASE(FoundationLookupKVPairArray_GivenKeyOfNonExistingEntry_ReturnsNullPointer)
    {
        const KVPair<int, const char*>* entry = FOUNDATION_LOOKUP_KVPAIR_ARRAY(Colors, 3);

        EXPECT_TRUE(entry == nullptr);
    }
}
