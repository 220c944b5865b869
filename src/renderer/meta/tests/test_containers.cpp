/*
 * Fixes how make_unique_name picks a free name: it reads the number after the prefix in the
 * existing names, takes the largest and adds one. The first suite goes through a container of
 * entities, the second passes plain names and covers the edges of what counts as a number. The
 * last test checks the order in which names are collected from a container.
 */
#include "renderer/modeling/entity/entityvector.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/testutils.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <initializer_list>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_Containers)
{
    // make_unique_name with the prefix "assembly" over dummy entities of these names.
    std::string unique_assembly_name(const std::initializer_list<const char*> names)
    {
        TypedEntityVector<DummyEntity> container;

        for (const char* name : names)
            container.insert(auto_release_ptr<DummyEntity>(new DummyEntity(name)));

        return make_unique_name("assembly", container);
    }

    TEST_CASE(MakeUniqueName_GivenZeroEntity_ReturnsNameWithFirstSuffix)
    {
        // With nothing to compare against, numbering starts at 1 and not at 0.
        const std::string result = unique_assembly_name({});

        EXPECT_EQ("assembly1", result);
    }

    TEST_CASE(MakeUniqueName_GivenTwoEntitiesWithMatchingPrefixes_ReturnsNameWithNextSuffix)
    {
        // The largest suffix decides, not the last one inserted or the first gap: 3 and 1 give 4,
        // although 2 is free.
        const std::string result = unique_assembly_name({ "assembly3", "assembly1" });

        EXPECT_EQ("assembly4", result);
    }

    TEST_CASE(MakeUniqueName_GivenEntityWithNegativeSuffix_ReturnsNameWithFirstSuffix)
    {
        // A negative suffix never pulls the result below 1.
        const std::string result = unique_assembly_name({ "assembly-5" });

        EXPECT_EQ("assembly1", result);
    }

    TEST_CASE(MakeUniqueName_GivenOneEntityWithNonMatchingPrefix_ReturnsNameWithFirstSuffix)
    {
        const std::string result = unique_assembly_name({ "object" });

        EXPECT_EQ("assembly1", result);
    }

    TEST_CASE(MakeUniqueName_GivenOneEntityWithNonNumericSuffix_ReturnsNameWithFirstSuffix)
    {
        const std::string result = unique_assembly_name({ "assembly_instance" });

        EXPECT_EQ("assembly1", result);
    }
}

TEST_SUITE(Renderer_Modeling_Scene_UniqueNames)
{
    TEST_CASE(MakeUniqueName_GivenNames_CountsOnlyWholeNumericSuffixes)
    {
        struct Row
        {
            std::vector<std::string>    names;
            const char*                 expected;
        };

        // Leading space and plus sign are accepted, so " 7" and "+8" count and give 9, while a
        // trailing space or "0x10" voids the suffix. Leading zeros are dropped: "007" is 7 and
        // gives 8. The prefix is case-sensitive. A number too large for an int is ignored, but
        // 2147483647 itself still counts, and its successor must be computed in a wider type so
        // that it does not overflow.
        const Row rows[] =
        {
            { { "assembly" },                               "assembly1" },
            { { "assembly 7", "assembly+8" },               "assembly9" },
            { { "assembly7 ", "assembly0x10" },             "assembly1" },
            { { "assembly99999999999" },                    "assembly1" },
            { { "assembly007" },                            "assembly8" },
            { { "ASSEMBLY9", "Assembly9" },                 "assembly1" },
            { { "assembly2", "assembly2", "assembly-9" },   "assembly3" },
            { { "asm", "" },                                "assembly1" },
            { { "assembly2147483647" },                     "assembly2147483648" },
        };

        for (const Row& row : rows)
            EXPECT_EQ(row.expected, make_unique_name("assembly", row.names));
    }

    TEST_CASE(CollectEntityNames_ReturnsNamesInIterationOrder)
    {
        TypedEntityVector<DummyEntity> container;
        // Inserted in reverse alphabetical order, so that sorted output would fail the test.
        container.insert(auto_release_ptr<DummyEntity>(new DummyEntity("b")));
        container.insert(auto_release_ptr<DummyEntity>(new DummyEntity("a")));

        EXPECT_EQ(std::vector<std::string>({ "b", "a" }), collect_entity_names(container));
    }
}
