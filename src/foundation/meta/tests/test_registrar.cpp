/*
 * Checks how a registrar stores, finds, replaces and finally releases named items. Items go in
 * through an auto_release_ptr, which hands over ownership, and lookup gives back a plain pointer
 * that the cases never release. A second item type raises a flag on release, making the end of an
 * item's life visible to the test.
 */
#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/registrar.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Utility_Registrar)
{
    struct Item
      : public IUnknown
    {
        int m_value;

        explicit Item(const int value)
          : m_value(value)
        {
        }

        // The item deletes itself, so it must be created with new and never live on the stack.
        void release() override
        {
            delete this;
        }
    };

    struct ItemWithReleaseCheck
      : public IUnknown
    {
        // Belongs to the test and must outlive the item. Null means that the release goes
        // unreported.
        bool* m_release_was_called;

        explicit ItemWithReleaseCheck(bool* release_was_called)
          : m_release_was_called(release_was_called)
        {
        }

        void release() override
        {
            // The flag is raised before the deletion, as the member is gone afterwards.
            if (m_release_was_called != nullptr)
                *m_release_was_called = true;

            delete this;
        }
    };

    TEST_CASE(Lookup_GivenNameOfRegisteredItem_ReturnsItem)
    {
        Registrar<Item> registrar;
        registrar.insert("key", auto_release_ptr<Item>(new Item(42)));

        const Item* item = registrar.lookup("key");

        // An assertion rather than an expectation, so a null pointer ends the case before it is
        // dereferenced.
        ASSERT_NEQ(static_cast<const Item*>(nullptr), item);
        EXPECT_EQ(42, item->m_value);
    }

    TEST_CASE(Lookup_GivenNameOfNonRegisteredItem_ReturnsZero)
    {
        Registrar<Item> registrar;

        const Item* item = registrar.lookup("key");

        EXPECT_EQ(static_cast<const Item*>(nullptr), item);
    }

    TEST_CASE(Insert_GivenNameOfAlreadyRegisteredItem_ReplacesItem)
    {
        Registrar<Item> registrar;
        registrar.insert("key", auto_release_ptr<Item>(new Item(42)));
        registrar.insert("key", auto_release_ptr<Item>(new Item(66)));

        const Item* item = registrar.lookup("key");

        ASSERT_NEQ(static_cast<const Item*>(nullptr), item);
        EXPECT_EQ(66, item->m_value);
    }

    TEST_CASE(Insert_GivenNameOfAlreadyRegisteredItem_DestructsPreviousItem)
    {
        // Declared before the registrar, and so destroyed after it: the flag still exists when
        // remaining items are released.
        bool release_was_called = false;

        Registrar<ItemWithReleaseCheck> registrar;
        registrar.insert("key", auto_release_ptr<ItemWithReleaseCheck>(new ItemWithReleaseCheck(&release_was_called)));
        // The replacement has no flag to raise, so only the release of the first item can make the
        // check succeed.
        registrar.insert("key", auto_release_ptr<ItemWithReleaseCheck>(new ItemWithReleaseCheck(nullptr)));

        EXPECT_TRUE(release_was_called);
    }

    TEST_CASE(Destructor_DestructsItems)
    {
        bool release_was_called = false;

        {
            // The inner scope ends the registrar's life before the flag is read.
            Registrar<ItemWithReleaseCheck> registrar;
            registrar.insert("key", auto_release_ptr<ItemWithReleaseCheck>(new ItemWithReleaseCheck(&release_was_called)));
        }

        EXPECT_TRUE(release_was_called);
    }
}
