/*
 * Checks the basic operations of auto_release_ptr: construction, destruction, assignment,
 * dereferencing, reset and conversion to bool. The pointer owns an IUnknown object and disposes of
 * it through release() and not through delete, so the helper classes delete themselves there. One
 * helper carries a known value to identify the object, and the other sets a flag in the test to
 * show that release() was called.
 */
#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Utility_AutoReleasePtr)
{
    // Leaves release() to the derived classes, and gives the tests a base type to convert to.
    struct Base
      : public IUnknown
    {
    };

    struct Derived
      : public Base
    {
        int m_value;

        Derived()
          : m_value(42)
        {
        }

        void release() override
        {
            // The object deletes itself, so it must have been created with new and must not be
            // touched after this call.
            delete this;
        }
    };

    struct ReleaseRecorder
      : public Base
    {
        // Refers to a variable of the test, which remains readable after the object has been
        // deleted.
        bool& m_released;

        explicit ReleaseRecorder(bool& released)
          : m_released(released)
        {
        }

        void release() override
        {
            m_released = true;
            delete this;
        }
    };

    // Returns the pointer by value, so ownership has to survive being passed on through a
    // temporary.
    auto_release_ptr<Derived> source()
    {
        return auto_release_ptr<Derived>(new Derived());
    }

    TEST_CASE(DefaultConstruct)
    {
        const auto_release_ptr<Base> ptr;

        EXPECT_EQ(static_cast<Base*>(nullptr), ptr.get());
    }

    TEST_CASE(ConstructFromNullPointer)
    {
        const auto_release_ptr<Base> ptr(nullptr);

        EXPECT_EQ(static_cast<Base*>(nullptr), ptr.get());
    }

    TEST_CASE(ConstructFromRawPointerOfSameType)
    {
        Derived* object = new Derived();
        const auto_release_ptr<Derived> ptr(object);

        EXPECT_EQ(object, ptr.get());
    }

    TEST_CASE(ConstructFromRawPointerOfRelatedType)
    {
        Derived* object = new Derived();
        const auto_release_ptr<Base> ptr(object);

        // The cast gives both sides the same pointer type, as converting to a base could change
        // the address in general.
        EXPECT_EQ(static_cast<Base*>(object), ptr.get());
    }

    TEST_CASE(ConstructFromSource)
    {
        const auto_release_ptr<Base> ptr(source());

        // The downcast is valid because source() creates a Derived, and reading 42 shows that the
        // object is still alive after the handover.
        EXPECT_EQ(42, static_cast<const Derived*>(ptr.get())->m_value);
    }

    TEST_CASE(Destructor_CallsReleaseOnOwnedPointer)
    {
        bool released = false;

        {
            // The inner block ends the pointer's lifetime before the flag is checked.
            const auto_release_ptr<Base> ptr(new ReleaseRecorder(released));
        }

        EXPECT_TRUE(released);
    }

    TEST_CASE(AssignToAutoReleasePtrOfSameType)
    {
        Derived* object = new Derived();
        auto_release_ptr<Derived> ptr1(object);
        auto_release_ptr<Derived> ptr2;

        // Assignment moves ownership and empties the right-hand side, which is why ptr1 can't be
        // const. If both kept the pointer, the object would be released twice.
        ptr2 = ptr1;

        EXPECT_EQ(object, ptr2.get());
        EXPECT_EQ(static_cast<Derived*>(nullptr), ptr1.get());
    }

    TEST_CASE(AssignToAutoReleasePtrOfRelatedType)
    {
        Derived* object = new Derived();
        auto_release_ptr<Derived> ptr1(object);
        auto_release_ptr<Base> ptr2;

        // The same transfer with a conversion to the base type; the source is emptied here as
        // well.
        ptr2 = ptr1;

        EXPECT_EQ(static_cast<Base*>(object), ptr2.get());
        EXPECT_EQ(static_cast<Derived*>(nullptr), ptr1.get());
    }

    TEST_CASE(DereferenceUsingStarOperator)
    {
        const auto_release_ptr<Derived> ptr(new Derived());

        EXPECT_EQ(42, (*ptr).m_value);
    }

    TEST_CASE(DereferenceUsingArrowOperator)
    {
        const auto_release_ptr<Derived> ptr(new Derived());

        EXPECT_EQ(42, ptr->m_value);
    }

    TEST_CASE(Reset_GivenNullPointer_ReleasesPreviouslyOwnedPointerAndStoreNewPointer)
    {
        bool released = false;
        auto_release_ptr<Base> ptr(new ReleaseRecorder(released));

        // Release happens during the reset itself, as ptr is still in scope when the flag is
        // checked.
        ptr.reset(nullptr);

        EXPECT_TRUE(released);
    }

    TEST_CASE(ImplicitConversionToBool)
    {
        const auto_release_ptr<Derived> ptr(new Derived());

        EXPECT_TRUE(ptr);
    }
}
