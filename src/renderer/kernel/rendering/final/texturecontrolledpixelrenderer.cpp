/*
 * Turns a grey-scale image into a sample count for each pixel. load_texture() runs first: it
 * resizes the image to the frame's canvas and keeps the first channel as one float per pixel.
 * create() then hands that array to each new renderer through a shared pointer to constant data,
 * and render_pixel() looks up its pixel, blends the two sample counts and leaves the sampling to
 * the base class. Nothing writes to the array once it is shared, so the renderers read it without
 * a lock.
 */
#include "renderer/kernel/rendering/final/texturecontrolledpixelrenderer.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/modeling/aov/diagnosticaovs.h"
#include "renderer/kernel/rendering/pixelrendererbase.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/imagefilepath.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imagecache.h>

#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    class TextureControlledPixelRenderer
      : public PixelRendererBase
    {
      public:
        TextureControlledPixelRenderer(
            const std::shared_ptr<const std::vector<float>>&    texture,
            ISampleRendererFactory*                             sample_renderer_factory,
            const ParamArray&                                   params,
            const std::size_t                                   thread_index)
          : PixelRendererBase(sample_renderer_factory, params, thread_index)
          , m_min_sample_count(params.get_optional<std::size_t>("min_samples", 0))
          , m_max_sample_count(params.get_optional<std::size_t>("max_samples", 64))
          , m_texture(texture)
        {
        }

        void release() override
        {
            // Needs an object made with new, as create() makes it; no member may be touched after
            // this.
            delete this;
        }

        void print_settings() const override
        {
            LOG_INFO(
                global_logger(),
                "texture-controlled pixel renderer settings:\n"
                "  min samples                   %s\n"
                "  max samples                   %s\n"
                "  force anti-aliasing           %s\n",
                pretty_uint(m_min_sample_count).c_str(),
                pretty_uint(m_max_sample_count).c_str(),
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
            const std::size_t canvas_width = frame.image().properties().m_canvas_width;
            // The array was sized from the factory's frame, so this frame must have the same
            // canvas size. On a canvas 640 pixels wide, pixel (3, 2) reads entry 2 * 640 + 3 =
            // 1283; the index is not checked.
            const float v = (*m_texture)[pi[1] * canvas_width + pi[0]];

            // A linear blend: with counts of 4 and 64, v = 0.25 gives 16 + 3 = 19 samples.
            const float blend =
                static_cast<float>(m_max_sample_count) * v +
                (1.0f - v) * static_cast<float>(m_min_sample_count);

            // Halves round away from zero; a negative or undefined blend takes nothing.
            const std::size_t sample_count =
                blend > 0.0f ? static_cast<std::size_t>(std::round(blend)) : 0;

            render_pixel_samples(
                frame,
                tile_bbox,
                pass_hash,
                pi,
                pt,
                sample_count,
                m_max_sample_count,
                aov_accumulators,
                framebuffer,
                abort_switch);
        }

        std::size_t get_max_samples_per_pixel() const override
        {
            // Holds as a bound while v lies in [0, 1] and the minimum is not above the maximum,
            // since the blend then stays between the two counts.
            return m_max_sample_count;
        }

      private:
        const std::size_t                           m_min_sample_count;
        const std::size_t                           m_max_sample_count;
        std::shared_ptr<const std::vector<float>>   m_texture;
    };
}

TextureControlledPixelRendererFactory::TextureControlledPixelRendererFactory(
    const Frame&                frame,
    ISampleRendererFactory*     sample_renderer_factory,
    const ParamArray&           params)
  : m_frame(frame)
  , m_sample_renderer_factory(sample_renderer_factory)
  , m_params(params)
{
}

void TextureControlledPixelRendererFactory::release()
{
    delete this;
}

bool TextureControlledPixelRendererFactory::load_texture(const char* file_path)
{
    std::string path_on_disk;

    try
    {
        // A path that cannot be resolved is logged and reported as false. Each false return of
        // this method leaves m_texture as it was, because the member is assigned last.
        path_on_disk = get_image_file_path_on_disk(file_path);
    }
    catch (const ExceptionIOError& e)
    {
        LOG_ERROR(global_logger(), "%s.", e.what());
        return false;
    }

    OIIO::ImageCache* cache = OIIO::ImageCache::create(true);
    OIIO::ImageBuf source(path_on_disk, 0, 0, cache);
    // The third argument forces the pixels into the buffer's own memory at once, so a read error
    // shows up here and not during the resize.
    const bool read = source.read(0, 0, true, OIIO::TypeUnknown);

    // The shared cache stays up for its other users.
    OIIO::ImageCache::destroy(cache, false);

    if (!read)
        return false;

    const CanvasProperties& props = m_frame.image().properties();
    const int width = static_cast<int>(props.m_canvas_width);
    const int height = static_cast<int>(props.m_canvas_height);

    OIIO::ImageBuf resized;
    // The resize keeps all channels of the source. get_pixels() below then picks channel 0, so a
    // colour image acts through its first channel, not through its luminance.
    const OIIO::ROI roi(0, width, 0, height, 0, 1, 0, source.nchannels());
    if (!OIIO::ImageBufAlgo::resize(resized, source, "", 0.0f, roi))
        return false;

    // One float per canvas pixel, filled without gaps in the row order that render_pixel()
    // indexes.
    std::shared_ptr<std::vector<float>> texture(new std::vector<float>(props.m_pixel_count));
    if (!resized.get_pixels(OIIO::ROI(0, width, 0, height, 0, 1, 0, 1), OIIO::TypeDesc::FLOAT, texture->data()))
        return false;

    // Replaces the pointer, not the data: renderers made earlier share ownership of the array they
    // were given and go on reading it.
    m_texture = texture;
    return true;
}

IPixelRenderer* TextureControlledPixelRendererFactory::create(const std::size_t thread_index)
{
    // This renderer does not count samples per pixel.
    set_pixel_sample_count_range(m_frame, 0, 0);

    // render_pixel() dereferences the texture without a test, so it has to be there before a
    // renderer is made.
    assert(m_texture);
    return new TextureControlledPixelRenderer(m_texture, m_sample_renderer_factory, m_params, thread_index);
}

Dictionary TextureControlledPixelRendererFactory::get_params_metadata()
{
    // The defaults for the two sample counts repeat the fallback values in the renderer's
    // constructor, 0 and 64, and have to change together with them.
    Dictionary metadata;

    metadata.insert(
        "min_samples",
        Dictionary()
            .insert("type", "int")
            .insert("default", "0")
            .insert("label", "Minimum Samples")
            .insert("help", "Minimum number of anti-aliasing samples"));

    metadata.insert(
        "max_samples",
        Dictionary()
            .insert("type", "int")
            .insert("default", "64")
            .insert("label", "Maximum Samples")
            .insert("help", "Maximum number of anti-aliasing samples"));

    // Neither the factory nor its renderers read this entry from their parameters: the path comes
    // in as the argument of load_texture().
    metadata.insert(
        "file_path",
        Dictionary()
            .insert("type", "text")
            .insert("default", "")
            .insert("label", "File Path")
            .insert("help", "Path to a black and white texture used to determine the sample count"));

    PixelRendererBase::insert_force_antialiasing_metadata(metadata, "true");

    return metadata;
}

}   // namespace renderer
