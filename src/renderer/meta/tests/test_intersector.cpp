/*
 * Traces rays through small scenes and checks what the Intersector reports, with and without
 * Embree. The first tests use Fixture, whose scene has a bounding box but no geometry, and expect
 * misses. The others use MeshScene and a SceneTracer to check when the assembly tree offers a
 * direct item, a shortcut to the only triangle tree, and that the shortcut changes no result. For
 * the latter, trace_rays() sends the same pseudo-random rays through a scene with the shortcut and
 * one without, and the two records of numbers are compared exactly. A scene is completed before
 * its tracer is made.
 */
#include "renderer/kernel/intersection/assemblytree.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/math/aabb.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_Intersector)
{
    // An assembly whose bounding box is not empty but which holds no geometry.
    class TestScene
      : public TestSceneBase
    {
      public:
        TestScene()
        {
            auto_release_ptr<Assembly> assembly(AssemblyFactory().create("assembly", ParamArray()));

            assembly->objects().insert(
                auto_release_ptr<Object>(
                    new BoundingBoxObject("object", AABB3f(Vector3f(-1.0f), Vector3f(1.0f)))));

            assembly->object_instances().insert(scene_test::make_object_instance("object_instance", "object"));

            // The instance names its assembly by a string, so it can be inserted before the
            // assembly itself is.
            m_scene.assembly_instances().insert(
                AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly"));

            m_scene.assemblies().insert(assembly);
        }
    };

    template <bool UseEmbree>
    class Fixture
      : public TestScene
    {
      public:
        // Members are initialised in the order of declaration, and the later ones take earlier
        // ones as arguments: the cache needs the store, the intersector needs the trace context
        // and the cache. Keep this order when adding a member.
        TestSceneContext    m_scene_context;
        TraceContext        m_trace_context;
        TextureStore        m_texture_store;
        TextureCache        m_texture_cache;
        Intersector         m_intersector;

        Fixture()
          : m_scene_context(*this)
          , m_trace_context(m_scene)
          , m_texture_store(m_scene, ParamArray())
          , m_texture_cache(m_texture_store)
          , m_intersector(m_trace_context, m_texture_cache, false)
        {
            // The backend is chosen before update(), so that the update already works with the
            // choice. The intersector was constructed earlier and refers to the same trace
            // context.
            m_trace_context.set_use_embree(UseEmbree);
            m_trace_context.update();
        }
    };

    // A camera ray that ends at the centre of the assembly's box.
    ShadingRay make_ray()
    {
        // The ray enters the box at z = 1, at distance 1, and ends at distance 2 inside it. The
        // box is therefore crossed although nothing in it can be hit, and a box taken for a
        // surface would show up as a false hit.
        return ShadingRay(
            Vector3d(0.0, 0.0, 2.0),
            Vector3d(0.0, 0.0, -1.0),
            0.0,
            2.0,
            ShadingRay::Time(),
            VisibilityFlags::CameraRay,
            0);
    }

    TEST_CASE_F(Trace_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<false>)
    {
        ShadingPoint shading_point;
        // The null argument stands for the parent point: this ray does not leave a surface found
        // by an earlier trace.
        const bool hit = m_intersector.trace(make_ray(), shading_point, nullptr);

        EXPECT_FALSE(hit);
    }

    TEST_CASE_F(TraceProbe_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<false>)
    {
        const bool hit = m_intersector.trace_probe(make_ray(), nullptr);

        EXPECT_FALSE(hit);
    }

    TEST_CASE_F(Trace_Embree_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<true>)
    {
        ShadingPoint shading_point;
        const bool hit = m_intersector.trace(make_ray(), shading_point, nullptr);

        EXPECT_FALSE(hit);
    }

    TEST_CASE_F(TraceProbe_Embree_GivenAssemblyContainingEmptyBoundingBoxAndRayWithTMaxInsideAssembly_ReturnsFalse, Fixture<true>)
    {
        const bool hit = m_intersector.trace_probe(make_ray(), nullptr);

        EXPECT_FALSE(hit);
    }

    //
    // Rays of a scene of one assembly instance under the identity go straight to its
    // triangle tree: the scenes where that holds, and the hits, against those of the
    // walk of the assembly tree.
    //

    // A unit ball of latitude and longitude lines, of more triangles than the triangle
    // trees give leaves of their own.
    std::vector<Vector3f> ball_vertices()
    {
        // This makes 48 x 24 quads of two triangles, 2304 triangles or 6912 vertices. In the rows
        // at the poles one triangle of each quad has no area, or next to none, because two of its
        // corners meet there.
        const std::size_t U = 48, V = 24;

        // U and V are compile-time constants, which the lambda may read without capturing them;
        // values known only at run time would need a capture.
        const auto at = [](const std::size_t u, const std::size_t v)
        {
            const double phi = TwoPi<double>() * static_cast<double>(u) / U;
            const double theta = Pi<double>() * static_cast<double>(v) / V;
            // Neighbouring quads compute a shared corner from the same u and v and so get the same
            // floats, which leaves no cracks. Only at the seam, where u = 48 stands for u = 0,
            // does the corner match just up to rounding.
            return Vector3f(Vector3d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)));
        };

        std::vector<Vector3f> vertices;
        for (std::size_t v = 0; v < V; ++v)
        {
            for (std::size_t u = 0; u < U; ++u)
            {
                // Three vertices in a row form a triangle, and both triangles share the diagonal
                // from (u, v) to (u + 1, v + 1).
                for (const Vector3f& p : { at(u, v), at(u + 1, v), at(u + 1, v + 1), at(u, v), at(u + 1, v + 1), at(u, v + 1) })
                    vertices.push_back(p);
            }
        }

        return vertices;
    }

    // The assembly "meshes": the ball (moving by 0.25 along x over the shutter if asked),
    // a square below it that shadow rays do not see and a square beside it whose rays are
    // biased, each placed by its object instance; the tests add other objects, at x = 3
    // unless placed, and the instances.
    class MeshScene
      : public TestSceneBase
    {
      public:
        Assembly* m_meshes;

        explicit MeshScene(const bool moving_ball = false)
        {
            auto_release_ptr<Assembly> meshes(AssemblyFactory().create("meshes", ParamArray()));
            // Set before the first add_object(), which inserts through this pointer. The scene
            // takes ownership at the end of the constructor, and the pointer is then merely
            // borrowed.
            m_meshes = meshes.get();

            const std::vector<Vector3f> offsets = { Vector3f(0.0f), Vector3f(0.25f, 0.0f, 0.0f) };
            add_object(
                intersection_test::make_mesh(
                    "ball", ball_vertices(), std::vector<Vector2f>(), moving_ball ? offsets : std::vector<Vector3f>()),
                ParamArray(),
                Transformd::make_identity());

            ParamArray no_shadows;
            no_shadows.push("visibility").insert("shadow", false);
            // Doubled and shifted by -1, the unit square is centred under the ball, half a unit
            // below its lowest point at z = -1.
            add_object(
                intersection_test::make_mesh("below", intersection_test::square_vertices()),
                no_shadows,
                scene_test::make_scaling_and_translation(2.0, Vector3d(-1.0, -1.0, -1.5)));

            // The rotation is applied first and the translation second. The square ends up upright
            // in the plane x = 1.1, with y from -0.5 to 0.5, 0.1 away from the still ball; the
            // moving ball, which shifts by up to 0.25, passes through that plane.
            add_object(
                intersection_test::make_mesh("beside", intersection_test::square_vertices()),
                ParamArray().insert("ray_bias_method", "normal").insert("ray_bias_distance", 1.0e-4),
                Transformd(Matrix4d::make_translation(Vector3d(1.1, -0.5, 0.0)) * Matrix4d::make_rotation_y(HalfPi<double>())));

            m_scene.assemblies().insert(meshes);
        }

        // Takes any object type and passes it on as an Object, since the container holds the base
        // class. The default transform keeps added objects away from the rays the tests aim at the
        // ball.
        template <typename T>
        void add_object(
            auto_release_ptr<T>     object,
            const ParamArray&       params = ParamArray(),
            const Transformd&       transform = Transformd(Matrix4d::make_translation(Vector3d(3.0, 0.0, 0.0))))
        {
            // Copied into a string first, because release() below leaves the smart pointer empty
            // while the name is still needed for the instance.
            const std::string name = object->get_name();
            m_meshes->objects().insert(auto_release_ptr<Object>(object.release()));
            m_meshes->object_instances().insert(
                scene_test::make_object_instance(
                    (name + "_inst").c_str(), name.c_str(), StringDictionary(), StringDictionary(), params, transform));
        }

        AssemblyInstance& add_instance(
            const char*         name,
            const char*         assembly_name = "meshes",
            const ParamArray&   params = ParamArray())
        {
            auto_release_ptr<AssemblyInstance> instance = AssemblyInstanceFactory::create(name, params, assembly_name);
            // The reference is taken before insert() gives the instance to the scene. It lets the
            // caller set the transforms afterwards, which has to happen before a tracer is made.
            AssemblyInstance& result = *instance;
            m_scene.assembly_instances().insert(instance);
            return result;
        }

        // An assembly that no ray sees, at the origin, instanced: the walk then has two items.
        void add_unseen_instance()
        {
            auto_release_ptr<Assembly> unseen(AssemblyFactory().create("unseen", ParamArray()));
            unseen->objects().insert(
                auto_release_ptr<Object>(intersection_test::make_mesh("square", intersection_test::square_vertices()).release()));
            unseen->object_instances().insert(scene_test::make_object_instance("square_inst", "square"));
            m_scene.assemblies().insert(unseen);

            ParamArray invisible;
            // Running over the whole table of names switches off each ray type, so no ray can hit
            // this assembly and the results stay those of "inst" alone.
            for (std::size_t i = 0; i < VisibilityFlags::Count; ++i)
                invisible.push("visibility").insert(VisibilityFlags::Names[i], false);
            add_instance("unseen_inst", "unseen", invisible);
        }
    };

    TEST_CASE(Update_ResolvesTheDirectItemOnlyForOneStillIdentityInstanceOfMeshes)
    {
        struct Row
        {
            const char*                         m_name;
            bool                                m_use_embree;
            // Completes a fresh MeshScene. It must add an instance named "inst", the name the
            // traced hit is checked against.
            std::function<void (MeshScene&)>    m_build;
            bool                                m_direct;
            double                              m_ball_x;       // of the ball's centre at time 1/2
        };

        // The first row meets all the conditions for a direct item. Each further row breaks one of
        // them: the backend, the identity, the stillness, the single instance or the restriction
        // to meshes.
        const Row rows[] =
        {
            { "one identity instance", false, [](MeshScene& s) { s.add_instance("inst"); }, true, 0.0 },
            { "Embree", true, [](MeshScene& s) { s.add_instance("inst"); }, false, 0.0 },
            { "a translated instance", false,
              [](MeshScene& s)
              {
                  s.add_instance("inst").transform_sequence().set_transform(0.0f, Transformd(Matrix4d::make_translation(Vector3d(0.5, 0.0, 0.0))));
              },
              false, 0.5 },
            { "a moving instance", false,
              [](MeshScene& s)
              {
                  TransformSequence& sequence = s.add_instance("inst").transform_sequence();
                  // The sequence starts at the identity, so looking at the first transform alone
                  // would wrongly take this instance for a still one. At time 1/2 it has moved by
                  // 0.5, the row's expected centre.
                  sequence.set_transform(0.0f, Transformd::make_identity());
                  sequence.set_transform(1.0f, Transformd(Matrix4d::make_translation(Vector3d(1.0, 0.0, 0.0))));
              },
              false, 0.5 },
            { "two instances", false,
              [](MeshScene& s)
              {
                  s.add_instance("inst");
                  // At x = 5 the second ball is far from the ray, which still has to hit "inst".
                  s.add_instance("other").transform_sequence().set_transform(0.0f, Transformd(Matrix4d::make_translation(Vector3d(5.0, 0.0, 0.0))));
              },
              false, 0.0 },
            { "curves beside the meshes", false,
              [](MeshScene& s)
              {
                  s.add_object(
                      intersection_test::make_curves(
                          "curves", CurveBasis::Linear, {},
                          { intersection_test::make_straight_curve<BezierCurve1f>(Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), 0.1f) }));
                  s.add_instance("inst");
              },
              false, 0.0 },
            { "a procedural object beside the meshes", false,
              [](MeshScene& s)
              {
                  s.add_object(SphereObjectFactory().create("procedural", ParamArray().insert("radius", 0.5)));
                  s.add_instance("inst");
              },
              false, 0.0 },
        };

        for (const Row& row : rows)
        {
            MeshScene scene;
            row.m_build(scene);
            intersection_test::SceneTracer tracer(scene, row.m_use_embree);

            const AssemblyTree& tree = tracer.trace_context().get_assembly_tree();
            EXPECT_EQ(row.m_direct, tree.get_direct_item() != nullptr);
            if (row.m_direct)
                EXPECT_TRUE(tree.get_direct_item() == &tree.get_items().front());

            // Down onto the ball's top, 0.05 off its pole: the instance's transform holds.
            const ShadingPoint point =
                tracer.trace(
                    intersection_test::make_ray(
                        Vector3d(row.m_ball_x + 0.05, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0), 1.0e10, VisibilityFlags::CameraRay, 0.5f));
            ASSERT_TRUE(point.hit_surface());
            // At 0.05 from the pole the ray meets the first ring of facets, which falls from
            // height 1 to cos(7.5 degrees) = 0.9914 at radius 0.1305. The height there is about
            // 0.9967 and the distance 4.0033, within the tolerance. If a translation by 0.5 were
            // lost, the ray at x = 0.55 would meet the ball near height 0.835, at a distance of
            // about 4.165, and the check would fail.
            EXPECT_FEQ_EPS(4.0, point.get_distance(), 0.01);
            EXPECT_EQ(std::string("inst"), point.get_assembly_instance().get_name());
        }
    }

    // What a hit tells, appended to the record; a miss as a zero.
    void record_hit(const ShadingPoint& point, std::vector<double>& record)
    {
        // A miss adds one number and a hit ten, so records in which one tracer hits and the other
        // misses usually differ in length as well.
        record.push_back(point.hit_surface() ? 1.0 : 0.0);

        if (!point.hit_surface())
            return;

        // The record holds numbers only, so the instance is stored as a flag: 1 for "inst", 0 for
        // another one.
        record.push_back(point.get_assembly_instance().get_name() == std::string("inst") ? 1.0 : 0.0);
        record.push_back(point.get_distance());
        record.push_back(point.get_bary()[0]);
        record.push_back(point.get_bary()[1]);
        record.push_back(static_cast<double>(point.get_object_instance_index()));
        record.push_back(static_cast<double>(point.get_primitive_index()));
        for (std::size_t i = 0; i < 3; ++i)
            record.push_back(point.get_point()[i]);
    }

    // Rays from around the ball towards it, of several types and times, some too close to
    // an axis for the single-precision walk, with their probes, and the rays that leave
    // the surfaces they hit, from those points.
    std::vector<double> trace_rays(const intersection_test::SceneTracer& tracer)
    {
        const VisibilityFlags::Type types[] =
        {
            VisibilityFlags::CameraRay, VisibilityFlags::ShadowRay, VisibilityFlags::DiffuseRay, VisibilityFlags::GlossyRay
        };

        // Default-constructed in each call, the generator starts from the same state, so both
        // tracers are given the same rays as long as they report the same hits.
        Xoroshiro128plus rng;
        std::vector<double> record;

        for (std::size_t i = 0; i < 400; ++i)
        {
            const Vector3d org = 3.0 * sample_sphere_uniform(Vector2d(rand_double2(rng), rand_double2(rng)));
            // The targets fill a cube of side 3 around the ball, so some rays hit the ball, some
            // pass it towards the squares and some miss everything.
            const Vector3d target(rand_double1(rng, -1.5, 1.5), rand_double1(rng, -1.5, 1.5), rand_double1(rng, -1.5, 1.5));
            Vector3d dir = target - org;
            // This concerns 50 of the 400 rays. As 8 is a multiple of 4, they are all camera rays.
            // They no longer head for their target but stay practically in the plane of their
            // origin's x.
            if (i % 8 == 0)
                dir[0] = 1.0e-35;

            // Used for the leaving ray too, so that a moving ball is in the same place for both.
            const float time = rand_float2(rng);
            const ShadingRay ray = intersection_test::make_ray(org, dir, 1.0e10, types[i % 4], time);
            const ShadingPoint point = tracer.trace(ray);
            record_hit(point, record);
            record.push_back(tracer.trace_probe(ray) ? 1.0 : 0.0);

            if (point.hit_surface())
            {
                // These draws happen only after a hit. If the two tracers disagree on a single
                // hit, the generators fall out of step and the later rays differ too, so the first
                // difference is the one that counts.
                const Vector3d out = sample_sphere_uniform(Vector2d(rand_double2(rng), rand_double2(rng)));
                const ShadingRay leaving = intersection_test::make_ray(point.get_point(), out, 1.0e10, types[(i + 1) % 4], time);
                // The hit is passed as parent, which tells the intersector the surface the ray
                // starts on. The direction is drawn from the whole sphere, so rays leave on both
                // sides of the surface, and the ray type is the next one in the table.
                record_hit(tracer.trace(leaving, &point), record);
                record.push_back(tracer.trace_probe(leaving, &point) ? 1.0 : 0.0);
            }
        }

        return record;
    }

    TEST_CASE(Trace_GoingStraightToTheTriangleTree_FindsWhatTheWalkOfTheAssemblyTreeFinds)
    {
        ParamArray no_shadows;
        no_shadows.push("visibility").insert("shadow", false);

        struct Row
        {
            bool        m_moving_ball;
            ParamArray  m_instance_params;
        };

        // The last row hides the whole instance from shadow rays, so the direct path has to
        // respect the flags of the assembly instance and not just those of the objects.
        const Row rows[] =
        {
            { false, ParamArray() },
            { true, ParamArray() },
            { false, no_shadows }
        };

        for (const Row& row : rows)
        {
            // Both scenes are filled in the same order, so the object instance indices and
            // primitive indices in the two records can be compared.
            MeshScene direct_scene(row.m_moving_ball);
            direct_scene.add_instance("inst", "meshes", row.m_instance_params);
            intersection_test::SceneTracer direct(direct_scene, false);

            // An instance that no ray sees makes the rays walk the assembly tree.
            MeshScene walked_scene(row.m_moving_ball);
            walked_scene.add_instance("inst", "meshes", row.m_instance_params);
            walked_scene.add_unseen_instance();
            intersection_test::SceneTracer walked(walked_scene, false);

            // Without these two checks both scenes might take the same path, and equal records
            // would prove nothing.
            ASSERT_TRUE(direct.trace_context().get_assembly_tree().get_direct_item() != nullptr);
            ASSERT_TRUE(walked.trace_context().get_assembly_tree().get_direct_item() == nullptr);

            const std::vector<double> expected = trace_rays(walked);
            const std::vector<double> actual = trace_rays(direct);

            // Asserted, as the loop below indexes both records by the length of one.
            ASSERT_EQ(expected.size(), actual.size());
            std::size_t differences = 0;
            for (std::size_t i = 0; i < expected.size(); ++i)
            {
                // No tolerance is given: both paths must yield the very same doubles. A NaN on
                // either side counts as a difference.
                if (!(expected[i] == actual[i]))
                    ++differences;
            }
            // Checked once as a total, so that a mismatch gives one failure and not one for each
            // number.
            EXPECT_EQ(0, differences);
        }
    }
}
