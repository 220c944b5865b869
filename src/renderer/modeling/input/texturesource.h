#pragma once

#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/modeling/input/source.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"

#include <cstdint>

namespace renderer { class TextureCache; }
namespace renderer { class TextureInstance; }

namespace renderer
{

//
// The source of an input bound to a texture instance: it carries the evaluation
// point's texture coordinates through the instance's transform, applies the
// instance's addressing and filtering modes and reads texels from the texture's tiles
// through the calling thread's texture cache. Tiles hold linear RGB by then, so no
// colour conversion happens here.
//
// The source copies the texture's canvas description and the instance's transform;
// the instance and its bound texture must outlive it, and neither the texture's
// tiling nor the transform may change meanwhile. Read-only: any number of threads
// evaluate it at once, each with its own cache.
//

class TextureSource
  : public Source
{
  public:
    // The assembly uid scopes the texture in tile keys: ~0 for an instance of the
    // scene. The instance's texture must be bound; reading its canvas may throw.
    TextureSource(
        const std::uint64_t         assembly_uid,
        const TextureInstance&      texture_instance);

    std::uint64_t compute_signature() const override;

    // The canvas size in texels.
    Hints get_hints() const override;

    const TextureInstance& get_texture_instance() const;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        float&                      scalar) const override;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        foundation::Color3f&        linear_rgb) const override;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        DynamicSpectrum31f&         spectrum) const override;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        foundation::Color<float, 1>& alpha) const override;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        foundation::Color3f&        linear_rgb,
        foundation::Color<float, 1>& alpha) const override;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        DynamicSpectrum31f&         spectrum,
        foundation::Color<float, 1>& alpha) const override;

    // The filtered texel at the texture coordinates.
    foundation::Color4f sample_texture(
        TextureCache&               texture_cache,
        const foundation::Vector2f& uv) const;

    // The texture coordinates in the instance's texture space.
    foundation::Vector2f apply_transform(const foundation::Vector2f& uv) const;

    // The texels (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1) after addressing.
    void get_texels_2x2(
        TextureCache&               texture_cache,
        const std::int32_t          x,
        const std::int32_t          y,
        foundation::Color4f&        t00,
        foundation::Color4f&        t10,
        foundation::Color4f&        t01,
        foundation::Color4f&        t11) const;

    // The texel (x, y), with no addressing; x and y must lie on the canvas.
    foundation::Color4f get_texel(
        TextureCache&               texture_cache,
        const std::uint32_t         x,
        const std::uint32_t         y) const;

  private:
    const std::uint64_t                 m_assembly_uid;
    const TextureInstance&              m_texture_instance;
    const std::uint64_t                 m_texture_uid;
    const foundation::CanvasProperties  m_props;
    const foundation::Transformf        m_transform;
    const float                         m_scalar_canvas_width;
    const float                         m_scalar_canvas_height;
    const float                         m_max_x;
    const float                         m_max_y;

    float alpha_of(const foundation::Color4f& texel) const;
};

}   // namespace renderer
