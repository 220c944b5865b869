#pragma once

#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/statistics.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace foundation { class IAbortSwitch; }
namespace renderer { class Project; }

namespace renderer {
namespace rendering_test {

// A frame of that resolution and tile size ("w h"), with optional further parameters.
foundation::auto_release_ptr<Frame> create_frame(
    const char*         resolution,
    const char*         tile_size,
    const ParamArray&   params = ParamArray());

// What the sample renderers of one factory saw, shared by all their threads.
struct SampleLog
{
    SampleLog(const std::size_t canvas_width, const std::size_t canvas_height);

    void count(const foundation::Vector2i& pi);

    const std::size_t                       m_canvas_width;
    const std::size_t                       m_canvas_height;
    std::vector<std::atomic<std::uint32_t>> m_sample_counts;    // per pixel of the frame
    std::atomic<std::uint32_t>              m_outside_frame{0}; // samples of pixels outside it
    std::atomic<std::uint32_t>              m_renderer_count{0};
};

//
// The sample renderers of this factory give a colour that is a known function of the
// sample: red and green are the pixel's x and y, blue the sample position's x plus a
// draw of the sampling context (so that it depends on the seeding), alpha 1. Every AOV
// gets the same colour. Each sample is counted for its pixel.
//

class PositionSampleRendererFactory
  : public ISampleRendererFactory
{
  public:
    explicit PositionSampleRendererFactory(const Frame& frame);

    void release() override;

    ISampleRenderer* create(const std::size_t thread_index) override;

    std::uint32_t get_sample_count(const std::size_t x, const std::size_t y) const;

    std::uint32_t get_outside_frame_count() const;

    std::uint32_t get_renderer_count() const;

  private:
    SampleLog m_log;
};

// The tile events that the callbacks of one factory received, "<event> <x> <y>", in
// the order they arrived from all threads.
class TileEventLog
{
  public:
    void record(const std::string& event);

    std::vector<std::string> events() const;

    std::size_t count(const std::string& event) const;

  private:
    mutable std::mutex          m_mutex;
    std::vector<std::string>    m_events;
};

class RecordingTileCallback
  : public ITileCallback
{
  public:
    RecordingTileCallback(TileEventLog& log, const std::string& name = std::string());

    void release() override;

    void on_tiled_frame_begin(const Frame* frame) override;

    void on_tiled_frame_end(const Frame* frame) override;

    void on_tile_begin(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override;

    void on_tile_end(const Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override;

    void on_progressive_frame_update(const Frame* frame) override;

  private:
    TileEventLog&       m_log;
    const std::string   m_prefix;
};

class RecordingTileCallbackFactory
  : public ITileCallbackFactory
{
  public:
    explicit RecordingTileCallbackFactory(TileEventLog& log, const std::string& name = std::string());

    void release() override;

    ITileCallback* create() override;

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
    explicit ScriptedTileRenderer(TileRendererScript& script);

    void release() override;

    void print_settings() const override;

    void render_tile(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const std::uint32_t         pass_hash,
        foundation::IAbortSwitch&   abort_switch) override;

    foundation::StatisticsVector get_statistics() const override;

  private:
    TileRendererScript& m_script;
};

class ScriptedTileRendererFactory
  : public ITileRendererFactory
{
  public:
    explicit ScriptedTileRendererFactory(TileRendererScript& script);

    void release() override;

    ITileRenderer* create(const std::size_t thread_index) override;

  private:
    TileRendererScript& m_script;
};

// Every pixel of the frame's main image, row by row.
std::vector<foundation::Color4f> read_image(const Frame& frame);

// What a render of the project left: the frame's pixels, what the render logged, the
// warning and error lines of that, and its result. The render is tiled, path traced on
// one thread in RGB with one sample per pixel, by the generic sample, tile and frame
// renderers and the uniform pixel renderer; the given parameters are written over these.
// OSL source layers compile over the standard header of the build tree's shaders folder.
// The calling thread keeps its spectrum mode.
struct Render
{
    std::vector<foundation::Color4f>    m_pixels;
    std::string                         m_log;
    std::string                         m_problems;
    MasterRenderer::RenderingResult     m_result;
};

Render render(Project& project, const ParamArray& params = ParamArray());

// One channel of the pixels, each an estimate of the same value: their mean and its
// standard error.
estimate_test::Estimate pixel_estimate(const std::vector<foundation::Color4f>& pixels, const std::size_t channel);

// The linear RGB that a flat spectrum of 1 reads back as in spectral mode (about 0.9974,
// 1.0010, 0.9982).
foundation::Color3f flat_spectrum_readout();

}   // namespace rendering_test
}   // namespace renderer
