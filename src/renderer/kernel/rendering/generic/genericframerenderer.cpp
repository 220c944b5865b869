/*
 * Renders a frame as a series of passes, each cut into tile jobs that worker threads take from a
 * queue. start_rendering() launches the workers and a pass manager thread; for each pass that
 * thread calls the callbacks, schedules the jobs, waits for them and saves a checkpoint, and after
 * the last pass it post-processes and, if asked to, denoises. The threads share an abort switch,
 * set by stop_rendering(), and two atomic flags that tell whether rendering goes on and whether it
 * failed. A start has to be followed by a stop, which the destructor also performs.
 */
#include "renderer/kernel/rendering/generic/genericframerenderer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/generic/tilejob.h"
#include "renderer/kernel/rendering/generic/tilejobfactory.h"
#include "renderer/kernel/rendering/ipasscallback.h"
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/hash.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/job/jobmanager.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The position of a name is the numeric value of its TileJobFactory::TileOrdering, used in
    // both directions: the cast below turns an index into the enumerator, and print_settings()
    // indexes with the enumerator. The order, and the count of 4 in the loop, have to follow the
    // enumeration.
    const char* TileOrderingNames[] = { "linear", "spiral", "hilbert", "random" };

    TileJobFactory::TileOrdering read_tile_ordering(const ParamArray& params)
    {
        const std::string name = params.get_optional<std::string>("tile_ordering", "spiral");

        for (std::size_t i = 0; i < 4; ++i)
        {
            if (name == TileOrderingNames[i])
                return static_cast<TileJobFactory::TileOrdering>(i);
        }

        LOG_ERROR(
            global_logger(),
            "invalid value \"%s\" for parameter \"%s\", using default value \"%s\".",
            name.c_str(),
            "tile_ordering",
            "hilbert");

        return TileJobFactory::TileOrderingHilbert;
    }

    // Reports AbortRendering once a tile job of the frame renderer failed.
    class FailureController
      : public DefaultRendererController
    {
      public:
        explicit FailureController(const std::atomic<bool>& failed)
          : m_failed(failed)
        {
        }

        Status get_status() const override
        {
            // The acquire load pairs with the release store in fail(), so a thread that sees the
            // failure also sees what the pass manager wrote before it.
            return m_failed.load(std::memory_order_acquire) ? AbortRendering : ContinueRendering;
        }

      private:
        const std::atomic<bool>& m_failed;
    };

    class GenericFrameRenderer
      : public IFrameRenderer
    {
      public:
        // Builds one tile renderer per thread and, given a callback factory, one tile callback per
        // thread. This class uses those two factories nowhere else, while the frame, the
        // framebuffer factory and the pass callback are kept by reference or pointer and must live
        // until rendering has stopped.
        GenericFrameRenderer(
            const Frame&                        frame,
            IShadingResultFrameBufferFactory*   framebuffer_factory,
            ITileRendererFactory*               tile_renderer_factory,
            ITileCallbackFactory*               tile_callback_factory,
            IPassCallback*                      pass_callback,
            const ParamArray&                   params)
          : m_frame(frame)
          , m_framebuffer_factory(framebuffer_factory)
          , m_spectrum_mode(get_spectrum_mode(params))
          , m_sampling_mode(get_sampling_context_mode(params))
          , m_thread_count(get_rendering_thread_count(params))
          , m_tile_ordering(read_tile_ordering(params))
          , m_pass_count(params.get_optional<std::size_t>("passes", 1))
          , m_job_manager(global_logger(), m_job_queue, m_thread_count, JobManager::KeepWaitingOnEmptyQueue)
          , m_pass_callback(pass_callback)
          , m_rendering(false)
          , m_failed(false)
          , m_failure_controller(m_failed)
        {
            try
            {
                for (std::size_t i = 0; i < m_thread_count; ++i)
                    m_tile_renderers.push_back(tile_renderer_factory->create(i));

                if (tile_callback_factory != nullptr)
                {
                    for (std::size_t i = 0; i < m_thread_count; ++i)
                        m_tile_callbacks.push_back(tile_callback_factory->create());
                }
            }
            catch (...)
            {
                // No destructor runs for an object whose constructor throws, so the renderers and
                // callbacks made so far have to be released here.
                release_renderers_and_callbacks();
                throw;
            }
        }

        ~GenericFrameRenderer() override
        {
            // The threads use the renderers, the callbacks and the members, so they have to end
            // before anything is released; destroying a std::thread that is still joinable would
            // also terminate the process.
            stop_rendering();
            release_renderers_and_callbacks();
        }

        void release() override
        {
            delete this;
        }

        IRendererController* get_renderer_controller() override
        {
            return &m_failure_controller;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "generic frame renderer settings:\n"
                "  spectrum mode                 %s\n"
                "  sampling mode                 %s\n"
                "  rendering threads             %s\n"
                "  tile ordering                 %s\n"
                "  passes                        %s",
                get_spectrum_mode_name(m_spectrum_mode).c_str(),
                get_sampling_context_mode_name(m_sampling_mode).c_str(),
                pretty_uint(m_thread_count).c_str(),
                TileOrderingNames[m_tile_ordering],
                pretty_uint(m_pass_count).c_str());

            // All tile renderers come from the same factory and differ in their thread index, so
            // the first one speaks for them all; this needs a thread count of at least 1.
            m_tile_renderers.front()->print_settings();
        }

        // Waits for the pass manager rather than for a momentarily empty queue, which
        // is also seen before the first pass and between passes.
        void render() override
        {
            start_rendering();
            // The job manager is not stopped here: that is left to stop_rendering(). After a
            // failure is_rendering() is also still true at this point.
            m_pass_manager_thread->join();
        }

        bool is_rendering() const override
        {
            return m_rendering.load(std::memory_order_acquire);
        }

        void start_rendering() override
        {
            // The pass manager of the previous start may have ended without a stop.
            if (m_pass_manager_thread && m_pass_manager_thread->joinable())
                m_pass_manager_thread->join();

            // Reset after the join, because a pass manager that was still running could set the
            // flags again or miss the abort meant for it.
            m_abort_switch.clear();
            m_failed.store(false);
            m_job_queue.clear_failures();

            m_job_manager.start();

            // Set before the thread exists: a pass manager with little to do may store false at
            // once, and a later store of true would hide its end.
            m_rendering.store(true, std::memory_order_release);

            m_pass_manager.reset(new PassManagerFunc(*this));
            m_pass_manager_thread.reset(new std::thread(&PassManagerFunc::run, m_pass_manager.get()));
        }

        void stop_rendering() override
        {
            // Drops the tiles that wait in the queue, then tells the running ones and the pass
            // loop to give up. The pass manager may be waiting for its jobs to complete, so the
            // workers have to stay up until it has been joined: stopped earlier, they could leave
            // it waiting for a job that nobody runs.
            m_job_queue.clear_scheduled_jobs();
            m_abort_switch.abort();

            if (m_pass_manager_thread && m_pass_manager_thread->joinable())
                m_pass_manager_thread->join();

            m_job_manager.stop();

            // A render that failed reports rendering until it is stopped.
            m_rendering.store(false, std::memory_order_release);
        }

        void pause_rendering() override
        {
            // Acts on the job manager alone: is_rendering() keeps its value, and the pass manager
            // thread goes on with the work it does itself, such as saving a checkpoint.
            m_job_manager.pause();
        }

        void resume_rendering() override
        {
            m_job_manager.resume();
        }

        void terminate_rendering() override
        {
            // The workers have to be at rest before the statistics of their tile renderers are
            // read and merged.
            stop_rendering();

            StatisticsVector statistics;

            for (const ITileRenderer* tile_renderer : m_tile_renderers)
                statistics.merge(tile_renderer->get_statistics());

            LOG_DEBUG(global_logger(), "%s", statistics.to_string(30).c_str());
        }

      private:
        // The body of the "pass_manager" thread of one start.
        struct PassManagerFunc
        {
            GenericFrameRenderer&   m_renderer;
            // Kept for all passes of one start, so any state the factory holds carries over from
            // pass to pass and begins anew with the next start.
            TileJobFactory          m_tile_job_factory;

            explicit PassManagerFunc(GenericFrameRenderer& renderer)
              : m_renderer(renderer)
            {
            }

            void run()
            {
                set_current_thread_name("pass_manager");

                // An exception must not escape the thread: it would end the process.
                try
                {
                    run_passes();
                }
                catch (const std::exception& e)
                {
                    fail(std::string("a rendering pass failed (") + e.what() + "); rendering stops.");
                }
                catch (...)
                {
                    fail("a rendering pass failed (unknown exception); rendering stops.");
                }
            }

            // Like a failed tile: the frame renderer keeps reporting that it renders
            // until it is stopped, and its controller reports AbortRendering.
            void fail(const std::string& message)
            {
                LOG_ERROR(global_logger(), "%s", message.c_str());
                m_renderer.m_failed.store(true, std::memory_order_release);
            }

            void run_passes()
            {
                GenericFrameRenderer& r = m_renderer;

                // The "passes" count includes those before the initial pass: with an initial pass
                // of 3 and a count of 8, passes 3 to 7 run. When the initial pass is not below the
                // count, no tile is rendered, but the steps after the loop still run.
                for (std::size_t pass = r.m_frame.get_initial_pass(); pass < r.m_pass_count; ++pass)
                {
                    if (r.m_abort_switch.is_aborted())
                    {
                        // An abort is a normal end, so the flag goes down here, unlike after a
                        // failure.
                        r.m_rendering.store(false, std::memory_order_release);
                        return;
                    }

                    if (!render_pass(pass))
                    {
                        fail("a tile failed to render; rendering stops.");
                        return;
                    }

                    // A pass cut short would be saved as finished: the previous
                    // checkpoint is kept instead. A checkpoint that cannot be written
                    // is logged and rendering goes on.
                    if (!r.m_abort_switch.is_aborted())
                        r.m_frame.save_checkpoint(r.m_framebuffer_factory, pass);
                }

                // An abort may have come during the last pass, after the check at the top of the
                // loop; unfinished images are not post-processed.
                if (!r.m_abort_switch.is_aborted())
                {
                    r.m_frame.post_process_aov_images();

                    if (r.m_frame.get_denoising_mode() == Frame::Denoise)
                        denoise();
                }

                // The last step, so that a thread that reads false in is_rendering() finds the
                // images finished: this release store pairs with the acquire load there.
                r.m_rendering.store(false, std::memory_order_release);
            }

            // Tile callbacks see the denoised frame as tiles: the first callback is told
            // of every tile before and after the frame is denoised.
            void denoise()
            {
                GenericFrameRenderer& r = m_renderer;

                if (r.m_pass_count > 1)
                    LOG_INFO(global_logger(), "--- beginning denoising pass ---");

                raise_denoising_tile_events(&ITileCallback::on_tile_begin);
                r.m_frame.denoise(r.m_thread_count, &r.m_abort_switch);
                // Raised whenever denoise() returns, even if an abort was requested meanwhile, so
                // each tile that was begun is also ended.
                raise_denoising_tile_events(&ITileCallback::on_tile_end);
            }

            // Rows in increasing y, and in a row tiles in increasing x.
            void raise_denoising_tile_events(void (ITileCallback::*event)(const Frame*, std::size_t, std::size_t))
            {
                GenericFrameRenderer& r = m_renderer;

                if (r.m_tile_callbacks.empty())
                    return;

                // The callbacks exist one per thread, and this thread alone raises the events, so
                // one of them serves. A frame of 3 x 2 tiles gives 6 calls for each event, from
                // (0, 0) to (2, 1).
                ITileCallback* tile_callback = r.m_tile_callbacks.front();
                const CanvasProperties& props = r.m_frame.image().properties();

                for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
                {
                    for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
                        (tile_callback->*event)(&r.m_frame, tx, ty);
                }
            }

            // Returns false when a tile job failed.
            bool render_pass(const std::size_t pass)
            {
                GenericFrameRenderer& r = m_renderer;

                if (r.m_pass_count > 1)
                    LOG_INFO(global_logger(), "--- beginning rendering pass %s ---", pretty_uint(pass + 1).c_str());

                // The pass callback encloses the tile callbacks: it is called first at the start
                // of a pass and last at its end. At the start, no tile job of this pass is in the
                // queue it receives.
                if (r.m_pass_callback != nullptr)
                    r.m_pass_callback->on_pass_begin(r.m_frame, r.m_job_queue, r.m_abort_switch);

                for (ITileCallback* tile_callback : r.m_tile_callbacks)
                    tile_callback->on_tiled_frame_begin(&r.m_frame);

                // The seed is hashed before the pass is added. With a plain sum, seed 5 in pass 1
                // and seed 6 in pass 0 would both hash the value 6 and share one pass hash; the
                // inner hash keeps such neighbours apart.
                const std::uint32_t pass_hash =
                    hash_uint32(hash_uint32(r.m_frame.get_noise_seed()) + static_cast<std::uint32_t>(pass));

                TileJobFactory::TileJobVector tile_jobs;
                m_tile_job_factory.create(
                    r.m_frame,
                    r.m_tile_ordering,
                    r.m_tile_renderers,
                    r.m_tile_callbacks,
                    pass_hash,
                    r.m_spectrum_mode,
                    tile_jobs,
                    r.m_abort_switch);

                const std::vector<IJob*> jobs(tile_jobs.begin(), tile_jobs.end());
                r.m_job_queue.schedule_batch(jobs.data(), jobs.size());

                // Blocks the pass manager until the batch is finished. The end callbacks below run
                // whatever the outcome, so begin and end calls stay paired when a tile fails.
                const bool succeeded = r.m_job_queue.wait_until_completion();

                for (ITileCallback* tile_callback : r.m_tile_callbacks)
                    tile_callback->on_tiled_frame_end(&r.m_frame);

                if (r.m_pass_callback != nullptr)
                    r.m_pass_callback->on_pass_end(r.m_frame, r.m_job_queue, r.m_abort_switch);

                return succeeded;
            }
        };

        const Frame&                        m_frame;
        IShadingResultFrameBufferFactory*   m_framebuffer_factory;
        const SpectrumMode                  m_spectrum_mode;
        const SamplingContextMode           m_sampling_mode;
        const std::size_t                   m_thread_count;
        const TileJobFactory::TileOrdering  m_tile_ordering;
        const std::size_t                   m_pass_count;
        // The job manager is given the queue and the thread count when it is constructed, so both
        // have to be declared before it; the queue is then also destroyed after it.
        JobQueue                            m_job_queue;
        JobManager                          m_job_manager;
        AbortSwitch                         m_abort_switch;
        TileJob::TileRendererVector         m_tile_renderers;
        // Empty when there is no callback factory.
        TileJob::TileCallbackVector         m_tile_callbacks;
        // May be null; not owned.
        IPassCallback*                      m_pass_callback;
        std::atomic<bool>                   m_rendering;
        std::atomic<bool>                   m_failed;
        FailureController                   m_failure_controller;
        std::unique_ptr<PassManagerFunc>    m_pass_manager;
        std::unique_ptr<std::thread>        m_pass_manager_thread;

        void release_renderers_and_callbacks()
        {
            for (ITileCallback* tile_callback : m_tile_callbacks)
                tile_callback->release();

            for (ITileRenderer* tile_renderer : m_tile_renderers)
                tile_renderer->release();

            m_tile_callbacks.clear();
            m_tile_renderers.clear();
        }
    };
}


//
// GenericFrameRendererFactory class implementation.
//

GenericFrameRendererFactory::GenericFrameRendererFactory(
    const Frame&                        frame,
    IShadingResultFrameBufferFactory*   framebuffer_factory,
    ITileRendererFactory*               tile_renderer_factory,
    ITileCallbackFactory*               tile_callback_factory,
    IPassCallback*                      pass_callback,
    const ParamArray&                   params)
  : m_frame(frame)
  , m_framebuffer_factory(framebuffer_factory)
  , m_tile_renderer_factory(tile_renderer_factory)
  , m_tile_callback_factory(tile_callback_factory)
  , m_pass_callback(pass_callback)
  , m_params(params)
{
}

void GenericFrameRendererFactory::release()
{
    delete this;
}

IFrameRenderer* GenericFrameRendererFactory::create()
{
    return
        create(
            m_frame,
            m_framebuffer_factory,
            m_tile_renderer_factory,
            m_tile_callback_factory,
            m_pass_callback,
            m_params);
}

IFrameRenderer* GenericFrameRendererFactory::create(
    const Frame&                        frame,
    IShadingResultFrameBufferFactory*   framebuffer_factory,
    ITileRendererFactory*               tile_renderer_factory,
    ITileCallbackFactory*               tile_callback_factory,
    IPassCallback*                      pass_callback,
    const ParamArray&                   params)
{
    // The caller owns the result and ends it with release(). The parameters are read during
    // construction, so params need not outlive this call.
    return
        new GenericFrameRenderer(
            frame,
            framebuffer_factory,
            tile_renderer_factory,
            tile_callback_factory,
            pass_callback,
            params);
}

Dictionary GenericFrameRendererFactory::get_params_metadata()
{
    // The first column has to match TileOrderingNames and the "values" list below, since
    // read_tile_ordering() compares the chosen name with that table.
    const char* orderings[][3] =
    {
        { "linear",     "Linear",   "Linear tile ordering" },
        { "spiral",     "Spiral",   "Spiral tile ordering" },
        { "hilbert",    "Hilbert",  "Hilbert tile ordering" },
        { "random",     "Random",   "Random tile ordering" }
    };

    Dictionary options;

    for (const auto& ordering : orderings)
        options.insert(ordering[0], Dictionary().insert("label", ordering[1]).insert("help", ordering[2]));

    return
        Dictionary()
            .insert(
                "tile_ordering",
                Dictionary()
                    .insert("type", "enum")
                    .insert("values", "linear|spiral|hilbert|random")
                    .insert("default", "spiral")
                    .insert("label", "Tile Order")
                    .insert("help", "Tile rendering order")
                    .insert("options", std::move(options)));
}

}   // namespace renderer
