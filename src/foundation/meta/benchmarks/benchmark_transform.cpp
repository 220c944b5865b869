/*
 * Times evaluating a transform interpolator halfway between two transforms. The fixture builds
 * both end points and hands them to the interpolator once, so the timed case contains the
 * evaluation alone.
 */
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/transforminterpolator.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Transform_TransformInterpolator)
{
    // From the identity to a rotation by pi/2 about x.
    struct Fixture
    {
        Transformd                      m_from;
        Transformd                      m_to;
        TransformInterpolator<double>   m_interpolator;
        Transformd                      m_result;

        static Transformd make_transform(const Matrix4d& local_to_parent)
        {
            // Transformd is given the matrix together with its inverse, so the inversion is done
            // here, during setup.
            return Transformd(local_to_parent, inverse(local_to_parent, 1.0e-14));
        }

        Fixture()
          : m_from(make_transform(Matrix4d::make_identity()))
        {
            // 6.123233995736766e-17 is the double-precision cosine of pi/2.
            const double values[16] =
            {
                1.0, 0.0, 0.0, 0.0,
                0.0, 6.123233995736766e-17, -1.0, 0.0,
                0.0, 1.0, 6.123233995736766e-17, 0.0,
                0.0, 0.0, 0.0, 1.0
            };

            m_to = make_transform(Matrix4d::from_array(values));
            // Must follow the assignment of m_to, and must run before the first evaluate(), which
            // works from the end points set here.
            m_interpolator.set_transforms(m_from, m_to);
        }
    };

    BENCHMARK_CASE_F(Evaluate, Fixture)
    {
        m_interpolator.evaluate(0.5, m_result);
    }
}
