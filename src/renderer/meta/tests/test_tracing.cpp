/*
 * Traces rays through small scenes of known geometry and compares the hits, misses and volume
 * points with values worked out by hand, by formula or by a double-precision triangle test. The
 * scene structs fill the inherited m_scene in their constructors; a test then makes a SceneTracer
 * from the finished scene and sends rays through trace for the full hit and often through
 * trace_probe for a yes or no answer. The geometry tests repeat this for the three kernels, while
 * the tests of volume points, self-intersection reports and statistics use the BVH alone. Rays
 * that leave a surface pass the earlier ShadingPoint as their parent, so that the surface they
 * start on can be told apart from the others.
 */
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/diskobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/rectangleobject.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/transform.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_Tracing)
{
    using intersection_test::make_mesh;
    using intersection_test::make_ray;
    using intersection_test::SceneTracer;

    // The three ray tracing kernels.
    enum Kernel { BVH, SBVH, Embree };
    const Kernel Kernels[] = { BVH, SBVH, Embree };
    // Indexed by the value of a Kernel, so the names must stay in the order of the enumerators:
    // KernelNames[Embree] is the third entry.
    const char* KernelNames[] = { "bvh", "sbvh", "embree" };

    Transformd translation(const Vector3d& t)
    {
        return scene_test::make_scaling_and_translation(1.0, t);
    }

    // Only SBVH changes this parameter, and Embree gets "bvh" as well. The tests select Embree
    // through the second argument of SceneTracer, so a scene and its tracer have to be set up for
    // the same kernel.
    ParamArray assembly_params(const Kernel kernel)
    {
        ParamArray params;
        params.push("acceleration_structure").insert("algorithm", kernel == SBVH ? "sbvh" : "bvh");
        return params;
    }

    //
    // Two assemblies. "static" holds a unit square at z = 0 ("quad_top"), the same square at
    // z = -1 ("quad_low") and a sphere of radius 0.25 at (0.5, 0.5, 3) ("ball"); it is
    // instanced as is ("static_a") and scaled by 2 and moved to x = 5 ("static_b", which
    // shadow rays do not see). "moving" holds the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0)
    // and the triangle (3, 0, 0), (4, 0, 0), (3, 1, 0) rising by 1 over the shutter; its
    // instance ("moving_inst") goes from x = 10 to x = 10, y = 2 over the shutter.
    //

    struct TracingScene
      : public TestSceneBase
    {
        explicit TracingScene(const Kernel kernel)
        {
            auto_release_ptr<Assembly> static_assembly = AssemblyFactory().create("static", assembly_params(kernel));
            // make_mesh returns an owner of its own type; release() gives the mesh up so that a
            // new auto_release_ptr can take it over as a plain Object, the type the container
            // holds.
            static_assembly->objects().insert(auto_release_ptr<Object>(make_mesh("quad", intersection_test::square_vertices()).release()));
            static_assembly->objects().insert(SphereObjectFactory().create("ball", ParamArray().insert("radius", 0.25)));
            // The order of these three insertions fixes the object instance indices the tests
            // expect: quad_top is 0, quad_low is 1 and ball_inst is 2. An instance added later, as
            // in the self-intersection test, gets index 3. Inserting one earlier would shift the
            // indices in HitRows and in the asserts below.
            static_assembly->object_instances().insert(scene_test::make_object_instance("quad_top", "quad"));
            static_assembly->object_instances().insert(
                scene_test::make_object_instance(
                    "quad_low", "quad", StringDictionary(), StringDictionary(), ParamArray(), translation(Vector3d(0.0, 0.0, -1.0))));
            static_assembly->object_instances().insert(
                scene_test::make_object_instance(
                    "ball_inst", "ball", StringDictionary(), StringDictionary(), ParamArray(), translation(Vector3d(0.5, 0.5, 3.0))));
            m_scene.assemblies().insert(static_assembly);

            auto_release_ptr<Assembly> moving_assembly = AssemblyFactory().create("moving", assembly_params(kernel));
            moving_assembly->objects().insert(
                auto_release_ptr<Object>(
                    make_mesh("tri", { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) }).release()));
            // The last argument of make_mesh holds the displacement of the mesh over the shutter.
            // With (0, 0, 1) the triangle lies at z = 0 at time 0, at z = 0.5 at time 0.5 and at z
            // = 1 at time 1, on top of the motion of the instance that holds it.
            moving_assembly->objects().insert(
                auto_release_ptr<Object>(
                    make_mesh(
                        "rising",
                        { Vector3f(3.0f, 0.0f, 0.0f), Vector3f(4.0f, 0.0f, 0.0f), Vector3f(3.0f, 1.0f, 0.0f) },
                        {},
                        { Vector3f(0.0f, 0.0f, 1.0f) }).release()));
            moving_assembly->object_instances().insert(scene_test::make_object_instance("tri_inst", "tri"));
            moving_assembly->object_instances().insert(scene_test::make_object_instance("rising_inst", "rising"));
            m_scene.assemblies().insert(moving_assembly);

            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("static_a", ParamArray(), "static"));

            // Only shadow rays are turned away. Camera rays must still find this instance, because
            // the "scaled instance" and "scaled sphere" rows of HitRows are traced with the camera
            // flag.
            ParamArray unshadowed;
            unshadowed.push("visibility").insert("shadow", false);
            auto_release_ptr<AssemblyInstance> static_b = AssemblyInstanceFactory::create("static_b", unshadowed, "static");
            // A single key at time 0 keeps the instance still. The scaling comes before the move,
            // so the local point (0.75, 0.25, 0) lands at (2 * 0.75 + 5, 2 * 0.25, 0) = (6.5, 0.5,
            // 0), and the lower square ends up at z = -2.
            static_b->transform_sequence().set_transform(0.0f, scene_test::make_scaling_and_translation(2.0, Vector3d(5.0, 0.0, 0.0)));
            m_scene.assembly_instances().insert(static_b);

            auto_release_ptr<AssemblyInstance> moving = AssemblyInstanceFactory::create("moving_inst", ParamArray(), "moving");
            // Two keys make the transform depend on the time of the ray. Halfway, at time 0.5, the
            // instance stands at (10, 1, 0), which is the position the "moving instance" row
            // relies on.
            moving->transform_sequence().set_transform(0.0f, translation(Vector3d(10.0, 0.0, 0.0)));
            moving->transform_sequence().set_transform(1.0f, translation(Vector3d(10.0, 2.0, 0.0)));
            m_scene.assembly_instances().insert(moving);
        }
    };

    // One ray and the hit it must give. For a miss m_instance is null and the test stops before it
    // reads the expected values that follow, so their zeros mean nothing.
    struct HitRow
    {
        const char*                 m_name;
        Vector3d                    m_org;
        Vector3d                    m_dir;
        float                       m_time;
        const char*                 m_instance;             // null for a miss
        // Counted in lengths of m_dir, not in scene units: the hit point is m_org + m_distance *
        // m_dir.
        double                      m_distance;
        // Position of the object instance within its assembly, in the order of insertion. It does
        // not tell static_a from static_b, which share one assembly; m_instance does that.
        std::size_t                 m_object_instance_index;
        std::size_t                 m_primitive_index;
        Vector2f                    m_bary;
        ShadingPoint::PrimitiveType m_type;
    };

    // Deliberately not of unit length, so that a kernel which normalizes directions on the way
    // would report wrong distances. From z = 5 down to z = 0 the distance is 5 / 2 = 2.5, not 5.
    const Vector3d Down(0.0, 0.0, -2.0);
    const ShadingPoint::PrimitiveType Triangle = ShadingPoint::PrimitiveTriangle;

    // How some rows come about: the ball's top is at 3 + 0.25 = 3.25, so its distance is (5 -
    // 3.25) / 2 = 0.875; scaled by 2 its top is at 6.5, giving (10 - 6.5) / 2 = 1.75. At time 0.5
    // the moving triangle is shifted by y = 1, so the ray at (10.25, 1.25) meets it at local
    // (0.25, 0.25). At time 0 the same ray has local y = 1.25 and passes outside. The rising
    // triangle is at z = 0.5 at time 0.5, hence (5 - 0.5) / 2 = 2.25.
    const HitRow HitRows[] =
    {
        { "first triangle",         Vector3d(0.75, 0.25, 5.0),  Down, 0.0f,  "static_a",    2.5,  0, 0, Vector2f(0.5f, 0.25f), Triangle },
        { "second triangle",        Vector3d(0.25, 0.75, 5.0),  Down, 0.0f,  "static_a",    2.5,  0, 1, Vector2f(0.25f, 0.5f), Triangle },
        { "lower square from below", Vector3d(0.75, 0.25, -5.0), -Down, 0.0f, "static_a",    2.0,  1, 0, Vector2f(0.5f, 0.25f), Triangle },
        { "scaled instance",        Vector3d(6.5, 0.5, 5.0),    Down, 0.0f,  "static_b",    2.5,  0, 0, Vector2f(0.5f, 0.25f), Triangle },
        { "sphere",                 Vector3d(0.5, 0.5, 5.0),    Down, 0.0f,  "static_a",    0.875, 2, 0, Vector2f(-0.25f, 0.5f), ShadingPoint::PrimitiveProceduralSurface },
        { "scaled sphere",          Vector3d(6.0, 1.0, 10.0),   Down, 0.0f,  "static_b",    1.75, 2, 0, Vector2f(-0.25f, 0.5f), ShadingPoint::PrimitiveProceduralSurface },
        { "moving instance",        Vector3d(10.25, 1.25, 5.0), Down, 0.5f,  "moving_inst", 2.5,  0, 0, Vector2f(0.25f, 0.25f), Triangle },
        { "moving instance before", Vector3d(10.25, 1.25, 5.0), Down, 0.0f,  nullptr,       0.0,  0, 0, Vector2f(0.0f), Triangle },
        { "rising triangle",        Vector3d(13.25, 1.25, 5.0), Down, 0.5f,  "moving_inst", 2.25, 1, 0, Vector2f(0.25f, 0.25f), Triangle },
        { "rising triangle at end", Vector3d(13.25, 2.25, 5.0), Down, 1.0f,  "moving_inst", 2.0,  1, 0, Vector2f(0.25f, 0.25f), Triangle },
        { "nothing",                Vector3d(100.0, 100.0, 5.0), Down, 0.0f, nullptr,       0.0,  0, 0, Vector2f(0.0f), Triangle },
    };

    // Embree works in single precision.
    const double Eps = 1.0e-5;

    TEST_CASE(Trace_GivenSceneOfInstancedAndMovingAssemblies_FindsTheSameHitsWithEveryKernel)
    {
        for (const Kernel kernel : Kernels)
        {
            TracingScene scene(kernel);
            const SceneTracer tracer(scene, kernel == Embree);

            for (const HitRow& row : HitRows)
            {
                const ShadingRay ray = make_ray(row.m_org, row.m_dir, 1.0e10, VisibilityFlags::CameraRay, row.m_time);
                const ShadingPoint shading_point = tracer.trace(ray);
                // The probe only answers whether something is hit, but for the same ray it must
                // agree with trace on hits and on misses.
                const bool probed = tracer.trace_probe(ray);

                // The context goes in front of both compared strings. They differ only in their
                // last word, and a mismatch carries the kernel and the row with it.
                const std::string context = std::string(KernelNames[kernel]) + ": " + row.m_name;

                if (row.m_instance == nullptr)
                {
                    EXPECT_EQ(context + " miss", context + (shading_point.hit_surface() ? " hit" : " miss"));
                    EXPECT_EQ(context + " miss", context + (probed ? " hit" : " miss"));
                    continue;
                }

                // The checks below read the details of a surface hit, so a miss has to be caught
                // here first.
                ASSERT_EQ(context + " hit", context + (shading_point.hit_surface() ? " hit" : " miss"));
                EXPECT_EQ(context + " hit", context + (probed ? " hit" : " miss"));
                EXPECT_EQ(row.m_type, shading_point.get_primitive_type());
                EXPECT_FEQ_EPS(row.m_distance, shading_point.get_distance(), Eps);
                EXPECT_EQ(std::string(row.m_instance), shading_point.get_assembly_instance().get_name());
                EXPECT_EQ(row.m_object_instance_index, shading_point.get_object_instance_index());
                EXPECT_EQ(row.m_primitive_index, shading_point.get_primitive_index());
                EXPECT_FEQ_EPS(row.m_bary, shading_point.get_bary(), 1.0e-4f);
                // Recomputes the point from the ray, which ties the reported distance to the
                // reported position in world space even for the scaled and moving instances.
                EXPECT_FEQ_EPS(row.m_org + row.m_distance * row.m_dir, shading_point.get_point(), 1.0e-4);
            }
        }
    }

    //
    // Axis-aligned planar meshes of any size: g x g squares of side S, two triangles each,
    // at height 0 across the normal axis, the centre square spanning [-S/2, S/2] in both
    // other axes. Every node box of such a mesh is flat along the normal, and rays on the
    // squares' edges run along the faces of the boxes of neighbouring leaves.
    //

    struct PlanarRow
    {
        // Positions are fractions of the centre square, so one table serves all sides and grids.
        // The test maps them with (m_a - 0.5) * side. Whether a row is on the mesh depends on the
        // grid: -0.0001 gives a = -0.5001 * side, which is outside a single square but inside a 3
        // x 3 grid, while 2.5 gives 2 * side, beyond both.
        const char*     m_name;
        double          m_a;                // over the centre square, 0 to 1 across it
        double          m_b;
    };

    const PlanarRow PlanarRows[] =
    {
        { "centre, on the shared diagonal", 0.5,     0.5 },
        { "near the centre",                0.501,   0.5002 },
        { "near the diagonal, below",       0.3001,  0.3 },
        { "near the diagonal, above",       0.7,     0.7001 },
        { "near a corner",                  0.001,   0.0002 },
        { "near an edge",                   0.0001,  0.5 },
        { "near another edge",              0.5,     0.9999 },
        { "near a third edge",              0.9999,  0.25 },
        { "on an edge",                     0.0,     0.5 },
        { "on a corner",                    1.0,     1.0 },
        { "just outside an edge",           -0.0001, 0.5 },
        { "far outside",                    2.5,     0.5 },
    };

    // Coordinates (a, b) across the plane whose normal is the axis.
    Vector3d planar_point(const std::size_t normal_axis, const double a, const double b, const double height)
    {
        // The two plane axes follow the normal axis cyclically. For normal axis 2, a goes to x and
        // b to y; for normal axis 1, a goes to z and b wraps around to x.
        Vector3d p;
        p[normal_axis] = height;
        p[(normal_axis + 1) % 3] = a;
        p[(normal_axis + 2) % 3] = b;
        return p;
    }

    // Returns three vertices for each triangle without sharing them, so triangle i is made of
    // vertices 3i to 3i + 2. A 3 x 3 grid has 9 squares, 18 triangles and 54 vertices. Both
    // exact_closest_hit and the lookup by primitive index in the test depend on this layout.
    std::vector<Vector3f> planar_grid(const std::size_t normal_axis, const double side, const int grid)
    {
        std::vector<Vector3f> vertices;

        for (int i = 0; i < grid; ++i)
        {
            for (int j = 0; j < grid; ++j)
            {
                // Subtracting half the grid centres the mesh on the origin. With grid = 3 and side
                // = 1, a takes the values -1.5, -0.5 and 0.5, so the middle square spans -0.5 to
                // 0.5. For the sides used by the test these corners are multiples of 0.5 that a
                // float holds exactly, so neighbouring squares meet without a gap.
                const double a = (i - 0.5 * grid) * side, b = (j - 0.5 * grid) * side;
                const Vector3f c[4] =
                {
                    Vector3f(planar_point(normal_axis, a, b, 0.0)),
                    Vector3f(planar_point(normal_axis, a + side, b, 0.0)),
                    Vector3f(planar_point(normal_axis, a + side, b + side, 0.0)),
                    Vector3f(planar_point(normal_axis, a, b + side, 0.0))
                };
                // Splits the square along the diagonal from corner 0 to corner 2. Both triangles
                // contain that diagonal, where a ray may be credited to either of them.
                for (const std::size_t k : { 0, 1, 2, 0, 2, 3 })
                    vertices.push_back(c[k]);
            }
        }

        return vertices;
    }

    struct PlanarScene
      : public TestSceneBase
    {
        // Neither the object instance nor the assembly instance is given a transform, so object
        // space and world space coincide. That is why the test can pass the same vertices and the
        // same world space ray straight to exact_closest_hit.
        PlanarScene(const Kernel kernel, const std::vector<Vector3f>& vertices)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", assembly_params(kernel));
            assembly->objects().insert(auto_release_ptr<Object>(make_mesh("grid", vertices).release()));
            assembly->object_instances().insert(scene_test::make_object_instance("grid_inst", "grid"));
            m_scene.assemblies().insert(assembly);
            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
        }
    };

    // The closest hit of the exact double-precision test over the triangles as the trees
    // store them, or an infinite distance; a tie keeps the first triangle.
    struct ExactHit
    {
        double      m_distance;
        std::size_t m_triangle;
        Vector2f    m_bary;
    };

    // Tries the triangles one by one without any tree, so the result cannot suffer from a wrongly
    // culled box. An empty list or a ray that misses leaves the distance infinite.
    ExactHit exact_closest_hit(const std::vector<Vector3f>& vertices, const ShadingRay& ray)
    {
        ExactHit hit{ std::numeric_limits<double>::infinity(), 0, Vector2f(0.0f) };

        for (std::size_t i = 0; i < vertices.size() / 3; ++i)
        {
            // The edges are first computed in single precision and only then widened to double.
            // Widening the vertices first would give edges with different rounding, and the exact
            // comparisons of distances and barycentrics with the BVH and SBVH results could then
            // fail.
            const TriangleMTf stored(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
            TriangleMTd triangle;
            triangle.m_p0 = Vector3d(stored.m_p0);
            triangle.m_e0 = Vector3d(stored.m_e0);
            triangle.m_e1 = Vector3d(stored.m_e1);

            // Written by intersect and read only after it reports a hit. The strict comparison
            // with the best distance so far is what keeps the first triangle on a tie.
            double t, u, v;
            if (triangle.intersect(ray, t, u, v) && t < hit.m_distance)
                hit = ExactHit{ t, i, Vector2f(static_cast<float>(u), static_cast<float>(v)) };
        }

        return hit;
    }

    TEST_CASE(Trace_GivenAxisAlignedPlanarMeshOfAnySize_HitsWhereTheExactTriangleTestHits)
    {
        // The sides span four orders of magnitude because rounding errors grow with the
        // coordinates: a tolerance that suits a square of side 1 may not suit one of side 10000.
        const double sides[] = { 1.0, 10.0, 100.0, 1000.0, 1.0e4 };

        for (const Kernel kernel : Kernels)
        {
            for (std::size_t normal_axis = 0; normal_axis < 3; ++normal_axis)
            {
                for (const int grid : { 1, 3 })
                {
                    for (const double side : sides)
                    {
                        const std::vector<Vector3f> vertices = planar_grid(normal_axis, side, grid);
                        PlanarScene scene(kernel, vertices);
                        const SceneTracer tracer(scene, kernel == Embree);

                        // The table's positions, then random ones over the centre square.
                        std::vector<PlanarRow> rows(std::begin(PlanarRows), std::end(PlanarRows));
                        Xoroshiro128plus rng;
                        for (std::size_t i = 0; i < 16; ++i)
                            rows.push_back(PlanarRow{ "random", rand_double1(rng), rand_double1(rng) });

                        for (const PlanarRow& row : rows)
                        {
                            const double a = (row.m_a - 0.5) * side, b = (row.m_b - 0.5) * side;
                            // Half the width of the whole mesh. Points exactly on the boundary
                            // count as on the mesh: for the row "on an edge" a is -0.5 * side,
                            // which equals the extent of a 1 x 1 grid but is an inner edge of a 3
                            // x 3 grid.
                            const double extent = 0.5 * grid * side;
                            const bool on_mesh = std::fabs(a) <= extent && std::fabs(b) <= extent;

                            // Embree leaves the outer boundary of a mesh to its own edge rules.
                            if (kernel == Embree && on_mesh && (std::fabs(a) == extent || std::fabs(b) == extent))
                                continue;

                            for (const double direction : { -1.0, 1.0 })
                            {
                                // The ray starts one side away from the plane and flies towards it
                                // with a unit direction, so the distance to the mesh is the side
                                // itself, for example 1000 for squares of side 1000. Direction -1
                                // starts above the plane, direction 1 below it.
                                const ShadingRay ray =
                                    make_ray(
                                        planar_point(normal_axis, a, b, -direction * side),
                                        planar_point(normal_axis, 0.0, 0.0, direction));

                                const std::string context =
                                    std::string(KernelNames[kernel]) + ", normal axis " + std::to_string(normal_axis) +
                                    ", " + std::to_string(grid) + "x" + std::to_string(grid) + " squares of side " +
                                    std::to_string(side) + ", " + row.m_name + (direction < 0.0 ? ", down: " : ", up: ");

                                const ExactHit exact = exact_closest_hit(vertices, ray);
                                // Checks the reference before it is used: the position worked out
                                // from the table and the exact triangle test must agree. A miss is
                                // an infinite distance, which the huge bound tells from a real
                                // one.
                                ASSERT_EQ(context + (on_mesh ? "hit" : "miss"), context + (exact.m_distance < 1.0e300 ? "hit" : "miss"));

                                const ShadingPoint shading_point = tracer.trace(ray);
                                EXPECT_EQ(context + (on_mesh ? "hit" : "miss"), context + (shading_point.hit_surface() ? "hit" : "miss"));
                                EXPECT_EQ(context + (on_mesh ? "hit" : "miss"), context + (tracer.trace_probe(ray) ? "hit" : "miss"));

                                // Without a hit on both sides there is no distance or triangle to
                                // compare.
                                if (!on_mesh || !shading_point.hit_surface())
                                    continue;

                                if (kernel == Embree)
                                    EXPECT_FEQ_EPS(exact.m_distance, shading_point.get_distance(), 1.0e-6);
                                else
                                {
                                    // The exact test decides: a tie on the shared diagonal may
                                    // go to either triangle of the square.
                                    EXPECT_EQ(exact.m_distance, shading_point.get_distance());
                                    const std::size_t triangle = shading_point.get_primitive_index();
                                    // Cuts the reported triangle out of the vertex list to test it
                                    // alone. If the tracer names a triangle that the ray does not
                                    // hit, own.m_distance is infinite and the comparison of
                                    // distances fails; if it names the other triangle of a tie,
                                    // distances and barycentrics still match.
                                    const std::vector<Vector3f> hit_vertices(vertices.begin() + 3 * triangle, vertices.begin() + 3 * triangle + 3);
                                    const ExactHit own = exact_closest_hit(hit_vertices, ray);
                                    EXPECT_EQ(exact.m_distance, own.m_distance);
                                    EXPECT_EQ(own.m_bary, shading_point.get_bary());
                                }
                            }
                        }

                        // Rays lying in the mesh's plane, along the faces of its flat boxes,
                        // see no area.
                        for (const double b : { 0.5 * side, 0.25 * side })
                        {
                            // The ray starts at -2 * grid * side, well outside the mesh, which
                            // ends at -0.5 * grid * side, and runs across it at height 0. With b =
                            // 0.5 * side it follows an edge of the centre square, with b = 0.25 *
                            // side it passes through its interior.
                            const ShadingRay grazing =
                                make_ray(planar_point(normal_axis, -2.0 * grid * side, b, 0.0), planar_point(normal_axis, 1.0, 0.0, 0.0));
                            EXPECT_FALSE(tracer.trace(grazing).hit_surface());
                            EXPECT_FALSE(tracer.trace_probe(grazing));
                        }
                    }
                }
            }
        }
    }

    //
    // Two assemblies holding the same unit square at z = 0 and the same straight curve
    // across it at z = 0.5, in a different order: their instances at the same place give
    // hits at the same distances.
    //

    struct CoincidentScene
      : public TestSceneBase
    {
        explicit CoincidentScene(const Kernel kernel)
        {
            // The opposite order gives the same object different indices: the square is object
            // instance 0 in "a" and 1 in "b". A hit that mixed the instance of one assembly with
            // the object instance index of the other would therefore name the wrong object.
            add_assembly(kernel, "a", { "square", "curve" });
            add_assembly(kernel, "b", { "curve", "square" });
        }

        void add_assembly(const Kernel kernel, const char* name, const std::vector<std::string>& order)
        {
            // The prefix makes object and instance names unique to their assembly, such as
            // "a_curve" and "b_curve", so that the test can tell from the name alone where a hit
            // belongs.
            const std::string prefix = std::string(name) + "_";

            auto_release_ptr<Assembly> assembly = AssemblyFactory().create(name, assembly_params(kernel));
            assembly->objects().insert(
                auto_release_ptr<Object>(make_mesh((prefix + "square").c_str(), intersection_test::square_vertices()).release()));
            assembly->objects().insert(
                auto_release_ptr<Object>(
                    intersection_test::make_curves(
                        (prefix + "curve").c_str(), CurveBasis::Bezier,
                        {
                            intersection_test::make_straight_curve<BezierCurve3f>(
                                Vector3f(0.0f, 0.5f, 0.5f), Vector3f(1.0f, 0.5f, 0.5f), 0.2f)
                        }).release()));

            for (const std::string& object : order)
                assembly->object_instances().insert(scene_test::make_object_instance((prefix + object).c_str(), (prefix + object).c_str()));

            m_scene.assemblies().insert(assembly);
            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create((prefix + "inst").c_str(), ParamArray(), name));
        }
    };

    TEST_CASE(Trace_GivenCoincidentSurfacesOfTwoInstances_ReportsTheHitOfOneOfThemWhole)
    {
        for (const Kernel kernel : Kernels)
        {
            CoincidentScene scene(kernel);
            const SceneTracer tracer(scene, kernel == Embree);

            // Rays over the whole square, the middle row across the curve.
            for (std::size_t y = 0; y < 9; ++y)
            {
                for (std::size_t x = 0; x < 16; ++x)
                {
                    // Row 4 runs along the middle of the curve. Its neighbours at y = 3.5 / 9 =
                    // 0.389 and y = 5.5 / 9 = 0.611 pass beside it and must reach the square.
                    const Vector3d org((x + 0.5) / 16.0, y == 4 ? 0.5 : (y + 0.5) / 9.0, 5.0);
                    const ShadingPoint hit = tracer.trace(make_ray(org, Vector3d(0.0, 0.0, -1.0)));

                    const std::string context = std::string(KernelNames[kernel]) + " at " + to_string(org);
                    ASSERT_EQ(context + " hit", context + (hit.hit_surface() ? " hit" : " miss"));

                    // The instance, its object instance and primitive belong together.
                    const std::string assembly = hit.get_assembly_instance().get_name() == std::string("a_inst") ? "a" : "b";
                    const bool on_curve = hit.is_curve_primitive();
                    // Either assembly may win, since their surfaces coincide. What is checked is
                    // that the name fits both the assembly instance and the kind of primitive: a
                    // curve hit in "a" has to come from "a_curve".
                    EXPECT_EQ(context + " " + assembly + (on_curve ? "_curve" : "_square"), context + " " + hit.get_object_instance().get_name());
                    EXPECT_EQ(y == 4, on_curve);
                    // With a unit direction from z = 5 the curve at z = 0.5 is 4.5 away and the
                    // square at z = 0 is 5 away. The curve is nearer, so it must hide the square
                    // along its row.
                    EXPECT_FEQ_EPS(on_curve ? 4.5 : 5.0, hit.get_distance(), 1.0e-2);
                    EXPECT_FEQ_EPS(org + hit.get_distance() * Vector3d(0.0, 0.0, -1.0), hit.get_point(), 1.0e-2);
                }
            }
        }
    }

    TEST_CASE(Trace_GivenRayTypeThatAnInstanceDoesNotSee_PassesThroughIt)
    {
        for (const Kernel kernel : Kernels)
        {
            TracingScene scene(kernel);
            const SceneTracer tracer(scene, kernel == Embree);

            // Both rays aim at static_b, at local (0.75, 0.25) of its squares. No other instance
            // lies along them, so a shadow ray that passes through static_b has nothing else to
            // hit.
            const ShadingRay camera_ray = make_ray(Vector3d(6.5, 0.5, 5.0), Down, 1.0e10, VisibilityFlags::CameraRay);
            const ShadingRay shadow_ray = make_ray(Vector3d(6.5, 0.5, 5.0), Down, 1.0e10, VisibilityFlags::ShadowRay);

            EXPECT_TRUE(tracer.trace(camera_ray).hit_surface());
            EXPECT_TRUE(tracer.trace_probe(camera_ray));
            EXPECT_FALSE(tracer.trace(shadow_ray).hit_surface());
            EXPECT_FALSE(tracer.trace_probe(shadow_ray));
        }
    }

    TEST_CASE(Trace_GivenRayLeavingASurfacePoint_NeverHitsThatSurfaceAgain)
    {
        for (const Kernel kernel : Kernels)
        {
            TracingScene scene(kernel);
            const SceneTracer tracer(scene, kernel == Embree);

            // Hits on the top square of both static instances.
            const Vector3d origins[] = { Vector3d(0.2, 0.8, 5.0), Vector3d(6.3, 1.6, 5.0) };

            for (const Vector3d& origin : origins)
            {
                // The parent is a real hit, not just a point, because the later rays need its
                // record of the triangle they leave. Both origins pass beside the ball: at local
                // (0.2, 0.8) and (0.65, 0.8) they stay more than 0.25 from its axis.
                const ShadingPoint parent = tracer.trace(make_ray(origin, Down));
                ASSERT_EQ(0, parent.get_object_instance_index());

                // Onwards through the square, then back up.
                const ShadingPoint below = tracer.trace(make_ray(parent.get_point(), Vector3d(0.0, 0.0, -1.0)), &parent);
                ASSERT_TRUE(below.hit_surface());
                // Index 1 is quad_low. A result of 0 would mean that the ray found again the
                // square it started on.
                EXPECT_EQ(1, below.get_object_instance_index());

                // The slanted ray also has to miss the ball above. It keeps its local y of 0.8,
                // which is 0.3 from the ball's centre and more than the radius of 0.25.
                const ShadingPoint above = tracer.trace(make_ray(parent.get_point(), Vector3d(0.1, 0.0, 1.0)), &parent);
                EXPECT_FALSE(above.hit_surface());
                EXPECT_FALSE(tracer.trace_probe(make_ray(parent.get_point(), Vector3d(0.1, 0.0, 1.0), 1.0), &parent));
            }
        }
    }

    //
    // One analytic shape of an assembly, its instance turned, scaled by 3 and moved far
    // from the origin: a sphere of radius 0.5, a 2 x 1 rectangle or a disk of radius 1.
    //

    enum ShapeKind { Sphere, Rectangle, Disk };
    const ShapeKind ShapeKinds[] = { Sphere, Rectangle, Disk };
    // Indexed by ShapeKind, so the order must match the enumerators.
    const char* ShapeNames[] = { "sphere", "rectangle", "disk" };

    const double ShapeScale = 3.0;
    const double SphereRadius = 0.5;

    Transformd shape_transform()
    {
        return
            scene_test::make_transform(
                Matrix4d::make_translation(Vector3d(120.0, -45.0, 70.0)) *
                Matrix4d::make_rotation(normalize(Vector3d(0.3, 1.0, -0.6)), 0.7) *
                Matrix4d::make_scaling(Vector3d(ShapeScale)));
    }

    struct ShapeScene
      : public TestSceneBase
    {
        ShapeScene(const Kernel kernel, const ShapeKind shape)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", assembly_params(kernel));
            assembly->objects().insert(
                shape == Sphere ? SphereObjectFactory().create("shape", ParamArray().insert("radius", SphereRadius)) :
                shape == Rectangle ? RectangleObjectFactory().create("shape", ParamArray().insert("width", 2.0).insert("height", 1.0)) :
                DiskObjectFactory().create("shape", ParamArray().insert("radius", 1.0)));
            assembly->object_instances().insert(
                scene_test::make_object_instance(
                    "shape_inst", "shape", StringDictionary(), StringDictionary(), ParamArray(), shape_transform()));
            m_scene.assemblies().insert(assembly);
            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
        }
    };

    // A point of the shape in its object space, from two uniform numbers.
    Vector3d point_on_shape(const ShapeKind shape, const Vector2d& s)
    {
        // The flat shapes lie in the plane y = 0. The rectangle is covered from -1 to 1 in x and
        // from -0.5 to 0.5 in z. For the disk the points fill a unit square, whose corners are
        // about 0.707 from the centre and so inside the radius of 1.
        switch (shape)
        {
          case Sphere: return SphereRadius * sample_sphere_uniform(s);
          case Rectangle: return Vector3d(2.0 * s[0] - 1.0, 0.0, s[1] - 0.5);
          default: return Vector3d(s[0] - 0.5, 0.0, s[1] - 0.5);
        }
    }

    TEST_CASE(Trace_GivenRayLeavingAnAnalyticSurfacePoint_FindsThatSurfaceOnlyAcrossASphere)
    {
        const Transformd transform = shape_transform();
        const Vector3d center = transform.point_to_parent(Vector3d(0.0));
        const double radius = ShapeScale * SphereRadius;

        for (const Kernel kernel : Kernels)
        {
            for (const ShapeKind shape : ShapeKinds)
            {
                ShapeScene scene(kernel, shape);
                const SceneTracer tracer(scene, kernel == Embree);
                Xoroshiro128plus rng;

                for (std::size_t i = 0; i < 16; ++i)
                {
                    // Hits from 40 units away in any direction, and on the sphere also from
                    // its centre, from inside.
                    const Vector3d target = transform.point_to_parent(point_on_shape(shape, Vector2d(rand_double1(rng), rand_double1(rng))));
                    const Vector3d away = sample_sphere_uniform(Vector2d(rand_double1(rng), rand_double1(rng)));
                    // A quarter of the sphere's parents are hit from the centre, on the inner
                    // side. For the others the target may lie on the far side of the sphere, in
                    // which case the ray stops earlier; the code below therefore starts from
                    // parent.get_point() and not from target.
                    const Vector3d org = shape == Sphere && i % 4 == 0 ? center : target + 40.0 * away;

                    const ShadingPoint parent = tracer.trace(make_ray(org, normalize(target - org)));
                    ASSERT_TRUE(parent.hit_surface());

                    for (std::size_t j = 0; j < 32; ++j)
                    {
                        const Vector3d dir = sample_sphere_uniform(Vector2d(rand_double1(rng), rand_double1(rng)));

                        // A plane is left for good, a sphere only by its outer side: rays into
                        // it find the far end of their chord. Grazing rays are not asked.
                        const double cos_outward = dot(dir, normalize(parent.get_point() - center));
                        // Near the tangent plane rounding could decide between a miss and a very
                        // short chord. At the limit of 0.001 the chord is only 2 * 1.5 * 0.001 =
                        // 0.003 long.
                        if (shape == Sphere && std::abs(cos_outward) < 1.0e-3)
                            continue;
                        const bool across = shape == Sphere && cos_outward < 0.0;

                        const ShadingPoint hit = tracer.trace(make_ray(parent.get_point(), dir), &parent);
                        const std::string ray =
                            std::string(KernelNames[kernel]) + ", " + ShapeNames[shape] + ", parent " + std::to_string(i) +
                            ", direction " + std::to_string(j);
                        EXPECT_EQ(ray + (across ? ": hit" : ": miss"), ray + (hit.hit_surface() ? ": hit" : ": miss"));
                        // The limit of 1000 is far beyond the longest chord, the diameter of 3, so
                        // it cannot hide a hit.
                        EXPECT_EQ(across, tracer.trace_probe(make_ray(parent.get_point(), dir, 1.0e3), &parent));

                        // A ray from a point of the sphere into it leaves after -2 * radius *
                        // cos_outward. With radius 1.5 a cosine of -1 gives the diameter, 3, and a
                        // cosine of -0.5 gives 1.5.
                        if (across && hit.hit_surface())
                            EXPECT_FEQ_EPS(-2.0 * radius * cos_outward, hit.get_distance(), 1.0e-9);
                    }
                }
            }
        }
    }

    TEST_CASE(Trace_GivenMissInsideMediumWithVolume_GivesVolumePoint)
    {
        TracingScene scene(BVH);
        Assembly& assembly = *scene.m_scene.assemblies().get_by_name("static");

        // The raw pointers stay in use after the assembly has taken ownership: the material refers
        // to the volume and the ray's medium to the material. They remain valid because the scene
        // lives until the end of the test.
        Volume* volume = new scene_test::Modeled<scene_test::InertVolume>("test_volume", "volume", ParamArray());
        assembly.volumes().insert(auto_release_ptr<Volume>(volume));
        scene_test::TestMaterial* material = new scene_test::TestMaterial("material");
        material->with_volume(*volume);
        assembly.materials().insert(auto_release_ptr<Material>(material));

        const SceneTracer tracer(scene, false);

        // Far from the geometry, as in the "nothing" row, and ending at distance 3. The two rays
        // differ only in the medium, so the medium alone accounts for the different results.
        const ShadingRay outside = make_ray(Vector3d(100.0, 100.0, 5.0), Down, 3.0);
        ShadingRay inside = outside;
        inside.add_medium(outside, assembly.object_instances().get_by_index(0), material, 1.5f);

        const ShadingPoint miss = tracer.trace(outside);
        EXPECT_EQ(ShadingPoint::PrimitiveNone, miss.get_primitive_type());

        ShadingPoint volume_point;
        // Calls the intersector directly to see its return value. A volume point is not a surface
        // hit, so trace returns false although it fills in the point, which sits at the end of the
        // ray, at distance 3.
        EXPECT_FALSE(tracer.intersector().trace(inside, volume_point));
        EXPECT_EQ(ShadingPoint::PrimitiveVolume, volume_point.get_primitive_type());
        EXPECT_EQ(3.0, volume_point.get_distance());
    }

    TEST_CASE(Trace_ReportingSelfIntersections_WarnsOnceAndKeepsTheHit)
    {
        TracingScene scene(BVH);
        Assembly& assembly = *scene.m_scene.assemblies().get_by_name("static");

        // An instance that biases rays along the normal by nothing: rays start on it.
        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "unbiased", "quad", StringDictionary(), StringDictionary(),
                ParamArray().insert("ray_bias_method", "normal"), translation(Vector3d(0.0, 5.0, 0.0))));

        // The added instance is already part of the scene when the tracer is made. The tracer owns
        // the trace context that the second intersector borrows, so it must outlive that
        // intersector; the texture store must likewise outlive its cache.
        SceneTracer tracer(scene, false);
        TraceContext& trace_context = tracer.trace_context();
        TextureStore texture_store(scene.m_scene);
        TextureCache texture_cache(texture_store);
        // The last argument turns on the reporting of self-intersections, so the test needs an
        // intersector of its own.
        const Intersector reporting(trace_context, texture_cache, true);

        ShadingPoint parent;
        ASSERT_TRUE(reporting.trace(make_ray(Vector3d(0.5, 5.25, 5.0), Down), parent));
        // The new instance follows the three made by TracingScene, hence index 3. This confirms
        // that the parent lies on the square that was set up for the test.
        ASSERT_EQ(3, parent.get_object_instance_index());

        // From just above the surface, back down onto the same triangle.
        const ShadingRay ray = make_ray(parent.get_point() + Vector3d(0.0, 0.0, 1.0e-3), Vector3d(0.0, 0.0, -1.0));

        // Capturing starts only now, after the parent has been traced, and has to start before the
        // next call to trace, which writes the warning.
        global_log_test::CapturedGlobalLog log;
        ShadingPoint shading_point;
        EXPECT_TRUE(reporting.trace(ray, shading_point, &parent));
        EXPECT_EQ(parent.get_primitive_index(), shading_point.get_primitive_index());
        // The ray starts 0.001 above the surface and has unit length, which gives the distance
        // printed in the message. The checks before this one show that reporting does not discard
        // the hit.
        EXPECT_TRUE(log.contains("warning: self-intersection detected, distance 1.000000e-03."));
    }

    TEST_CASE(GetStatistics_OfIdleIntersector_ShowsNoRays)
    {
        TracingScene scene(BVH);
        const SceneTracer tracer(scene, false);

        const std::string text = tracer.intersector().get_statistics().to_string();

        EXPECT_TRUE(text.find("intersection statistics:") != std::string::npos);
        // With no rays at all there is no total to divide by, so the share is shown as n/a instead
        // of a percentage.
        EXPECT_TRUE(text.find("0 (n/a)") != std::string::npos);
        EXPECT_TRUE(text.find("triangle tree access cache statistics:") != std::string::npos);
    }

    TEST_CASE(GetStatistics_CountsShadingAndProbeRays)
    {
        TracingScene scene(BVH);
        const SceneTracer tracer(scene, false);

        // One shading ray and three probe rays make four in total, so the shares are 1 / 4 = 25%
        // and 3 / 4 = 75%. The same ray is used throughout because only the kind of call matters.
        tracer.trace(make_ray(Vector3d(0.75, 0.25, 5.0), Down));
        tracer.trace_probe(make_ray(Vector3d(0.75, 0.25, 5.0), Down));
        tracer.trace_probe(make_ray(Vector3d(0.75, 0.25, 5.0), Down));
        tracer.trace_probe(make_ray(Vector3d(0.75, 0.25, 5.0), Down));

        const std::string text = tracer.intersector().get_statistics().to_string();

        EXPECT_TRUE(text.find("1 (25.0%)") != std::string::npos);
        EXPECT_TRUE(text.find("3 (75.0%)") != std::string::npos);
    }

    TEST_CASE(GetStatistics_OfSeveralThreads_MergeIntoSharesOfAllRays)
    {
        TracingScene scene(BVH);
        // Two tracers on one scene, each with its own intersector and its own counts, as separate
        // threads would have. The test itself runs them one after the other.
        const SceneTracer first(scene, false);
        const SceneTracer second(scene, false);

        const ShadingRay ray = make_ray(Vector3d(0.75, 0.25, 5.0), Down);
        first.trace(ray);
        first.trace_probe(ray);
        first.trace_probe(ray);
        first.trace_probe(ray);
        second.trace(ray);

        StatisticsVector statistics = first.intersector().get_statistics();
        // The shares must be worked out from the summed counts: 1 + 1 = 2 shading rays and 3 probe
        // rays out of 5 give 40% and 60%. Averaging the separate shares of 25% and 100% would give
        // 62.5% instead.
        statistics.merge(second.intersector().get_statistics());
        const std::string text = statistics.to_string();

        EXPECT_TRUE(text.find("2 (40.0%)") != std::string::npos);
        EXPECT_TRUE(text.find("3 (60.0%)") != std::string::npos);
    }
}
