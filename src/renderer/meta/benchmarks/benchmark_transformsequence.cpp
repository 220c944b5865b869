/*
 * Times the bounding of a box under a transform that changes over time. The fixture sets keys at
 * times 0 and 1, which differ in scale and rotation, and calls prepare only after both are in
 * place.
 */
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Utility_TransformSequence)
{
    struct Fixture
    {
        const AABB3d        m_box;
        TransformSequence   m_sequence;
        AABB3d              m_result;

        Fixture()
          : m_box(Vector3d(-20.0, -20.0, -5.0), Vector3d(-10.0, -10.0, 5.0))
        {
            set_key(0.0f, Matrix4d::make_scaling(Vector3d(0.1)));
            // The rotation is 157.5 degrees about a tilted axis. The scaling is uniform, so the
            // order of the two factors does not affect the product.
            set_key(
                1.0f,
                Matrix4d::make_scaling(Vector3d(0.2)) *
                Matrix4d::make_rotation(normalize(Vector3d(0.1, 0.2, 1.0)), 7.0 * Pi<double>() / 8.0));
            m_sequence.prepare();
        }

        void set_key(const float time, const Matrix4d& local_to_parent)
        {
            m_sequence.set_transform(time, Transformd(local_to_parent, inverse(local_to_parent, 1.0e-14)));
        }
    };

    BENCHMARK_CASE_F(ToParent, Fixture)
    {
        m_result = m_sequence.to_parent(m_box);
    }
}
