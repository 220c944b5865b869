/*
 * Checks the disk, rectangle and sphere objects against results worked out by hand. Apart from the
 * factory test, the cases get their shapes from create_shape(), which builds one through its
 * factory from text parameters and, unless told otherwise, prepares it for a frame. That step
 * matters because intersect() works from values taken when a frame begins, while the bounding box
 * and the uncached accessors read the parameters at each call. An edited parameter therefore
 * changes the hits only after another begin_frame(). Most cases are tables of rows run through one
 * loop, so a new situation usually needs just a new row.
 */
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/objecttestutils.h"
#include "renderer/modeling/object/diskobject.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/proceduralobject.h"
#include "renderer/modeling/object/rectangleobject.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Object_ProceduralObject)
{
    // As the end of a ray, this leaves the hit distance unbounded for the scenes used here.
    const double Max = std::numeric_limits<double>::max();
    // Ordered comparisons with NaN are false, so a test that only rejects values found outside the
    // limits would let a NaN through as a hit. The rows that use it expect a miss.
    const double NaN = std::numeric_limits<double>::quiet_NaN();

    // The rows of the tables keep plain pointers to these factories, so they live at suite scope
    // and outlast each table.
    const DiskObjectFactory g_disk_factory;
    const RectangleObjectFactory g_rectangle_factory;
    const SphereObjectFactory g_sphere_factory;

    // Names and values as text, in the form the factories receive them. An empty list leaves a
    // shape with its default size: radius 1 for the disk and the sphere, 1 by 1 for the rectangle.
    typedef std::vector<std::pair<const char*, const char*>> Parameters;

    // A procedural object made by its factory, prepared for a frame when asked.
    auto_release_ptr<ProceduralObject> create_shape(
        const IObjectFactory&   factory,
        const Parameters&       parameters,
        const bool              begin_frame = true)
    {
        ParamArray params;
        for (const auto& p : parameters)
            params.insert(p.first, p.second);

        // The expected log messages quote this name as "/shape", so renaming the object means
        // changing them too.
        auto_release_ptr<Object> object = factory.create("shape", params);
        // This must run before the object is returned to tests that expect hits. For a size that
        // is not positive it is also the step that logs the error, which is why one test wraps the
        // whole call in a log capture.
        if (begin_frame)
            object_test::begin_frame(*object);

        // Ownership passes from one smart pointer to the other through release(), so the object is
        // never owned twice. The downcast is unchecked and relies on the factory making a kind of
        // ProceduralObject, so a factory of mesh objects must not be passed in.
        return auto_release_ptr<ProceduralObject>(static_cast<ProceduralObject*>(object.release()));
    }

    // Runs each row through both overloads of intersect(): the one that fills in a result and the
    // one that only answers yes or no.
    TEST_CASE(Intersect_GivenRays_MatchesAnalyticHits)
    {
        // The planar shapes keep this normal whichever side is hit: the disk row that starts at y
        // = -2 and looks up still expects +Y, not a normal turned towards the ray.
        const Vector3d Up(0.0, 1.0, 0.0);
        // Filler for the rows that miss; the loop doesn't compare normals or texture coordinates
        // for them.
        const Vector3d NoNormal(0.0);
        const Vector2f NoUV(0.0f);
        // The point (0.6, 0.8) in X and Z lies at distance 1, exactly on the rim of the unit disk.
        // Its angle from +Z is about 36.87 degrees, so u is 36.87 / 360, or about 0.1024. The row
        // also requires the rim itself to count as a hit.
        const float RimU = static_cast<float>(std::atan2(0.6, 0.8) / (2.0 * 3.141592653589793));

        struct Row
        {
            const IObjectFactory*   factory;
            Parameters              parameters;
            Vector3d                org;
            Vector3d                dir;
            // The start of the ray's range is inclusive: a disk at distance 1 is hit with tmin =
            // 1. For the sphere seen from z = -5, tmin = 4.5 skips the near hit at 4 and must give
            // the far one at 6.
            double                  tmin;
            // The end of the range is exclusive: the same disk at distance 1 is missed with tmax =
            // 1, and the sphere at distance 4 with tmax = 4.
            double                  tmax;
            bool                    expected_hit;
            // Measured in multiples of the direction, which need not have unit length. The slanted
            // rectangle row goes from (-1, 2, 0) along (0.5, -1, 0) and reaches the origin at 2,
            // although the path is about 2.236 long.
            double                  expected_distance;
            // For the sphere this points outwards even when the ray starts inside: from the centre
            // along +Z, the normal is +Z, along the ray.
            Vector3d                expected_normal;
            Vector2f                expected_uv;
        };

        // Several rows sit on edges. The disk ray at (0.8, 0.8) passes inside the bounding square
        // but 1.13 from the centre, so it must miss. Rays lying in the plane of a flat shape must
        // miss too. With width 2 and height 4, the point x = 0.5, z = -1 gives u = 0.5 + 0.5 / 2 =
        // 0.75 and v = 0.5 + 1 / 4 = 0.75. The sphere hit at -X lies on the seam, where a negative
        // zero passed to atan2 would give u = -0.5; the row requires 0.5.
        const Row rows[] =
        {
            // Disk: u turns from +Z towards +X, v is 1 at the centre and 0 on the rim.
            { &g_disk_factory, {}, Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.0f, 1.0f) },
            { &g_disk_factory, {}, Vector3d(0.0, -2.0, 0.0), Vector3d(0.0, 1.0, 0.0), 0.0, Max, true, 2.0, Up, Vector2f(0.0f, 1.0f) },
            { &g_disk_factory, {}, Vector3d(0.6, 1.0, 0.8), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(RimU, 0.0f) },
            { &g_disk_factory, {}, Vector3d(1.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.25f, 0.0f) },
            { &g_disk_factory, {}, Vector3d(0.0, 1.0, -0.5), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.5f, 0.5f) },
            { &g_disk_factory, {}, Vector3d(-0.5, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.75f, 0.5f) },
            { &g_disk_factory, { { "radius", "2" } }, Vector3d(1.9, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.25f, 0.05f) },
            { &g_disk_factory, {}, Vector3d(0.8, 1.0, 0.8), Vector3d(0.0, -1.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_disk_factory, {}, Vector3d(0.0, -1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_disk_factory, {}, Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, 1.0, false, 0.0, NoNormal, NoUV },
            { &g_disk_factory, {}, Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 1.0, Max, true, 1.0, Up, Vector2f(0.0f, 1.0f) },
            { &g_disk_factory, {}, Vector3d(-2.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_disk_factory, {}, Vector3d(0.0, 1.0, 0.0), Vector3d(NaN, -1.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },

            // Rectangle: u grows along +X, v along -Z.
            { &g_rectangle_factory, {}, Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.5f, 0.5f) },
            { &g_rectangle_factory, {}, Vector3d(0.0, -3.0, 0.0), Vector3d(0.0, 1.0, 0.0), 0.0, Max, true, 3.0, Up, Vector2f(0.5f, 0.5f) },
            { &g_rectangle_factory, { { "width", "2" }, { "height", "4" } }, Vector3d(-1.0, 1.0, 2.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.0f, 0.0f) },
            { &g_rectangle_factory, { { "width", "2" }, { "height", "4" } }, Vector3d(1.0, 1.0, -2.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(1.0f, 1.0f) },
            { &g_rectangle_factory, { { "width", "2" }, { "height", "4" } }, Vector3d(0.5, 1.0, -1.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 1.0, Up, Vector2f(0.75f, 0.75f) },
            { &g_rectangle_factory, {}, Vector3d(-1.0, 2.0, 0.0), Vector3d(0.5, -1.0, 0.0), 0.0, Max, true, 2.0, Up, Vector2f(0.5f, 0.5f) },
            { &g_rectangle_factory, {}, Vector3d(0.6, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_rectangle_factory, {}, Vector3d(0.0, 1.0, 0.6), Vector3d(0.0, -1.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_rectangle_factory, {}, Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, 1.0, false, 0.0, NoNormal, NoUV },
            { &g_rectangle_factory, {}, Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 1.0, Max, true, 1.0, Up, Vector2f(0.5f, 0.5f) },
            { &g_rectangle_factory, {}, Vector3d(-3.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_rectangle_factory, {}, Vector3d(NaN, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, false, 0.0, NoNormal, NoUV },

            // Sphere: u = atan2(-z, x) / (2 pi) in (-0.5, 0.5], v from 0 at -Y to 1 at +Y.
            { &g_sphere_factory, {}, Vector3d(0.0, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, true, 4.0, Vector3d(0.0, 0.0, -1.0), Vector2f(0.25f, 0.5f) },
            { &g_sphere_factory, {}, Vector3d(0.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, true, 1.0, Vector3d(0.0, 0.0, 1.0), Vector2f(-0.25f, 0.5f) },
            { &g_sphere_factory, {}, Vector3d(0.0, 5.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, Max, true, 4.0, Up, Vector2f(0.0f, 1.0f) },
            { &g_sphere_factory, {}, Vector3d(0.0, -5.0, 0.0), Vector3d(0.0, 1.0, 0.0), 0.0, Max, true, 4.0, -Up, Vector2f(0.0f, 0.0f) },
            { &g_sphere_factory, {}, Vector3d(-5.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), 0.0, Max, true, 4.0, Vector3d(-1.0, 0.0, 0.0), Vector2f(0.5f, 0.5f) },
            { &g_sphere_factory, { { "radius", "2.5" } }, Vector3d(0.0, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, true, 2.5, Vector3d(0.0, 0.0, -1.0), Vector2f(0.25f, 0.5f) },
            { &g_sphere_factory, {}, Vector3d(0.0, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0), 4.5, Max, true, 6.0, Vector3d(0.0, 0.0, 1.0), Vector2f(-0.25f, 0.5f) },
            { &g_sphere_factory, {}, Vector3d(0.0, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0), 0.0, 4.0, false, 0.0, NoNormal, NoUV },
            { &g_sphere_factory, {}, Vector3d(0.0, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0), 4.0, Max, true, 4.0, Vector3d(0.0, 0.0, -1.0), Vector2f(0.25f, 0.5f) },
            { &g_sphere_factory, {}, Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_sphere_factory, {}, Vector3d(1.5, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
            { &g_sphere_factory, {}, Vector3d(NaN, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, false, 0.0, NoNormal, NoUV },
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<ProceduralObject> shape = create_shape(*row.factory, row.parameters);
            const ShadingRay ray(row.org, row.dir, row.tmin, row.tmax);

            ProceduralObject::IntersectionResult result;
            shape->intersect(ray, result);

            EXPECT_EQ(row.expected_hit, result.m_hit);
            // The yes-or-no overload has to agree with the full one on the same ray, or shadowing
            // and visibility would disagree about the shape's edges and range limits.
            EXPECT_EQ(row.expected_hit, shape->intersect(ray));

            // The remaining fields are compared only when a hit was both expected and found. A
            // wrong answer has already been reported by the checks above, and the row's filler
            // values would only add noise.
            if (result.m_hit && row.expected_hit)
            {
                EXPECT_FEQ(row.expected_distance, result.m_distance);
                EXPECT_FEQ(row.expected_normal, result.m_geometric_normal);
                // An analytic shape has no interpolated normals here, so the shading normal must
                // equal the geometric one.
                EXPECT_FEQ(row.expected_normal, result.m_shading_normal);
                EXPECT_FEQ(row.expected_uv, result.m_uv);
                EXPECT_EQ(0, result.m_material_slot);
            }
        }
    }

    // Looks for rounding trouble rather than exact values: a small radius, distant origins and
    // both poles, where a sine or cosine can land slightly outside [-1, 1].
    TEST_CASE(Intersect_GivenHitsAllOverTheSphere_GivesUnitNormalsAndTextureCoordinatesInRange)
    {
        const auto_release_ptr<ProceduralObject> sphere = create_shape(g_sphere_factory, { { "radius", "0.3" } });

        for (int i = 0; i < 64; ++i)
        {
            // Rays from far away towards points spread over the sphere, poles included.
            const double phi = 3.141592653589793 * i / 63.0;
            // Steps of 0.7 radians turn the points about seven times round the Y axis while phi
            // goes from pole to pole, so they don't line up on one meridian.
            const double theta = 0.7 * i;
            const Vector3d target(0.3 * std::sin(phi) * std::cos(theta), 0.3 * std::cos(phi), 0.3 * std::sin(phi) * std::sin(theta));
            // The origin is 300 units from the centre of a sphere of radius 0.3, on the line
            // through the target. The ray heads for the centre and first meets the sphere near
            // distance 299.7.
            const Vector3d org = target * 1000.0;
            const ShadingRay ray(org, normalize(target - org), 0.0, Max);

            ProceduralObject::IntersectionResult result;
            sphere->intersect(ray, result);

            // Every one of these rays aims at the centre, so a miss is an error in itself, and the
            // checks below would have no hit to describe.
            ASSERT_TRUE(result.m_hit);
            EXPECT_FEQ_EPS(1.0, norm(result.m_geometric_normal), 1.0e-9);
            // The range is half open, so the seam has a single value, 0.5. A NaN also fails here
            // and in the check of v, because both tests are written as conditions that must hold.
            EXPECT_TRUE(result.m_uv.x > -0.5f && result.m_uv.x <= 0.5f);
            EXPECT_TRUE(result.m_uv.y >= 0.0f && result.m_uv.y <= 1.0f);
        }
    }

    // Covers two ways for a shape to be unhittable: never prepared for a frame, or prepared with a
    // size of zero or less. The second must also log an error naming the parameter at fault.
    TEST_CASE(Intersect_BeforeFirstFrameOrGivenSizeThatIsNotPositive_NeverHits)
    {
        struct Row
        {
            const IObjectFactory*   factory;
            Parameters              parameters;
            bool                    begin_frame;
            // The whole text logged during creation, including the final line break. It is
            // compared exactly, so an extra message or a changed word fails the row.
            const char*             expected_log;
        };

        const Row rows[] =
        {
            { &g_disk_factory, {}, false, "" },
            { &g_rectangle_factory, {}, false, "" },
            { &g_sphere_factory, {}, false, "" },
            { &g_disk_factory, { { "radius", "0" } }, true,
              "error: while preparing disk object \"/shape\" for rendering a frame: "
              "\"radius\" must be greater than zero; the disk object will not be hit.\n" },
            { &g_disk_factory, { { "radius", "-1" } }, true,
              "error: while preparing disk object \"/shape\" for rendering a frame: "
              "\"radius\" must be greater than zero; the disk object will not be hit.\n" },
            { &g_rectangle_factory, { { "width", "0" } }, true,
              "error: while preparing rectangle object \"/shape\" for rendering a frame: "
              "\"width\" must be greater than zero; the rectangle object will not be hit.\n" },
            { &g_rectangle_factory, { { "height", "-3" } }, true,
              "error: while preparing rectangle object \"/shape\" for rendering a frame: "
              "\"height\" must be greater than zero; the rectangle object will not be hit.\n" },
            { &g_sphere_factory, { { "radius", "0" } }, true,
              "error: while preparing sphere object \"/shape\" for rendering a frame: "
              "\"radius\" must be greater than zero; the sphere object will not be hit.\n" },
            { &g_sphere_factory, { { "radius", "-2" } }, true,
              "error: while preparing sphere object \"/shape\" for rendering a frame: "
              "\"radius\" must be greater than zero; the sphere object will not be hit.\n" },
        };

        // Rays through the centre of each shape, from above, from the side and from the centre.
        const ShadingRay rays[] =
        {
            ShadingRay(Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0)),
            ShadingRay(Vector3d(0.0, 0.0, -5.0), Vector3d(0.0, 0.0, 1.0)),
            ShadingRay(Vector3d(0.0), Vector3d(0.0, -1.0, 0.0)),
        };

        for (const Row& row : rows)
        {
            // Declared outside the lambda, which assigns it by reference, so that the shape
            // outlives the log capture and can be intersected afterwards.
            auto_release_ptr<ProceduralObject> shape;
            const std::string log =
                global_log_test::logged([&]() { shape = create_shape(*row.factory, row.parameters, row.begin_frame); });

            EXPECT_EQ(std::string(row.expected_log), log);

            // Squaring a negative radius would give the same sphere as a positive one, so the rays
            // go through the middle, where such a mistake would show as a hit.
            for (const ShadingRay& ray : rays)
            {
                ProceduralObject::IntersectionResult result;
                shape->intersect(ray, result);

                EXPECT_FALSE(result.m_hit);
                EXPECT_FALSE(shape->intersect(ray));
            }
        }
    }

    // The shapes are deliberately not prepared for a frame, so the box can only come from the
    // parameters themselves.
    TEST_CASE(ComputeLocalBBox_ReadsTheParametersAtOnce)
    {
        struct Row
        {
            const IObjectFactory*   factory;
            Parameters              parameters;
            AABB3f                  expected;
        };

        // The flat shapes have boxes of no thickness in Y. A negative radius must collapse the box
        // to the origin: using -2 directly would put the minimum at 2 and the maximum at -2, an
        // inverted box. The width runs along X and the height along Z, so 4 by 2 gives -2 to 2 and
        // -1 to 1.
        const Row rows[] =
        {
            { &g_disk_factory, {}, AABB3f(Vector3f(-1.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, 1.0f)) },
            { &g_disk_factory, { { "radius", "2" } }, AABB3f(Vector3f(-2.0f, 0.0f, -2.0f), Vector3f(2.0f, 0.0f, 2.0f)) },
            { &g_disk_factory, { { "radius", "-2" } }, AABB3f(Vector3f(0.0f), Vector3f(0.0f)) },
            { &g_rectangle_factory, {}, AABB3f(Vector3f(-0.5f, 0.0f, -0.5f), Vector3f(0.5f, 0.0f, 0.5f)) },
            { &g_rectangle_factory, { { "width", "4" }, { "height", "2" } }, AABB3f(Vector3f(-2.0f, 0.0f, -1.0f), Vector3f(2.0f, 0.0f, 1.0f)) },
            { &g_sphere_factory, {}, AABB3f(Vector3f(-1.0f), Vector3f(1.0f)) },
            { &g_sphere_factory, { { "radius", "2.5" } }, AABB3f(Vector3f(-2.5f), Vector3f(2.5f)) },
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<ProceduralObject> shape = create_shape(*row.factory, row.parameters, false);
            // An exact comparison works because the expected bounds, such as 0.5 and 2.5, are
            // represented exactly in single precision.
            EXPECT_EQ(row.expected, shape->compute_local_bbox());
        }
    }

    TEST_CASE(UncachedAccessors_ReadTheParametersAtEachCall)
    {
        const auto_release_ptr<ProceduralObject> disk = create_shape(g_disk_factory, { { "radius", "2" } });
        // Refers to the object that disk owns, so the edit made through disk further down is
        // visible here. The reference must not outlive that pointer.
        const DiskObject& d = static_cast<const DiskObject&>(*disk);

        Vector3d origin, x, y, n;
        d.get_axes(x, y, n);
        EXPECT_EQ(2.0, d.get_uncached_radius());
        EXPECT_EQ(Vector3d(0.0), d.get_uncached_center());
        // The axes carry the radius as their length. They follow the texture coordinates: u = 0
        // lies along y (+Z) and u = 0.25 along x (+X). The cross product of x and y points to -Y,
        // so the normal can't be derived from them in that order.
        EXPECT_EQ(Vector3d(2.0, 0.0, 0.0), x);
        EXPECT_EQ(Vector3d(0.0, 0.0, 2.0), y);
        EXPECT_EQ(Vector3d(0.0, 1.0, 0.0), n);

        // An edit shows at once in the uncached values, and in the hits from the next frame on.
        const ShadingRay ray(Vector3d(1.9, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0));
        disk->get_parameters().insert("radius", "0.5");
        EXPECT_EQ(0.5, d.get_uncached_radius());
        // The parameter already says 0.5, but the hit test still uses the radius of 2 from the
        // last begin_frame(), and 1.9 lies within it.
        EXPECT_TRUE(disk->intersect(ray));
        object_test::begin_frame(*disk);
        // With the radius now taken as 0.5, the same ray at x = 1.9 passes outside the disk.
        EXPECT_FALSE(disk->intersect(ray));

        const auto_release_ptr<ProceduralObject> rectangle = create_shape(g_rectangle_factory, { { "width", "4" }, { "height", "2" } });
        const RectangleObject& r = static_cast<const RectangleObject&>(*rectangle);

        r.get_origin_and_axes(origin, x, y, n);
        EXPECT_EQ(4.0, r.get_uncached_width());
        EXPECT_EQ(2.0, r.get_uncached_height());
        // The origin is the corner where u and v are both 0, not the centre. Adding both axes
        // gives (-2 + 4, 0, 1 - 2) = (2, 0, -1), the opposite corner, where both are 1.
        EXPECT_EQ(Vector3d(-2.0, 0.0, 1.0), origin);
        EXPECT_EQ(Vector3d(4.0, 0.0, 0.0), x);
        EXPECT_EQ(Vector3d(0.0, 0.0, -2.0), y);
        EXPECT_EQ(Vector3d(0.0, 1.0, 0.0), n);

        const auto_release_ptr<ProceduralObject> sphere = create_shape(g_sphere_factory, { { "radius", "2.5" } });
        const SphereObject& s = static_cast<const SphereObject&>(*sphere);

        EXPECT_EQ(2.5, s.get_uncached_radius());
        EXPECT_EQ(Vector3d(0.0), s.get_uncached_center());
    }

    // Checks what a factory says about itself, then the overload of create() that fills an array
    // and reports success, which create_shape() doesn't use.
    TEST_CASE(Factories_DescribeTheirModelsAndMakeOneObjectWithOneSlot)
    {
        struct Row
        {
            const IObjectFactory*       factory;
            const char*                 model;
            const char*                 label;
            // Runs in parallel with input_labels: entry i of both describes the same input, in the
            // order the factory lists them, so the two must have the same length.
            std::vector<const char*>    inputs;
            std::vector<const char*>    input_labels;
        };

        const Row rows[] =
        {
            { &g_disk_factory, "disk_object", "Disk Object", { "radius" }, { "Radius" } },
            { &g_rectangle_factory, "rectangle_object", "Rectangle Object", { "width", "height" }, { "Width", "Height" } },
            { &g_sphere_factory, "sphere_object", "Sphere Object", { "radius" }, { "Radius" } },
        };

        for (const Row& row : rows)
        {
            // Wrapping one side in std::string makes this compare the characters; two plain C
            // strings could be compared by address.
            EXPECT_EQ(std::string(row.model), row.factory->get_model());

            const Dictionary model = row.factory->get_model_metadata();
            EXPECT_EQ(std::string(row.model), model.strings().get("name"));
            EXPECT_EQ(std::string(row.label), model.strings().get("label"));

            const DictionaryArray inputs = row.factory->get_input_metadata();
            // The loop below uses the factory's count to index the row's own vectors, so a
            // mismatch has to stop the test before it reads past their end.
            ASSERT_EQ(row.inputs.size(), inputs.size());

            for (std::size_t i = 0; i < inputs.size(); ++i)
            {
                EXPECT_EQ(std::string(row.inputs[i]), inputs[i].strings().get("name"));
                EXPECT_EQ(std::string(row.input_labels[i]), inputs[i].strings().get("label"));
                EXPECT_EQ(std::string("numeric"), inputs[i].strings().get("type"));
                EXPECT_EQ(std::string("optional"), inputs[i].strings().get("use"));
                // Defaults and limits are stored as text and compared as text, so "1" would fail
                // although it is the same number.
                EXPECT_EQ(std::string("1.0"), inputs[i].strings().get("default"));
                EXPECT_EQ(std::string("0.0"), inputs[i].dictionary("min").strings().get("value"));
                EXPECT_EQ(std::string("hard"), inputs[i].dictionary("min").strings().get("type"));
                EXPECT_EQ(std::string("10.0"), inputs[i].dictionary("max").strings().get("value"));
                EXPECT_EQ(std::string("soft"), inputs[i].dictionary("max").strings().get("type"));
            }

            // A fresh array for each row, so the count checked below reflects this one call.
            ObjectArray objects;
            ASSERT_TRUE(row.factory->create("made", ParamArray(), SearchPaths(), false, objects));
            ASSERT_EQ(1, objects.size());

            // The array holds plain pointers, so the object is handed to a smart pointer that
            // releases it at the end of the row. Reading element 0 relies on the count having been
            // checked first.
            const auto_release_ptr<Object> object(objects[0]);
            EXPECT_EQ(std::string("made"), object->get_name());
            EXPECT_EQ(std::string(row.model), object->get_model());
            EXPECT_EQ(1, object->get_material_slot_count());
            EXPECT_EQ(std::string("default"), object->get_material_slot(0));
            // The object has one slot, yet an index beyond it must still return the same name
            // rather than fail.
            EXPECT_EQ(std::string("default"), object->get_material_slot(5));
        }
    }
}
