/*
 * Exercises a container that owns entities, finds them by name or unique ID, and stamps its own
 * parent on the entities it receives. Ownership enters through an auto_release_ptr, which is empty
 * after insert(). Pointers and IDs needed for a later check are therefore taken before the
 * insertion.
 */
#include "renderer/modeling/entity/entitymap.h"
#include "renderer/utility/testutils.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Entity_EntityMap)
{
    // Makes a fake parent out of an integer, so that two parents can be told apart without
    // building them. The result may only be compared, since no entity lives at that address.
    Entity* parent_marker(const std::size_t address)
    {
        return reinterpret_cast<Entity*>(address);
    }

    TEST_CASE(Insert_SetsParentPointerOnEntity)
    {
        auto_release_ptr<Entity> entity(new DummyEntity("entity"));
        const Entity* entity_ptr = entity.get();

        EntityMap m(parent_marker(0x123));
        m.insert(entity);

        EXPECT_EQ(parent_marker(0x123), entity_ptr->get_parent());
    }

    TEST_CASE(Swap_GivenEntityMapWithOneItemAndAnotherEmptyEntityMap_MovesItemToOtherContainer)
    {
        EntityMap m1;
        m1.insert(auto_release_ptr<Entity>(new DummyEntity("entity")));

        EntityMap m2;
        m2.swap(m1);

        EXPECT_TRUE(m1.empty());
        EXPECT_FALSE(m2.empty());
    }

    TEST_CASE(Swap_FixesParentPointerOnEntities)
    {
        EntityMap m1(parent_marker(0x123));
        m1.insert(auto_release_ptr<Entity>(new DummyEntity("entity1")));

        EntityMap m2(parent_marker(0x456));
        m2.insert(auto_release_ptr<Entity>(new DummyEntity("entity2")));

        // Entities change containers while each container keeps its own parent: entity1 goes from
        // parent 0x123 to 0x456, and entity2 the other way.
        m2.swap(m1);

        // The assertions end the test when a lookup fails, before the null result is dereferenced
        // below.
        ASSERT_TRUE(m1.get_by_name("entity2") != nullptr);
        ASSERT_TRUE(m2.get_by_name("entity1") != nullptr);
        EXPECT_EQ(parent_marker(0x123), m1.get_by_name("entity2")->get_parent());
        EXPECT_EQ(parent_marker(0x456), m2.get_by_name("entity1")->get_parent());
    }

    TEST_CASE(Remove_GivenUID_RemovesEntity)
    {
        auto_release_ptr<Entity> entity(new DummyEntity("entity"));
        const UniqueID entity_id = entity->get_uid();

        EntityMap m;
        m.insert(entity);
        m.remove(entity_id);

        EXPECT_TRUE(m.empty());
    }

    TEST_CASE(Remove_GivenUID_ReleasesEntity)
    {
        // Declared before the entity and the map, so the flag outlives both and can be written
        // whenever the release happens.
        bool release_was_called = false;
        auto_release_ptr<Entity> entity(new DummyEntityReleaseCheck("entity", release_was_called));
        const UniqueID entity_id = entity->get_uid();

        EntityMap m;
        m.insert(entity);
        m.remove(entity_id);

        EXPECT_TRUE(release_was_called);
    }

    TEST_CASE(GetByUID_GivenUID_ReturnsEntity)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        const Entity* entity2_ptr = entity2.get();
        const UniqueID entity2_id = entity2->get_uid();

        EntityMap m;
        m.insert(entity1);
        m.insert(entity2);

        // Looking up the second of two entities rules out an answer that is merely the first one.
        EXPECT_EQ(entity2_ptr, m.get_by_uid(entity2_id));
    }

    TEST_CASE(GetByName_GivenName_ReturnsEntity)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        const Entity* entity2_ptr = entity2.get();

        EntityMap m;
        m.insert(entity1);
        m.insert(entity2);

        EXPECT_EQ(entity2_ptr, m.get_by_name("entity2"));
    }
}
