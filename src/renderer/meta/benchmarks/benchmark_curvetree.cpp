/*
 * Measures ray tracing against a curve tree of 100,000 hairs: closest hits for camera rays and any
 * hits for shadow rays, on one thread and on all cores. The scene and both ray sets are local
 * statics, built on first use and shared by the fixtures. ThreadTracer holds what one thread
 * changes while tracing; AllCoresTracer keeps one for each worker and feeds the workers through a
 * job queue. SummaryFixture also times tree builds and prints the rates from its constructor,
 * before its case traces anything.
 */
#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/curvetree.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectreader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/aabb.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/job/ijob.h"
#include "foundation/utility/job/jobmanager.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/log.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Kernel_Intersection_CurveTree)
{
    const std::size_t HairCount = 100000;
    // Rays of one call: few enough that the framework's hundred-odd calls of a case stay
    // within a minute.
    const std::size_t GridSize = 64;
    // 64 * 64 = 4,096, the figure in the case names. Camera and shadow rays both come in this
    // number.
    const std::size_t RayCount = GridSize * GridSize;

    // A furryball of the default hairs, about 1.1 in radius, in one assembly instanced
    // once, begun for rendering.
    class FurryballScene
      : public TestSceneBase
    {
      public:
        // The order matters: the scene is filled first, then m_context begins it, and the trace
        // context is created and updated last, because its acceleration structures are built from
        // the assemblies and instances present by then.
        FurryballScene()
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            // Taken before the insertion into the scene empties the auto_release_ptr;
            // build_curve_tree() needs it later.
            m_assembly = assembly.get();

            // release() moves the object out of the reader's pointer into one of the base type
            // that the container takes.
            assembly->objects().insert(
                auto_release_ptr<Object>(
                    CurveObjectReader::read(
                        SearchPaths(),
                        "furryball",
                        ParamArray().insert("filepath", "builtin:furryball").insert("curves", HairCount)).release()));
            // The second argument has to match the object's name above, as the instance finds its
            // object by name.
            assembly->object_instances().insert(scene_test::make_object_instance("furryball_inst", "furryball"));

            m_scene.assemblies().insert(assembly);
            m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));

            m_context.reset(new TestSceneContext(*this));
            m_texture_store.reset(new TextureStore(m_scene));
            m_trace_context.reset(new TraceContext(m_scene));
            m_trace_context->update();
        }

        // The trace context and the texture store were made on the begun scene, so they go before
        // m_context. The scene itself belongs to the base class and outlives all three.
        ~FurryballScene()
        {
            m_trace_context.reset();
            m_texture_store.reset();
            m_context.reset();
        }

        // A new curve tree of the ball.
        std::unique_ptr<CurveTree> build_curve_tree() const
        {
            // Builds a separate tree straight from the assembly, so timing a build leaves the tree
            // used by the tracers alone.
            return CurveTreeFactory(CurveTree::Arguments(m_scene, 0, AABB3f::invalid(), *m_assembly)).create();
        }

        // Not owned: the scene holds the assembly.
        Assembly*                           m_assembly;
        std::unique_ptr<TestSceneContext>   m_context;
        std::unique_ptr<TextureStore>       m_texture_store;
        std::unique_ptr<TraceContext>       m_trace_context;
    };

    // Built once: the build logs, and takes a while.
    FurryballScene& get_scene()
    {
        // The logger first, so that it outlives the scene, whose destruction writes to it.
        global_logger();
        static FurryballScene scene;
        return scene;
    }

    // Camera rays from (0, 0, 3) through a grid over the ball, and shadow rays from
    // random points among the hairs to a light.
    std::vector<ShadingRay> make_rays(const bool shadow)
    {
        std::vector<ShadingRay> rays;
        rays.reserve(RayCount);

        if (shadow)
        {
            Xoroshiro128plus rng;
            const Vector3d light(3.0, 4.0, 5.0);
            while (rays.size() < RayCount)
            {
                const Vector3d p(rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0), rand_double1(rng, -1.0, 1.0));
                // Points of the cube outside the unit ball are thrown away, about 48% of them,
                // which makes the directions uniform over the sphere; otherwise they would crowd
                // towards the cube's corners. The loop counts stored rays, so rejected points do
                // not lower the total.
                if (square_norm(p) > 1.0)
                    continue;
                // Moves the point to radius 1.05, just inside the ball's outer radius of about
                // 1.1, so that the ray starts among the hairs.
                const Vector3d org = 1.05 * normalize(p);
                // The direction is deliberately left unnormalized: the light then lies at exactly
                // t = 1, and the range from 0 to 1 ignores whatever is behind it. From (0, 0,
                // 1.05) the direction is (3, 4, 3.95), and t = 1 gives (3, 4, 5).
                rays.emplace_back(org, light - org, 0.0, 1.0, ShadingRay::Time(), VisibilityFlags::ShadowRay);
            }
        }
        else
        {
            const double n = static_cast<double>(GridSize);
            for (std::size_t y = 0; y < GridSize; ++y)
            {
                for (std::size_t x = 0; x < GridSize; ++x)
                {
                    // Aims at the cell centres of a square from -1.2 to 1.2 in the plane z = 0,
                    // slightly wider than the ball. Column 0 is at -1.2 + 2.4 * 0.5 / 64 =
                    // -1.18125 and column 63 at 1.18125.
                    const Vector3d target(
                        -1.2 + 2.4 * (static_cast<double>(x) + 0.5) / n,
                        -1.2 + 2.4 * (static_cast<double>(y) + 0.5) / n,
                        0.0);
                    const Vector3d org(0.0, 0.0, 3.0);
                    rays.emplace_back(org, normalize(target - org), 0.0, std::numeric_limits<double>::max(), ShadingRay::Time(), VisibilityFlags::CameraRay);
                }
            }
        }

        return rays;
    }

    // The first call builds both sets, whichever one is asked for. Workers may get here at the
    // same time: initialization of a local static runs once, and the other threads wait for it.
    const std::vector<ShadingRay>& get_rays(const bool shadow)
    {
        static const std::vector<ShadingRay> camera = make_rays(false);
        static const std::vector<ShadingRay> shadows = make_rays(true);
        return shadow ? shadows : camera;
    }

    // The intersector of one thread; returns the number of rays that hit.
    class ThreadTracer
    {
      public:
        explicit ThreadTracer(const FurryballScene& scene)
          : m_texture_cache(*scene.m_texture_store)
          , m_intersector(*scene.m_trace_context, m_texture_cache)
        {
        }

        // With probe set, asks only whether something is hit; otherwise finds the closest hit and
        // fills m_shading_point. Both change the tracer's own state, so two threads must not share
        // a tracer.
        std::size_t trace(const std::vector<ShadingRay>& rays, const bool probe)
        {
            std::size_t hits = 0;

            for (const ShadingRay& ray : rays)
            {
                if (probe)
                    hits += m_intersector.trace_probe(ray) ? 1 : 0;
                else
                {
                    // The same shading point serves all the rays, so the previous hit has to be
                    // cleared before the next one is written.
                    m_shading_point.clear();
                    hits += m_intersector.trace(ray, m_shading_point) ? 1 : 0;
                }
            }

            return hits;
        }

      private:
        // Must be declared before m_intersector, which is constructed with it.
        TextureCache    m_texture_cache;
        Intersector     m_intersector;
        ShadingPoint    m_shading_point;
    };

    // Every core traces the rays once per call, each worker on its own tracer.
    class AllCoresTracer
      : public IJob
    {
      public:
        // The thread count is the first member and therefore set before the job manager reads it.
        // The workers are started last, once each has its tracer. They keep waiting on an empty
        // queue, so calls do not pay for starting threads.
        explicit AllCoresTracer(const FurryballScene& scene)
          : m_thread_count(System::get_logical_cpu_core_count())
          , m_job_manager(global_logger(), m_job_queue, m_thread_count, JobManager::KeepWaitingOnEmptyQueue)
        {
            for (std::size_t i = 0; i < m_thread_count; ++i)
                m_tracers.emplace_back(new ThreadTracer(scene));

            m_job_manager.start();
        }

        std::size_t get_thread_count() const
        {
            return m_thread_count;
        }

        // The tracer is chosen by the worker that runs the job, not by the job. A worker that
        // picks up two jobs of a batch uses its tracer twice in a row, never at the same time as
        // another worker.
        void execute(const std::size_t thread_index) override
        {
            m_tracers[thread_index]->trace(get_rays(m_probe), m_probe);
        }

        void trace(const bool probe)
        {
            // Set before the jobs are scheduled and left alone until they have completed, so the
            // workers can read it without a lock.
            m_probe = probe;
            // The same object is queued once per thread, so the work grows with the machine: 8
            // threads trace 8 * 4,096 = 32,768 rays in a call.
            const std::vector<IJob*> jobs(m_thread_count, this);
            // The last argument leaves ownership here: the jobs are all this one object, which the
            // queue must not delete.
            m_job_queue.schedule_batch(jobs.data(), jobs.size(), false);
            m_job_queue.wait_until_completion();
        }

      private:
        const std::size_t                           m_thread_count;
        std::vector<std::unique_ptr<ThreadTracer>>  m_tracers;
        bool                                        m_probe = false;
        JobQueue                                    m_job_queue;
        // Declared last and so destroyed first: the workers are gone before the queue and the
        // tracers they use.
        JobManager                                  m_job_manager;
    };

    // The kind of ray is a template parameter because a case takes its fixture as a type. Creating
    // m_tracer builds the scene if need be, which keeps that cost out of trace().
    template <bool Probe>
    struct SingleThreadFixture
    {
        ThreadTracer m_tracer{get_scene()};

        void trace()
        {
            m_tracer.trace(get_rays(Probe), Probe);
        }
    };

    // A call gives every thread a full set of rays. With perfect scaling it would take as long as
    // the single-thread case, so rays per second are the calls per second times 4,096 times the
    // thread count.
    template <bool Probe>
    struct AllCoresFixture
    {
        AllCoresTracer m_tracer{get_scene()};

        void trace()
        {
            m_tracer.trace(Probe);
        }
    };

    BENCHMARK_CASE_F(Furryball100000Hairs_ClosestHit_CameraRays_4096Rays_SingleThread, SingleThreadFixture<false>)  { trace(); }
    BENCHMARK_CASE_F(Furryball100000Hairs_AnyHit_ShadowRays_4096Rays_SingleThread, SingleThreadFixture<true>)       { trace(); }
    BENCHMARK_CASE_F(Furryball100000Hairs_ClosestHit_CameraRays_4096RaysPerThread_AllCores, AllCoresFixture<false>) { trace(); }
    BENCHMARK_CASE_F(Furryball100000Hairs_AnyHit_ShadowRays_4096RaysPerThread_AllCores, AllCoresFixture<true>)      { trace(); }

    //
    // The figures of the furryball at a glance, printed once: the curve tree's build
    // time (the best of a few builds) and the rays per second of each kind of ray on one
    // thread and on all cores (the best of a few rounds). Each call then traces the
    // camera rays on one thread.
    //

    class SummaryFixture
    {
      public:
        SummaryFixture()
          : m_log_target(create_console_log_target(stdout))
          , m_tracer(get_scene())
        {
            m_logger.set_all_formats("{message}");
            m_logger.add_target(m_log_target);

            // Starts at the largest double so that the first build replaces it. The shortest time
            // is kept because other load on the machine can only make a build slower.
            double build_seconds = std::numeric_limits<double>::max();
            for (std::size_t i = 0; i < 3; ++i)
            {
                Stopwatch<DefaultWallclockTimer> stopwatch(0);
                stopwatch.start();
                // The tree lives until the end of the pass, after measure(), so freeing it is not
                // part of the build time.
                const std::unique_ptr<CurveTree> tree = get_scene().build_curve_tree();
                stopwatch.measure();
                build_seconds = std::min(build_seconds, stopwatch.get_seconds());
            }

            LOG_INFO(m_logger, "curve tree of a furryball of %s hairs: built in %s.",
                pretty_uint(HairCount).c_str(), pretty_time(build_seconds, 1).c_str());

            // Shared by both kinds of rays, so that starting the workers stays out of the timed
            // rounds.
            AllCoresTracer all_cores(get_scene());

            for (const bool probe : { false, true })
            {
                // This untimed pass supplies the hit count. It also makes sure that the rays exist
                // and have been traced once before the clock starts.
                const std::size_t hits = m_tracer.trace(get_rays(probe), probe);

                // A round is one batch of rays here, but one batch per thread in the line below,
                // which is why the last argument differs.
                const double one = best_rays_per_second([&]() { m_tracer.trace(get_rays(probe), probe); }, 1);
                const double all = best_rays_per_second([&]() { all_cores.trace(probe); }, all_cores.get_thread_count());

                LOG_INFO(m_logger, "  %-26s %s of %s rays hit; rays per second: %s on 1 thread, %s on %s threads.",
                    probe ? "shadow rays (any hit)" : "camera rays (closest hit)",
                    pretty_uint(hits).c_str(), pretty_uint(RayCount).c_str(),
                    pretty_uint(static_cast<std::uint64_t>(one)).c_str(),
                    pretty_uint(static_cast<std::uint64_t>(all)).c_str(),
                    pretty_uint(all_cores.get_thread_count()).c_str());
            }
        }

        ~SummaryFixture()
        {
            // Detached first, so that the logger is not left with a released target.
            m_logger.remove_target(m_log_target);
            m_log_target->release();
        }

        void trace()
        {
            m_tracer.trace(get_rays(false), false);
        }

      private:
        Logger          m_logger;
        ILogTarget*     m_log_target;
        ThreadTracer    m_tracer;

        // Rays per second of the fastest of a few rounds of the batches of RayCount rays.
        template <typename Round>
        static double best_rays_per_second(const Round& round, const std::size_t batches)
        {
            double best_seconds = std::numeric_limits<double>::max();

            for (std::size_t i = 0; i < 5; ++i)
            {
                Stopwatch<DefaultWallclockTimer> stopwatch(0);
                stopwatch.start();
                round();
                stopwatch.measure();
                best_seconds = std::min(best_seconds, stopwatch.get_seconds());
            }

            // With 8 batches and a best round of 0.01 seconds this gives 4,096 * 8 / 0.01 =
            // 3,276,800 rays per second.
            return static_cast<double>(RayCount * batches) / best_seconds;
        }
    };

    BENCHMARK_CASE_F(Furryball100000Hairs_Summary_BuildTimeAndRaysPerSecond, SummaryFixture) { trace(); }
}
