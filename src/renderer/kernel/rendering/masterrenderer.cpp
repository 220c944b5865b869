/*
 * Drives a render from start to finish: render() claims the project, checks it, readies the
 * device, runs do_render() and then applies the post-processing stages. Control nests in two
 * loops. do_render() takes one turn per preparation of the scene and goes round again on
 * ReinitializeRendering; render_frames(), further in, takes one turn per frame and goes round
 * again on RestartRendering. The controller's status steers both loops, and preparation steps see
 * it through an abort switch. When a single tile callback is given, controller and tile callback
 * are reached through serial wrappers built at the start of the render.
 */
#include "renderer/kernel/rendering/masterrenderer.h"

#include "renderer/device/cpu/cpurenderdevice.h"
#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/kernel/rendering/irenderercontroller.h"
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/renderercontrollercollection.h"
#include "renderer/kernel/rendering/serialrenderercontroller.h"
#include "renderer/kernel/rendering/serialtilecallback.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/input/parameterchecker.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostring.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Aborted when the controller asks to end rendering, so that long preparation
    // steps stop early.
    class RendererControllerAbortSwitch
      : public IAbortSwitch
    {
      public:
        // Keeps a reference only: the controller has to outlive the switch.
        explicit RendererControllerAbortSwitch(IRendererController& controller)
          : m_controller(controller)
        {
        }

        bool is_aborted() const override
        {
            // The status is asked for afresh at each poll, so the switch follows the controller
            // and can also go back to unset.
            return is_ending(m_controller.get_status());
        }

        static bool is_ending(const IRendererController::Status status)
        {
            // Pausing, restarting and reinitializing do not count as ending: the render goes on
            // after them, so preparation steps are not cut short.
            return
                status == IRendererController::TerminateRendering ||
                status == IRendererController::AbortRendering;
        }

      private:
        IRendererController& m_controller;
    };

    // Releases a render's claim on its project, whichever way the render ends.
    class RenderingClaim
      : public NonCopyable
    {
      public:
        // To be constructed only after begin_rendering() has returned true; otherwise the
        // destructor would end a claim that belongs to another render.
        explicit RenderingClaim(const Project& project)
          : m_project(project)
        {
        }

        ~RenderingClaim()
        {
            m_project.end_rendering();
        }

      private:
        const Project& m_project;
    };
}

// The state kept between calls of render(): the device is reused by the next render, while the
// serial wrappers are rebuilt each time because they refer to that call's controller.
struct MasterRenderer::Impl
{
    typedef IRendererController::Status Status;

    Project&                                    m_project;
    // A copy, so later changes to the caller's parameters do not reach the renderer;
    // get_parameters() gives access to this one.
    ParamArray                                  m_params;
    // Held by reference, like the project: both have to outlive the master renderer.
    const SearchPaths&                          m_resource_search_paths;
    // Not owned through this pointer. It comes from the caller, from the opened display or from
    // m_serial_tile_callback_factory below, and is null when nobody watches the render.
    ITileCallbackFactory*                       m_tile_callback_factory;
    // Null unless the renderer was constructed with a single callback; a non-null value is what
    // makes render() build the serial wrappers.
    ITileCallback*                              m_tile_callback;
    // Set only once the project's display has been opened, so the destructor closes just what the
    // constructor opened.
    Display*                                    m_display;
    std::unique_ptr<SerialRendererController>   m_serial_renderer_controller;
    // Holds a pointer to the serial controller above, so it has to be destroyed first.
    std::unique_ptr<SerialTileCallbackFactory>  m_serial_tile_callback_factory;
    std::unique_ptr<IRenderDevice>              m_device;
    Stopwatch<DefaultWallclockTimer>            m_stopwatch;

    // Set when the frame renderer itself ended a frame because it failed.
    bool                                        m_frame_renderer_failed;

    Impl(
        Project&                project,
        const ParamArray&       params,
        const SearchPaths&      resource_search_paths,
        ITileCallbackFactory*   tile_callback_factory,
        ITileCallback*          tile_callback)
      : m_project(project)
      , m_params(params)
      , m_resource_search_paths(resource_search_paths)
      , m_tile_callback_factory(tile_callback_factory)
      , m_tile_callback(tile_callback)
      , m_display(nullptr)
      , m_frame_renderer_failed(false)
    {
    }

    // The checks ahead of do_render() come before any event is raised: a render refused by one of
    // them logs or returns without the controller hearing of a beginning or an abort. Once
    // do_render() has started, the outcome reaches the controller as an event as well as through
    // the result.
    RenderingResult render(IRendererController& renderer_controller)
    {
        // Every rendering thread's components read the same parameters.
        const ParamArray::ReportOnceScope report_once;

        RenderingResult result;

        if (!m_project.begin_rendering())
        {
            // Asked after the refusal, this only chooses which message is logged.
            if (m_project.is_being_written())
            {
                LOG_ERROR(
                    global_logger(),
                    "project \"%s\" is being written: it renders once the write has ended; nothing was rendered.",
                    m_project.get_name());
            }
            else
            {
                LOG_ERROR(
                    global_logger(),
                    "project \"%s\" is already being rendered: a project renders one frame at a time; nothing was rendered.",
                    m_project.get_name());
            }
            return result;
        }

        // Declared after the claim has succeeded and before the remaining checks, so each return
        // below, and an exception too, gives the project back.
        const RenderingClaim claim(m_project);

        if (m_project.get_scene() == nullptr)
        {
            LOG_ERROR(global_logger(), "project does not contain a scene.");
            return result;
        }

        if (m_project.get_frame() == nullptr)
        {
            LOG_ERROR(global_logger(), "project does not contain a frame.");
            return result;
        }

        if (!m_project.get_frame()->check_aovs())
            return result;

        if (!check_active_camera())
            return result;

        const std::string device_name = get_render_device(m_params);
        if (device_name != "cpu")
        {
            LOG_ERROR(global_logger(), "unknown render device: %s.", device_name.c_str());
            return result;
        }

        // A tiled render of no pass would succeed with an empty frame.
        if (m_params.get_optional<std::string>("frame_renderer", "generic") != "progressive" &&
            m_params.get_optional<std::size_t>("passes", 1) == 0)
        {
            LOG_ERROR(
                global_logger(),
                "invalid value \"0\" for parameter \"passes\": a render makes at least one pass; nothing was rendered.");
            return result;
        }

        // The cast gives null both when there is no device yet and when the device is of another
        // type. An existing CPU device is kept from one render to the next.
        if (dynamic_cast<CPURenderDevice*>(m_device.get()) == nullptr)
        {
            // The old device is destroyed before the new one is constructed, so the two do not
            // exist side by side.
            m_device.reset();
            m_device.reset(new CPURenderDevice(m_project, m_params));
        }

        // The mode belongs to the spectrum class, not to this render, so it is set before
        // do_render() prepares the scene.
        DynamicSpectrum31f::set_mode(get_spectrum_mode(m_params));

        // Drops what an earlier render left, so that a render that fails does not show the times
        // of the previous one.
        m_project.get_frame()->render_info().clear();

        if (m_tile_callback != nullptr)
        {
            // The factory points to the serial controller, so it goes before the controller is
            // replaced. The new pair is made in the opposite order.
            m_serial_tile_callback_factory.reset();
            m_serial_renderer_controller.reset(
                new SerialRendererController(&renderer_controller, m_tile_callback));
            m_serial_tile_callback_factory.reset(
                new SerialTileCallbackFactory(m_serial_renderer_controller.get()));
            m_tile_callback_factory = m_serial_tile_callback_factory.get();
        }

        // An exception from rendering or post-processing becomes a Failed result here; one thrown
        // earlier in this method passes on to the caller. std::bad_alloc derives from
        // std::exception, so its handler has to come first.
        try
        {
            // The serial controller exists only when a single tile callback was given. It then
            // stands in for the caller's controller throughout do_render().
            IRendererController& controller =
                m_serial_renderer_controller
                    ? static_cast<IRendererController&>(*m_serial_renderer_controller)
                    : renderer_controller;

            m_stopwatch.start();
            result.m_status = do_render(controller);
            m_stopwatch.measure();
            result.m_render_time = m_stopwatch.get_seconds();

            // Not the frame the render began with: the controller may have replaced it
            // between two rendering cycles.
            Frame& frame = *m_project.get_frame();
            frame.render_info().insert("render_time", to_string(result.m_render_time));

            // An aborted or failed render still has its render time recorded, but its frame is not
            // post-processed.
            if (result.m_status != RenderingResult::Succeeded)
                return result;

            // The stopwatch is started again, so the render time does not include post-processing,
            // nor the other way round.
            m_stopwatch.start();
            postprocess(frame);
            m_stopwatch.measure();
            result.m_post_processing_time = m_stopwatch.get_seconds();
            frame.render_info().insert("post_processing_time", to_string(result.m_post_processing_time));
        }
        catch (const std::bad_alloc&)
        {
            result.m_status = fail(renderer_controller, "ran out of memory");
        }
        catch (const std::exception& e)
        {
            result.m_status = fail(renderer_controller, e.what());
        }
        catch (...)
        {
            result.m_status = fail(renderer_controller, "unknown exception");
        }

        return result;
    }

    // Logs why when the frame's camera is not in the scene.
    bool check_active_camera() const
    {
        if (m_project.get_uncached_active_camera() != nullptr)
            return true;

        LOG_ERROR(global_logger(), "no active camera in project: %s.", describe_missing_camera().c_str());
        return false;
    }

    // What the frame asks for, and what the scene has instead.
    std::string describe_missing_camera() const
    {
        // The scene and the frame are dereferenced unchecked: render() has ruled out null for both
        // before the first camera check.
        const Frame& frame = *m_project.get_frame();
        const char* camera_name = frame.get_active_camera_name();

        std::vector<std::string> cameras;
        for (const Camera& camera : m_project.get_scene()->cameras())
            cameras.emplace_back(camera.get_name());

        // The name is null when the frame names no camera, and then there is nothing to compare
        // with the scene's cameras.
        const std::string closest = camera_name != nullptr ? find_closest(camera_name, cameras) : std::string();
        // Picks the most helpful hint: a similar name, else that there is no camera, else the full
        // list. The separator closes one quote and opens the next, so cameras a and b read as "a",
        // "b".
        const std::string others =
            !closest.empty() ? format("did you mean \"{0}\"?", closest) :
            cameras.empty() ? std::string("the scene has no camera") :
            format("the scene's cameras are \"{0}\"", join(cameras, "\", \""));

        return
            camera_name != nullptr
                ? format("frame \"{0}\" asks for camera \"{1}\", which the scene does not have ({2})", frame.get_name(), camera_name, others)
                : format("frame \"{0}\" names no camera in its \"camera\" parameter ({1})", frame.get_name(), others);
    }

    static RenderingResult::Status fail(IRendererController& renderer_controller, const char* reason)
    {
        // This is the controller passed to render(), not the serial wrapper, so the abort is
        // reported to it directly.
        renderer_controller.on_rendering_abort();
        LOG_ERROR(global_logger(), "rendering failed (%s).", reason);
        return RenderingResult::Failed;
    }

    // Each turn raises on_rendering_begin(), and a turn that returns raises one success or abort
    // event. A turn that ends in ReinitializeRendering raises neither, so a controller can see
    // several beginnings before one end.
    RenderingResult::Status do_render(IRendererController& controller)
    {
        // Once per render, not at every reinitialization of it.
        bool parameters_checked = false;

        while (true)
        {
            controller.on_rendering_begin();

            // The controller may have edited the project (between two cycles of an
            // interactive render): its camera may be gone.
            if (!check_active_camera())
            {
                controller.on_rendering_abort();
                return RenderingResult::Failed;
            }

            // And its frame: the frame's images are made here, before any rendering
            // thread reads them.
            if (!m_project.get_frame()->prepare_images())
            {
                controller.on_rendering_abort();
                return RenderingResult::Failed;
            }

            // Every walk of the scene recurses as deep as its assemblies nest.
            const std::string nesting = describe_excess_nesting(m_project.get_scene()->assemblies());
            // An empty description means that the nesting is within bounds; the same convention
            // holds for the instance paths below.
            if (!nesting.empty())
            {
                LOG_ERROR(global_logger(), "%s; nothing was rendered.", nesting.c_str());
                controller.on_rendering_abort();
                return RenderingResult::Failed;
            }

            // Made anew in each turn, and tied to the controller only: the frame renderer's own
            // status does not set it.
            RendererControllerAbortSwitch abort_switch(controller);

            if (!m_project.get_scene()->expand_procedural_assemblies(m_project, &abort_switch))
            {
                // The expansion stops between two assemblies when the render is stopped,
                // which ends it as the controller asks.
                if (is_stopped(controller) && stopped_status(controller) == IRendererController::TerminateRendering)
                {
                    // Terminating counts as a success even at this early point, although no frame
                    // has been rendered; a failed expansion without such a request ends as an
                    // abort.
                    controller.on_rendering_success();
                    return RenderingResult::Succeeded;
                }

                controller.on_rendering_abort();
                return RenderingResult::Aborted;
            }

            // Binding comes after the expansion, so that it works on the scene with its procedural
            // assemblies expanded.
            InputBinder input_binder(*m_project.get_scene());
            input_binder.bind();

            if (input_binder.get_error_count() > 0)
            {
                controller.on_rendering_abort();
                return RenderingResult::Aborted;
            }

            // Each path of instances becomes an item of the render's trees: what multiplies
            // by reference would take the memory before the render begins.
            const std::string paths = describe_excess_instance_paths(*m_project.get_scene(), &abort_switch);
            if (!paths.empty())
            {
                LOG_ERROR(global_logger(), "%s; nothing was rendered.", paths.c_str());
                controller.on_rendering_abort();
                return RenderingResult::Failed;
            }

            if (!parameters_checked)
            {
                check_entity_parameters(m_project);
                parameters_checked = true;
            }

            // Reset in each turn: a value left from an earlier failure would turn a plain abort by
            // the controller into a failed render.
            m_frame_renderer_failed = false;

            switch (initialize_and_render_frame(controller))
            {
              case IRendererController::TerminateRendering:
                controller.on_rendering_success();
                return RenderingResult::Succeeded;

              case IRendererController::AbortRendering:
                controller.on_rendering_abort();

                // Never report a frame with missing tiles as merely aborted.
                if (m_frame_renderer_failed)
                {
                    LOG_ERROR(global_logger(), "rendering failed (the frame renderer failed).");
                    return RenderingResult::Failed;
                }

                return RenderingResult::Aborted;

              case IRendererController::ReinitializeRendering:
                // Leaves the switch only; the loop then prepares the scene again from
                // on_rendering_begin().
                break;

              default:
                // Continuing and pausing do not end a cycle, and render_frames() handles
                // restarting itself. Where assertions are disabled, such a status ends the render
                // as an abort.
                assert(!"unexpected status at the end of a rendering cycle");
                controller.on_rendering_abort();
                return RenderingResult::Aborted;
            }
        }
    }

    // The status that ends a rendering cycle at a preparation step.
    static Status stopped_status(const IRendererController& controller)
    {
        const Status status = controller.get_status();
        // A step can fail without being asked to stop. If the controller still says
        // ContinueRendering, the cycle ends as AbortRendering; if it says TerminateRendering, that
        // is returned and do_render() reports a success.
        return RendererControllerAbortSwitch::is_ending(status) ? status : IRendererController::AbortRendering;
    }

    static bool is_stopped(const IRendererController& controller)
    {
        return RendererControllerAbortSwitch::is_ending(controller.get_status());
    }

    Status initialize_and_render_frame(IRendererController& controller)
    {
        RendererControllerAbortSwitch abort_switch(controller);
        // One recorder serves both the scene's and the device's on_render_begin(), so a single
        // on_render_end() closes the two.
        OnRenderBeginRecorder recorder;

        const Status status = prepare_and_render_frame(controller, recorder, abort_switch);

        // prepare_and_render_frame() returns from many places. Ending the render here covers all
        // those returns, including the ones where preparation stopped halfway.
        recorder.on_render_end(m_project);

        return status;
    }

    Status prepare_and_render_frame(
        IRendererController&        controller,
        OnRenderBeginRecorder&      recorder,
        IAbortSwitch&               abort_switch)
    {
        // The controller is asked again even when the step succeeded, because a step may complete
        // after the request to stop came in. The same pattern guards the device steps below.
        if (!m_project.get_scene()->on_render_begin(m_project, nullptr, recorder, &abort_switch) ||
            is_stopped(controller))
            return stopped_status(controller);

        if (!m_device->initialize(m_resource_search_paths, m_tile_callback_factory, abort_switch) ||
            is_stopped(controller))
            return stopped_status(controller);

        m_device->print_settings();

        const bool use_embree = m_params.get_optional<bool>("use_embree", false);
        // The choice of kernel and the thread count are stored in the project, ahead of
        // build_or_update_scene(), which takes no arguments.
        m_project.set_use_embree(use_embree);
        m_project.set_build_thread_count(get_rendering_thread_count(m_params));
        LOG_INFO(
            global_logger(),
            use_embree ? "using Intel Embree ray tracing kernel." : "using built-in ray tracing kernel.");

        if (!m_device->build_or_update_scene())
            return IRendererController::AbortRendering;

        // Only tiled renders save and resume checkpoints.
        const bool progressive = m_params.get_optional<std::string>("frame_renderer", "generic") == "progressive";
        m_project.get_frame()->report_settings_without_effect(progressive);

        const std::size_t pass_count = m_params.get_optional<std::size_t>("passes", 1);
        // When loading returns false the cycle ends as AbortRendering, before any frame has begun,
        // and do_render() returns Aborted.
        if (!progressive && !m_device->load_checkpoint(*m_project.get_frame(), pass_count))
            return IRendererController::AbortRendering;

        // Only the progressive frame renderer draws from a sample generator.
        if (!progressive && m_params.get_optional<std::string>("sample_generator", "") == "lighttracing")
        {
            // This warning and those that follow change no setting and do not stop the render;
            // they tell the user which parameters are ignored or give a surprising image.
            LOG_WARNING(
                global_logger(),
                "parameter \"sample_generator\" has no effect on the generic frame renderer, which renders "
                "the frame in tiles: no light paths are traced; set \"frame_renderer\" to \"progressive\" "
                "to trace them.");
        }

        // The adaptive tile renderer places the samples of each pixel itself, and the
        // progressive frame renderer renders no tile.
        const std::string tile_renderer = m_params.get_optional<std::string>("tile_renderer", "");
        if (!progressive && tile_renderer == "adaptive" &&
            m_params.get_optional<std::string>("pixel_renderer", "") == "texture")
        {
            LOG_WARNING(
                global_logger(),
                "parameter \"pixel_renderer\" has no effect on the adaptive tile renderer, which chooses how many "
                "samples each pixel gets itself: the sample-count texture is not used.");
        }
        if (!progressive && tile_renderer != "adaptive" &&
            m_project.get_frame()->aovs().get_by_name("pixel_variation") != nullptr)
        {
            LOG_WARNING(
                global_logger(),
                "aov \"pixel_variation\" is written by the adaptive tile renderer only: with the %s tile "
                "renderer its image holds no variation.",
                tile_renderer.c_str());
        }
        if (progressive && tile_renderer == "adaptive")
        {
            LOG_WARNING(
                global_logger(),
                "parameter \"tile_renderer\" has no effect on the progressive frame renderer, which renders the "
                "whole frame at once: nothing is sampled adaptively.");
        }

        // The progressive frame renderer refines one frame until its limits.
        if (progressive && pass_count > 1)
        {
            LOG_WARNING(
                global_logger(),
                "parameter \"passes\" has no effect on the progressive frame renderer, which refines the "
                "frame until its sample or time limit; the %s passes are ignored.",
                pretty_uint(pass_count).c_str());
        }

        // Each pass replaces the last in an ephemeral framebuffer.
        if (!progressive && pass_count > 1 &&
            m_params.get_optional<std::string>("shading_result_framebuffer", "ephemeral") == "ephemeral")
        {
            LOG_WARNING(
                global_logger(),
                "rendering %s passes into the ephemeral shading result framebuffer: the image holds "
                "the last pass only; \"shading_result_framebuffer\" \"permanent\" averages them.",
                pretty_uint(pass_count).c_str());
        }

        // The last preparation step: from here on only render_frames() decides how the cycle ends.
        if (!m_device->on_render_begin(recorder, &abort_switch) || is_stopped(controller))
            return stopped_status(controller);

        return render_frames(controller, abort_switch);
    }

    Status render_frames(IRendererController& controller, IAbortSwitch& abort_switch)
    {
        // Null when the frame renderer has no controller of its own; its uses below check for
        // that.
        IRendererController* frame_renderer_controller = m_device->get_frame_renderer_controller();

        // Joining the two controllers lets the frame renderer end a frame by itself, for instance
        // when it fails, while the caller's controller keeps its say.
        RendererControllerCollection controllers;
        controllers.insert(&controller);
        if (frame_renderer_controller != nullptr)
            controllers.insert(frame_renderer_controller);

        // A restart comes back here with the same device, scene preparation and controllers; only
        // the light paths and the frame recorder start afresh.
        while (true)
        {
            controllers.on_frame_begin();

            // Light paths are recorded afresh by every frame.
            m_project.get_light_path_recorder().clear();

            // Lives for one frame, unlike the render recorder, so each frame closes only what it
            // began.
            OnFrameBeginRecorder recorder;

            if (!m_device->on_frame_begin(recorder, &abort_switch) ||
                !m_project.on_frame_begin(m_project, nullptr, recorder, &abort_switch) ||
                abort_switch.is_aborted())
            {
                // Closes a beginning that may have stopped partway, and gives the controllers the
                // end that matches their on_frame_begin().
                recorder.on_frame_end(m_project);
                controllers.on_frame_end();
                return IRendererController::AbortRendering;
            }

            m_project.get_frame()->print_settings();
            m_project.get_scene()->get_active_camera()->print_settings();

            const Status status = m_device->render_frame(m_tile_callback_factory, controllers, abort_switch);

            const CanvasProperties& props = m_project.get_frame()->image().properties();
            // Comes after render_frame() has returned and before the next turn clears the
            // recorder, with the size of the main image in pixels.
            m_project.get_light_path_recorder().finalize(props.m_canvas_width, props.m_canvas_height);

            // Tells the two sources of an abort apart. If the caller's controller aborts while the
            // frame renderer's still says ContinueRendering, the flag stays false and the result
            // is Aborted; if the frame renderer's own controller says AbortRendering, the result
            // is Failed.
            if (status == IRendererController::AbortRendering &&
                frame_renderer_controller != nullptr &&
                frame_renderer_controller->get_status() == IRendererController::AbortRendering)
                m_frame_renderer_failed = true;

            // Ends in the reverse of the order of beginning: the project's entities first, the
            // controllers last.
            recorder.on_frame_end(m_project);
            controllers.on_frame_end();

            // Any other status goes up to do_render(), which also handles reinitialization, as
            // that needs the scene prepared again.
            if (status != IRendererController::RestartRendering)
                return status;
        }
    }

    void postprocess(const Frame& frame)
    {
        // Sorting works on pointers, so the frame's own container keeps its order.
        std::vector<PostProcessingStage*> stages;
        for (PostProcessingStage& stage : frame.post_processing_stages())
            stages.push_back(&stage);

        // Without stages the displays are not called again, since the frame has not changed.
        if (stages.empty())
            return;

        std::sort(
            stages.begin(),
            stages.end(),
            [](const PostProcessingStage* lhs, const PostProcessingStage* rhs)
            {
                // Lower orders run first: stages with orders 10, 0 and 5 run as 0, 5, 10.
                return lhs->get_order() < rhs->get_order();
            });

        // After sorting, equal orders are neighbours, so one pass finds them; three stages of the
        // same order give two warnings. std::sort does not keep the relative order of equal
        // elements, so which of them runs first is not defined.
        for (std::size_t i = 1; i < stages.size(); ++i)
        {
            if (stages[i - 1]->get_order() == stages[i]->get_order())
            {
                LOG_WARNING(
                    global_logger(),
                    "post-processing stages \"%s\" and \"%s\" have equal order (%d); results will be unpredictable.",
                    stages[i - 1]->get_path().c_str(),
                    stages[i]->get_path().c_str(),
                    stages[i]->get_order());
            }
        }

        for (const PostProcessingStage* stage : stages)
        {
            LOG_INFO(
                global_logger(),
                "executing \"%s\" post-processing stage with order %d on frame \"%s\"...",
                stage->get_path().c_str(),
                stage->get_order(),
                frame.get_path().c_str());

            // Stages work on the same frame one after another, so each starts from what the stage
            // before it left.
            stage->execute(frame);

            // Called after each stage rather than once at the end, so that intermediate results
            // are shown as well.
            invoke_tile_callbacks(frame);
        }
    }

    // Lets the displays show the frame as it now is.
    void invoke_tile_callbacks(const Frame& frame)
    {
        // Nobody watches when neither a factory nor a callback was given and no display was
        // opened.
        if (m_tile_callback_factory == nullptr)
            return;

        // A callback of its own, made for this one sweep over the tiles and released at the end of
        // it.
        ITileCallback* tile_callback = m_tile_callback_factory->create();

        const CanvasProperties& props = frame.image().properties();

        // Only the end of each tile is raised, without a matching beginning: for a main image of 4
        // x 3 tiles that makes 12 calls, row by row.
        for (std::size_t y = 0; y < props.m_tile_count_y; ++y)
        {
            for (std::size_t x = 0; x < props.m_tile_count_x; ++x)
                tile_callback->on_tile_end(&frame, x, y);
        }

        // With the serial wrappers, the tile events raised above are carried out here, on the
        // calling thread, before the callback that raised them is released.
        if (m_serial_renderer_controller)
            m_serial_renderer_controller->exec_callbacks();

        tile_callback->release();
    }
};

MasterRenderer::MasterRenderer(
    Project&                project,
    const ParamArray&       params,
    const SearchPaths&      resource_search_paths,
    ITileCallbackFactory*   tile_callback_factory)
  : impl(new Impl(project, params, resource_search_paths, tile_callback_factory, nullptr))
{
    // A factory given by the caller takes precedence, and the project's display is then not
    // opened. A display that is missing or fails to open leaves the factory null, and the render
    // runs unwatched.
    if (tile_callback_factory == nullptr)
    {
        Display* display = project.get_display();

        if (display != nullptr && display->open(project))
        {
            impl->m_tile_callback_factory = display->get_tile_callback_factory();
            impl->m_display = display;
        }
    }
}

// Leaves the factory null for now: render() makes one around the callback. The project's display
// is not opened here, not even when the callback is null.
MasterRenderer::MasterRenderer(
    Project&                project,
    const ParamArray&       params,
    const SearchPaths&      resource_search_paths,
    ITileCallback*          tile_callback)
  : impl(new Impl(project, params, resource_search_paths, nullptr, tile_callback))
{
}

MasterRenderer::~MasterRenderer()
{
    if (impl->m_display != nullptr)
        impl->m_display->close();

    // The factory is dropped before the controller it points to, as in render().
    impl->m_serial_tile_callback_factory.reset();
    impl->m_serial_renderer_controller.reset();
    impl->m_device.reset();

    delete impl;
}

ParamArray& MasterRenderer::get_parameters()
{
    // The renderer's own copy: changes made through this reference do not reach the parameters
    // that were passed to the constructor.
    return impl->m_params;
}

const ParamArray& MasterRenderer::get_parameters() const
{
    return impl->m_params;
}

MasterRenderer::RenderingResult MasterRenderer::render(IRendererController& renderer_controller)
{
    return impl->render(renderer_controller);
}

}   // namespace renderer
