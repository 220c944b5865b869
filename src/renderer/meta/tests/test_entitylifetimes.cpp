/*
 * Checks the queries that tell whether an entity pointer, alone or paired with a unique ID, still
 * refers to a living entity. Tracking is switched on at the start of each test, before any entity
 * is created. Pointers kept past the end of an entity are only handed to the queries and never
 * dereferenced.
 */
#include "renderer/modeling/entity/entitylifetimes.h"
#include "renderer/modeling/entity/entityvector.h"
#include "renderer/utility/testutils.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

TEST_SUITE(Renderer_Modeling_Entity_EntityLifetimes)
{
    TEST_CASE(IsEntityAlive_FollowsTheEntityUntilItsContainerDestroysIt)
    {
        renderer::enable_entity_lifetime_tracking();

        const renderer::Entity* entity;
        foundation::UniqueID uid;
        {
            renderer::EntityVector v;
            foundation::auto_release_ptr<renderer::Entity> owned(new renderer::DummyEntity("entity"));
            // Read the pointer and the ID before insert(), which takes ownership away from the
            // auto_release_ptr.
            entity = owned.get();
            uid = owned->get_uid();
            v.insert(owned);

            EXPECT_TRUE(renderer::is_entity_alive(entity, uid));
            EXPECT_FALSE(renderer::is_entity_alive(entity, uid + 1));
            EXPECT_TRUE(renderer::is_live_entity(entity));
        }

        EXPECT_FALSE(renderer::is_entity_alive(entity, uid));
        EXPECT_FALSE(renderer::is_live_entity(entity));
    }

    TEST_CASE(IsEntityAlive_RefusesAnotherEntityAtAReusedAddress)
    {
        renderer::enable_entity_lifetime_tracking();

        foundation::auto_release_ptr<renderer::Entity> first(new renderer::DummyEntity("first"));
        const renderer::Entity* address = first.get();
        const foundation::UniqueID first_uid = first->get_uid();
        first.reset();

        // Whatever address the allocator gives, the first uid never comes back.
        foundation::auto_release_ptr<renderer::Entity> second(new renderer::DummyEntity("second"));
        // If the second entity lands on the old address, only the ID tells the two apart.
        EXPECT_FALSE(renderer::is_entity_alive(address, first_uid));
        EXPECT_TRUE(renderer::is_entity_alive(second.get(), second->get_uid()));
    }

    TEST_CASE(IsLiveEntity_AnswersForAddressesThatHoldNoEntity)
    {
        renderer::enable_entity_lifetime_tracking();

        const int not_an_entity = 0;
        EXPECT_FALSE(renderer::is_live_entity(nullptr));
        // This is readable memory that holds an int, so the answer can't come from treating it as
        // an entity.
        EXPECT_FALSE(renderer::is_live_entity(reinterpret_cast<const renderer::Entity*>(&not_an_entity)));
    }
}
