/*
 * Supplies renderers and callbacks with predictable behaviour, and runs complete renders for tests
 * to inspect. Each factory passes the objects it creates a reference to one log or script, where
 * the events and counts of several threads come together. PositionSampleRendererFactory owns its
 * log and must outlive its renderers, while the tile factories borrow theirs from the test.
 * render() drives a real MasterRenderer instead, then gathers the log, the problems and the pixels
 * of the project's frame.
 */
#include "renderer/meta/tests/renderingtestutils.h"

#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/project/project.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/image.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/population.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/searchpaths.h"

#include <boost/filesystem.hpp>

#include <stdexcept>
#include <thread>

namespace renderer {
namespace rendering_test {

foundation::auto_release_ptr<Frame> create_frame(
    const char*         resolution,
    const char*         tile_size,
    const ParamArray&   params)
{
    ParamArray frame_params = params;
    frame_params.insert("resolution", resolution);
    frame_params.insert("tile_size", tile_size);
    return FrameFactory::create("frame", frame_params);
}

SampleLog::SampleLog(const std::size_t canvas_width, const std::size_t canvas_height)
  : m_canvas_width(canvas_width)
  , m_canvas_height(canvas_height)
  , m_sample_counts(canvas_width * canvas_height)
{
    // The vector gets its full size in the constructor because atomics can be neither copied nor
    // moved, so it could not grow later. The stores give each counter a defined start before any
    // thread adds to it.
    for (auto& count : m_sample_counts)
        count.store(0);
}

void SampleLog::count(const foundation::Vector2i& pi)
{
    // Without the bounds test a sample beyond the right edge would be credited to another pixel.
    // On a canvas 4 pixels wide, (2, 1) is slot 1 * 4 + 2 = 6, but (4, 1) would be slot 8, which
    // belongs to (0, 2).
    if (pi[0] < 0 || pi[1] < 0 ||
        static_cast<std::size_t>(pi[0]) >= m_canvas_width ||
        static_cast<std::size_t>(pi[1]) >= m_canvas_height)
        m_outside_frame.fetch_add(1);
    else m_sample_counts[pi[1] * m_canvas_width + pi[0]].fetch_add(1);
}

namespace
{

    class PositionSampleRenderer
      : public ISampleRenderer
    {
      public:
        explicit PositionSampleRenderer(SampleLog& log)
          : m_log(log)
        {
        }

        // The object deletes itself, so it must come from new and must not be used after this
        // call.
        void release() override
        {
            delete this;
        }

        void print_settings() const override
        {
        }

        void render_sample(
            SamplingContext&            sampling_context,
            const PixelContext&         pixel_context,
            const foundation::Vector2d& image_point,
            AOVAccumulatorContainer&    aov_accumulators,
            ShadingResult&              shading_result) override
        {
            const foundation::Vector2i& pi = pixel_context.get_pixel_coords();
            m_log.count(pi);

            // The context is split for one dimension and one sample, matching the single
            // one-dimensional draw that follows.
            sampling_context.split_in_place(1, 1);
            const float u = sampling_context.next2<float, 1>()[0];

            // Pixel (3, 2) sampled at an image x of 0.25 with a draw of 0.5 gives the colour (3,
            // 2, 0.75, 1).
            const foundation::Color4f color(
                static_cast<float>(pi[0]),
                static_cast<float>(pi[1]),
                static_cast<float>(image_point[0]) + u,
                1.0f);

            shading_result.m_main = color;
            for (std::size_t i = 0; i < shading_result.m_aov_count; ++i)
                shading_result.m_aovs[i] = color;
        }

        foundation::StatisticsVector get_statistics() const override
        {
            return foundation::StatisticsVector();
        }

      private:
        SampleLog& m_log;
    };

}

// The log takes its size from the frame's canvas here and keeps it, so pixels beyond that canvas
// count as outside the frame.
PositionSampleRendererFactory::PositionSampleRendererFactory(const Frame& frame)
  : m_log(frame.image().properties().m_canvas_width, frame.image().properties().m_canvas_height)
{
}

void PositionSampleRendererFactory::release()
{
    delete this;
}

ISampleRenderer* PositionSampleRendererFactory::create(const std::size_t thread_index)
{
    // This counts creations and does not go down when a renderer is released.
    m_log.m_renderer_count.fetch_add(1);
    return new PositionSampleRenderer(m_log);
}

// The coordinates index the table directly, so they must lie on the canvas.
std::uint32_t PositionSampleRendererFactory::get_sample_count(const std::size_t x, const std::size_t y) const
{
    return m_log.m_sample_counts[y * m_log.m_canvas_width + x].load();
}

std::uint32_t PositionSampleRendererFactory::get_outside_frame_count() const
{
    return m_log.m_outside_frame.load();
}

std::uint32_t PositionSampleRendererFactory::get_renderer_count() const
{
    return m_log.m_renderer_count.load();
}

void TileEventLog::record(const std::string& event)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
}

// The copy is made while the lock is held, so the caller can walk through it while other threads
// go on recording.
std::vector<std::string> TileEventLog::events() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

std::size_t TileEventLog::count(const std::string& event) const
{
    std::size_t n = 0;
    // events() takes the lock itself. Holding it here as well would deadlock, since std::mutex is
    // not recursive. Whole strings are compared, so "tile_begin" does not match "tile_begin 1 2",
    // and the prefix of a named callback must be part of the event asked for.
    for (const std::string& e : events())
    {
        if (e == event)
            ++n;
    }
    return n;
}

// The name "a" turns an event into "a tile_begin 0 1"; an empty name adds no leading space.
RecordingTileCallback::RecordingTileCallback(TileEventLog& log, const std::string& name)
  : m_log(log)
  , m_prefix(name.empty() ? std::string() : name + " ")
{
}

void RecordingTileCallback::release()
{
    // The event is recorded first because the log reference and the prefix are members, gone once
    // the object is deleted.
    m_log.record(m_prefix + "released");
    delete this;
}

void RecordingTileCallback::on_tiled_frame_begin(const Frame* frame)
{
    m_log.record(m_prefix + "tiled_frame_begin");
}

void RecordingTileCallback::on_tiled_frame_end(const Frame* frame)
{
    m_log.record(m_prefix + "tiled_frame_end");
}

void RecordingTileCallback::on_tile_begin(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y)
{
    m_log.record(m_prefix + "tile_begin " + std::to_string(tile_x) + " " + std::to_string(tile_y));
}

void RecordingTileCallback::on_tile_end(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y)
{
    m_log.record(m_prefix + "tile_end " + std::to_string(tile_x) + " " + std::to_string(tile_y));
}

void RecordingTileCallback::on_progressive_frame_update(const Frame* frame)
{
    m_log.record(m_prefix + "progressive_frame_update");
}

RecordingTileCallbackFactory::RecordingTileCallbackFactory(TileEventLog& log, const std::string& name)
  : m_log(log)
  , m_name(name)
{
}

void RecordingTileCallbackFactory::release()
{
    delete this;
}

ITileCallback* RecordingTileCallbackFactory::create()
{
    return new RecordingTileCallback(m_log, m_name);
}

ScriptedTileRenderer::ScriptedTileRenderer(TileRendererScript& script)
  : m_script(script)
{
}

void ScriptedTileRenderer::release()
{
    delete this;
}

void ScriptedTileRenderer::print_settings() const
{
}

void ScriptedTileRenderer::render_tile(
    const Frame&                frame,
    const std::size_t           tile_x,
    const std::size_t           tile_y,
    const std::uint32_t         pass_hash,
    foundation::IAbortSwitch&   abort_switch)
{
    // The flag is stored last, so a thread that sees it set also finds a pass hash and a "render"
    // entry in place. All this comes before the throw, so a failing tile is logged too.
    m_script.m_last_pass_hash.store(pass_hash);
    m_script.m_log.record("render " + std::to_string(tile_x) + " " + std::to_string(tile_y));
    m_script.m_entered.store(true);

    // The default throw coordinates are the largest std::size_t, which no real tile reaches. With
    // m_throw_once set, a later visit to the same tile finds m_thrown true and renders normally.
    if (tile_x == m_script.m_throw_x && tile_y == m_script.m_throw_y &&
        !(m_script.m_throw_once && m_script.m_thrown.load()))
    {
        m_script.m_thrown.store(true);

        if (m_script.m_throw_standard)
            throw std::runtime_error("scripted failure");

        // An int does not match a catch clause for std::exception, so this exercises the catch-all
        // handlers.
        throw 7;
    }

    // The wait ends when the switch reports an abort. m_wait_for_abort is a plain bool, so it must
    // be set before rendering threads start.
    while (m_script.m_wait_for_abort && !abort_switch.is_aborted())
        std::this_thread::yield();
}

foundation::StatisticsVector ScriptedTileRenderer::get_statistics() const
{
    return foundation::StatisticsVector();
}

ScriptedTileRendererFactory::ScriptedTileRendererFactory(TileRendererScript& script)
  : m_script(script)
{
}

void ScriptedTileRendererFactory::release()
{
    delete this;
}

ITileRenderer* ScriptedTileRendererFactory::create(const std::size_t thread_index)
{
    return new ScriptedTileRenderer(m_script);
}

std::vector<foundation::Color4f> read_image(const Frame& frame)
{
    const foundation::Image& image = frame.image();
    const foundation::CanvasProperties& props = image.properties();

    std::vector<foundation::Color4f> pixels(props.m_pixel_count);

    for (std::size_t y = 0; y < props.m_canvas_height; ++y)
    {
        for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            image.get_pixel(x, y, pixels[y * props.m_canvas_width + x]);
    }

    return pixels;
}

Render render(Project& project, const ParamArray& params)
{
    ParamArray render_params;
    render_params
        .insert("lighting_engine", "pt")
        .insert("sample_renderer", "generic")
        .insert("pixel_renderer", "uniform")
        .insert("tile_renderer", "generic")
        .insert("frame_renderer", "generic")
        .insert("rendering_threads", "1")
        .insert("spectrum_mode", "rgb")
        .insert("sampling_mode", "qmc")
        .insert_path("uniform_pixel_renderer.samples", "1");
    render_params.merge(params);

    Render result;

    // The master renderer leaves the calling thread in the render's spectrum mode; the
    // test thread gets its own back, or the tests after a spectral render shade in it.
    const source_test::ScopedSpectrumMode caller_mode(DynamicSpectrumMode::RGB);

    // The renderer keeps a reference to the search paths.
    foundation::SearchPaths search_paths;
    // The path is resolved against the working directory of the process, so that directory must
    // have the shaders folder beside it.
    search_paths.push_back_explicit_path(boost::filesystem::absolute("../shaders").string().c_str());
    // Locals are destroyed in reverse order, so the master renderer goes before the search paths
    // it refers to.
    MasterRenderer master(project, render_params, search_paths);
    DefaultRendererController controller;
    // The render runs inside logged(), which returns the text, while its result leaves through the
    // captured reference. The pixels are read after the render has returned, and the project must
    // have a frame.
    result.m_log = global_log_test::logged([&]() { result.m_result = master.render(controller); });
    result.m_problems = global_log_test::problems(result.m_log);
    result.m_pixels = read_image(*project.get_frame());

    return result;
}

foundation::Color3f flat_spectrum_readout()
{
    // The result is slightly off 1 in each channel, so spectral renders of a flat value of 1
    // should be compared with this rather than with white.
    return ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, foundation::RegularSpectrum31f(1.0f)));
}

estimate_test::Estimate pixel_estimate(const std::vector<foundation::Color4f>& pixels, const std::size_t channel)
{
    // The floats are accumulated as doubles. The channel runs from 0 to 3, where 3 is alpha.
    foundation::Population<double> values;
    for (const foundation::Color4f& p : pixels)
        values.insert(p[channel]);
    return estimate_test::estimate(values);
}

}   // namespace rendering_test
}   // namespace renderer
