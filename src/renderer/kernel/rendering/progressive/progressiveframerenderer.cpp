/*
 * Draws a crop window progressively with a pool of worker threads, while two helper threads watch
 * the same accumulation buffer. Construction builds one generator and one job per worker, and
 * start_rendering() empties the shared state, schedules the jobs and launches the helpers.
 * Stopping waits for the jobs and the statistics thread but leaves the display thread running for
 * a later start. Terminating also ends the workers and the display thread, then develops the
 * buffer into the frame one last time. Two abort switches keep these lifetimes apart: one for the
 * jobs and statistics, one for the display.
 */
#include "renderer/kernel/rendering/progressive/progressiveframerenderer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/progressive/samplecounter.h"
#include "renderer/kernel/rendering/progressive/samplecounthistory.h"
#include "renderer/kernel/rendering/progressive/samplegeneratorjob.h"
#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"
#include "renderer/kernel/rendering/timedrenderercontroller.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/analysis.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/platform/thread.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/gnuplotfile.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/job/jobmanager.h"
#include "foundation/utility/job/jobqueue.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const double DefaultMaxFps = 30.0;
    // Doubles as the marker for "no limit": print_settings() compares against this exact value to
    // print "unlimited".
    const double UnlimitedTime = std::numeric_limits<double>::max();

    // Predicate for get_optional_limit() that turns no value down. Zero passes as well: a
    // max_average_spp of 0 gives a budget of 0 samples, from which SampleCounter::reserve() grants
    // nothing.
    template <typename T>
    bool accept_any(const T)
    {
        return true;
    }

    // The display thread waits for this many samples (or one per pixel of a smaller
    // crop window) before it shows the first image.
    const std::uint64_t MinDisplaySampleCount = 2048;

    // Both corners of the crop window are inclusive, hence the + 1: a window from (0, 0) to (639,
    // 479) has 640 * 480 = 307200 pixels. Each side is widened before the multiplication, since
    // 65536 * 65536 already exceeds 32 bits. A window whose max is not below its min gives at
    // least 1, which the divisions by this count rely on.
    std::uint64_t get_pixel_count(const Frame& frame)
    {
        const AABB2u& crop_window = frame.get_crop_window();
        return
            static_cast<std::uint64_t>(crop_window.max[0] - crop_window.min[0] + 1) *
            static_cast<std::uint64_t>(crop_window.max[1] - crop_window.min[1] + 1);
    }

    // Updates at or below 0 per second would make the display's period infinite or
    // negative, infinitely many would keep it developing without a pause.
    double read_max_fps(const ParamArray& params)
    {
        const double max_fps = params.get_optional<double>("max_fps", DefaultMaxFps);

        // NaN fails the first comparison and positive infinity fails the second, so the caller can
        // compute 1.0 / max_fps without a zero or NaN divisor.
        if (max_fps > 0.0 && std::isfinite(max_fps))
            return max_fps;

        // The setting is fetched again as a string so that the message can quote it as it was
        // given rather than as a converted number.
        ParamArray::report_invalid_value(
            params.get_optional<std::string>("max_fps", "").c_str(),
            "max_fps",
            to_string(DefaultMaxFps),
            MessageContext());

        return DefaultMaxFps;
    }

    // The time limit, ended by TerminateRendering, and the failure of a job, which
    // ends the render with AbortRendering.
    class ProgressiveRendererController
      : public TimedRendererController
    {
      public:
        ProgressiveRendererController(const double time_limit, const JobQueue& job_queue)
          : TimedRendererController(time_limit)
          , m_job_queue(job_queue)
        {
        }

        // The failure count is tested first, so a failed job takes precedence over a time limit
        // reached at the same moment. The status is worked out again on each call and goes back to
        // the timed one once start_rendering() has cleared the failures.
        Status get_status() const override
        {
            return
                m_job_queue.get_failed_job_count() > 0
                    ? AbortRendering
                    : TimedRendererController::get_status();
        }

      private:
        // Not owned. The renderer declares its queue ahead of its controller, so the queue
        // outlives this reference.
        const JobQueue& m_job_queue;
    };

    // Owns all that a render needs, and reuses the generators, jobs and buffer from one start to
    // the next. The control methods change the thread and helper pointers without a lock; only the
    // pause flags, the sample counter and the abort switches are meant to be touched while other
    // threads run.
    class ProgressiveFrameRenderer
      : public IFrameRenderer
    {
      public:
        ProgressiveFrameRenderer(
            const Project&              project,
            ISampleGeneratorFactory*    generator_factory,
            ITileCallbackFactory*       callback_factory,
            const ParamArray&           params)
          : m_project(project)
          , m_frame(*project.get_frame())
          , m_spectrum_mode(get_spectrum_mode(params))
          , m_sampling_mode(get_sampling_context_mode(params))
          , m_thread_count(get_rendering_thread_count(params))
          , m_max_average_spp(params.get_optional_limit("max_average_spp", SampleCounter::Unlimited, accept_any<std::uint64_t>))
          , m_time_limit(params.get_optional_limit("time_limit", UnlimitedTime, accept_any<double>))
          , m_max_fps(read_max_fps(params))
          , m_perf_stats(params.get_optional<bool>("performance_statistics", false))
          , m_luminance_stats(params.get_optional<bool>("luminance_statistics", false))
          , m_sample_counter(compute_max_sample_count(m_max_average_spp, get_pixel_count(m_frame)))
          , m_buffer(generator_factory->create_sample_accumulation_buffer())
          , m_job_manager(global_logger(), m_job_queue, m_thread_count, JobManager::KeepWaitingOnEmptyQueue)
          , m_ref_image_avg_lum(0.0)
          , m_controller(m_time_limit, m_job_queue)
        {
            try
            {
                // Each worker slot gets a generator of its own, told its index and the total, so
                // two jobs never share a generator's state.
                for (std::size_t i = 0; i < m_thread_count; ++i)
                    m_sample_generators.push_back(generator_factory->create(i, m_thread_count));

                for (std::size_t i = 0; i < m_thread_count; ++i)
                {
                    // Jobs are built once and scheduled again on every start. They are handed the
                    // buffer, counter, queue and abort switch that are members of this renderer,
                    // so those objects must stay in place for as long as the jobs exist.
                    m_jobs.emplace_back(
                        new SampleGeneratorJob(
                            *m_buffer,
                            m_sample_generators[i],
                            m_sample_counter,
                            m_spectrum_mode,
                            m_job_queue,
                            i,
                            m_thread_count,
                            m_abort_switch));
                }

                if (callback_factory != nullptr)
                    m_tile_callback.reset(callback_factory->create());
            }
            catch (...)
            {
                // A constructor that throws never reaches its own destructor. The smart pointers
                // clean up after themselves, but the generators are raw pointers and have to be
                // released by hand before the exception travels on.
                release_generators();
                throw;
            }

            if (m_frame.has_valid_ref_image())
            {
                // Computed once here, as the reference does not change during the render, and
                // handed to each StatisticsFunc. It stays 0.0 when there is no valid reference
                // image.
                m_ref_image_avg_lum = compute_average_luminance(*m_frame.ref_image());

                LOG_DEBUG(
                    global_logger(),
                    "reference image average luminance is %s.",
                    pretty_scalar(m_ref_image_avg_lum, 6).c_str());
            }
        }

        ~ProgressiveFrameRenderer() override
        {
            m_abort_switch.abort();

            // Destroying a std::thread that is still joinable calls std::terminate(), so the
            // thread has to be joined here if no stop did it. The abort above is what makes its
            // loop end.
            if (m_statistics_thread && m_statistics_thread->joinable())
                m_statistics_thread->join();

            m_display_abort_switch.abort();

            if (m_display_thread && m_display_thread->joinable())
                m_display_thread->join();

            // The display thread calls into the tile callback, so the callback may only go once
            // that thread has been joined.
            m_tile_callback.reset();
            m_jobs.clear();
            release_generators();
        }

        void release() override
        {
            delete this;
        }

        // The controller is a member: the pointer is valid only as long as the renderer, and the
        // caller must not delete it.
        IRendererController* get_renderer_controller() override
        {
            return &m_controller;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "progressive frame renderer settings:\n"
                "  spectrum mode                 %s\n"
                "  sampling mode                 %s\n"
                "  rendering threads             %s\n"
                "  max average samples per pixel %s\n"
                "  time limit                    %s\n"
                "  max fps                       %f\n"
                "  collect performance stats     %s\n"
                "  collect luminance stats       %s",
                get_spectrum_mode_name(m_spectrum_mode).c_str(),
                get_sampling_context_mode_name(m_sampling_mode).c_str(),
                pretty_uint(m_thread_count).c_str(),
                m_max_average_spp == SampleCounter::Unlimited ? "unlimited" : pretty_uint(m_max_average_spp).c_str(),
                m_time_limit == UnlimitedTime ? "unlimited" : pretty_time(m_time_limit, 1).c_str(),
                m_max_fps,
                m_perf_stats ? "on" : "off",
                m_luminance_stats ? "on" : "off");

            // The generators come from one factory, so the first speaks for them all. front()
            // needs a non-empty vector, which means a thread count of at least 1.
            m_sample_generators.front()->print_settings();
        }

        // Blocks until the queue holds no scheduled or running job. The workers and both helper
        // threads are still alive on return, and the frame may lag behind the buffer;
        // terminate_rendering() ends them and develops the final image.
        void render() override
        {
            start_rendering();
            m_job_queue.wait_until_completion();
        }

        // A failed render goes on reporting that it renders until it is stopped, so
        // that a caller polling it sees its controller's AbortRendering.
        bool is_rendering() const override
        {
            return m_job_queue.has_scheduled_or_running_jobs() || m_job_queue.get_failed_job_count() > 0;
        }

        void start_rendering() override
        {
            // Must come before the jobs are scheduled: a preceding stop leaves the switch aborted,
            // and jobs or statistics started under it would end at once.
            m_abort_switch.clear();
            // Without this, a failure from an earlier start would keep is_rendering() true and the
            // controller on AbortRendering.
            m_job_queue.clear_failures();

            // Buffer, counter and generators are reset together and before any job is queued. A
            // counter left at its old value would grant the new render only what the last one did
            // not use, possibly nothing.
            m_buffer->clear();
            m_sample_counter.clear();

            for (ISampleGenerator* generator : m_sample_generators)
                generator->reset();

            const std::vector<IJob*> all_jobs = jobs();
            // The last argument leaves ownership with m_jobs. The same job objects are scheduled
            // again on the next start, so the queue must not delete them.
            m_job_queue.schedule_batch(all_jobs.data(), all_jobs.size(), false);

            m_job_manager.start();

            if (m_statistics_thread && m_statistics_thread->joinable())
                m_statistics_thread->detach();

            m_statistics_func.reset(
                new StatisticsFunc(
                    m_project,
                    *m_buffer,
                    m_perf_stats,
                    m_luminance_stats,
                    m_frame.has_valid_ref_image() ? m_frame.ref_image() : nullptr,
                    m_ref_image_avg_lum,
                    m_abort_switch));
            m_statistics_thread.reset(new std::thread(&StatisticsFunc::run, m_statistics_func.get()));

            // One display thread serves any number of starts: stop_rendering() leaves it running,
            // so it is created only on the first start or after a terminate.
            if (m_tile_callback.get() != nullptr && !m_display_thread)
            {
                // Built before its thread, which works on it through a raw pointer. A 32 x 32 crop
                // window waits for 1024 samples, a 640 x 480 one for 2048; 30 updates per second
                // make a period of about 0.033 s.
                m_display_func.reset(
                    new DisplayFunc(
                        m_frame,
                        *m_buffer,
                        *m_tile_callback,
                        std::min(get_pixel_count(m_frame), MinDisplaySampleCount),
                        1.0 / m_max_fps,
                        m_display_abort_switch));
                m_display_thread.reset(new std::thread(&DisplayFunc::run, m_display_func.get()));
            }

            // A render that was paused and then stopped leaves the display flag at 1. Resuming
            // here clears it, so that a restart never begins half paused.
            resume_rendering();
        }

        void stop_rendering() override
        {
            // Jobs still waiting are dropped first, so that the wait below is only for the running
            // ones and those they schedule again before they notice the abort.
            m_job_queue.clear_scheduled_jobs();
            m_abort_switch.abort();

            // Paused workers would never run the jobs that still schedule themselves.
            m_job_manager.resume();

            m_job_queue.wait_until_completion();

            // Once joined, the thread no longer touches the buffer or its records, which lets
            // terminate_rendering() destroy both helper objects. The buffer keeps its samples, so
            // the image can still be developed.
            if (m_statistics_thread && m_statistics_thread->joinable())
                m_statistics_thread->join();
        }

        // The helpers look at their flags only at the start of a round, so an update already under
        // way is finished first. The flags are atomic because they are set here and read on the
        // helper threads.
        void pause_rendering() override
        {
            m_job_manager.pause();

            if (m_display_func)
                m_display_func->m_paused.store(1);

            if (m_statistics_func)
                m_statistics_func->m_paused.store(1);
        }

        // The null checks are needed because either helper may be absent: there is no display
        // without a tile callback, and neither exists before the first start or after a terminate.
        void resume_rendering() override
        {
            if (m_statistics_func)
                m_statistics_func->m_paused.store(0);

            if (m_display_func)
                m_display_func->m_paused.store(0);

            m_job_manager.resume();
        }

        void terminate_rendering() override
        {
            // Comes first because everything below needs idle jobs and a joined statistics thread;
            // resetting a joinable std::thread would end the process.
            stop_rendering();

            m_job_manager.stop();

            m_statistics_thread.reset();
            // Destroying this object writes its plots, on the calling thread. The records have no
            // lock, which is fine here as their only writer has been joined.
            m_statistics_func.reset();

            if (m_display_thread)
            {
                m_display_abort_switch.abort();
                m_display_thread->join();
                m_display_thread.reset();
            }

            // Both switches may still be aborted from the steps above, and develop_to_frame() is
            // given one of them. Left set, they could cut the final image short.
            m_abort_switch.clear();
            m_display_abort_switch.clear();

            // A display object exists only if there is a tile callback, so the callback can be
            // used without a null check. The display thread has already been joined, so this last
            // update cannot overlap one of its own.
            if (m_display_func)
            {
                m_buffer->develop_to_frame(m_frame, m_display_abort_switch);

                if (!m_display_abort_switch.is_aborted())
                    m_tile_callback->on_progressive_frame_update(&m_frame);

                m_display_func.reset();
            }
            else m_buffer->develop_to_frame(m_frame, m_abort_switch);

            StatisticsVector statistics;

            // The generators are read only now that the workers have stopped and nothing else
            // updates their counts.
            for (const ISampleGenerator* generator : m_sample_generators)
                statistics.merge(generator->get_statistics());

            LOG_DEBUG(global_logger(), "%s", statistics.to_string(30).c_str());
        }

      private:
        // The body of the "display" thread.
        struct DisplayFunc
        {
            const Frame&                m_frame;
            SampleAccumulationBuffer&   m_buffer;
            ITileCallback&              m_tile_callback;
            // At most the crop window's pixel count, so a budget of one sample per pixel or more
            // is enough to reach it.
            const std::uint64_t         m_min_sample_count;
            // The wanted period between updates in seconds, the inverse of m_max_fps.
            const double                m_target_elapsed;
            AbortSwitch&                m_abort_switch;
            std::atomic<std::int32_t>   m_paused;

            DisplayFunc(
                const Frame&                frame,
                SampleAccumulationBuffer&   buffer,
                ITileCallback&              tile_callback,
                const std::uint64_t         min_sample_count,
                const double                target_elapsed,
                AbortSwitch&                abort_switch)
              : m_frame(frame)
              , m_buffer(buffer)
              , m_tile_callback(tile_callback)
              , m_min_sample_count(min_sample_count)
              , m_target_elapsed(target_elapsed)
              , m_abort_switch(abort_switch)
              , m_paused(0)
            {
            }

            void run()
            {
                set_current_thread_name("display");

                DefaultWallclockTimer timer;
                const double rcp_frequency = 1.0 / static_cast<double>(timer.frequency());
                std::uint64_t previous_time = timer.read();

                while (!m_abort_switch.is_aborted())
                {
                    if (m_paused.load() == 0)
                    {
                        // Short sleeps rather than a spin: the workers need the cores.
                        while (!m_abort_switch.is_aborted() && m_buffer.get_sample_count() < m_min_sample_count)
                            foundation::sleep(1);

                        m_buffer.develop_to_frame(m_frame, m_abort_switch);

                        // An abort during the development may leave the frame partly updated, so
                        // it is not shown.
                        if (!m_abort_switch.is_aborted())
                            m_tile_callback.on_progressive_frame_update(&m_frame);
                    }

                    const std::uint64_t time = timer.read();
                    const double elapsed = static_cast<double>(time - previous_time) * rcp_frequency;

                    if (m_target_elapsed > elapsed)
                    {
                        // Rounded up so that the wait does not fall short: with a period of 33.33
                        // ms and 12 ms elapsed, 21.33 becomes 22. The cap matters for tiny max_fps
                        // values, since converting a double beyond the 32-bit range to an integer
                        // is undefined; 1.0e9 still fits.
                        const double ms = std::ceil((m_target_elapsed - elapsed) * 1000.0);
                        foundation::sleep(static_cast<std::uint32_t>(std::min(ms, 1.0e9)), m_abort_switch);
                    }

                    previous_time = time;
                }
            }
        };

        // The body of the "statistics" thread of one start.
        struct StatisticsFunc
        {
            const Project&              m_project;
            SampleAccumulationBuffer&   m_buffer;
            const bool                  m_perf_stats;
            const bool                  m_luminance_stats;
            const Image*                m_ref_image;
            const double                m_ref_image_avg_lum;
            AbortSwitch&                m_abort_switch;
            std::atomic<std::int32_t>   m_paused;
            // Has to stay ahead of the two members below, whose initializers read the timer's
            // frequency and start value; members are initialized in order of declaration.
            DefaultWallclockTimer       m_timer;
            const double                m_rcp_timer_frequency;
            const std::uint64_t         m_timer_start_value;
            const double                m_rcp_pixel_count;
            SampleCountHistory<128>     m_sample_count_history;
            std::vector<Vector2d>       m_sample_count_records;     // (time, samples)
            std::vector<Vector2d>       m_rmsd_records;             // (samples per pixel, RMS deviation)

            StatisticsFunc(
                const Project&              project,
                SampleAccumulationBuffer&   buffer,
                const bool                  perf_stats,
                const bool                  luminance_stats,
                const Image*                ref_image,
                const double                ref_image_avg_lum,
                AbortSwitch&                abort_switch)
              : m_project(project)
              , m_buffer(buffer)
              , m_perf_stats(perf_stats)
              , m_luminance_stats(luminance_stats)
              , m_ref_image(ref_image)
              , m_ref_image_avg_lum(ref_image_avg_lum)
              , m_abort_switch(abort_switch)
              , m_paused(0)
              , m_rcp_timer_frequency(1.0 / static_cast<double>(m_timer.frequency()))
              , m_timer_start_value(m_timer.read())
              , m_rcp_pixel_count(1.0 / static_cast<double>(get_pixel_count(*project.get_frame())))
            {
            }

            // Runs on the thread that drops the object, not on the statistics thread. A plot is
            // written only if it has at least one point, and the file names are the same for every
            // start.
            ~StatisticsFunc()
            {
                if (!m_sample_count_records.empty())
                    write_plot("sample_count.gnuplot", "Time", "Samples", "Total Sample Count Over Time", m_sample_count_records);

                if (!m_rmsd_records.empty())
                    write_plot("rms_deviation.gnuplot", "Samples per Pixel", "RMS Deviation", "RMS Deviation Over Time", m_rmsd_records);
            }

            void run()
            {
                set_current_thread_name("statistics");

                while (!m_abort_switch.is_aborted())
                {
                    if (m_paused.load() == 0)
                        record();

                    // Waits with the abort switch so that stop_rendering(), which joins this
                    // thread, need not sit out the full second. As the record comes before the
                    // wait, the first one is taken close to time 0.
                    foundation::sleep(1000, m_abort_switch);
                }
            }

            void record()
            {
                const double time = static_cast<double>(m_timer.read() - m_timer_start_value) * m_rcp_timer_frequency;
                // Read once, so that the history, the log line and the plot of a round agree even
                // though workers keep adding samples.
                const std::uint64_t samples = m_buffer.get_sample_count();

                // Inserted before the rate is asked for below, so that the logged rate takes this
                // round into account.
                m_sample_count_history.insert(time, samples);

                LOG_INFO(
                    global_logger(),
                    "%s samples, %s samples/pixel, %s samples/second",
                    pretty_uint(samples).c_str(),
                    pretty_scalar(static_cast<double>(samples) * m_rcp_pixel_count, 1).c_str(),
                    pretty_uint(static_cast<std::uint64_t>(m_sample_count_history.get_samples_per_second())).c_str());

                if (m_perf_stats)
                    m_sample_count_records.emplace_back(time, static_cast<double>(samples));

                // Developing the whole buffer each second has a cost, so it is done only when a
                // luminance or a reference image needs the pixels.
                if (m_luminance_stats || m_ref_image != nullptr)
                    record_image_statistics();
            }

            void record_image_statistics()
            {
                const Frame& frame = *m_project.get_frame();
                // The statistics below read the frame's pixels, not the buffer. Without a tile
                // callback there is no display thread, and this is the only thing that refreshes
                // the frame during the render.
                m_buffer.develop_to_frame(frame, m_abort_switch);

                std::string line;

                if (m_luminance_stats)
                {
                    const double avg_lum = compute_average_luminance(frame.image());
                    line += "average luminance " + pretty_scalar(avg_lum, 6);

                    if (m_ref_image != nullptr)
                    {
                        line += " (";

                        // The error is relative to the reference: 0.5 against a render at 0.45
                        // gives 0.05 * 100 / 0.5 = 10%. A black reference would mean dividing by
                        // zero, so it reads "n/a" if the render is black too and "infinite"
                        // otherwise.
                        if (m_ref_image_avg_lum != 0.0)
                            line += pretty_scalar(std::abs(m_ref_image_avg_lum - avg_lum) * 100.0 / m_ref_image_avg_lum, 3) + "%";
                        else line += m_ref_image_avg_lum - avg_lum == 0.0 ? "n/a" : "infinite";

                        line += " error)";
                    }
                }

                if (m_ref_image != nullptr)
                {
                    const double spp = static_cast<double>(m_buffer.get_sample_count()) * m_rcp_pixel_count;
                    const double rmsd = compute_rms_deviation(frame.image(), *m_ref_image);
                    m_rmsd_records.emplace_back(spp, rmsd);

                    if (m_luminance_stats)
                        line += ", ";

                    line += "rms deviation " + pretty_scalar(rmsd, 6);
                }

                LOG_DEBUG(global_logger(), "%s", line.c_str());
            }

            // A file that cannot be written is skipped.
            void write_plot(
                const char*                     filename,
                const char*                     xlabel,
                const char*                     ylabel,
                const char*                     title,
                const std::vector<Vector2d>&    points) const
            {
                const std::string path =
                    (boost::filesystem::path(m_project.search_paths().get_root_path().c_str()) / filename).string();

                LOG_DEBUG(global_logger(), "writing %s...", path.c_str());

                GnuplotFile plotfile;
                plotfile.set_xlabel(xlabel);
                plotfile.set_ylabel(ylabel);
                plotfile.new_plot().set_points(points).set_title(title);
                plotfile.write(path);
            }
        };

        const Project&                                  m_project;
        const Frame&                                    m_frame;
        const SpectrumMode                              m_spectrum_mode;
        const SamplingContextMode                       m_sampling_mode;
        const std::size_t                               m_thread_count;
        const std::uint64_t                             m_max_average_spp;
        const double                                    m_time_limit;
        const double                                    m_max_fps;
        const bool                                      m_perf_stats;
        const bool                                      m_luminance_stats;
        SampleCounter                                   m_sample_counter;
        std::unique_ptr<SampleAccumulationBuffer>       m_buffer;
        // Declared before the job manager and the controller, which are both constructed from it.
        // Members are destroyed in reverse order, so the queue outlasts them.
        JobQueue                                        m_job_queue;
        JobManager                                      m_job_manager;
        AbortSwitch                                     m_abort_switch;
        // Owned, but as raw pointers: generators are disposed of through their release() method,
        // in release_generators().
        std::vector<ISampleGenerator*>                  m_sample_generators;
        std::vector<std::unique_ptr<SampleGeneratorJob>> m_jobs;
        auto_release_ptr<ITileCallback>                 m_tile_callback;
        std::unique_ptr<DisplayFunc>                    m_display_func;
        std::unique_ptr<std::thread>                    m_display_thread;
        // Separate from m_abort_switch so that stopping a render does not end the display thread.
        AbortSwitch                                     m_display_abort_switch;
        double                                          m_ref_image_avg_lum;
        std::unique_ptr<StatisticsFunc>                 m_statistics_func;
        std::unique_ptr<std::thread>                    m_statistics_thread;
        ProgressiveRendererController                   m_controller;

        // The budget, unlimited when the product would not fit.
        static std::uint64_t compute_max_sample_count(const std::uint64_t max_average_spp, const std::uint64_t pixel_count)
        {
            // Dividing first tests for overflow without causing it. For 1920 x 1080 = 2073600
            // pixels, 64 samples per pixel give a budget of 132710400, while anything above about
            // 8.9e12 per pixel becomes Unlimited. An Unlimited setting stays so even for a single
            // pixel, where the product is Unlimited * 1.
            return
                max_average_spp > SampleCounter::Unlimited / pixel_count
                    ? SampleCounter::Unlimited
                    : max_average_spp * pixel_count;
        }

        // The pointers are borrowed; m_jobs goes on owning the jobs.
        std::vector<IJob*> jobs() const
        {
            std::vector<IJob*> result;
            for (const std::unique_ptr<SampleGeneratorJob>& job : m_jobs)
                result.push_back(job.get());
            return result;
        }

        void release_generators()
        {
            for (ISampleGenerator* generator : m_sample_generators)
                generator->release();

            // Emptying the vector keeps the released pointers from being used or released a second
            // time.
            m_sample_generators.clear();
        }
    };
}


//
// ProgressiveFrameRendererFactory class implementation.
//

ProgressiveFrameRendererFactory::ProgressiveFrameRendererFactory(
    const Project&              project,
    ISampleGeneratorFactory*    generator_factory,
    ITileCallbackFactory*       callback_factory,
    const ParamArray&           params)
  : m_project(project)
  , m_generator_factory(generator_factory)
  , m_callback_factory(callback_factory)
  , m_params(params)
{
}

// Requires a factory made with new; it must not be used after this call.
void ProgressiveFrameRendererFactory::release()
{
    delete this;
}

// Each call makes an independent renderer from the stored parameters, with its own buffer, threads
// and sample budget.
IFrameRenderer* ProgressiveFrameRendererFactory::create()
{
    return create(m_project, m_generator_factory, m_callback_factory, m_params);
}

IFrameRenderer* ProgressiveFrameRendererFactory::create(
    const Project&              project,
    ISampleGeneratorFactory*    generator_factory,
    ITileCallbackFactory*       callback_factory,
    const ParamArray&           params)
{
    // The caller owns the result and ends it with release(). The generator factory must not be
    // null, since the constructor uses it at once to create the buffer.
    return new ProgressiveFrameRenderer(project, generator_factory, callback_factory, params);
}

Dictionary ProgressiveFrameRendererFactory::get_params_metadata()
{
    Dictionary metadata;

    // This text repeats DefaultMaxFps by hand, so the two have to be changed together.
    metadata.insert(
        "max_fps",
        Dictionary()
            .insert("type", "float")
            .insert("default", "30.0")
            .insert("label", "Max FPS")
            .insert("help", "Maximum progressive rendering update rate in frames per second"));

    metadata.insert(
        "max_average_spp",
        Dictionary()
            .insert("type", "int")
            .insert("default", "64")
            .insert("unlimited", "true")
            .insert("label", "Max Average Samples Per Pixel")
            .insert("help", "Maximum number of average samples per pixel"));

    // Offered to editors as a whole number, while the constructor reads it as a double and so
    // takes fractions too.
    metadata.insert(
        "time_limit",
        Dictionary()
            .insert("type", "int")
            .insert("default", "60")
            .insert("unlimited", "true")
            .insert("label", "Time Limit:")
            .insert("help", "Maximum rendering time"));

    // The "false" here and in the next entry matches the constructor's own fallback, so an editor
    // and a parameter set without these entries agree.
    metadata.insert(
        "performance_statistics",
        Dictionary()
            .insert("type", "bool")
            .insert("default", "false")
            .insert("label", "Performance Statistics")
            .insert("help", "Log the samples per second and write their plot"));

    metadata.insert(
        "luminance_statistics",
        Dictionary()
            .insert("type", "bool")
            .insert("default", "false")
            .insert("label", "Luminance Statistics")
            .insert("help", "Log the frame's average luminance and write the plot of its convergence"));

    return metadata;
}

}   // namespace renderer
