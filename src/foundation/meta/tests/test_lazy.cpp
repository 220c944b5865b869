/*
 * Checks when a Lazy creates its object and how Access hands that object out. A Lazy takes
 * ownership of a factory, or refers to an existing object; an Access is bound to the address of
 * the Lazy and reaches the object through get, -> or *. Each Lazy is declared before the Access
 * objects bound to it, so it is destroyed after them.
 */
#include "foundation/utility/lazy.h"
#include "foundation/utility/test.h"

#include <memory>

using namespace foundation;

namespace foundation_lazy_test
{
    struct Object
    {
        int m_value;
    };

    struct SimpleObjectFactory
      : public ILazyFactory<Object>
    {
        const int m_value;

        explicit SimpleObjectFactory(const int value)
          : m_value(value)
        {
        }

        std::unique_ptr<Object> create() override
        {
            return std::unique_ptr<Object>(new Object{ m_value });
        }
    };
}

TEST_SUITE(Foundation_Utility_Lazy_Access)
{
    using namespace foundation_lazy_test;

    // Stands for a creation that yields nothing. Access must report this as a null pointer.
    struct NullObjectFactory
      : public ILazyFactory<Object>
    {
        std::unique_ptr<Object> create() override
        {
            return std::unique_ptr<Object>();
        }
    };

    TEST_CASE(Get_GivenAccessBoundToNonNullObject_ReturnsNonNullPointer)
    {
        Lazy<Object> lazy(std::unique_ptr<ILazyFactory<Object>>(new SimpleObjectFactory(42)));
        Access<Object> access(&lazy);

        // The cast gives the null pointer the same type as the value it is compared with inside
        // the macro.
        EXPECT_NEQ(static_cast<Object*>(nullptr), access.get());
    }

    TEST_CASE(OperatorArrow_GivenAccessBoundToNonNullObject_GivesAccessToObject)
    {
        Lazy<Object> lazy(std::unique_ptr<ILazyFactory<Object>>(new SimpleObjectFactory(42)));
        Access<Object> access(&lazy);

        EXPECT_EQ(42, access->m_value);
    }

    TEST_CASE(OperatorStar_GivenAccessBoundToNonNullObject_GivesAccessToObject)
    {
        Lazy<Object> lazy(std::unique_ptr<ILazyFactory<Object>>(new SimpleObjectFactory(42)));
        Access<Object> access(&lazy);

        EXPECT_EQ(42, (*access).m_value);
    }

    TEST_CASE(Get_GivenAccessBoundToNullObject_ReturnsNullPointer)
    {
        Lazy<Object> lazy(std::unique_ptr<ILazyFactory<Object>>(new NullObjectFactory()));
        Access<Object> access(&lazy);

        EXPECT_EQ(static_cast<Object*>(nullptr), access.get());
    }
}

TEST_SUITE(Foundation_Utility_Lazy_Sharing)
{
    using namespace foundation_lazy_test;

    struct CountingFactory
      : public ILazyFactory<Object>
    {
        // The Lazy owns the factory, so the count is kept in a variable of the test, which must
        // outlive the factory.
        int& m_count;

        explicit CountingFactory(int& count) : m_count(count) {}

        std::unique_ptr<Object> create() override
        {
            ++m_count;
            return std::unique_ptr<Object>(new Object{ 1 });
        }
    };

    TEST_CASE(Get_GivenTwoAccessesToSameLazy_CreatesObjectOnce)
    {
        int count = 0;
        Lazy<Object> lazy(std::unique_ptr<ILazyFactory<Object>>(new CountingFactory(count)));

        Access<Object> access1(&lazy);
        // The three accesses are bound in different ways, by constructor, by copy and by reset,
        // and all must lead to the same object.
        const Access<Object> access2(access1);
        Access<Object> access3;
        access3.reset(&lazy);

        EXPECT_EQ(access1.get(), access2.get());
        EXPECT_EQ(access1.get(), access3.get());
        // Three calls to get ran create once: the first result is kept and shared.
        EXPECT_EQ(1, count);
    }

    TEST_CASE(Get_GivenUnboundAccess_ReturnsNullPointer)
    {
        const Access<Object> access;

        EXPECT_EQ(static_cast<Object*>(nullptr), access.get());
    }

    TEST_CASE(Get_GivenLazyOverExistingObject_ReturnsThatObject)
    {
        // The object is a local variable, so a Lazy built from a plain pointer must not delete it.
        Object object{ 7 };
        Lazy<Object> lazy(&object);
        const Access<Object> access(&lazy);

        EXPECT_EQ(&object, access.get());
    }
}
