#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/test.h"

#include <sstream>

using namespace foundation;

TEST_SUITE(Foundation_Utility_IOStreamOp)
{
    TEST_CASE(ReadFloatArray_GivenEmptyStream_ReturnsEmptyArray)
    {
        std::stringstream sstr;

        FloatArray array;
        sstr >> array;

        EXPECT_TRUE(array.empty());
    }

    TEST_CASE(ReadFloatArray_GivenThreeFloatValues_ReturnsValues)
    {
        std::stringstream sstr;
        sstr << "1 -2.2 3e-1";

        FloatArray array;
        sstr >> array;

        const float Expected[] = { 1.0f, -2.2f, 0.3f };

        ASSERT_EQ(3, array.size());
        EXPECT_ARRAY_FEQ(Expected, &array[0]);
    }

    TEST_CASE(ReadFloatArray_GivenInvalidValue_ThrowsExceptionStringConversionError)
    {
        std::stringstream sstr;
        sstr << "1.1 hello";

        FloatArray array;

        EXPECT_EXCEPTION(ExceptionStringConversionError, { sstr >> array; });
    }

    TEST_CASE(ReadFloatArray_GivenEmptyStream_DoNotSetFailBitOnStream)
    {
        std::stringstream sstr;

        FloatArray array;
        sstr >> array;

        EXPECT_FALSE(sstr.fail());
    }

    TEST_CASE(ReadFloatArray_GivenThreeFloatValues_DoNotSetFailBitOnStream)
    {
        std::stringstream sstr;
        sstr << "1 -2.2 3e-1";

        FloatArray array;
        sstr >> array;

        EXPECT_FALSE(sstr.fail());
    }

    TEST_CASE(ReadFloatArray_GivenInvalidValue_DoNotSetFailBitOnStream)
    {
        std::stringstream sstr;
        sstr << "1.1 hello";

        FloatArray array;

        try
        {
            sstr >> array;
        }
        catch (const ExceptionStringConversionError&)
        {
        }

        EXPECT_FALSE(sstr.fail());
    }

    TEST_CASE(ReadDoubleArray_GivenEmptyStream_ReturnsEmptyArray)
    {
        std::stringstream sstr;

        DoubleArray array;
        sstr >> array;

        EXPECT_TRUE(array.empty());
    }

    TEST_CASE(ReadDoubleArray_GivenThreeDoubleValues_ReturnsValues)
    {
        std::stringstream sstr;
        sstr << "1 -2.2 3e-1";

        DoubleArray array;
        sstr >> array;

        const double Expected[] = { 1.0, -2.2, 0.3 };

        ASSERT_EQ(3, array.size());
        EXPECT_ARRAY_FEQ(Expected, &array[0]);
    }

    TEST_CASE(ReadDoubleArray_GivenInvalidValue_ThrowsExceptionStringConversionError)
    {
        std::stringstream sstr;
        sstr << "1.1 hello";

        DoubleArray array;

        EXPECT_EXCEPTION(ExceptionStringConversionError, { sstr >> array; });
    }

    TEST_CASE(Write3DAABBToStream)
    {
        std::stringstream sstr;
        sstr << std::fixed;
        sstr.precision(1);

        sstr << AABB3d(Vector3d(-1.0, -2.0, -3.0), Vector3d(1.0, 2.0, 3.0));

        EXPECT_EQ("-1.0 -2.0 -3.0 1.0 2.0 3.0", sstr.str());
    }

    TEST_CASE(Read3DAABBFromStream)
    {
        std::stringstream sstr;
        sstr << "-1.0 -2.0 -3.0 1.0 2.0 3.0";

        AABB3d aabb;
        sstr >> aabb;

        EXPECT_EQ(AABB3d(Vector3d(-1.0, -2.0, -3.0), Vector3d(1.0, 2.0, 3.0)), aabb);
    }
}
