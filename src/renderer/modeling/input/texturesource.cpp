/*
 * Turns texture coordinates into filtered texels. An evaluation goes through the instance's
 * transform, then the addressing mode, then either a nearest lookup or a blend of a 2x2 block;
 * texel positions are split into a tile and a pixel within it, and the tile comes from the
 * caller's texture cache. The evaluate overloads differ just in what they extract from the
 * resulting four-channel texel. The source holds no mutable state: whatever changes during a
 * lookup is in the cache passed in.
 */
#include "renderer/modeling/input/texturesource.h"

#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texture.h"

#include "foundation/image/half.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/matrix.h"

#include <cmath>
#include <cstring>

using namespace foundation;

namespace renderer
{

namespace
{
    template <typename T>
    T read_component(const std::uint8_t* p)
    {
        // The pointer is into raw tile bytes, so the value is copied out; dereferencing a cast
        // pointer would break aliasing rules and could be misaligned.
        T value;
        std::memcpy(&value, p, sizeof(T));
        return value;
    }

    // Integer formats map their largest value to 1, or nearly so for 32 bits.
    float component_to_float(const PixelFormat format, const std::uint8_t* p)
    {
        switch (format)
        {
          case PixelFormatUInt8:  return *p * (1.0f / 255.0f);
          case PixelFormatUInt16: return read_component<std::uint16_t>(p) * (1.0f / 65535.0f);
          // The product is formed in double and rounded once at the end, since a float has just 24
          // significant bits.
          case PixelFormatUInt32: return static_cast<float>(read_component<std::uint32_t>(p) * (1.0 / 4294967296.0));
          case PixelFormatHalf:   return read_component<Half>(p);
          case PixelFormatFloat:  return read_component<float>(p);
          case PixelFormatDouble: return static_cast<float>(read_component<double>(p));
        }

        // Reached only for a format the switch does not list, which reads as 0.
        return 0.0f;
    }

    // Three channels are opaque RGB; one or two channels a grey, the second one alpha.
    void read_texel(const Tile& tile, const std::size_t x, const std::size_t y, Color4f& texel)
    {
        // The channels of a pixel lie next to each other, so channel k starts k * channel_size
        // bytes in: alpha of a 16-bit RGBA pixel is at byte 6. Channels past the fourth are
        // ignored.
        const PixelFormat format = tile.get_pixel_format();
        const std::size_t channel_count = tile.get_channel_count();
        const std::size_t channel_size = Pixel::size(format);
        const std::uint8_t* p = tile.pixel(x, y);

        if (channel_count >= 3)
        {
            texel[0] = component_to_float(format, p);
            texel[1] = component_to_float(format, p + channel_size);
            texel[2] = component_to_float(format, p + 2 * channel_size);
            texel[3] = channel_count > 3 ? component_to_float(format, p + 3 * channel_size) : 1.0f;
        }
        else
        {
            const float grey = component_to_float(format, p);
            texel[0] = texel[1] = texel[2] = grey;
            texel[3] = channel_count > 1 ? component_to_float(format, p + channel_size) : 1.0f;
        }
    }

    // The pixel coordinates are relative to the tile, not to the canvas. The texel is converted
    // and copied out before returning, so no reference to the cache's record outlives the call.
    void sample_tile(
        TextureCache&           texture_cache,
        const std::uint64_t     assembly_uid,
        const std::uint64_t     texture_uid,
        const std::size_t       tile_x,
        const std::size_t       tile_y,
        const std::size_t       pixel_x,
        const std::size_t       pixel_y,
        Color4f&                texel)
    {
        const TextureStore::TileRecord& record =
            texture_cache.get(TextureStore::TileKey::make(assembly_uid, texture_uid, tile_x, tile_y));

        read_texel(*record.m_tile, pixel_x, pixel_y, texel);
    }

    // In RGB mode the values beyond the three channels are left as they are.
    void linear_rgb_to_spectrum(const Color3f& linear_rgb, DynamicSpectrum31f& spectrum)
    {
        // The size depends on the calling thread's spectrum mode, so the test is made per call and
        // cannot be cached in the source.
        if (DynamicSpectrum31f::size() == 3)
        {
            spectrum[0] = linear_rgb[0];
            spectrum[1] = linear_rgb[1];
            spectrum[2] = linear_rgb[2];
        }
        else spectrum = DynamicSpectrum31f(linear_rgb);
    }

    // The clamp of value to [0, max]; NaN gives 0.
    template <typename T>
    T clamp_to(const T value, const T max)
    {
        return value > T(0) ? (value < max ? value : max) : T(0);
    }

    // A texture coordinate in [0, 1] by the addressing mode; NaN gives 0.
    float address(const TextureAddressingMode mode, float x)
    {
        if (mode == TextureAddressingClamp)
            return clamp_to(x, 1.0f);

        // fmod keeps the sign of its argument, hence the correction: -0.25 stays -0.25 and becomes
        // 0.75, while 1.25 becomes 0.25. A tiny negative value can round up to exactly 1, so
        // callers must accept both ends of the range. An infinite coordinate becomes NaN here and
        // ends as 0.
        x = std::fmod(x, 1.0f);
        if (x < 0.0f)
            x += 1.0f;

        return x == x ? x : 0.0f;
    }

    std::int32_t address(const TextureAddressingMode mode, const std::int32_t x, const std::int32_t max)
    {
        if (mode == TextureAddressingClamp)
            return clamp_to(x, max);

        // Wraps by one step, not by a true modulo: with max = 7, both 8 and 9 give 0. That is
        // enough for a 2x2 block whose first texel lies on the canvas, where the neighbour is at
        // most max + 1.
        return x < 0 ? max : x > max ? 0 : x;
    }
}

// Members are initialized in the order the class declares them, so m_props must stay declared
// before the four floats derived from it. The maxima are the last valid texel indices, for
// instance 255 for a canvas 256 texels wide.
TextureSource::TextureSource(
    const std::uint64_t         assembly_uid,
    const TextureInstance&      texture_instance)
  : Source(false)
  , m_assembly_uid(assembly_uid)
  , m_texture_instance(texture_instance)
  , m_texture_uid(texture_instance.get_texture()->get_uid())
  , m_props(texture_instance.get_texture()->properties())
  , m_transform(texture_instance.get_transform())
  , m_scalar_canvas_width(static_cast<float>(m_props.m_canvas_width))
  , m_scalar_canvas_height(static_cast<float>(m_props.m_canvas_height))
  , m_max_x(static_cast<float>(m_props.m_canvas_width - 1))
  , m_max_y(static_cast<float>(m_props.m_canvas_height - 1))
{
}

std::uint64_t TextureSource::compute_signature() const
{
    return m_texture_instance.compute_signature();
}

Source::Hints TextureSource::get_hints() const
{
    return Hints{ m_props.m_canvas_width, m_props.m_canvas_height };
}

const TextureInstance& TextureSource::get_texture_instance() const
{
    return m_texture_instance;
}

void TextureSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    float&                      scalar) const
{
    // A scalar is the first channel alone, not a luminance: an RGB texel (0.2, 0.4, 0.9) yields
    // 0.2.
    scalar = sample_texture(texture_cache, Vector2f(source_inputs.m_u, source_inputs.m_v))[0];
}

void TextureSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    Color3f&                    linear_rgb) const
{
    const Color4f texel = sample_texture(texture_cache, Vector2f(source_inputs.m_u, source_inputs.m_v));
    linear_rgb = Color3f(texel[0], texel[1], texel[2]);
}

void TextureSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    DynamicSpectrum31f&         spectrum) const
{
    Color3f linear_rgb;
    evaluate(texture_cache, source_inputs, linear_rgb);
    linear_rgb_to_spectrum(linear_rgb, spectrum);
}

void TextureSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    Color<float, 1>&            alpha) const
{
    alpha[0] = alpha_of(sample_texture(texture_cache, Vector2f(source_inputs.m_u, source_inputs.m_v)));
}

void TextureSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    Color3f&                    linear_rgb,
    Color<float, 1>&            alpha) const
{
    // One sample serves both outputs, which saves a second lookup and keeps colour and alpha from
    // the same filtered texel.
    const Color4f texel = sample_texture(texture_cache, Vector2f(source_inputs.m_u, source_inputs.m_v));
    linear_rgb = Color3f(texel[0], texel[1], texel[2]);
    alpha[0] = alpha_of(texel);
}

void TextureSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    DynamicSpectrum31f&         spectrum,
    Color<float, 1>&            alpha) const
{
    const Color4f texel = sample_texture(texture_cache, Vector2f(source_inputs.m_u, source_inputs.m_v));
    linear_rgb_to_spectrum(Color3f(texel[0], texel[1], texel[2]), spectrum);
    alpha[0] = alpha_of(texel);
}

float TextureSource::alpha_of(const Color4f& texel) const
{
    // Luminance here is the plain mean of the three channels, without weights: (0.2, 0.4, 0.9)
    // gives 0.5. It is taken after filtering, on the blended texel.
    return
        m_texture_instance.get_effective_alpha_mode() == TextureAlphaModeLuminance
            ? (texel[0] + texel[1] + texel[2]) * (1.0f / 3.0f)
            : texel[3];
}

Vector2f TextureSource::apply_transform(const Vector2f& uv) const
{
    // Applies the matrix to the point (u, v, 0, 1); the third column would multiply 0 and is left
    // out.
    const Matrix4f& m = m_transform.get_parent_to_local();

    float x = m(0, 0) * uv[0] + m(0, 1) * uv[1] + m(0, 3);
    float y = m(1, 0) * uv[0] + m(1, 1) * uv[1] + m(1, 3);
    const float w = m(3, 0) * uv[0] + m(3, 1) * uv[1] + m(3, 3);

    // Affine transforms have w = 1 and skip the division. A w of 0 gives infinities or NaN, which
    // the addressing step still brings into [0, 1].
    if (w != 1.0f)
    {
        const float rcp_w = 1.0f / w;
        x *= rcp_w;
        y *= rcp_w;
    }

    return Vector2f(x, y);
}

Color4f TextureSource::sample_texture(
    TextureCache&               texture_cache,
    const Vector2f&             uv) const
{
    const Vector2f p = apply_transform(uv);

    // Row 0 of the image lies at t = 0.
    const TextureAddressingMode addressing_mode = m_texture_instance.get_addressing_mode();
    const float x = address(addressing_mode, p[0]);
    // The flip comes before addressing, so v = 1 reads the first row. When wrapping, v = 0 gives t
    // = 1, which wraps to the first row as well.
    const float t = address(addressing_mode, 1.0f - p[1]);

    if (m_texture_instance.get_filtering_mode() == TextureFilteringNearest)
    {
        // Each texel covers an equal share of [0, 1]: on a canvas 4 texels wide, 0.6 gives 2.4 and
        // so texel 2. The clamp matters at x = 1, where 4 would be one past the last texel, 3.
        const std::size_t px = static_cast<std::size_t>(clamp_to(x * m_scalar_canvas_width, m_max_x));
        const std::size_t py = static_cast<std::size_t>(clamp_to(t * m_scalar_canvas_height, m_max_y));

        // Splits the canvas position into a tile and an offset inside it: with tiles 32 texels
        // wide, texel 70 is pixel 70 - 2 * 32 = 6 of tile 2.
        const std::size_t tile_x = static_cast<std::size_t>(std::floor(px * m_props.m_rcp_tile_width));
        const std::size_t tile_y = static_cast<std::size_t>(std::floor(py * m_props.m_rcp_tile_height));

        Color4f texel;
        sample_tile(
            texture_cache,
            m_assembly_uid,
            m_texture_uid,
            tile_x,
            tile_y,
            px - tile_x * m_props.m_tile_width,
            py - tile_y * m_props.m_tile_height,
            texel);

        return texel;
    }

    // Texel i sits at i / (W - 1): the first and last texels are reached at 0 and 1.
    const float fx = x * m_max_x;
    const float fy = t * m_max_y;
    // Addressing left no negative coordinate, so the truncating cast acts as a floor. For 5 texels
    // and x = 0.3, fx is 1.2: texel 1 gets weight 0.8 and texel 2 gets 0.2.
    const std::int32_t ix = static_cast<std::int32_t>(fx);
    const std::int32_t iy = static_cast<std::int32_t>(fy);
    const float wx = fx - ix;
    const float wy = fy - iy;

    Color4f t00, t10, t01, t11;
    get_texels_2x2(texture_cache, ix, iy, t00, t10, t01, t11);

    // The four weights add up to 1. At x = 1 the right neighbour falls off the canvas and is
    // addressed back onto it, but its weight wx is 0, so it adds nothing; the same holds for t and
    // wy.
    return
        t00 * ((1.0f - wx) * (1.0f - wy)) +
        t10 * (wx * (1.0f - wy)) +
        t01 * ((1.0f - wx) * wy) +
        t11 * (wx * wy);
}

void TextureSource::get_texels_2x2(
    TextureCache&               texture_cache,
    const std::int32_t          x,
    const std::int32_t          y,
    Color4f&                    t00,
    Color4f&                    t10,
    Color4f&                    t01,
    Color4f&                    t11) const
{
    const TextureAddressingMode addressing_mode = m_texture_instance.get_addressing_mode();
    const std::int32_t max_x = static_cast<std::int32_t>(m_props.m_canvas_width - 1);
    const std::int32_t max_y = static_cast<std::int32_t>(m_props.m_canvas_height - 1);

    // Each coordinate is addressed on its own, so the block need not be contiguous: when wrapping
    // on a canvas 64 texels wide, x = 63 pairs column 63 with column 0. Tiles and offsets are
    // therefore worked out separately for both columns and both rows.
    const std::size_t x0 = address(addressing_mode, x, max_x);
    const std::size_t x1 = address(addressing_mode, x + 1, max_x);
    const std::size_t y0 = address(addressing_mode, y, max_y);
    const std::size_t y1 = address(addressing_mode, y + 1, max_y);

    const std::size_t tx0 = static_cast<std::size_t>(x0 * m_props.m_rcp_tile_width);
    const std::size_t tx1 = static_cast<std::size_t>(x1 * m_props.m_rcp_tile_width);
    const std::size_t ty0 = static_cast<std::size_t>(y0 * m_props.m_rcp_tile_height);
    const std::size_t ty1 = static_cast<std::size_t>(y1 * m_props.m_rcp_tile_height);

    const std::size_t px0 = x0 - tx0 * m_props.m_tile_width;
    const std::size_t px1 = x1 - tx1 * m_props.m_tile_width;
    const std::size_t py0 = y0 - ty0 * m_props.m_tile_height;
    const std::size_t py1 = y1 - ty1 * m_props.m_tile_height;

    if (tx0 == tx1 && ty0 == ty1)
    {
        // The common case: one lookup for the whole block.
        const TextureStore::TileRecord& record =
            texture_cache.get(TextureStore::TileKey::make(m_assembly_uid, m_texture_uid, tx0, ty0));

        read_texel(*record.m_tile, px0, py0, t00);
        read_texel(*record.m_tile, px1, py0, t10);
        read_texel(*record.m_tile, px0, py1, t01);
        read_texel(*record.m_tile, px1, py1, t11);
    }
    else
    {
        // The block straddles tiles, so each texel does its own lookup, even where two of them
        // share a tile. No record reference is kept from one lookup to the next.
        sample_tile(texture_cache, m_assembly_uid, m_texture_uid, tx0, ty0, px0, py0, t00);
        sample_tile(texture_cache, m_assembly_uid, m_texture_uid, tx1, ty0, px1, py0, t10);
        sample_tile(texture_cache, m_assembly_uid, m_texture_uid, tx0, ty1, px0, py1, t01);
        sample_tile(texture_cache, m_assembly_uid, m_texture_uid, tx1, ty1, px1, py1, t11);
    }
}

Color4f TextureSource::get_texel(
    TextureCache&               texture_cache,
    const std::uint32_t         x,
    const std::uint32_t         y) const
{
    // Integer division gives the tile directly. A coordinate off the canvas is not caught here and
    // would name a tile or pixel that does not exist.
    const std::size_t tile_x = x / m_props.m_tile_width;
    const std::size_t tile_y = y / m_props.m_tile_height;

    Color4f texel;
    sample_tile(
        texture_cache,
        m_assembly_uid,
        m_texture_uid,
        tile_x,
        tile_y,
        x - tile_x * m_props.m_tile_width,
        y - tile_y * m_props.m_tile_height,
        texel);

    return texel;
}

}   // namespace renderer
