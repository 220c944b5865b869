/*
 * Exercises a container that owns entities in insertion order and finds them by position, name or
 * unique ID. Inserting hands over ownership and sets the parent pointer, and removing releases the
 * entity and must keep the name and ID lookups in step with the positions. Since insert() empties
 * the auto_release_ptr, the tests save the raw pointer or ID they need first.
 */
#include "renderer/modeling/entity/entityvector.h"
#include "renderer/utility/testutils.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Entity_EntityVector)
{
    // Turns an integer into a recognizable parent pointer. It is good for equality checks only and
    // must not be dereferenced.
    Entity* parent_marker(const std::size_t address)
    {
        return reinterpret_cast<Entity*>(address);
    }

    TEST_CASE(Insert_SetsParentPointerOnEntity)
    {
        auto_release_ptr<Entity> entity(new DummyEntity("entity"));
        const Entity* entity_ptr = entity.get();

        EntityVector v(parent_marker(0x123));
        v.insert(entity);

        EXPECT_EQ(parent_marker(0x123), entity_ptr->get_parent());
    }

    TEST_CASE(Swap_GivenEntityVectorWithOneItemAndAnotherEmptyEntityVector_MovesItemToOtherContainer)
    {
        EntityVector v1;
        v1.insert(auto_release_ptr<Entity>(new DummyEntity("entity")));

        EntityVector v2;
        v2.swap(v1);

        EXPECT_TRUE(v1.empty());
        EXPECT_FALSE(v2.empty());
    }

    TEST_CASE(Swap_FixesParentPointerOnEntities)
    {
        EntityVector v1(parent_marker(0x123));
        v1.insert(auto_release_ptr<Entity>(new DummyEntity("entity1")));

        EntityVector v2(parent_marker(0x456));
        v2.insert(auto_release_ptr<Entity>(new DummyEntity("entity2")));

        // The contents trade places but the parents stay with the containers, so each entity has
        // to be given a new parent: entity1 leaves 0x123 for 0x456, and entity2 does the reverse.
        v2.swap(v1);

        // Both names must be found before the parents can be read, since a failed lookup gives
        // null.
        ASSERT_TRUE(v1.get_by_name("entity2") != nullptr);
        ASSERT_TRUE(v2.get_by_name("entity1") != nullptr);
        EXPECT_EQ(parent_marker(0x123), v1.get_by_name("entity2")->get_parent());
        EXPECT_EQ(parent_marker(0x456), v2.get_by_name("entity1")->get_parent());
    }

    TEST_CASE(Remove_GivenOneItem_RemovesItem)
    {
        auto_release_ptr<Entity> entity(new DummyEntity("entity"));
        // Not a pointer to const, unlike in the insertion test, because it is passed to remove(),
        // which identifies the item by its address.
        Entity* entity_ptr = entity.get();

        EntityVector v;
        v.insert(entity);
        v.remove(entity_ptr);

        EXPECT_TRUE(v.empty());
    }

    TEST_CASE(Remove_GivenOneItem_ReleasesItem)
    {
        // The flag comes first so that it is still alive when the vector, destroyed before it,
        // releases what it holds.
        bool release_was_called = false;
        auto_release_ptr<Entity> entity(new DummyEntityReleaseCheck("entity", release_was_called));
        Entity* entity_ptr = entity.get();

        EntityVector v;
        v.insert(entity);
        v.remove(entity_ptr);

        EXPECT_TRUE(release_was_called);
    }

    // Covers the removal that shifts a position: entity2 sits at index 1 and only index 0 remains
    // afterwards. A name lookup still pointing at index 1 would miss it.
    TEST_CASE(Remove_RemovingFirstInsertedItemOfTwo_LeavesOtherItemIntact)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        Entity* entity1_ptr = entity1.get();
        const Entity* entity2_ptr = entity2.get();

        EntityVector v;
        v.insert(entity1);
        v.insert(entity2);
        v.remove(entity1_ptr);

        ASSERT_EQ(1, v.size());
        EXPECT_EQ(entity2_ptr, v.get_by_name("entity2"));
    }

    // Covers the removal at the end, where entity1 stays at index 0 and only the entries of
    // entity2 have to go.
    TEST_CASE(Remove_RemovingLastInsertedItemOfTwo_LeavesOtherItemIntact)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        const Entity* entity1_ptr = entity1.get();
        Entity* entity2_ptr = entity2.get();

        EntityVector v;
        v.insert(entity1);
        v.insert(entity2);
        v.remove(entity2_ptr);

        ASSERT_EQ(1, v.size());
        EXPECT_EQ(entity1_ptr, v.get_by_name("entity1"));
    }

    TEST_CASE(Remove_RemovesEntityFromIndexes)
    {
        auto_release_ptr<Entity> entity(new DummyEntity("entity"));
        Entity* entity_ptr = entity.get();
        const UniqueID entity_id = entity->get_uid();

        EntityVector v;
        v.insert(entity);
        v.remove(entity_ptr);

        // All bits set is what get_index() returns when nothing is found. The entity is gone by
        // now, so the lookups use the saved ID and a literal name, and both indexes must have
        // dropped their entry.
        EXPECT_EQ(~std::size_t(0), v.get_index(entity_id));
        EXPECT_EQ(~std::size_t(0), v.get_index("entity"));
    }

    TEST_CASE(GetIndex_GivenID_ReturnsIndex)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        const UniqueID entity2_id = entity2->get_uid();

        EntityVector v;
        v.insert(entity1);
        v.insert(entity2);

        // Positions count from zero in insertion order, so entity1 has index 0 and entity2 has
        // index 1.
        EXPECT_EQ(1, v.get_index(entity2_id));
    }

    TEST_CASE(GetIndex_GivenName_ReturnsIndex)
    {
        EntityVector v;
        v.insert(auto_release_ptr<Entity>(new DummyEntity("entity1")));
        v.insert(auto_release_ptr<Entity>(new DummyEntity("entity2")));

        EXPECT_EQ(1, v.get_index("entity2"));
    }

    TEST_CASE(GetByIndex_GivenIndex_ReturnsEntity)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        const Entity* entity2_ptr = entity2.get();

        EntityVector v;
        v.insert(entity1);
        v.insert(entity2);

        // Index 1 is the last valid position here, as the vector holds two entities.
        EXPECT_EQ(entity2_ptr, v.get_by_index(1));
    }

    TEST_CASE(GetByUID_GivenID_ReturnsEntity)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        const Entity* entity2_ptr = entity2.get();
        const UniqueID entity2_id = entity2->get_uid();

        EntityVector v;
        v.insert(entity1);
        v.insert(entity2);

        // The second entity is requested so that a lookup that always answered with index 0 would
        // fail.
        EXPECT_EQ(entity2_ptr, v.get_by_uid(entity2_id));
    }

    TEST_CASE(GetByName_GivenName_ReturnsEntity)
    {
        auto_release_ptr<Entity> entity1(new DummyEntity("entity1"));
        auto_release_ptr<Entity> entity2(new DummyEntity("entity2"));
        const Entity* entity2_ptr = entity2.get();

        EntityVector v;
        v.insert(entity1);
        v.insert(entity2);

        EXPECT_EQ(entity2_ptr, v.get_by_name("entity2"));
    }
}
