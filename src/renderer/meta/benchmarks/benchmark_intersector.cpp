/*
 * Compares the built-in trees with Embree on one displaced sphere, for closest hits, any hits and
 * builds. A scene object holds the mesh and builds the structures of one kernel; a tracer, one per
 * thread, sends batches of rays through the intersector, or straight into Embree when the scene
 * has no trace context. Because the tracer chooses its path from what build() left behind, build()
 * has to come before the tracer. The cases of single kernels share a cached scene, whereas the
 * side-by-side fixtures measure in their constructors and print tables.
 */
#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/assemblytree.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/log.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"
#include "foundation/utility/job/ijob.h"
#include "foundation/utility/job/jobmanager.h"
#include "foundation/utility/job/jobqueue.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Kernel_Intersection_Intersector)
{
    // The built-in trees, the Embree scenes through the intersector, and Embree called
    // directly on the same triangles, as a baseline.
    enum Kernel { BVH, SBVH, EmbreePath, EmbreeDirect };

    // The sphere primitive of rings x segments quads, its radius displaced by up to 15%.
    auto_release_ptr<MeshObject> make_displaced_sphere(const std::size_t rings, const std::size_t segments)
    {
        // Serves as a source of vertices and triangles only; the displaced sphere is a second mesh
        // filled from it.
        const auto_release_ptr<MeshObject> sphere =
            create_primitive_mesh(
                "sphere",
                ParamArray()
                    .insert("primitive", "sphere")
                    .insert("resolution_u", segments)
                    .insert("resolution_v", rings));

        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("sphere", ParamArray());
        mesh->push_material_slot("default");

        mesh->reserve_vertices(sphere->get_vertex_count());
        for (std::size_t i = 0; i < sphere->get_vertex_count(); ++i)
        {
            const Vector3d p(sphere->get_vertex(i));
            // Theta is the angle from the y axis and phi the angle around it. Rounding can push
            // the quotient slightly past 1 near a pole, where acos() would return NaN; the clamp
            // prevents that.
            const double theta = std::acos(clamp(p.y / norm(p), -1.0, 1.0));
            const double phi = std::atan2(p.z, p.x);
            // The amplitudes add up to 0.15, so the radius stays between 0.85 and 1.15, which the
            // ray generators below rely on. Both terms vanish at the poles, where phi has no
            // meaning, and the whole multiples of phi make the surface meet itself where phi jumps
            // from pi to -pi.
            const double r =
                1.0 +
                0.1 * std::sin(8.0 * theta) * std::sin(8.0 * phi) +
                0.05 * std::sin(23.0 * theta) * std::cos(19.0 * phi);
            mesh->push_vertex(Vector3f(normalize(p) * r));
        }

        mesh->reserve_triangles(sphere->get_triangle_count());
        for (std::size_t i = 0; i < sphere->get_triangle_count(); ++i)
        {
            const Triangle& t = sphere->get_triangle(i);
            // Keeps the vertex indices and the order of the triangles, and assigns them to slot 0,
            // the one pushed above.
            mesh->push_triangle(Triangle(t.m_v0, t.m_v1, t.m_v2, 0));
        }

        return mesh;
    }

    // The sphere in one assembly instanced once, and its acceleration structures.
    class SphereScene
      : public TestSceneBase
    {
      public:
        SphereScene(const Kernel kernel, const std::size_t rings, const std::size_t segments)
          : m_kernel(kernel)
          , m_embree_device(nullptr)
          , m_embree_scene(nullptr)
        {
            ParamArray params;
            // Three of the four kernels get "bvh" here. What sets the Embree ones apart is decided
            // in build().
            params.push("acceleration_structure").insert("algorithm", kernel == SBVH ? "sbvh" : "bvh");

            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", params);
            auto_release_ptr<MeshObject> sphere = make_displaced_sphere(rings, segments);
            // Kept for build_embree_scene(), which reads the mesh directly. The pointer is not an
            // owner: the next line hands the mesh over to the assembly, which lives as long as the
            // scene.
            m_sphere = sphere.get();
            assembly->objects().insert(auto_release_ptr<Object>(sphere.release()));
            assembly->object_instances().insert(scene_test::make_object_instance("sphere_inst", "sphere"));
            m_scene.assemblies().insert(assembly);
            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));

            m_context.reset(new TestSceneContext(*this));
            m_texture_store.reset(new TextureStore(m_scene));
        }

        ~SphereScene()
        {
            // The Embree scene goes before the device it was created on. Both are null unless
            // build() ran for EmbreeDirect.
            if (m_embree_scene != nullptr)
                rtcReleaseScene(m_embree_scene);
            if (m_embree_device != nullptr)
                rtcReleaseDevice(m_embree_device);

            // Torn down in the reverse order of creation, while the scene in the base class, from
            // which they were made, still exists.
            m_trace_context.reset();
            m_texture_store.reset();
            m_context.reset();
        }

        // Builds the kernel's structures, as rendering would before its first rays.
        void build()
        {
            // Leaves m_trace_context null, which is how ThreadTracer recognizes that it has to
            // call Embree itself.
            if (m_kernel == EmbreeDirect)
            {
                build_embree_scene();
                return;
            }

            // A new context on each call, so that a repeated build() starts from nothing instead
            // of updating existing trees. The choice of Embree is made before update(), which acts
            // on it.
            m_trace_context.reset(new TraceContext(m_scene));
            m_trace_context->set_use_embree(m_kernel == EmbreePath);
            m_trace_context->update();

            // Embree scenes are built on the first ray that reaches them.
            TextureCache texture_cache(*m_texture_store);
            const Intersector intersector(*m_trace_context, texture_cache);
            // Starts at z = 5 and runs down the z axis through the center of the sphere, so it is
            // certain to reach the geometry. This brings the deferred work into build() and out of
            // the first traced batch.
            intersector.trace_probe(ShadingRay(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0)));
        }

        Kernel                          m_kernel;
        MeshObject*                     m_sphere;
        std::unique_ptr<TestSceneContext> m_context;
        std::unique_ptr<TextureStore>   m_texture_store;
        std::unique_ptr<TraceContext>   m_trace_context;
        RTCDevice                       m_embree_device;
        RTCScene                        m_embree_scene;

      private:
        void build_embree_scene()
        {
            // On a repeated build the former scene is dropped but the device is kept, so the cost
            // of creating a device falls on the first build alone.
            if (m_embree_scene != nullptr)
                rtcReleaseScene(m_embree_scene);
            if (m_embree_device == nullptr)
                m_embree_device = rtcNewDevice(nullptr);

            m_embree_scene = rtcNewScene(m_embree_device);
            rtcSetSceneBuildQuality(m_embree_scene, RTC_BUILD_QUALITY_HIGH);

            RTCGeometry geometry = rtcNewGeometry(m_embree_device, RTC_GEOMETRY_TYPE_TRIANGLE);
            rtcSetGeometryBuildQuality(geometry, RTC_BUILD_QUALITY_HIGH);

            const std::size_t vertex_count = m_sphere->get_vertex_count();
            // Embree allocates and owns this buffer, and the geometry frees it. Vertices are
            // packed as three floats, 12 bytes apart.
            float* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertex_count));
            for (std::size_t i = 0; i < vertex_count; ++i)
            {
                const Vector3f& v = m_sphere->get_vertex(i);
                vertices[3 * i + 0] = v.x;
                vertices[3 * i + 1] = v.y;
                vertices[3 * i + 2] = v.z;
            }

            const std::size_t triangle_count = m_sphere->get_triangle_count();
            std::uint32_t* indices = static_cast<std::uint32_t*>(rtcSetNewGeometryBuffer(
                geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(std::uint32_t), triangle_count));
            // Triangles are written in mesh order, so the primitive index Embree reports is the
            // index of the triangle in the mesh.
            for (std::size_t i = 0; i < triangle_count; ++i)
            {
                const Triangle& t = m_sphere->get_triangle(i);
                indices[3 * i + 0] = t.m_v0;
                indices[3 * i + 1] = t.m_v1;
                indices[3 * i + 2] = t.m_v2;
            }

            // The geometry is committed once its buffers are filled. Attaching gives the scene its
            // own reference, so the local one can be released, and committing the scene is the
            // step that builds the structure.
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(m_embree_scene, geometry);
            rtcReleaseGeometry(geometry);
            rtcCommitScene(m_embree_scene);
        }
    };

    // About a million triangles.
    const std::size_t Rings = 700;
    // Each quad makes two triangles: 2 * 700 * 715 = 1,001,000.
    const std::size_t Segments = 715;

    // The scene of one kernel at a time, built on first use: the cases of a kernel follow
    // one another.
    SphereScene& get_scene(const Kernel kernel)
    {
        // The logger first, so that it outlives the scene, whose destruction writes to it.
        global_logger();
        static std::unique_ptr<SphereScene> scene;

        // A reference returned earlier is valid until another kernel is asked for, since that call
        // destroys the scene behind it. Nothing here guards the replacement against concurrent
        // calls; the fixtures call this function from their constructors, not from worker threads.
        if (!scene || scene->m_kernel != kernel)
        {
            // Emptied first on purpose: the next line alone would construct the new scene while
            // the old one still held its memory.
            scene.reset();
            scene.reset(new SphereScene(kernel, Rings, Segments));
            scene->build();
        }

        return *scene;
    }

    // The rays of one run.
    const std::size_t RayCount = 16384;

    // A ray as the tracers receive it: a renderer makes its shading ray right before
    // tracing it, so the benchmark keeps only what every kernel reads and makes the
    // shading ray on the stack.
    struct BenchmarkRay
    {
        Ray3d                   m_ray;
        VisibilityFlags::Type   m_flags;

        // The defaults describe a camera ray without an end; shadow rays pass their own range and
        // flags.
        BenchmarkRay(
            const Vector3d&             org,
            const Vector3d&             dir,
            const double                tmin = 0.0,
            const double                tmax = std::numeric_limits<double>::max(),
            const VisibilityFlags::Type flags = VisibilityFlags::CameraRay)
          : m_ray(org, dir, tmin, tmax)
          , m_flags(flags)
        {
        }

        ShadingRay make_shading_ray() const
        {
            return ShadingRay(m_ray.m_org, m_ray.m_dir, m_ray.m_tmin, m_ray.m_tmax, ShadingRay::Time(), m_flags);
        }
    };

    // A 128 x 128 grid of camera rays, row after row, from z = 4 towards the sphere.
    std::vector<BenchmarkRay> make_coherent_rays()
    {
        std::vector<BenchmarkRay> rays;
        for (std::size_t y = 0; y < 128; ++y)
        {
            for (std::size_t x = 0; x < 128; ++x)
            {
                // Targets are the centers of 128 x 128 cells on the plane z = 0, from -1.2 + 2.4 *
                // 0.5 / 128 = -1.190625 to +1.190625. The square is wider than the sphere at its
                // corners, so some rays miss. The grid makes 128 * 128 = 16384 rays and has to
                // stay in step with RayCount.
                const Vector3d target(
                    -1.2 + 2.4 * (static_cast<double>(x) + 0.5) / 128.0,
                    -1.2 + 2.4 * (static_cast<double>(y) + 0.5) / 128.0,
                    0.0);
                const Vector3d org(0.0, 0.0, 4.0);
                rays.emplace_back(org, normalize(target - org));
            }
        }
        return rays;
    }

    // Draws points in the cube around the unit ball until one falls inside, then scales it. The
    // ball fills pi / 6 of the cube, about 52%, so on average a little less than two draws are
    // needed. The test comes before the scaling and does not depend on the radius.
    Vector3d sample_ball(Xoroshiro128plus& rng, const double radius)
    {
        while (true)
        {
            const Vector3d p(rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0));
            if (square_norm(p) <= 1.0)
                return radius * p;
        }
    }

    // From random points inside the sphere, in random directions.
    std::vector<BenchmarkRay> make_incoherent_rays()
    {
        Xoroshiro128plus rng;
        std::vector<BenchmarkRay> rays;
        // Origins stay within 0.8 of the center, below the smallest radius of the surface, 0.85,
        // so the rays start inside. Directions are normalized points of the unit ball, which makes
        // them uniform over the sphere.
        for (std::size_t i = 0; i < RayCount; ++i)
            rays.emplace_back(sample_ball(rng, 0.8), normalize(sample_ball(rng, 1.0)));
        return rays;
    }

    // Segments from random points just outside the sphere to a light: blocked on the
    // far side, clear on the near one.
    std::vector<BenchmarkRay> make_shadow_rays()
    {
        Xoroshiro128plus rng;
        const Vector3d light(3.0, 4.0, 5.0);
        std::vector<BenchmarkRay> rays;
        for (std::size_t i = 0; i < RayCount; ++i)
        {
            // A distance of 1.2 is beyond the largest radius of the surface, 1.15, so no segment
            // starts inside the sphere.
            const Vector3d p = 1.2 * normalize(sample_ball(rng, 1.0));
            // The direction is deliberately not normalized: it spans the whole way to the light,
            // so that t = 1 is the light itself and the range from 0 to 1 covers the segment and
            // nothing behind the light.
            rays.emplace_back(p, light - p, 0.0, 1.0, VisibilityFlags::ShadowRay);
        }
        return rays;
    }

    const std::vector<BenchmarkRay>& get_rays(const int kind)
    {
        // The first call makes all three sets, whichever one is asked for. The language guarantees
        // that local statics are initialized once even when several workers get here together, and
        // the vectors are constant afterwards, so threads can share them.
        static const std::vector<BenchmarkRay> coherent = make_coherent_rays();
        static const std::vector<BenchmarkRay> incoherent = make_incoherent_rays();
        static const std::vector<BenchmarkRay> shadow = make_shadow_rays();
        // The numbers are those of the enumeration Rays; a value other than 0 or 1 selects the
        // shadow rays.
        return kind == 0 ? coherent : kind == 1 ? incoherent : shadow;
    }

    // What a ray met: for a closest hit the primitive and the distance, for an any hit
    // only whether it was blocked.
    struct Hit
    {
        bool            m_hit;
        std::size_t     m_primitive_index;
        double          m_distance;
    };

    // What one thread needs to trace.
    class ThreadTracer
    {
      public:
        explicit ThreadTracer(const SphereScene& scene)
          : m_scene(scene)
          , m_texture_cache(*scene.m_texture_store)
        {
            // The scene must be built by now and must outlive the tracer. Building it again would
            // replace the trace context this intersector refers to. Without a trace context the
            // intersector stays empty, and trace() calls Embree directly.
            if (scene.m_trace_context)
                m_intersector.reset(new Intersector(*scene.m_trace_context, m_texture_cache));
        }

        // The number of rays that hit; closest hits or any hits. The hits are written
        // when asked for.
        std::size_t trace(const std::vector<BenchmarkRay>& rays, const bool probe, Hit* hits_out = nullptr)
        {
            std::size_t hits = 0;

            if (m_intersector)
            {
                for (std::size_t i = 0; i < rays.size(); ++i)
                {
                    // On this path a miss, or an any hit, leaves the index and distance at 0, so
                    // two tracers that agree produce equal records and check_same_hits() can
                    // compare the fields without special cases.
                    Hit hit{ false, 0, 0.0 };

                    const ShadingRay ray = rays[i].make_shading_ray();

                    if (probe)
                        hit.m_hit = m_intersector->trace_probe(ray);
                    else
                    {
                        // The shading point is reused from ray to ray to avoid constructing it
                        // each time, so the previous hit has to be cleared before tracing.
                        m_shading_point.clear();
                        hit.m_hit = m_intersector->trace(ray, m_shading_point);
                        if (hit.m_hit)
                        {
                            hit.m_primitive_index = m_shading_point.get_primitive_index();
                            hit.m_distance = m_shading_point.get_distance();
                        }
                    }

                    hits += hit.m_hit ? 1 : 0;
                    if (hits_out != nullptr)
                        hits_out[i] = hit;
                }
            }
            else
            {
                RTCIntersectContext context;
                rtcInitIntersectContext(&context);

                for (std::size_t i = 0; i < rays.size(); ++i)
                {
                    RTCRayHit ray_hit;
                    RTCRay& ray = ray_hit.ray;
                    ray.org_x = static_cast<float>(rays[i].m_ray.m_org.x);
                    ray.org_y = static_cast<float>(rays[i].m_ray.m_org.y);
                    ray.org_z = static_cast<float>(rays[i].m_ray.m_org.z);
                    ray.dir_x = static_cast<float>(rays[i].m_ray.m_dir.x);
                    ray.dir_y = static_cast<float>(rays[i].m_ray.m_dir.y);
                    ray.dir_z = static_cast<float>(rays[i].m_ray.m_dir.z);
                    ray.tnear = static_cast<float>(rays[i].m_ray.m_tmin);
                    ray.tfar = static_cast<float>(rays[i].m_ray.m_tmax);
                    ray.time = 0.0f;
                    // With every bit set, the ray is not excluded by a geometry mask.
                    ray.mask = ~0u;
                    ray.id = 0;
                    ray.flags = 0;

                    Hit hit{ false, 0, 0.0 };

                    if (probe)
                    {
                        rtcOccluded1(m_scene.m_embree_scene, &context, &ray);
                        // rtcOccluded1() reports a hit by setting tfar to minus infinity and
                        // leaves it alone otherwise. The ranges used here end at positive values,
                        // so the sign tells the two apart.
                        hit.m_hit = ray.tfar < 0.0f;
                    }
                    else
                    {
                        // Has to be set for each ray, because rtcIntersect1() writes the geometry
                        // ID only when it finds a hit; the test after the call relies on that.
                        ray_hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                        ray_hit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
                        rtcIntersect1(m_scene.m_embree_scene, &context, &ray_hit);
                        hit.m_hit = ray_hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
                        hit.m_primitive_index = ray_hit.hit.primID;
                        // On a hit Embree shortens tfar to the hit, in units of the length of the
                        // direction. The closest-hit rays have unit directions, so this is a
                        // distance.
                        hit.m_distance = ray.tfar;
                    }

                    hits += hit.m_hit ? 1 : 0;
                    if (hits_out != nullptr)
                        hits_out[i] = hit;
                }
            }

            return hits;
        }

      private:
        const SphereScene&              m_scene;
        // Declared before the intersector that is built on it, so that it is also destroyed after
        // it.
        TextureCache                    m_texture_cache;
        std::unique_ptr<Intersector>    m_intersector;
        ShadingPoint                    m_shading_point;
    };

    // One thread traces RayCount rays per run.
    template <Kernel K, int Rays, bool Probe>
    struct SingleThreadFixture
    {
        ThreadTracer    m_tracer;
        std::size_t     m_hits;

        // The scene is fetched, and built if needed, here rather than in trace(), which keeps the
        // build out of the body of the case.
        SingleThreadFixture()
          : m_tracer(get_scene(K))
          , m_hits(0)
        {
        }

        void trace()
        {
            m_hits += m_tracer.trace(get_rays(Rays), Probe);
        }
    };

    // Every core traces RayCount rays per run, each worker on its own tracer.
    template <Kernel K, int Rays, bool Probe>
    struct AllCoresFixture
      : public IJob
    {
        // Has to remain the first member: the counters and the job manager are initialized from
        // it.
        const std::size_t                           m_thread_count = System::get_logical_cpu_core_count();
        std::vector<std::unique_ptr<ThreadTracer>>  m_tracers;
        // One counter per worker, so that the additions need no lock.
        std::vector<std::size_t>                    m_hits;
        JobQueue                                    m_job_queue;
        // As the last member it is destroyed first, before the queue, the counters and the tracers
        // that its workers use.
        JobManager                                  m_job_manager;

        AllCoresFixture()
          : m_hits(m_thread_count, 0)
          , m_job_manager(global_logger(), m_job_queue, m_thread_count, JobManager::KeepWaitingOnEmptyQueue)
        {
            // Tracers are created before the workers start, as execute() indexes them without
            // checking. The first get_scene() call may build the scene; the others return the same
            // one.
            for (std::size_t i = 0; i < m_thread_count; ++i)
                m_tracers.emplace_back(new ThreadTracer(get_scene(K)));

            // Workers are started once and wait on the empty queue between runs, so that creating
            // threads is not part of a run.
            m_job_manager.start();
        }

        void execute(const std::size_t thread_index) override
        {
            // Indexed by worker, not by job: a quick worker may take two of the jobs, and it still
            // uses its own tracer and counter.
            m_hits[thread_index] += m_tracers[thread_index]->trace(get_rays(Rays), Probe);
        }

        // This fixture, as a job once per thread.
        void trace()
        {
            // The same object is queued once per thread, so the queue must not take ownership of
            // it. With 8 threads a run traces 8 * 16384 = 131,072 rays, however the workers share
            // the jobs.
            const std::vector<IJob*> jobs(m_thread_count, this);
            m_job_queue.schedule_batch(jobs.data(), jobs.size(), false);
            // A run ends with the slowest job, so its time includes any imbalance between the
            // workers.
            m_job_queue.wait_until_completion();
        }
    };

    // These values serve both as template arguments of the fixtures and as the kinds of
    // get_rays(), so the two have to agree.
    enum Rays { Coherent = 0, Incoherent = 1, Shadow = 2 };

// Defines six cases for one kernel: three kinds of rays, each on one thread and on all cores.
// Camera and incoherent rays ask for the closest hit, shadow rays for any hit.
#define LANTERROW_RAY_CASES(KernelName, K)                                                                              \
    BENCHMARK_CASE_F(KernelName##_ClosestHit_CoherentRays_16384Rays_SingleThread, SingleThreadFixture<K, Coherent, false>)    { trace(); } \
    BENCHMARK_CASE_F(KernelName##_ClosestHit_IncoherentRays_16384Rays_SingleThread, SingleThreadFixture<K, Incoherent, false>) { trace(); } \
    BENCHMARK_CASE_F(KernelName##_AnyHit_ShadowRays_16384Rays_SingleThread, SingleThreadFixture<K, Shadow, true>)              { trace(); } \
    BENCHMARK_CASE_F(KernelName##_ClosestHit_CoherentRays_16384RaysPerThread_AllCores, AllCoresFixture<K, Coherent, false>)    { trace(); } \
    BENCHMARK_CASE_F(KernelName##_ClosestHit_IncoherentRays_16384RaysPerThread_AllCores, AllCoresFixture<K, Incoherent, false>) { trace(); } \
    BENCHMARK_CASE_F(KernelName##_AnyHit_ShadowRays_16384RaysPerThread_AllCores, AllCoresFixture<K, Shadow, true>)              { trace(); }

    // Keeping the cases of a kernel together matters: get_scene() holds one scene, and mixing
    // kernels would rebuild a million triangles at each change.
    LANTERROW_RAY_CASES(BVH, BVH)
    LANTERROW_RAY_CASES(SBVH, SBVH)
    LANTERROW_RAY_CASES(EmbreePath, EmbreePath)
    LANTERROW_RAY_CASES(EmbreeDirect, EmbreeDirect)

#undef LANTERROW_RAY_CASES

    //
    // The built-in BVH, the Embree path and Embree directly, side by side on the same
    // mesh and the same rays, on one thread: interleaved rounds, the fastest round of
    // each kernel giving its rays per second, printed as a table with the ratios. The
    // fixture fails when the built-in BVH and the Embree path disagree on a ray: a hit
    // on one side only, another primitive, or distances apart by more than float
    // rounding.
    //

    class SideBySideFixture
    {
      public:
        SideBySideFixture()
          : m_log_target(create_console_log_target(stdout))
        {
            m_logger.set_all_formats("{message}");
            m_logger.add_target(m_log_target);

            // The logger first, so that it outlives the scenes, whose destruction writes to it.
            global_logger();

            const Kernel kernels[KernelCount] = { BVH, EmbreePath, EmbreeDirect };
            for (std::size_t k = 0; k < KernelCount; ++k)
            {
                // All three scenes are held at once, unlike in get_scene(), because the rounds
                // switch from kernel to kernel.
                m_scenes[k].reset(new SphereScene(kernels[k], Rings, Segments));
                m_scenes[k]->build();
                m_tracers[k].reset(new ThreadTracer(*m_scenes[k]));
            }

            LOG_INFO(m_logger, "rays per second on one thread, %s rays of each kind, best of %s rounds:",
                pretty_uint(RayCount).c_str(), pretty_uint(Rounds).c_str());
            LOG_INFO(m_logger, "  %-24s %14s %14s %14s %12s %12s",
                "rays", "built-in bvh", "embree path", "embree direct", "bvh/path", "path/direct");

            // In the order of the kinds of get_rays(), as the loop uses one index for both.
            const char* names[3] = { "camera (closest hit)", "incoherent (closest hit)", "shadow (any hit)" };
            for (int kind = 0; kind < 3; ++kind)
                measure(names[kind], get_rays(kind), kind == Shadow);
        }

        ~SideBySideFixture()
        {
            m_logger.remove_target(m_log_target);
            m_log_target->release();
        }

        // The body of the case is a token pass of the camera rays over the three kernels; the
        // table has been printed by the constructor before it runs.
        void trace()
        {
            for (std::size_t k = 0; k < KernelCount; ++k)
                m_tracers[k]->trace(get_rays(Coherent), false);
        }

      private:
        static const std::size_t KernelCount = 3;
        static const std::size_t Rounds = 41;

        Logger                          m_logger;
        ILogTarget*                     m_log_target;
        std::unique_ptr<SphereScene>    m_scenes[KernelCount];
        // Declared after the scenes, so the tracers are destroyed before the scenes they refer to.
        std::unique_ptr<ThreadTracer>   m_tracers[KernelCount];

        void measure(const char* name, const std::vector<BenchmarkRay>& rays, const bool probe)
        {
            std::vector<Hit> hits[KernelCount];
            double best_seconds[KernelCount];

            for (std::size_t k = 0; k < KernelCount; ++k)
            {
                hits[k].resize(rays.size());
                // An untimed pass that records the hits and also brings the structures and rays
                // into the caches before the rounds.
                m_tracers[k]->trace(rays, probe, hits[k].data());
                best_seconds[k] = std::numeric_limits<double>::max();
            }

            // Positions 0 and 1 are the built-in BVH and the Embree path, following the array in
            // the constructor. The check comes before the rounds, so a disagreement ends the
            // benchmark without printing a speed for these rays.
            check_same_hits(name, rays, hits[0], hits[1]);

            for (std::size_t round = 0; round < Rounds; ++round)
            {
                // With the kernels in the inner loop, a disturbance that lasts a few rounds slows
                // all of them, and the minimum over the rounds then leaves it out.
                for (std::size_t k = 0; k < KernelCount; ++k)
                {
                    Stopwatch<DefaultWallclockTimer> stopwatch(0);
                    stopwatch.start();
                    m_tracers[k]->trace(rays, probe);
                    stopwatch.measure();
                    best_seconds[k] = std::min(best_seconds[k], stopwatch.get_seconds());
                }
            }

            double rays_per_second[KernelCount];
            // For example, 16384 rays in a best round of 4 ms make 4,096,000 rays per second.
            for (std::size_t k = 0; k < KernelCount; ++k)
                rays_per_second[k] = static_cast<double>(rays.size()) / best_seconds[k];

            LOG_INFO(m_logger, "  %-24s %14s %14s %14s %12s %12s",
                name,
                pretty_uint(static_cast<std::uint64_t>(rays_per_second[0])).c_str(),
                pretty_uint(static_cast<std::uint64_t>(rays_per_second[1])).c_str(),
                pretty_uint(static_cast<std::uint64_t>(rays_per_second[2])).c_str(),
                ratio(rays_per_second[0], rays_per_second[1]).c_str(),
                ratio(rays_per_second[1], rays_per_second[2]).c_str());
        }

        static void check_same_hits(
            const char*                 name,
            const std::vector<BenchmarkRay>& rays,
            const std::vector<Hit>&     bvh_hits,
            const std::vector<Hit>&     embree_hits)
        {
            for (std::size_t i = 0; i < rays.size(); ++i)
            {
                // For shadow rays the index and distance are 0 on both sides, so the comparison
                // comes down to whether the ray was blocked.
                const Hit& a = bvh_hits[i];
                const Hit& b = embree_hits[i];

                // Embree works on the ray in single precision.
                const bool same =
                    a.m_hit == b.m_hit &&
                    a.m_primitive_index == b.m_primitive_index &&
                    feq(a.m_distance, b.m_distance, 1.0e-5);

                if (!same)
                {
                    throw Exception((
                        std::string(name) + " ray " + to_string(i) +
                        ": the built-in bvh finds " + describe(a) + ", the embree path " + describe(b)).c_str());
                }
            }
        }

        static std::string describe(const Hit& hit)
        {
            return hit.m_hit
                ? "primitive " + to_string(hit.m_primitive_index) + " at " + to_string(hit.m_distance)
                : std::string("no hit");
        }

        static std::string ratio(const double lhs, const double rhs)
        {
            // Above 100% the first kernel is the faster one: 6 million against 8 million rays per
            // second gives 75.0%.
            return pretty_scalar(100.0 * lhs / rhs, 1) + "%";
        }
    };

    BENCHMARK_CASE_F(SideBySide_BVH_EmbreePath_EmbreeDirect_SameHits_16384RaysOfEachKind, SideBySideFixture) { trace(); }

    // The resident and peak resident set sizes of the process, in bytes.
    struct ResidentMemory
    {
        std::uint64_t   m_current;
        std::uint64_t   m_peak;
    };

    ResidentMemory read_resident_memory()
    {
        return ResidentMemory{
            System::get_process_resident_memory_size(),
            System::get_peak_process_resident_memory_size() };
    }

    //
    // The builds of the million triangles of the ray benchmarks by the built-in BVH and
    // by the Embree path, from scene to the first ray: the median, fastest and slowest
    // of three builds on the logical cores, the memory that a build adds to the process
    // at its peak and once done, and the bytes of the structures themselves.
    //

    class BuildSideBySideFixture
    {
      public:
        BuildSideBySideFixture()
          : m_log_target(create_console_log_target(stdout))
        {
            m_logger.set_all_formats("{message}");
            m_logger.add_target(m_log_target);
            global_logger();

            LOG_INFO(m_logger, "builds of %s triangles, %s of each, seconds as median [fastest-slowest]:",
                pretty_uint(2 * Rings * Segments).c_str(), pretty_uint(Builds).c_str());
            LOG_INFO(m_logger, "  %-28s %24s %14s %14s %14s",
                "kernel", "build seconds", "peak added", "kept", "structure");

            measure("built-in bvh", BVH);
            measure("embree path", EmbreePath);
        }

        ~BuildSideBySideFixture()
        {
            m_logger.remove_target(m_log_target);
            m_log_target->release();
        }

        void trace()
        {
        }

      private:
        // An odd count, so that the element at Builds / 2, index 1 of 3, is the true median of the
        // sorted times.
        static const std::size_t Builds = 3;

        Logger          m_logger;
        ILogTarget*     m_log_target;

        void measure(const char* name, const Kernel kernel)
        {
            // The mesh is created here, before the first memory reading, so the figures below
            // leave it out.
            SphereScene scene(kernel, Rings, Segments);

            std::vector<double> seconds;
            ResidentMemory before{ 0, 0 }, after{ 0, 0 };

            for (std::size_t i = 0; i < Builds; ++i)
            {
                // Frees the previous structures before the stopwatch starts, so that their
                // destruction is not counted as build time.
                scene.m_trace_context.reset();

                if (i == 0)
                {
                    // Memory is read around the first build only: a later one can reuse pages that
                    // the allocator kept from its predecessor and would seem to need less. The
                    // peak is reset after the starting size is read, so that it belongs to this
                    // build and not to something earlier in the process.
                    before = read_resident_memory();
                    System::reset_peak_process_resident_memory_size();
                }

                Stopwatch<DefaultWallclockTimer> stopwatch(0);
                stopwatch.start();
                scene.build();
                stopwatch.measure();
                seconds.push_back(stopwatch.get_seconds());

                if (i == 0)
                    after = read_resident_memory();
            }

            // Times of 2.1, 1.9 and 2.4 s become 1.9, 2.1, 2.4 and are printed as 2.100
            // [1.900-2.400].
            std::sort(seconds.begin(), seconds.end());

            std::size_t structure_size = 0;
            // The context of the last build is still alive and its trees can be measured. Items
            // without a triangle tree are skipped; the sum is printed for the built-in BVH and
            // replaced by "n/a" for the Embree path.
            for (const AssemblyTree::Item& item : scene.m_trace_context->get_assembly_tree().get_items())
            {
                if (item.m_triangle_tree != nullptr)
                    structure_size += item.m_triangle_tree->get_memory_size();
            }

            // Both memory columns are differences from the size before the build: with 500 MB
            // before, a peak of 900 MB and 700 MB after, 400 MB are added at the peak and 200 MB
            // are kept.
            LOG_INFO(m_logger, "  %-28s %24s %14s %14s %14s",
                name,
                (pretty_scalar(seconds[Builds / 2], 3) + " [" + pretty_scalar(seconds.front(), 3) + "-" +
                    pretty_scalar(seconds.back(), 3) + "]").c_str(),
                pretty_size(after.m_peak - before.m_current).c_str(),
                pretty_size(after.m_current - before.m_current).c_str(),
                kernel == BVH ? pretty_size(structure_size).c_str() : "n/a");
        }
    };

    BENCHMARK_CASE_F(BuildSideBySide_BVH_EmbreePath_1000000Triangles, BuildSideBySideFixture) { trace(); }

    // Builds of a sphere of 4,096 triangles, from scene to the first ray; builds of the
    // million triangles would make the framework's hundred runs last too long.
    template <Kernel K>
    struct BuildFixture
    {
        SphereScene m_scene;

        // 32 rings of 64 quads with two triangles each make 4,096. The constructor creates the
        // mesh but builds nothing, so the cases time build() on a scene that is ready.
        BuildFixture()
          : m_scene(K, 32, 64)
        {
        }
    };

    BENCHMARK_CASE_F(BVH_Build_4096Triangles, BuildFixture<BVH>)                    { m_scene.build(); }
    BENCHMARK_CASE_F(SBVH_Build_4096Triangles, BuildFixture<SBVH>)                  { m_scene.build(); }
    BENCHMARK_CASE_F(EmbreePath_Build_4096Triangles, BuildFixture<EmbreePath>)      { m_scene.build(); }
    // The device created by the first run is kept, so later runs time the Embree scene alone,
    // including the copying of the vertices and indices.
    BENCHMARK_CASE_F(EmbreeDirect_Build_4096Triangles, BuildFixture<EmbreeDirect>)  { m_scene.build(); }
}
