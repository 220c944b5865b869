#pragma once

#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/tostringvector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace renderer {
namespace rendering_test {

// A frame of that resolution and tile size ("w h"), with optional further parameters.
inline foundation::auto_release_ptr<Frame> create_frame(
    const char*         resolution,
    const char*         tile_size,
    const ParamArray&   params = ParamArray())
{
    ParamArray frame_params = params;
    frame_params.insert("resolution", resolution);
    frame_params.insert("tile_size", tile_size);
    return FrameFactory::create("frame", frame_params);
}

// What the sample renderers of one factory saw, shared by all their threads.
struct SampleLog
{
    SampleLog(const std::size_t canvas_width, const std::size_t canvas_height)
      : m_canvas_width(canvas_width)
      , m_canvas_height(canvas_height)
      , m_sample_counts(canvas_width * canvas_height)
    {
        for (auto& count : m_sample_counts)
            count.store(0);
    }

    void count(const foundation::Vector2i& pi)
    {
        if (pi[0] < 0 || pi[1] < 0 ||
            static_cast<std::size_t>(pi[0]) >= m_canvas_width ||
            static_cast<std::size_t>(pi[1]) >= m_canvas_height)
            m_outside_frame.fetch_add(1);
        else m_sample_counts[pi[1] * m_canvas_width + pi[0]].fetch_add(1);
    }

    const std::size_t                       m_canvas_width;
    const std::size_t                       m_canvas_height;
    std::vector<std::atomic<std::uint32_t>> m_sample_counts;    // per pixel of the frame
    std::atomic<std::uint32_t>              m_outside_frame{0}; // samples of pixels outside it
    std::atomic<std::uint32_t>              m_renderer_count{0};
};

//
// A sample renderer whose colour is a known function of the sample: red and green are
// the pixel's x and y, blue the sample position's x plus a draw of the sampling
// context (so that it depends on the seeding), alpha 1. Every AOV gets the same
// colour. Each sample is counted for its pixel.
//

class PositionSampleRenderer
  : public ISampleRenderer
{
  public:
    explicit PositionSampleRenderer(SampleLog& log)
      : m_log(log)
    {
    }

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

        sampling_context.split_in_place(1, 1);
        const float u = sampling_context.next2<float, 1>()[0];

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

class PositionSampleRendererFactory
  : public ISampleRendererFactory
{
  public:
    explicit PositionSampleRendererFactory(const Frame& frame)
      : m_log(frame.image().properties().m_canvas_width, frame.image().properties().m_canvas_height)
    {
    }

    void release() override
    {
        delete this;
    }

    ISampleRenderer* create(const std::size_t thread_index) override
    {
        m_log.m_renderer_count.fetch_add(1);
        return new PositionSampleRenderer(m_log);
    }

    std::uint32_t get_sample_count(const std::size_t x, const std::size_t y) const
    {
        return m_log.m_sample_counts[y * m_log.m_canvas_width + x].load();
    }

    std::uint32_t get_outside_frame_count() const
    {
        return m_log.m_outside_frame.load();
    }

    std::uint32_t get_renderer_count() const
    {
        return m_log.m_renderer_count.load();
    }

  private:
    SampleLog m_log;
};

// The tile events that the callbacks of one factory received, "<event> <x> <y>", in
// the order they arrived from all threads.
class TileEventLog
{
  public:
    void record(const std::string& event)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    std::vector<std::string> events() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    std::size_t count(const std::string& event) const
    {
        std::size_t n = 0;
        for (const std::string& e : events())
        {
            if (e == event)
                ++n;
        }
        return n;
    }

  private:
    mutable std::mutex          m_mutex;
    std::vector<std::string>    m_events;
};

class RecordingTileCallback
  : public ITileCallback
{
  public:
    RecordingTileCallback(TileEventLog& log, const std::string& name = std::string())
      : m_log(log)
      , m_prefix(name.empty() ? std::string() : name + " ")
    {
    }

    void release() override
    {
        m_log.record(m_prefix + "released");
        delete this;
    }

    void on_tiled_frame_begin(const Frame* frame) override
    {
        m_log.record(m_prefix + "tiled_frame_begin");
    }

    void on_tiled_frame_end(const Frame* frame) override
    {
        m_log.record(m_prefix + "tiled_frame_end");
    }

    void on_tile_begin(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override
    {
        m_log.record(m_prefix + "tile_begin " + std::to_string(tile_x) + " " + std::to_string(tile_y));
    }

    void on_tile_end(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override
    {
        m_log.record(m_prefix + "tile_end " + std::to_string(tile_x) + " " + std::to_string(tile_y));
    }

    void on_progressive_frame_update(const Frame* frame) override
    {
        m_log.record(m_prefix + "progressive_frame_update");
    }

  private:
    TileEventLog&       m_log;
    const std::string   m_prefix;
};

class RecordingTileCallbackFactory
  : public ITileCallbackFactory
{
  public:
    explicit RecordingTileCallbackFactory(TileEventLog& log, const std::string& name = std::string())
      : m_log(log)
      , m_name(name)
    {
    }

    void release() override
    {
        delete this;
    }

    ITileCallback* create() override
    {
        return new RecordingTileCallback(m_log, m_name);
    }

  private:
    TileEventLog&       m_log;
    const std::string   m_name;
};

// What the tile renderers of a ScriptedTileRendererFactory do, and what they saw.
struct TileRendererScript
{
    TileEventLog                m_log;                  // "render <x> <y>" per tile rendered
    std::atomic<std::uint32_t>  m_last_pass_hash{0};
    std::atomic<bool>           m_entered{false};       // set when a tile starts rendering

    // The tile at which render_tile() throws, once or always; with a standard
    // exception, or with an int.
    std::size_t                 m_throw_x = ~std::size_t(0);
    std::size_t                 m_throw_y = ~std::size_t(0);
    bool                        m_throw_once = false;
    bool                        m_throw_standard = true;

    // Every tile waits until the render is aborted.
    bool                        m_wait_for_abort = false;

    std::atomic<bool>           m_thrown{false};
};

class ScriptedTileRenderer
  : public ITileRenderer
{
  public:
    explicit ScriptedTileRenderer(TileRendererScript& script)
      : m_script(script)
    {
    }

    void release() override
    {
        delete this;
    }

    void print_settings() const override
    {
    }

    void render_tile(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const std::uint32_t         pass_hash,
        foundation::IAbortSwitch&   abort_switch) override
    {
        m_script.m_last_pass_hash.store(pass_hash);
        m_script.m_log.record("render " + std::to_string(tile_x) + " " + std::to_string(tile_y));
        m_script.m_entered.store(true);

        if (tile_x == m_script.m_throw_x && tile_y == m_script.m_throw_y &&
            !(m_script.m_throw_once && m_script.m_thrown.load()))
        {
            m_script.m_thrown.store(true);

            if (m_script.m_throw_standard)
                throw std::runtime_error("scripted failure");

            throw 7;
        }

        while (m_script.m_wait_for_abort && !abort_switch.is_aborted())
            std::this_thread::yield();
    }

    foundation::StatisticsVector get_statistics() const override
    {
        return foundation::StatisticsVector();
    }

  private:
    TileRendererScript& m_script;
};

class ScriptedTileRendererFactory
  : public ITileRendererFactory
{
  public:
    explicit ScriptedTileRendererFactory(TileRendererScript& script)
      : m_script(script)
    {
    }

    void release() override
    {
        delete this;
    }

    ITileRenderer* create(const std::size_t thread_index) override
    {
        return new ScriptedTileRenderer(m_script);
    }

  private:
    TileRendererScript& m_script;
};

// Every pixel of the frame's main image, row by row.
inline std::vector<foundation::Color4f> read_image(const Frame& frame)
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

}   // namespace rendering_test
}   // namespace renderer
