/*
 * Gives each pixel the same fixed number of samples. The factory stores the parameters, and each
 * create() call builds a renderer that reads the count once; render_pixel() then passes that count
 * to the base class, which does the sampling. The count is constant for the life of a renderer, so
 * a changed parameter needs a new renderer.
 */
#include "renderer/kernel/rendering/final/uniformpixelrenderer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/modeling/aov/diagnosticaovs.h"
#include "renderer/kernel/rendering/pixelrendererbase.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <cstdint>

using namespace foundation;

namespace renderer
{

namespace
{
    class UniformPixelRenderer
      : public PixelRendererBase
    {
      public:
        // The count is not clamped here: a "samples" value of 0 is kept and passed on as 0.
        UniformPixelRenderer(
            ISampleRendererFactory*     sample_renderer_factory,
            const ParamArray&           params,
            const std::size_t           thread_index)
          : PixelRendererBase(sample_renderer_factory, params, thread_index)
          , m_sample_count(params.get_optional<std::size_t>("samples", 64))
        {
        }

        void release() override
        {
            // Valid because create() makes the object with new; the caller must not use the
            // pointer afterwards.
            delete this;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "uniform pixel renderer settings:\n"
                "  samples                       %s\n"
                "  force anti-aliasing           %s",
                pretty_uint(m_sample_count).c_str(),
                m_force_antialiasing ? "on" : "off");

            m_sample_renderer->print_settings();
        }

        void render_pixel(
            const Frame&                frame,
            Tile&                       tile,
            TileStack&                  aov_tiles,
            const AABB2i&               tile_bbox,
            const std::uint32_t         pass_hash,
            const Vector2i&             pi,
            const Vector2i&             pt,
            AOVAccumulatorContainer&    aov_accumulators,
            ShadingResultFrameBuffer&   framebuffer,
            IAbortSwitch&               abort_switch) override
        {
            // The two counts are this pixel's own and the largest for a pixel. The
            // texture-controlled renderer passes values that can differ; here they are equal, so a
            // setting of 16 gives 16 and 16.
            render_pixel_samples(
                frame,
                tile_bbox,
                pass_hash,
                pi,
                pt,
                m_sample_count,
                m_sample_count,
                aov_accumulators,
                framebuffer,
                abort_switch);
        }

        std::size_t get_max_samples_per_pixel() const override
        {
            // Exact rather than an upper bound, as no pixel is given a different count.
            return m_sample_count;
        }

      private:
        const std::size_t m_sample_count;
    };
}

UniformPixelRendererFactory::UniformPixelRendererFactory(
    const Frame&                frame,
    ISampleRendererFactory*     sample_renderer_factory,
    const ParamArray&           params)
  : m_frame(frame)
  , m_sample_renderer_factory(sample_renderer_factory)
  , m_params(params)
{
}

void UniformPixelRendererFactory::release()
{
    delete this;
}

IPixelRenderer* UniformPixelRendererFactory::create(const std::size_t thread_index)
{
    // This renderer does not count samples per pixel.
    set_pixel_sample_count_range(m_frame, 0, 0);

    // The caller owns the renderer and ends it with release().
    return new UniformPixelRenderer(m_sample_renderer_factory, m_params, thread_index);
}

Dictionary UniformPixelRendererFactory::get_params_metadata()
{
    Dictionary metadata;

    // The default offered here matches the constructor's fallback of 64; the two have to change
    // together.
    metadata.insert(
        "samples",
        Dictionary()
            .insert("type", "int")
            .insert("default", "64")
            .insert("label", "Samples")
            .insert("help", "Number of anti-aliasing samples"));

    PixelRendererBase::insert_force_antialiasing_metadata(metadata, "false");

    return metadata;
}

}   // namespace renderer
