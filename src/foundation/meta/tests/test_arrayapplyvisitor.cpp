/*
 * Checks that apply_visitor turns the runtime type of an Array into a call with the view of the
 * matching element type. A counting visitor has one slot per element type; each test passes it one
 * array of each type and then asks whether every slot was hit exactly once.
 */
#include "foundation/array/applyvisitor.h"
#include "foundation/array/array.h"
#include "foundation/array/arrayview.h"
#include "foundation/image/color.h"
#include "foundation/math/compressedunitvector.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Array_ApplyVisitor)
{
    class CountAppliesVisitor
    {
      public:
        CountAppliesVisitor()
          : m_counts(8, 0)
        {
        }

        void operator()(const ArrayView<std::uint8_t>&) { ++m_counts[0]; }
        void operator()(const ArrayView<std::uint16_t>&) { ++m_counts[1]; }
        void operator()(const ArrayView<std::uint32_t>&) { ++m_counts[2]; }
        void operator()(const ArrayView<float>&) { ++m_counts[3]; }
        void operator()(const ArrayView<Vector2f>&) { ++m_counts[4]; }
        void operator()(const ArrayView<Vector3f>&) { ++m_counts[5]; }
        void operator()(const ArrayView<CompressedUnitVector>&) { ++m_counts[6]; }
        void operator()(const ArrayView<Color3f>&) { ++m_counts[7]; }

        // The mutable views share their slots with the read-only ones, so a visitor is good for
        // one pass. Running both passes on the same object would bring the counts to 2.
        void operator()(const MutableArrayView<std::uint8_t>&) { ++m_counts[0]; }
        void operator()(const MutableArrayView<std::uint16_t>&) { ++m_counts[1]; }
        void operator()(const MutableArrayView<std::uint32_t>&) { ++m_counts[2]; }
        void operator()(const MutableArrayView<float>&) { ++m_counts[3]; }
        void operator()(const MutableArrayView<Vector2f>&) { ++m_counts[4]; }
        void operator()(const MutableArrayView<Vector3f>&) { ++m_counts[5]; }
        void operator()(const MutableArrayView<CompressedUnitVector>&) { ++m_counts[6]; }
        void operator()(const MutableArrayView<Color3f>&) { ++m_counts[7]; }

        bool all_types_applied() const
        {
            for (const std::uint64_t count : m_counts)
            {
                // A count of 0 means that a type was never dispatched, and 2 or more that several
                // arrays ended up at the same element type.
                if (count != 1)
                    return false;
            }
            return true;
        }

      private:
        std::vector<std::uint64_t> m_counts;
    };

    TEST_CASE(ApplyConst)
    {
        CountAppliesVisitor v;

        for (int t = 0; t < 8; ++t)
        {
            // No size is given, so the array is empty. The visitor must be called all the same,
            // since the choice depends on the type and not on the contents.
            const Array array(static_cast<ArrayType>(t));
            apply_visitor(array, v);
        }

        EXPECT_TRUE(v.all_types_applied());
    }

    TEST_CASE(ApplyNonConst)
    {
        CountAppliesVisitor v;

        for (int t = 0; t < 8; ++t)
        {
            Array array(static_cast<ArrayType>(t));
            // The counts add up over the loop, so apply_visitor has to work on v itself; a copy
            // would lose them.
            apply_visitor(array, v);
        }

        EXPECT_TRUE(v.all_types_applied());
    }
}
