#include "renderer/modeling/scene/textureinstance.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/tile.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <cstddef>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    const char* alpha_mode_name(const TextureAlphaMode mode)
    {
        return mode == TextureAlphaModeAlphaChannel ? "alpha_channel" : "luminance";
    }

    // AlphaChannel when some pixel's alpha is below 1, Luminance otherwise. At most one
    // tile is held at a time, and the scan stops at the first translucent pixel.
    TextureAlphaMode detect_alpha_mode(Texture& texture)
    {
        const CanvasProperties& props = texture.properties();

        if (props.m_channel_count < 4)
            return TextureAlphaModeLuminance;

        for (std::size_t tile_y = 0; tile_y < props.m_tile_count_y; ++tile_y)
        {
            for (std::size_t tile_x = 0; tile_x < props.m_tile_count_x; ++tile_x)
            {
                Tile* tile = texture.load_tile(tile_x, tile_y);

                bool translucent = false;

                for (std::size_t i = 0, e = tile->get_pixel_count(); i < e; ++i)
                {
                    if (tile->get_component<float>(i, 3) < 1.0f)
                    {
                        translucent = true;
                        break;
                    }
                }

                texture.unload_tile(tile_x, tile_y, tile);

                if (translucent)
                    return TextureAlphaModeAlphaChannel;
            }
        }

        return TextureAlphaModeLuminance;
    }
}

struct TextureInstance::Impl
{
    Transformf  m_transform;
    std::string m_texture_name;
};

UniqueID TextureInstance::get_class_uid()
{
    return g_class_uid;
}

TextureInstance::TextureInstance(
    const char*             name,
    const ParamArray&       params,
    const char*             texture_name,
    const Transformf&       transform)
  : Entity(g_class_uid, params)
  , impl(new Impl())
  , m_texture(nullptr)
{
    impl->m_transform = transform;
    impl->m_texture_name = texture_name;

    set_name(name);

    const EntityDefMessageContext context("texture instance", this);

    const std::string addressing_mode =
        params.get_optional<std::string>("addressing_mode", "wrap", { "clamp", "wrap" }, context);
    m_addressing_mode = addressing_mode == "clamp" ? TextureAddressingClamp : TextureAddressingWrap;

    const std::string filtering_mode =
        params.get_optional<std::string>("filtering_mode", "bilinear", { "nearest", "bilinear" }, context);
    m_filtering_mode = filtering_mode == "nearest" ? TextureFilteringNearest : TextureFilteringBilinear;

    const std::string alpha_mode =
        params.get_optional<std::string>(
            "alpha_mode",
            "alpha_channel",
            { "alpha_channel", "luminance", "detect" },
            context);
    m_alpha_mode =
        alpha_mode == "luminance" ? TextureAlphaModeLuminance :
        alpha_mode == "detect" ? TextureAlphaModeDetect :
        TextureAlphaModeAlphaChannel;
    m_effective_alpha_mode = m_alpha_mode;
}

TextureInstance::~TextureInstance()
{
    delete impl;
}

void TextureInstance::release()
{
    delete this;
}

std::uint64_t TextureInstance::compute_signature() const
{
    const std::uint64_t signature = Entity::compute_signature();

    return
        m_texture != nullptr
            ? combine_signatures(signature, m_texture->compute_signature())
            : signature;
}

const char* TextureInstance::get_texture_name() const
{
    return impl->m_texture_name.c_str();
}

const Transformf& TextureInstance::get_transform() const
{
    return impl->m_transform;
}

Texture* TextureInstance::find_texture() const
{
    for (const Entity* scope = get_parent(); scope != nullptr; scope = scope->get_parent())
    {
        if (const BaseGroup* base_group = as_base_group(scope))
        {
            if (Texture* texture = base_group->textures().get_by_name(get_texture_name()))
                return texture;
        }
    }

    return nullptr;
}

void TextureInstance::unbind_texture()
{
    m_texture = nullptr;
}

void TextureInstance::bind_texture(const TextureContainer& textures)
{
    if (m_texture != nullptr)
        return;

    m_texture = textures.get_by_name(get_texture_name());

    // Detection replaces Detect, so it runs at most once in the instance's life.
    if (m_texture != nullptr && m_effective_alpha_mode == TextureAlphaModeDetect)
    {
        m_effective_alpha_mode = detect_alpha_mode(*m_texture);

        LOG_DEBUG(
            global_logger(),
            "texture instance \"%s\" was detected to use the \"%s\" alpha mode.",
            get_path().c_str(),
            alpha_mode_name(m_effective_alpha_mode));
    }
}

void TextureInstance::check_texture() const
{
    if (m_texture == nullptr)
        throw ExceptionUnknownEntity(get_texture_name(), this);
}


//
// TextureInstanceFactory class implementation.
//

DictionaryArray TextureInstanceFactory::get_input_metadata()
{
    DictionaryArray metadata;

    metadata.push_back(
        Dictionary()
            .insert("name", "addressing_mode")
            .insert("label", "Addressing Mode")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Clamp", "clamp")
                    .insert("Wrap/Tile", "wrap"))
            .insert("use", "optional")
            .insert("default", "wrap"));

    metadata.push_back(
        Dictionary()
            .insert("name", "filtering_mode")
            .insert("label", "Filtering Mode")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Nearest", "nearest")
                    .insert("Bilinear", "bilinear"))
            .insert("use", "optional")
            .insert("default", "bilinear"));

    metadata.push_back(
        Dictionary()
            .insert("name", "alpha_mode")
            .insert("label", "Alpha Mode")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Alpha Channel", "alpha_channel")
                    .insert("Luminance", "luminance")
                    .insert("Detect", "detect"))
            .insert("use", "optional")
            .insert("default", "alpha_channel"));

    return metadata;
}

auto_release_ptr<TextureInstance> TextureInstanceFactory::create(
    const char*         name,
    const ParamArray&   params,
    const char*         texture_name,
    const Transformf&   transform)
{
    return auto_release_ptr<TextureInstance>(new TextureInstance(name, params, texture_name, transform));
}

}   // namespace renderer
