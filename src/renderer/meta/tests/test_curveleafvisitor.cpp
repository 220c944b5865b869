/*
 * Checks how rays meet curves, first at a single tree leaf and then through whole scenes. The leaf
 * tests fill a curve tree's arrays by hand and call the visitors on its one node, so that key
 * positions, the ray's end and the return value can be checked in isolation. The tracing tests
 * fill an assembly with curves and meshes, make a tracer for it with or without Embree, and
 * compare the hits with analytic values or with those of another setup. The order in which objects
 * are added gives the instance indices that the tests expect.
 */
#include "renderer/kernel/intersection/assemblytree.h"
#include "renderer/kernel/intersection/curveleafvisitor.h"
#include "renderer/kernel/intersection/curvetree.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectreader.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/beziercurveintersector.h"
#include "foundation/math/matrix.h"
#include "foundation/math/ray.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace curve_leaf_visitor_test
{
    using namespace foundation;
    using namespace renderer;

    // A curve across the z axis at height z, along x, of width 0.1.
    template <typename Curve>
    Curve across_z_axis(const float z, const float y = 0.0f)
    {
        // The midpoint lies at (0, y, z), so with y = 0 a ray along the axis meets the curve
        // halfway along its length. The ribbon reaches 0.05 to each side, so y = 3 takes it well
        // out of that ray's way.
        return intersection_test::make_straight_curve<Curve>(Vector3f(-1.0f, y, z), Vector3f(1.0f, y, z), 0.1f);
    }

    // An assembly "a", instanced once under the identity, of the objects added (each with
    // one instance), whose objects' instances may be given parameters.
    struct CurveScene
      : public TestSceneBase
    {
        // Refers to the assembly that the scene owns. The scene sits in the base class, so it is
        // already built when the constructor inserts into it.
        Assembly& m_assembly;

        CurveScene()
          : m_assembly(insert_assembly(m_scene))
        {
        }

        void add(auto_release_ptr<Object> object, const ParamArray& params = ParamArray())
        {
            // The name is copied first because inserting the object gives up the pointer, and the
            // instance below still needs the name to refer to it.
            const std::string name = object->get_name();
            m_assembly.objects().insert(object);
            m_assembly.object_instances().insert(
                scene_test::make_object_instance((name + "_inst").c_str(), name.c_str(), StringDictionary(), StringDictionary(), params));
        }

        template <typename T>
        void add(auto_release_ptr<T> object, const ParamArray& params = ParamArray())
        {
            // The overload without a template is the better match for a pointer to Object, so this
            // call goes there and does not recurse. release() gives up ownership before the new
            // pointer takes it, so the object has one owner throughout.
            add(auto_release_ptr<Object>(object.release()), params);
        }

        // Static because it runs while m_assembly is still being initialized, so there is no
        // complete CurveScene to work on yet.
        static Assembly& insert_assembly(Scene& scene)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("a", ParamArray());
            // The reference is taken before insert() empties the pointer; it then points at the
            // assembly inside the scene.
            Assembly& result = *assembly;
            scene.assemblies().insert(assembly);
            scene.assembly_instances().insert(AssemblyInstanceFactory::create("a_inst", ParamArray(), "a"));
            return result;
        }
    };

    // What a ray met.
    struct Hit
    {
        // Must stay the first field: members are initialized in the order of declaration, and the
        // initializers of the indices, the distance and the coordinates read it.
        bool            m_hit;
        std::uint32_t   m_primitive_type;
        std::size_t     m_object_instance_index;
        std::size_t     m_primitive_index;
        // In units of the ray direction's length, which need not be 1.
        double          m_distance;
        // On a curve, the first coordinate runs across the width, with 0.5 at the centre line, and
        // the second along the length.
        Vector2f        m_bary;

        // Copies the values out, so hits can be kept in vectors without their shading points.
        // After a miss the hit's accessors are not called and zeros stand in, which makes two
        // misses compare equal in same().
        explicit Hit(const ShadingPoint& shading_point)
          : m_hit(shading_point.hit_surface())
          , m_primitive_type(shading_point.get_primitive_type())
          , m_object_instance_index(m_hit ? shading_point.get_object_instance_index() : 0)
          , m_primitive_index(m_hit ? shading_point.get_primitive_index() : 0)
          , m_distance(m_hit ? shading_point.get_distance() : 0.0)
          , m_bary(m_hit ? shading_point.get_bary() : Vector2f(0.0f))
        {
        }

        // The same primitive at distances equal, or within the relative tolerance.
        bool same(const Hit& rhs, const double eps) const
        {
            // The plain comparison comes first so that a tolerance of 0 asks for identical
            // distances, and so that two misses, both at 0, match. The coordinates are left out; a
            // test that cares about them compares them itself.
            return
                m_hit == rhs.m_hit &&
                m_primitive_type == rhs.m_primitive_type &&
                m_object_instance_index == rhs.m_object_instance_index &&
                m_primitive_index == rhs.m_primitive_index &&
                (m_distance == rhs.m_distance || feq(m_distance, rhs.m_distance, eps));
        }
    };

    // Rays straight down from z = 5 on a grid over [x0, x1] x [y0, y1].
    std::vector<ShadingRay> make_grid_rays(
        const double x0, const double x1, const double y0, const double y1, const std::size_t n,
        const VisibilityFlags::Type flags = VisibilityFlags::CameraRay)
    {
        std::vector<ShadingRay> rays;
        for (std::size_t j = 0; j < n; ++j)
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                // Rays go through the centres of the cells, so none lies on the border of the
                // range. For [-0.1, 1.1] and n = 48 a cell is 0.025 wide and the first x is
                // -0.0875.
                const double x = x0 + (x1 - x0) * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
                const double y = y0 + (y1 - y0) * (static_cast<double>(j) + 0.5) / static_cast<double>(n);
                rays.push_back(intersection_test::make_ray(Vector3d(x, y, 5.0), Vector3d(0.0, 0.0, -1.0), 1.0e10, flags));
            }
        }
        return rays;
    }
}

TEST_SUITE(Renderer_Kernel_Intersection_CurveLeafVisitor)
{
    using namespace foundation;
    using namespace renderer;
    using namespace curve_leaf_visitor_test;

    // A tree whose only node is a leaf of the linear curves, then the cubic ones, given;
    // the leaf's keys start at position 1 (position 0 belongs to no leaf). Linear keys
    // name object instance 0, cubic ones object instance 1, curve index 10 + i.
    struct HandMadeLeaf
      : public CurveScene
    {
        std::unique_ptr<CurveTree> m_tree;

        HandMadeLeaf(
            const std::vector<BezierCurve1f>&   curves1,
            const std::vector<BezierCurve3f>&   curves3,
            const std::uint32_t                 vis_flags = VisibilityFlags::AllRays)
        {
            // The assembly has no objects at this point, so the curves, the keys and the leaf's
            // contents all come from the assignments below.
            m_tree = CurveTreeFactory(CurveTree::Arguments(m_scene, 1, AABB3f::invalid(), m_assembly)).create();

            m_tree->m_curves1 = curves1;
            m_tree->m_curves3 = curves3;
            // A filler whose indices are 9, which no test expects: a visitor that ignored the
            // leaf's item index would report them and fail.
            m_tree->m_curve_keys.assign(1, CurveKey(9, 9, 9, 1, vis_flags));

            // The curve index starts at 10 while the position in the curve array starts at 0, so a
            // visitor that reports the position in place of the key's index is caught.
            for (std::size_t i = 0; i < curves1.size(); ++i)
                m_tree->m_curve_keys.emplace_back(0, 10 + i, i, 1, vis_flags);
            for (std::size_t j = 0; j < curves3.size(); ++j)
                m_tree->m_curve_keys.emplace_back(1, 10 + j, j, 3, vis_flags);

            // The two descriptions must agree: the items are the keys from position 1 on, while
            // the leaf data gives a start and a count in each curve array. With 2 linear and 2
            // cubic curves the item count is 4, and the first cubic key is at 1 + 2 = 3.
            CurveTree::NodeType& leaf = m_tree->m_nodes[0];
            leaf.set_item_index(1);
            leaf.set_item_count(curves1.size() + curves3.size());
            leaf.get_user_data<CurveLeafData>() =
                CurveLeafData{
                    0, static_cast<std::uint32_t>(curves1.size()),
                    0, static_cast<std::uint32_t>(curves3.size()) };
        }

        // Visits the leaf with a ray from the origin along +z of that length, in a shading
        // point whose closest hit so far is at tmax; the visitor's result goes to go_on.
        ShadingPoint visit(const float dir_length, const double tmax, float& distance, bool& go_on) const
        {
            ShadingPoint shading_point;
            ShadingPointBuilder(shading_point).set_ray(
                ShadingRay(Vector3d(0.0), Vector3d(0.0, 0.0, dir_length), 0.0, tmax, ShadingRay::Time(), VisibilityFlags::CameraRay));

            // Taken from the shading point's own ray, so the single precision ray has the same end
            // as the one that the visitor's hit has to beat.
            const Ray3f ray(shading_point.get_ray());
            const Matrix4f matrix = make_ray_space_matrix(ray);

            // The matrix belongs to this ray and is built from it before the visitor; a matrix
            // from another ray would put the curves in the wrong space.
            CurveLeafVisitor visitor(*m_tree, matrix, shading_point);
            go_on = visitor.visit(m_tree->m_nodes[0], ray, RayInfo3f(ray), distance);

            return shading_point;
        }

        // Whether the probe visitor hit, and whether that ended the traversal.
        bool probe(const float tmax, float& distance, bool& stopped) const
        {
            const Ray3f ray(Vector3f(0.0f), Vector3f(0.0f, 0.0f, 1.0f), 0.0f, tmax);
            const Matrix4f matrix = make_ray_space_matrix(ray);

            // Shadow rays here, camera rays in visit(): the visibility test uses this difference
            // to see one leaf through both.
            CurveLeafProbeVisitor visitor(*m_tree, matrix, VisibilityFlags::ShadowRay);
            // The visitor returns whether to go on, hence the negation. Its hit state is asked for
            // separately, and must be read after the visit.
            stopped = !visitor.visit(m_tree->m_nodes[0], ray, RayInfo3f(ray), distance);
            return visitor.hit();
        }
    };

    TEST_CASE(Visit_KeepsTheNearestHitOfTheLeafUnlessAnEarlierOneIsNearer)
    {
        const double Far = 1.0e10;

        struct Row
        {
            float           m_linear_z;         // the distances of the curves along the axis
            float           m_cubic_z;
            double          m_tmax;             // the closest hit before the leaf
            std::uint32_t   m_type;             // of the hit recorded, or none
            std::size_t     m_object_instance_index;
            double          m_distance;         // along the axis
        };

        const Row rows[] =
        {
            { 3.0f, 2.0f, Far,  ShadingPoint::PrimitiveCurve3, 1, 2.0 },
            { 2.0f, 3.0f, Far,  ShadingPoint::PrimitiveCurve1, 0, 2.0 },

            // On a tie, the curve tested last: the cubic one after the linear one.
            { 2.0f, 2.0f, Far,  ShadingPoint::PrimitiveCurve3, 1, 2.0 },

            // A nearer hit of an earlier leaf or of a triangle stays.
            { 3.0f, 2.0f, 1.5,  ShadingPoint::PrimitiveNone,   0, 1.5 },
            { 3.0f, 2.0f, 2.5,  ShadingPoint::PrimitiveCurve3, 1, 2.0 },

            // Both curves beside the ray.
            { -3.0f, -2.0f, Far, ShadingPoint::PrimitiveNone,  0, Far }
        };

        // Distances come back in units of the ray's direction.
        const float dir_lengths[] = { 1.0f, 2.0f };

        for (const Row& row : rows)
        {
            for (const float dir_length : dir_lengths)
            {
                const HandMadeLeaf leaf(
                    { across_z_axis<BezierCurve1f>(row.m_linear_z) },
                    { across_z_axis<BezierCurve3f>(row.m_cubic_z) });

                // The end is given along the axis but the ray measures in units of its direction:
                // 1.5 becomes 0.75 for a direction of length 2. Far stands for an open end and is
                // passed unscaled, as in the expected value below.
                const double tmax = row.m_tmax == Far ? Far : row.m_tmax / dir_length;

                // Neither start value can pass the checks below, so the visitor has to set both.
                float distance = -1.0f;
                bool go_on = false;
                const ShadingPoint shading_point = leaf.visit(dir_length, tmax, distance, go_on);

                // The closest hit needs the traversal to continue even after a hit, since another
                // leaf may hold a nearer one.
                EXPECT_TRUE(go_on);
                const double expected = row.m_distance == Far ? Far : row.m_distance / dir_length;
                // The hit shortens the shading point's ray, and the same distance is returned to
                // the traversal. If nothing nearer is found, both stay at the old end: 1.5 in the
                // fourth row, for a direction of length 1.
                EXPECT_FEQ_EPS(expected, shading_point.get_ray().m_tmax, 1.0e-6);
                EXPECT_FEQ_EPS(static_cast<float>(expected), distance, 1.0e-6f);
                EXPECT_EQ(row.m_type, shading_point.get_primitive_type());

                // The indices and coordinates have a meaning only after a hit.
                if (row.m_type != ShadingPoint::PrimitiveNone)
                {
                    EXPECT_EQ(row.m_object_instance_index, shading_point.get_object_instance_index());
                    EXPECT_EQ(10, shading_point.get_primitive_index());

                    // On the centre line, halfway along the curve.
                    EXPECT_FEQ_EPS(Vector2f(0.5f, 0.5f), shading_point.get_bary(), 1.0e-4f);
                }
            }
        }
    }

    // The curves at y = 3 miss the ray, one in each degree. That leaves the second linear curve at
    // 4 and the first cubic one at 3, so the result must come from position 3: instance 1, curve
    // 10. Leaving out the two linear keys when looking up the cubic one would give position 1,
    // which names instance 0.
    TEST_CASE(Visit_GivenSeveralCurvesOfADegree_ReportsTheKeyOfTheOneHit)
    {
        // Linear keys at positions 1 and 2, cubic ones at 3 and 4.
        const HandMadeLeaf leaf(
            { across_z_axis<BezierCurve1f>(4.0f, 3.0f), across_z_axis<BezierCurve1f>(4.0f) },
            { across_z_axis<BezierCurve3f>(3.0f), across_z_axis<BezierCurve3f>(2.0f, 3.0f) });

        float distance;
        bool go_on;
        const ShadingPoint shading_point = leaf.visit(1.0f, 1.0e10, distance, go_on);

        EXPECT_EQ(ShadingPoint::PrimitiveCurve3, shading_point.get_primitive_type());
        EXPECT_EQ(1, shading_point.get_object_instance_index());
        EXPECT_EQ(10, shading_point.get_primitive_index());
        EXPECT_FEQ(3.0f, distance);
    }

    TEST_CASE(Probe_StopsAtAHitAndOtherwiseGoesOnToTheRaysEnd)
    {
        const HandMadeLeaf leaf({ across_z_axis<BezierCurve1f>(3.0f) }, { across_z_axis<BezierCurve3f>(4.0f) });

        float distance = -1.0f;
        bool stopped = false;
        EXPECT_TRUE(leaf.probe(10.0f, distance, stopped));
        EXPECT_TRUE(stopped);

        // The ray now ends at 2.5, before the curves at 3 and 4. The returned distance must be
        // that end, so the start value is put back to show that the visitor sets it even without a
        // hit.
        distance = -1.0f;
        EXPECT_FALSE(leaf.probe(2.5f, distance, stopped));
        EXPECT_FALSE(stopped);
        EXPECT_EQ(2.5f, distance);
    }

    TEST_CASE(VisitAndProbe_SkipCurvesThatTheRayTypeDoesNotSee)
    {
        // Visible to camera rays alone, and with no cubic curves, so the leaf also covers a count
        // of zero for one degree.
        const HandMadeLeaf leaf({ across_z_axis<BezierCurve1f>(3.0f) }, {}, VisibilityFlags::CameraRay);

        float distance;
        bool go_on, stopped;
        EXPECT_EQ(ShadingPoint::PrimitiveCurve1, leaf.visit(1.0f, 1.0e10, distance, go_on).get_primitive_type());
        EXPECT_FALSE(leaf.probe(10.0f, distance, stopped));
    }
}

TEST_SUITE(Renderer_Kernel_Intersection_CurveTracing)
{
    using namespace foundation;
    using namespace renderer;
    using namespace curve_leaf_visitor_test;
    using intersection_test::make_curves;
    using intersection_test::make_ray;
    using intersection_test::make_straight_curve;

    // Passed to the tracer as its use_embree flag; index 0 is the run without Embree.
    const bool BackEnds[] = { false, true };

    TEST_CASE(Trace_GivenStraightCurve_HitsWithinHalfItsWidthAtTheAnalyticDistance)
    {
        // Along x from 0 to 1 at y = z = 0, 0.2 wide.
        const float Width = 0.2f;

        CurveScene scene;
        // Added first, so the cubic curve is instance 0 and the linear one below it instance 1, as
        // the checks expect.
        scene.add(make_curves(
            "cubic", CurveBasis::Bezier,
            { make_straight_curve<BezierCurve3f>(Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Width) }));
        scene.add(make_curves(
            "linear", CurveBasis::Linear, {},
            { make_straight_curve<BezierCurve1f>(Vector3f(0.0f, 0.0f, -2.0f), Vector3f(1.0f, 0.0f, -2.0f), Width) }));

        struct Row
        {
            double          m_offset;           // of the ray from the axes, along y
            // The z component is -1 in each row, so the depth reached equals the ray parameter
            // even when the ray slants. A slope of 0.02 moves x from 0.4 to 0.5 at the first curve
            // and 0.54 at the second, both still within the curves' length.
            Vector3d        m_dir;
            bool            m_hit;
        };

        // Every ray crosses the plane z = 0 at the parameter 5 and z = -2 at 7.
        const Row rows[] =
        {
            { 0.0,    Vector3d(0.0, 0.0, -1.0),  true },
            { 0.09,   Vector3d(0.0, 0.0, -1.0),  true },
            { -0.099, Vector3d(0.0, 0.0, -1.0),  true },
            { 0.101,  Vector3d(0.0, 0.0, -1.0),  false },
            { -0.15,  Vector3d(0.0, 0.0, -1.0),  false },
            { 0.05,   Vector3d(0.02, 0.0, -1.0), true },
            { 0.099,  Vector3d(-0.02, 0.0, -1.0), true },
            { 0.101,  Vector3d(0.02, 0.0, -1.0), false }
        };

        for (const bool use_embree : BackEnds)
        {
            const intersection_test::SceneTracer tracer(scene, use_embree);

            for (const Row& row : rows)
            {
                // The cubic curve, then, without it, the linear one behind it.
                const ShadingRay ray = make_ray(Vector3d(0.4, row.m_offset, 5.0), row.m_dir);
                const Hit hit(tracer.trace(ray));
                // At the parameter 5.5 the ray is at z = -0.5, between the two curves. From there
                // the linear curve is 7 - 5.5 = 1.5 away, and y is unchanged because no direction
                // has a y component.
                const Hit behind(tracer.trace(make_ray(ray.point_at(5.5), row.m_dir)));

                EXPECT_EQ(row.m_hit, hit.m_hit);
                EXPECT_EQ(row.m_hit, tracer.trace_probe(ray));
                EXPECT_EQ(row.m_hit, behind.m_hit);

                // For an offset of 0.09 and a width of 0.2 the hit lies 0.09 / 0.2 = 0.45 from the
                // middle coordinate, at 0.05 or 0.95. The absolute values below leave open which
                // side counts as 0.
                if (row.m_hit)
                {
                    EXPECT_EQ(ShadingPoint::PrimitiveCurve3, hit.m_primitive_type);
                    EXPECT_EQ(0, hit.m_object_instance_index);
                    EXPECT_FEQ_EPS(5.0, hit.m_distance, 1.0e-6);

                    // Across the ribbon, from its middle by the offset.
                    EXPECT_FEQ_EPS(static_cast<float>(std::abs(row.m_offset)) / Width, std::abs(hit.m_bary[0] - 0.5f), 1.0e-3f);

                    EXPECT_EQ(ShadingPoint::PrimitiveCurve1, behind.m_primitive_type);
                    EXPECT_EQ(1, behind.m_object_instance_index);
                    EXPECT_FEQ_EPS(1.5, behind.m_distance, 1.0e-5);
                }
            }
        }
    }

    TEST_CASE(Trace_GivenCurveAndTriangleOfOneAssembly_KeepsTheNearer)
    {
        struct Row
        {
            // At 0.5 the curve is above the square and is met at 5 - 0.5 = 4.5; at -0.5 it would
            // be met at 5.5, so the square at 5 has to win.
            float           m_curve_z;
            std::uint32_t   m_type;
            double          m_distance;
        };

        // The unit square lies at z = 0, under rays from z = 5.
        const Row rows[] =
        {
            { 0.5f,  ShadingPoint::PrimitiveCurve3,   4.5 },
            { -0.5f, ShadingPoint::PrimitiveTriangle, 5.0 }
        };

        for (const Row& row : rows)
        {
            CurveScene scene;
            scene.add(make_curves(
                "curves", CurveBasis::Bezier,
                { make_straight_curve<BezierCurve3f>(Vector3f(0.0f, 0.5f, row.m_curve_z), Vector3f(1.0f, 0.5f, row.m_curve_z), 0.2f) }));
            scene.add(intersection_test::make_mesh("square", intersection_test::square_vertices()));

            for (const bool use_embree : BackEnds)
            {
                const intersection_test::SceneTracer tracer(scene, use_embree);
                const Hit hit(tracer.trace(make_ray(Vector3d(0.5, 0.5, 5.0), Vector3d(0.0, 0.0, -1.0))));

                EXPECT_EQ(row.m_type, hit.m_primitive_type);
                EXPECT_FEQ_EPS(row.m_distance, hit.m_distance, 1.0e-6);
            }
        }
    }

    TEST_CASE(Trace_GivenOneCurveInEachBasis_FindsTheSameHits)
    {
        // A bent cubic curve in Bezier form, and its control points in the other bases.
        const Vector3f bezier[4] =
        {
            Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.3f, 0.4f, 0.2f), Vector3f(0.7f, -0.4f, -0.1f), Vector3f(1.0f, 0.1f, 0.0f)
        };

        const CurveBasis bases[] = { CurveBasis::Bezier, CurveBasis::BSpline, CurveBasis::CatmullRom };
        // One list per basis, in the order of the bases; entry i of each list belongs to the same
        // ray, because the grid is generated identically each time.
        std::vector<std::vector<Hit>> hits;

        for (const CurveBasis basis : bases)
        {
            // The control points whose Bezier form is the curve above.
            const Matrix4f to_bezier =
                basis == CurveBasis::Bezier
                    ? Matrix4f::make_identity()
                    : Matrix4f::from_array(BezierInverseBasisArray) *
                      Matrix4f::from_array(basis == CurveBasis::BSpline ? BSplineBasisArray : CatmullRomBasisArray);
            // Converting points of a basis to Bezier form multiplies them by to_bezier, so the
            // inverse gives the points that convert back to the curve above. Each row of it
            // weights the four Bezier points for one new point.
            const Matrix4f from_bezier = inverse(to_bezier);

            Vector3f points[4];
            for (std::size_t i = 0; i < 4; ++i)
            {
                points[i] = Vector3f(0.0f);
                for (std::size_t j = 0; j < 4; ++j)
                    points[i] += from_bezier(i, j) * bezier[j];
            }

            CurveScene scene;
            // The points are in the given basis even though BezierCurve3f carries them; the basis
            // argument says how to read them. The width is the same at all four points, so it
            // needs no conversion.
            scene.add(make_curves("curve", basis, { BezierCurve3f(points, 0.08f, 1.0f, Color3f(1.0f)) }));

            const intersection_test::SceneTracer tracer(scene, false);

            hits.emplace_back();
            for (const ShadingRay& ray : make_grid_rays(-0.1, 1.1, -0.4, 0.4, 48))
                hits.back().emplace_back(tracer.trace(ray));
        }

        std::size_t hit_count = 0;

        for (std::size_t i = 0; i < hits[0].size(); ++i)
        {
            hit_count += hits[0][i].m_hit ? 1 : 0;

            for (std::size_t b = 1; b < hits.size(); ++b)
            {
                // The detour through another basis rounds the control points a little, so
                // distances may differ by a relative 1e-5. The coordinates are not part of same()
                // and are checked below with an absolute tolerance.
                EXPECT_TRUE(hits[0][i].same(hits[b][i], 1.0e-5));
                EXPECT_TRUE(fz(hits[0][i].m_bary[0] - hits[b][i].m_bary[0], 1.0e-4f));
                EXPECT_TRUE(fz(hits[0][i].m_bary[1] - hits[b][i].m_bary[1], 1.0e-4f));
            }
        }

        // The curve crosses the grid: a good number of rays hit it, most miss.
        EXPECT_GT(20, hit_count);
        // The bound is the first argument in these macros: of the 48 x 48 = 2304 rays, more than
        // 20 and fewer than 1152 have to hit.
        EXPECT_LT(hits[0].size() / 2, hit_count);
    }

    TEST_CASE(Trace_GivenMeshesAndCurves_FindsTheSameHitsWithAndWithoutEmbree)
    {
        CurveScene scene;
        scene.add(intersection_test::make_mesh("square", intersection_test::square_vertices()));
        scene.add(intersection_test::make_mesh("high_square", intersection_test::square_vertices(0.25f)));

        ParamArray hairball;
        hairball.insert("filepath", "builtin:hairball").insert("curves", 200).insert("width", 0.03f);
        // The "builtin:" path names a generated object, so empty search paths are enough.
        scene.add(CurveObjectReader::read(SearchPaths(), "hairball", hairball));

        // Hairs all around the squares; some rays see them from below.
        // No ray on the squares' diagonals, which their two triangles share.
        std::vector<ShadingRay> rays = make_grid_rays(-0.9, 0.9, -0.87, 0.93, 64);
        // The y range lies 0.03 above the x range, which is no multiple of the 1.8 / 64 = 0.028
        // cell, so no downward ray has x = y. The 256 rays added here start at z = -5 and slant,
        // moving 0.5 in x and -0.25 in y by the time they reach z = 0.
        for (const ShadingRay& ray : make_grid_rays(-0.9, 0.9, -0.87, 0.93, 16))
            rays.push_back(make_ray(Vector3d(ray.m_org.x, ray.m_org.y, -5.0), Vector3d(0.1, -0.05, 1.0)));

        // Indexed by back end, then by ray. Both back ends trace the same ray list, so equal
        // positions can be compared.
        std::vector<Hit> hits[2];
        std::vector<char> probes[2];

        for (std::size_t b = 0; b < 2; ++b)
        {
            const intersection_test::SceneTracer tracer(scene, BackEnds[b]);

            for (const ShadingRay& ray : rays)
            {
                hits[b].emplace_back(tracer.trace(ray));
                probes[b].push_back(tracer.trace_probe(ray));
            }
        }

        // The counts show that both kinds of primitive took part: two runs that missed everything
        // would agree as well.
        std::size_t curve_hit_count = 0;
        std::size_t triangle_hit_count = 0;

        for (std::size_t i = 0; i < rays.size(); ++i)
        {
            const Hit& hit = hits[0][i];

            // Embree takes triangles in single precision; curves are the same code.
            const double eps = hit.m_primitive_type == ShadingPoint::PrimitiveTriangle ? 1.0e-5 : 0.0;
            // An eps of 0 asks for exactly equal distances on curves, and for misses it compares 0
            // with 0.
            EXPECT_TRUE(hit.same(hits[1][i], eps));
            // A probe tells whether anything is hit, not what, so it must agree with the full
            // trace on both back ends.
            EXPECT_EQ(hit.m_hit, probes[0][i] != 0);
            EXPECT_EQ(hit.m_hit, probes[1][i] != 0);

            curve_hit_count += hit.m_primitive_type == ShadingPoint::PrimitiveCurve3 ? 1 : 0;
            triangle_hit_count += hit.m_primitive_type == ShadingPoint::PrimitiveTriangle ? 1 : 0;
        }

        EXPECT_GT(100, curve_hit_count);
        EXPECT_GT(100, triangle_hit_count);
    }

    TEST_CASE(TraceProbe_GivenCurvesHiddenFromShadowRays_IsNotBlocked)
    {
        ParamArray no_shadows;
        // Set on the object instance, under a nested "visibility" dictionary; add() passes these
        // parameters to the instance.
        no_shadows.push("visibility").insert("shadow", false);

        CurveScene scene;
        scene.add(make_curves("curves", CurveBasis::Bezier, { across_z_axis<BezierCurve3f>(0.0f) }), no_shadows);

        for (const bool use_embree : BackEnds)
        {
            const intersection_test::SceneTracer tracer(scene, use_embree);

            // The same ray is blocked when no type is given, which shows that the curve really
            // lies in its path and that the misses below come from visibility.
            EXPECT_TRUE(tracer.trace_probe(make_ray(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0))));
            EXPECT_FALSE(tracer.trace_probe(make_ray(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0), 1.0e10, VisibilityFlags::ShadowRay)));
            // The full trace has to respect the flag as well as the probe.
            EXPECT_FALSE(tracer.trace(make_ray(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0), 1.0e10, VisibilityFlags::ShadowRay)).hit_surface());
        }
    }
}
