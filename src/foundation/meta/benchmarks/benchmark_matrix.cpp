/*
 * Times 4x4 matrix products, matrix-vector products in both orders and inversion, in single and
 * double precision. A fixture templated on the scalar type holds the operands and receives the
 * results, so both precisions work on the same values. The tests then run some of the benchmark
 * cases as ordinary objects and check the results left in the fixture.
 */
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/test.h"

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Matrix44)
{
    template <typename T>
    struct Fixture
    {
        Matrix<T, 4, 4>     m_lhs;
        Matrix<T, 4, 4>     m_rhs;
        Matrix<T, 4, 4>     m_result_matrix;
        Vector<T, 4>        m_vector;
        Vector<T, 4>        m_result_vector;

        Fixture()
          : m_result_matrix(T(0.0))
          , m_vector(T(2.0), T(-24.0), T(66.0), T(13.0))
          , m_result_vector(T(0.0))
        {
            // Listed row by row. The values are small integers, so products and sums of them are
            // exact in float as well as in double.
            const T mat_val[16] =
            {
                T(-7.0), T(22.0), T(-55.0), T(-94.0),
                T(87.0), T(-56.0), T(0.0), T(-62.0),
                T(97.0), T(-73.0), T(-4.0), T(-83.0),
                T(-10.0), T(62.0), T(-82.0), T(80.0)
            };

            m_lhs = Matrix<T, 4, 4>::from_array(mat_val);
            // Needs m_lhs to be set first. Being the transpose, it makes m_vector * m_rhs equal to
            // m_lhs * m_vector, which the tests rely on.
            m_rhs = transpose(m_lhs);
        }
    };

    BENCHMARK_CASE_F(SinglePrecisionMatrixMatrixMultiplication, Fixture<float>)
    {
        m_result_matrix = m_lhs * m_rhs;
    }

    BENCHMARK_CASE_F(DoublePrecisionMatrixMatrixMultiplication, Fixture<double>)
    {
        m_result_matrix = m_lhs * m_rhs;
    }

    BENCHMARK_CASE_F(SinglePrecisionMatrixVectorMultiplication, Fixture<float>)
    {
        m_result_vector = m_lhs * m_vector;
    }

    BENCHMARK_CASE_F(DoublePrecisionMatrixVectorMultiplication, Fixture<double>)
    {
        m_result_vector = m_lhs * m_vector;
    }

    BENCHMARK_CASE_F(SinglePrecisionVectorMatrixMultiplication, Fixture<float>)
    {
        m_result_vector = m_vector * m_rhs;
    }

    BENCHMARK_CASE_F(DoublePrecisionVectorMatrixMultiplication, Fixture<double>)
    {
        m_result_vector = m_vector * m_rhs;
    }

    BENCHMARK_CASE_F(SinglePrecisionMatrixInversion, Fixture<float>)
    {
        m_result_matrix = inverse(m_lhs, 1.0e-6f);
    }

    BENCHMARK_CASE_F(DoublePrecisionMatrixInversion, Fixture<double>)
    {
        m_result_matrix = inverse(m_lhs, 1.0e-14);
    }
}

TEST_SUITE(Foundation_Math_Matrix44_BenchmarkFixture)
{
    using namespace BenchmarkSuiteFoundation_Math_Matrix44;

    // M x v and v x transpose(M) are the same vector.
    TEST_CASE(VectorProducts_GiveTheSameVector)
    {
        // A case derives from its fixture, so after run() the result can be read straight from the
        // object.
        BenchmarkCaseDoublePrecisionMatrixVectorMultiplication matrix_vector;
        matrix_vector.run();

        BenchmarkCaseSinglePrecisionVectorMatrixMultiplication vector_matrix;
        vector_matrix.run();

        // The first component is -7 x 2 + 22 x -24 - 55 x 66 - 94 x 13 = -5394. Exact comparison
        // works because no step rounds.
        EXPECT_EQ(Vector4d(-5394.0, 712.0, 603.0, -5880.0), matrix_vector.m_result_vector);
        EXPECT_EQ(Vector4f(-5394.0f, 712.0f, 603.0f, -5880.0f), vector_matrix.m_result_vector);
    }

    // A matrix times its transpose.
    TEST_CASE(MatrixProduct_IsSymmetricWithKnownDiagonal)
    {
        BenchmarkCaseDoublePrecisionMatrixMatrixMultiplication product;
        product.run();

        const Matrix4d& m = product.m_result_matrix;
        EXPECT_EQ(m, transpose(m));
        // Each diagonal entry is the squared length of a row: 49 + 484 + 3025 + 8836 = 12394 for
        // the first.
        EXPECT_EQ(Vector4d(12394.0, 14549.0, 21643.0, 17068.0), Vector4d(m(0, 0), m(1, 1), m(2, 2), m(3, 3)));
    }
}
