/*
 * Checks ray queries against an EmbreeScene built over one assembly: closest hits, occlusion,
 * visibility flags, instance indices and vertex motion. Objects are first added to the fixture's
 * assembly, then a scene is constructed over it and rays are traced through it. Three of the tests
 * query the EmbreeScene directly, while the motion test instances the assembly and goes through a
 * SceneTracer. The rays run parallel to the z axis, so expected distances are differences of z
 * coordinates.
 */
#include "renderer/kernel/intersection/embreedevice.h"
#include "renderer/kernel/intersection/embreescene.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <memory>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Intersection_EmbreeScene)
{
    using intersection_test::make_mesh;
    using intersection_test::make_ray;

    struct Fixture
      : public TestSceneBase
    {
        // Non-owning: the assembly belongs to m_scene once the constructor has inserted it.
        Assembly* m_assembly;

        Fixture()
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            // Taken before the insertion below, which hands ownership over and leaves the local
            // pointer empty.
            m_assembly = assembly.get();
            m_scene.assemblies().insert(assembly);
        }

        // Inserts the object together with one instance of it. Instance indices follow the order
        // of the calls, and names must differ within a test because the instance finds its object
        // by name.
        void add(auto_release_ptr<Object> object, const ParamArray& object_instance_params = ParamArray())
        {
            // Copied first, since the object can't be reached through this pointer after it is
            // inserted.
            const std::string name = object->get_name();
            m_assembly->objects().insert(object);
            m_assembly->object_instances().insert(
                scene_test::make_object_instance(
                    (name + "_inst").c_str(), name.c_str(), StringDictionary(), StringDictionary(), object_instance_params));
        }

        // Call this after the last add(), because binding covers only the instances present at
        // that point. The result relies on the fixture's device and assembly, so it must not
        // outlive the fixture.
        std::unique_ptr<EmbreeScene> build()
        {
            intersection_test::bind_object_instances(*m_assembly);

            return std::unique_ptr<EmbreeScene>(
                new EmbreeScene(EmbreeScene::Arguments(m_scene.get_embree_device(), *m_assembly)));
        }
    };

    // The scene's closest hit of the ray, in a fresh shading point.
    ShadingPoint intersect(const EmbreeScene& scene, const ShadingRay& ray)
    {
        ShadingPoint shading_point;
        // intersect() receives nothing but the shading point, so the ray has to be stored in it
        // beforehand; get_ray() gives only const access, hence the cast.
        const_cast<ShadingRay&>(shading_point.get_ray()) = ray;
        scene.intersect(shading_point);
        return shading_point;
    }

    TEST_CASE_F(Intersect_GivenProceduralObjectsOnly_FindsNothing, Fixture)
    {
        add(SphereObjectFactory().create("ball", ParamArray().insert("radius", 1.0)));
        const std::unique_ptr<EmbreeScene> scene = build();

        const ShadingRay ray = make_ray(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0));

        const ShadingPoint shading_point = intersect(*scene, ray);
        EXPECT_EQ(ShadingPoint::PrimitiveNone, shading_point.get_primitive_type());
        // A miss leaves the distance at the ray's far limit, so the values are compared exactly.
        EXPECT_EQ(ray.m_tmax, shading_point.get_distance());
        EXPECT_FALSE(scene->occlude(ray));
    }

    TEST_CASE_F(Intersect_SkipsInstancesThatTheRayTypeDoesNotSee, Fixture)
    {
        ParamArray no_shadows;
        // Only shadow rays are turned off; the camera ray below must still hit.
        no_shadows.push("visibility").insert("shadow", false);
        add(auto_release_ptr<Object>(make_mesh("square", intersection_test::square_vertices()).release()), no_shadows);
        const std::unique_ptr<EmbreeScene> scene = build();

        const ShadingRay camera_ray = make_ray(Vector3d(0.75, 0.25, 1.0), Vector3d(0.0, 0.0, -1.0), 10.0, VisibilityFlags::CameraRay);
        // Same segment as the camera ray, so the flag alone accounts for a different result.
        const ShadingRay shadow_ray = make_ray(Vector3d(0.75, 0.25, 1.0), Vector3d(0.0, 0.0, -1.0), 10.0, VisibilityFlags::ShadowRay);

        const ShadingPoint hit = intersect(*scene, camera_ray);
        EXPECT_EQ(ShadingPoint::PrimitiveTriangle, hit.get_primitive_type());
        // Embree computes hits in single precision.
        EXPECT_FEQ(1.0f, static_cast<float>(hit.get_distance()));
        // With the triangle's first vertex at the origin and edges (1, 0, 0) and (1, 1, 0), x =
        // 0.5 + 0.25 = 0.75 and y = 0.25, which is the ray's position.
        EXPECT_FEQ(Vector2f(0.5f, 0.25f), hit.get_bary());
        EXPECT_TRUE(scene->occlude(camera_ray));

        EXPECT_EQ(ShadingPoint::PrimitiveNone, intersect(*scene, shadow_ray).get_primitive_type());
        // Occlusion is a separate query from the closest hit, so the flag is checked on both.
        EXPECT_FALSE(scene->occlude(shadow_ray));
    }

    TEST_CASE_F(Intersect_NamesTheObjectInstanceOfTheHitAmongInstancesItDoesNotHold, Fixture)
    {
        // Procedural instances take indices 0 and 2 without being in the scene.
        add(SphereObjectFactory().create("ball0", ParamArray().insert("radius", 1.0)));
        add(auto_release_ptr<Object>(make_mesh("upper", intersection_test::square_vertices(-1.0f)).release()));
        add(SphereObjectFactory().create("ball2", ParamArray().insert("radius", 1.0)));
        add(auto_release_ptr<Object>(make_mesh("lower", intersection_test::square_vertices(-2.0f)).release()));
        const std::unique_ptr<EmbreeScene> scene = build();

        // One ray, given by its z origin and direction, with the instance and distance it must
        // report.
        struct Row
        {
            double      m_org_z;
            double      m_dir_z;
            std::size_t m_object_instance_index;
            float       m_distance;
        };

        // The squares lie at z = -1 and z = -2. From 5 downward the first hit is the upper one, at
        // 5 + 1 = 6; from -5 upward it is the lower one, at 5 - 2 = 3.
        const Row rows[] =
        {
            {  5.0, -1.0, 1, 6.0f },
            { -5.0,  1.0, 3, 3.0f }
        };

        for (const Row& row : rows)
        {
            const ShadingPoint hit =
                intersect(*scene, make_ray(Vector3d(0.75, 0.25, row.m_org_z), Vector3d(0.0, 0.0, row.m_dir_z)));

            ASSERT_EQ(ShadingPoint::PrimitiveTriangle, hit.get_primitive_type());
            EXPECT_EQ(row.m_object_instance_index, hit.get_object_instance_index());
            // Primitives are numbered per mesh: the lower square also reports 0, although the
            // upper one was added before it.
            EXPECT_EQ(0, hit.get_primitive_index());
            EXPECT_FEQ(row.m_distance, static_cast<float>(hit.get_distance()));
        }
    }

    TEST_CASE_F(Intersect_GivenMovingMesh_InterpolatesItsVerticesAtTheRaysTime, Fixture)
    {
        // One segment: the square rises by 4 over the shutter.
        add(auto_release_ptr<Object>(
            make_mesh("square", intersection_test::square_vertices(), {}, { Vector3f(0.0f, 0.0f, 4.0f) }).release()));
        // The tracer works on the whole scene, so the assembly needs an instance. The last
        // argument must match the name given in the fixture's constructor.
        m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("instance", ParamArray(), "assembly"));

        const intersection_test::SceneTracer tracer(*this, true);

        // Both ends of the shutter and a time in between, where only interpolation gives the right
        // height.
        const float times[] = { 0.0f, 0.25f, 1.0f };

        for (const float time : times)
        {
            const ShadingRay ray = make_ray(Vector3d(0.75, 0.25, 10.0), Vector3d(0.0, 0.0, -1.0), 20.0, VisibilityFlags::CameraRay, time);
            const ShadingPoint hit = tracer.trace(ray);

            ASSERT_EQ(ShadingPoint::PrimitiveTriangle, hit.get_primitive_type());
            // At time 0.25 the square has risen to z = 1, so the ray from z = 10 travels 9.
            EXPECT_FEQ(10.0f - 4.0f * time, static_cast<float>(hit.get_distance()));
            // The support plane must come from the moved vertices too. All vertices shift by the
            // same offset, so the first vertex rises while the edge stays unchanged.
            EXPECT_FEQ(Vector3d(0.0, 0.0, 4.0 * time), hit.get_triangle_support_plane().m_p0);
            EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), hit.get_triangle_support_plane().m_e0);
        }
    }
}
