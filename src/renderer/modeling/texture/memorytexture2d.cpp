#include "renderer/modeling/texture/memorytexture2d.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/input/texturesource.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <memory>
#include <utility>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "memory_texture_2d";

    // The single transparent black texel of a texture without image.
    struct Placeholder
    {
        const CanvasProperties  m_props;
        Tile                    m_tile;

        Placeholder()
          : m_props(1, 1, 1, 1, 4, PixelFormatFloat)
          , m_tile(1, 1, 4, PixelFormatFloat)
        {
            m_tile.clear(Color4f(0.0f));
        }
    };

    //
    // The image is only read once the texture exists: its tiles are all created at
    // construction, so any number of threads and texture stores may read them at once.
    //
    // The texture store converts the tiles it loads to linear RGB in place. A texture
    // in another colour space therefore lends a copy of each tile, so that its own
    // pixels are never converted, however often a tile is evicted and loaded again and
    // however many stores load it; a linear RGB texture lends its own tiles.
    //

    class MemoryTexture2d
      : public Texture
    {
      public:
        MemoryTexture2d(
            const char*             name,
            const ParamArray&       params,
            auto_release_ptr<Image> image)
          : Texture(name, params)
          , m_placeholder(image.get() == nullptr ? new Placeholder() : nullptr)
          , m_image(std::move(image))
          , m_color_space(read_color_space())
        {
            if (m_image.get() != nullptr)
            {
                const CanvasProperties& props = m_image->properties();

                for (std::size_t y = 0; y < props.m_tile_count_y; ++y)
                {
                    for (std::size_t x = 0; x < props.m_tile_count_x; ++x)
                        m_image->tile(x, y);
                }
            }
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        bool on_frame_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnFrameBeginRecorder&   recorder,
            IAbortSwitch*           abort_switch) override
        {
            if (!Texture::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            if (m_image.get() == nullptr)
                LOG_WARNING(global_logger(), "in-memory 2d texture \"%s\" has no texture data.", get_path().c_str());

            return true;
        }

        ColorSpace get_color_space() const override
        {
            return m_color_space;
        }

        const CanvasProperties& properties() override
        {
            return m_image.get() != nullptr ? m_image->properties() : m_placeholder->m_props;
        }

        Source* create_source(const std::uint64_t scope_uid, const TextureInstance& texture_instance) override
        {
            return new TextureSource(scope_uid, texture_instance);
        }

        Tile* load_tile(const std::size_t tile_x, const std::size_t tile_y) override
        {
            Tile& tile = m_image.get() != nullptr ? m_image->tile(tile_x, tile_y) : m_placeholder->m_tile;
            return lends_own_tiles() ? &tile : new Tile(tile);
        }

        void unload_tile(const std::size_t tile_x, const std::size_t tile_y, const Tile* tile) override
        {
            if (!lends_own_tiles())
                delete tile;
        }

      private:
        const std::unique_ptr<Placeholder>  m_placeholder;
        const auto_release_ptr<Image>       m_image;
        const ColorSpace                    m_color_space;

        bool lends_own_tiles() const
        {
            return m_color_space == ColorSpaceLinearRGB;
        }
    };
}

void MemoryTexture2dFactory::release()
{
    delete this;
}

const char* MemoryTexture2dFactory::get_model() const
{
    return Model;
}

Dictionary MemoryTexture2dFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "2D In-Memory Texture");
}

DictionaryArray MemoryTexture2dFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    metadata.push_back(Texture::get_color_space_input_metadata());
    return metadata;
}

auto_release_ptr<Texture> MemoryTexture2dFactory::create(
    const char*         name,
    const ParamArray&   params,
    const SearchPaths&  search_paths) const
{
    return create(name, params, auto_release_ptr<Image>());
}

auto_release_ptr<Texture> MemoryTexture2dFactory::create(
    const char*             name,
    const ParamArray&       params,
    auto_release_ptr<Image> image) const
{
    return auto_release_ptr<Texture>(new MemoryTexture2d(name, params, std::move(image)));
}

}   // namespace renderer
