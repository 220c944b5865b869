/*
 * Checks that EntityVector and EntityMap keep their lookups, ownership and iteration order right
 * through insertion, removal, renaming, swapping and clearing. Many cases run one generic body on
 * both containers, with overloads of remove_entity hiding that one removes by pointer and the
 * other by UID. An inserted entity belongs to its container, and removal hands it back in an
 * auto_release_ptr, so the cases identify entities by raw pointers taken before insertion. Such a
 * pointer is good for as long as a container or an auto_release_ptr holds the entity.
 */
#include "renderer/modeling/entity/entitymap.h"
#include "renderer/modeling/entity/entityvector.h"
#include "renderer/utility/testutils.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Entity_EntityContainers)
{
    // Both containers through one interface, so that every case runs on both.
    auto_release_ptr<Entity> remove_entity(EntityVector& container, Entity* entity)
    {
        return container.remove(entity);
    }

    // Reads the UID through the pointer, so the entity must still be alive, even when it was never
    // in the container.
    auto_release_ptr<Entity> remove_entity(EntityMap& container, Entity* entity)
    {
        return container.remove(entity->get_uid());
    }

    template <typename Container>
    Entity* insert_dummy(Container& container, const char* name)
    {
        auto_release_ptr<Entity> entity(new DummyEntity(name));
        // Taken before insert(), which takes the entity over from the auto_release_ptr and leaves
        // nothing here to ask for the pointer.
        Entity* entity_ptr = entity.get();
        container.insert(entity);
        return entity_ptr;
    }

    template <typename Container>
    std::vector<std::string> names_in_order(const Container& container)
    {
        std::vector<std::string> names;
        for (const Entity& entity : container)
            names.push_back(entity.get_name());
        return names;
    }

    TEST_CASE(Remove_GivenOneOfTwoEntitiesOfTheSameName_LeavesTheOtherReachableByName)
    {
        // The flag picks which of the two namesakes goes first, since the two orders put different
        // demands on the name index. The container must come in empty, as the last check expects
        // it to end empty.
        auto check =
            [&, this](auto& container, const bool remove_first_inserted)
            {
                Entity* first = insert_dummy(container, "same");
                Entity* second = insert_dummy(container, "same");

                // Names need not be unique: of two entities with the same name, the one inserted
                // last is found.
                EXPECT_EQ(second, container.get_by_name("same"));

                Entity* removed = remove_first_inserted ? first : second;
                Entity* kept = remove_first_inserted ? second : first;
                // The returned auto_release_ptr is dropped, which releases the entity at the end
                // of this statement. From here on, removed must not be dereferenced.
                remove_entity(container, removed);

                // If the first entity went, the name must still lead to the second. If the second
                // went, the name must fall back to the first, which it had hidden until now.
                EXPECT_EQ(kept, container.get_by_name("same"));

                remove_entity(container, kept);

                EXPECT_EQ(nullptr, container.get_by_name("same"));
                EXPECT_TRUE(container.empty());
            };

        for (const bool remove_first_inserted : { true, false })
        {
            EntityVector v;
            check(v, remove_first_inserted);

            EntityMap m;
            check(m, remove_first_inserted);
        }
    }

    TEST_CASE(Remove_MovingLastEntityWhoseNameIsShared_KeepsNameIndexRight)
    {
        // The slots are x at 0, y at 1 and z at 2, and "n" finds z because it was inserted after
        // x.
        EntityVector v;
        Entity* x = insert_dummy(v, "n");
        Entity* y = insert_dummy(v, "other");
        Entity* z = insert_dummy(v, "n");

        // z moves into the slot of y.
        v.remove(y);

        // Taking y out of slot 1 brings z down from slot 2. The entry for "n" must follow to 1,
        // and must not switch to x, although x carries the same name and was not moved.
        EXPECT_EQ(z, v.get_by_name("n"));
        EXPECT_EQ(1, v.get_index("n"));
        EXPECT_EQ(z, v.get_by_index(1));

        // z now sits in the last slot, so nothing moves this time, and "n" has to fall back to x
        // at slot 0.
        v.remove(z);

        EXPECT_EQ(x, v.get_by_name("n"));
        EXPECT_EQ(0, v.get_index("n"));
        // A size_t with all bits set means "not found", because 0 is a valid index.
        EXPECT_EQ(~std::size_t(0), v.get_index("other"));
    }

    TEST_CASE(Remove_GivenEntityNotInContainer_ReturnsNullAndChangesNothing)
    {
        // Has the same name as the entity inside each container, so a removal that matched by name
        // would take out the wrong one.
        auto_release_ptr<Entity> outsider(new DummyEntity("a"));

        EntityVector v;
        Entity* a = insert_dummy(v, "a");
        EXPECT_TRUE(remove_entity(v, outsider.get()).get() == nullptr);
        EXPECT_EQ(a, v.get_by_name("a"));
        EXPECT_EQ(1, v.size());

        EntityMap m;
        Entity* b = insert_dummy(m, "a");
        EXPECT_TRUE(remove_entity(m, outsider.get()).get() == nullptr);
        EXPECT_EQ(b, m.get_by_name("a"));
        EXPECT_EQ(1, m.size());
    }

    TEST_CASE(Remove_HandsEntityBackAliveWithItsParent)
    {
        // Declared ahead of the entity and the container, because the entity sets it on release
        // and locals are destroyed in reverse order.
        bool release_was_called = false;
        auto_release_ptr<Entity> entity(new DummyEntityReleaseCheck("entity", release_was_called));
        Entity* entity_ptr = entity.get();

        // The address is made up. It is good for comparing against get_parent(), and nothing may
        // follow it.
        EntityVector v(reinterpret_cast<Entity*>(0x123));
        v.insert(entity);

        auto_release_ptr<Entity> removed = v.remove(entity_ptr);

        // Removal passes ownership to removed, so the release waits until that pointer goes out of
        // scope.
        EXPECT_FALSE(release_was_called);
        EXPECT_EQ(entity_ptr, removed.get());
        EXPECT_EQ(reinterpret_cast<Entity*>(0x123), removed->get_parent());
        EXPECT_EQ(nullptr, v.get_by_uid(entity_ptr->get_uid()));
    }

    TEST_CASE(GetContainer_GivesTheContainerThatHoldsTheEntityThroughInsertionRemovalAndSwap)
    {
        // Both arguments are empty containers of the same type. The entity enters through the
        // first, ends up in the second by the swap, and leaves from there.
        auto check =
            [&, this](auto& container, auto& other)
            {
                Entity* entity = insert_dummy(container, "a");
                EXPECT_EQ(&container, entity->get_container());

                container.swap(other);
                // An entity refers back to the container object itself, so swap() has to redirect
                // that reference for the entities it exchanges, or the rename below would go to
                // the wrong container.
                EXPECT_EQ(&other, entity->get_container());

                // Renamed through its container, which files it under the new name.
                entity->get_container()->rename(entity, "b");
                EXPECT_EQ(entity, other.get_by_name("b"));
                EXPECT_EQ(nullptr, other.get_by_name("a"));

                // Kept in a variable, as a dropped result would release the entity before the next
                // line could ask it for its container.
                const auto_release_ptr<Entity> removed = remove_entity(other, entity);
                EXPECT_EQ(nullptr, removed->get_container());
            };

        EntityVector v1, v2;
        check(v1, v2);

        EntityMap m1, m2;
        check(m1, m2);
    }

    TEST_CASE(EntityMap_IteratesInConstructionOrder)
    {
        // All three are built before the first insertion, so that the order of construction (a, b,
        // c) differs from the order of insertion (c, a, b).
        auto_release_ptr<Entity> a(new DummyEntity("a"));
        auto_release_ptr<Entity> b(new DummyEntity("b"));
        auto_release_ptr<Entity> c(new DummyEntity("c"));

        EntityMap m;
        m.insert(c);
        m.insert(a);
        m.insert(b);

        const std::vector<std::string> expected = { "a", "b", "c" };
        EXPECT_EQ(expected, names_in_order(m));
    }

    TEST_CASE(EntityVector_IteratesInIndexOrder)
    {
        EntityVector v;
        Entity* a = insert_dummy(v, "a");
        insert_dummy(v, "b");
        insert_dummy(v, "c");

        EXPECT_EQ(std::vector<std::string>({ "a", "b", "c" }), names_in_order(v));

        // The last entity fills the freed slot instead of the others shifting down, so a, b, c
        // turns into c, b and not b, c.
        v.remove(a);

        EXPECT_EQ(std::vector<std::string>({ "c", "b" }), names_in_order(v));
    }

    TEST_CASE(Iterator_IncrementsAndDecrementsBothWays)
    {
        EntityVector v;
        Entity* a = insert_dummy(v, "a");
        Entity* b = insert_dummy(v, "b");

        EntityVector::iterator i = v.begin();
        // The postfix forms give back the old position: this yields a and leaves i on b, and the
        // postfix decrement below yields b and leaves i on a.
        EXPECT_EQ(a, &*i++);
        EXPECT_EQ(b, &*i);
        EXPECT_EQ(b, &*i--);
        EXPECT_EQ(a, i.operator->());
        // Prefix increment returns the iterator itself, so the two steps add up on i: from slot 0
        // to 2, which is the end of a vector of two.
        EXPECT_TRUE(++++i == v.end());

        const EntityVector& cv = v;
        // A const_iterator can be made from the iterator of a non-const container and compared
        // with one from a const container.
        EntityVector::const_iterator ci = v.begin();
        EXPECT_TRUE(ci == cv.begin());
    }

    TEST_CASE(Clear_ReleasesEveryEntityAndEmptiesIndexes)
    {
        bool released[2] = { false, false };

        EntityVector v;
        v.insert(auto_release_ptr<Entity>(new DummyEntityReleaseCheck("a", released[0])));
        EntityMap m;
        m.insert(auto_release_ptr<Entity>(new DummyEntityReleaseCheck("b", released[1])));

        v.clear();
        m.clear();

        EXPECT_TRUE(released[0]);
        EXPECT_TRUE(released[1]);
        EXPECT_TRUE(v.empty());
        EXPECT_TRUE(m.empty());
        // The lookups are checked besides empty(), since an index entry that survived clear()
        // would point at a released entity.
        EXPECT_EQ(~std::size_t(0), v.get_index("a"));
        EXPECT_EQ(nullptr, m.get_by_name("b"));
    }

    TEST_CASE(Destruction_ReleasesEveryEntity)
    {
        bool released[2] = { false, false };

        {
            // The inner scope destroys both containers before the flags are read, without any call
            // to clear().
            EntityVector v;
            v.insert(auto_release_ptr<Entity>(new DummyEntityReleaseCheck("a", released[0])));
            EntityMap m;
            m.insert(auto_release_ptr<Entity>(new DummyEntityReleaseCheck("b", released[1])));
        }

        EXPECT_TRUE(released[0]);
        EXPECT_TRUE(released[1]);
    }

    TEST_CASE(Swap_ExchangesIndexesToo)
    {
        EntityMap m1;
        Entity* a = insert_dummy(m1, "a");
        EntityMap m2;
        Entity* b = insert_dummy(m2, "b");

        m1.swap(m2);

        // The UID and name lookups are both asked, because each index has to travel with the
        // entities.
        EXPECT_EQ(b, m1.get_by_uid(b->get_uid()));
        EXPECT_EQ(nullptr, m1.get_by_name("a"));
        EXPECT_EQ(a, m2.get_by_name("a"));
    }

    TEST_CASE(TypedViews_HandOutTheirEntityType)
    {
        TypedEntityVector<DummyEntity> v;
        auto_release_ptr<DummyEntity> entity(new DummyEntity("a"));
        DummyEntity* entity_ptr = entity.get();
        v.insert(entity);

        TypedEntityMap<DummyEntity> m;
        m.insert(auto_release_ptr<DummyEntity>(new DummyEntity("b")));

        std::size_t count = 0;
        for (DummyEntity& e : v)
        {
            EXPECT_EQ(entity_ptr, &e);
            ++count;
        }
        // The cast to const selects the const iteration, which must hand out const DummyEntity
        // references.
        for (const DummyEntity& e : static_cast<const TypedEntityMap<DummyEntity>&>(m))
        {
            EXPECT_EQ(std::string("b"), e.get_name());
            ++count;
        }
        // One entity from each loop. Without the count, a loop that never ran would pass, as its
        // expectations would not be evaluated.
        EXPECT_EQ(2, count);

        DummyEntity* b = m.get_by_name("b");
        // The typed map removes by pointer here, where the plain EntityMap is given a UID.
        auto_release_ptr<DummyEntity> removed = m.remove(b);
        EXPECT_EQ(b, removed.get());
        EXPECT_TRUE(m.empty());

        EXPECT_EQ(entity_ptr, v.remove(entity_ptr).get());
    }
}
