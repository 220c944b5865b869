#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/math/transform.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstdint>

namespace renderer { class ParamArray; }
namespace renderer { class Texture; }

namespace renderer
{

enum TextureAddressingMode
{
    TextureAddressingClamp = 0,
    TextureAddressingWrap = 1
};

// Texture instances only produce Nearest and Bilinear.
enum TextureFilteringMode
{
    TextureFilteringNearest = 0,
    TextureFilteringBilinear = 1,
    TextureFilteringBicubic = 2,
    TextureFilteringFeline = 3,
    TextureFilteringEWA = 4
};

enum TextureAlphaMode
{
    TextureAlphaModeAlphaChannel = 0,
    TextureAlphaModeLuminance = 1,
    TextureAlphaModeDetect = 2
};


//
// One use of a texture, with its own lookup settings: a transform of the texture
// space, the addressing and filtering modes, and where opacity comes from. Inputs name
// texture instances; the texture, named by the instance, is found in the instance's
// base group or in an enclosing one.
//
// The alpha mode "detect" is settled once, at the first binding that finds the
// texture: the effective alpha mode becomes "alpha_channel" when some pixel is not
// fully opaque, "luminance" otherwise. Bound on one thread; during a render the
// texture sources made for the instance only read it.
//

class TextureInstance
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    // The signature of the instance and of its bound texture.
    std::uint64_t compute_signature() const override;

    const char* get_texture_name() const;
    const foundation::Transformf& get_transform() const;

    TextureAddressingMode get_addressing_mode() const;
    TextureFilteringMode get_filtering_mode() const;

    // The mode as requested, Detect included.
    TextureAlphaMode get_alpha_mode() const;

    // The mode in force: the requested one, Detect replaced once detection ran.
    TextureAlphaMode get_effective_alpha_mode() const;

    // The texture of that name in the closest enclosing scope, or null.
    Texture* find_texture() const;

    // Binding, in this order: unbind, bind with the textures of each scope from the
    // innermost outwards (the first scope holding the name wins), check, which throws
    // ExceptionUnknownEntity when no scope held it. May throw what reading the
    // texture's properties throws when the alpha mode is detected.
    void unbind_texture();
    void bind_texture(const TextureContainer& textures);
    void check_texture() const;

    // The bound texture, or null.
    Texture* get_texture() const;

  private:
    friend class TextureInstanceFactory;

    struct Impl;
    Impl* impl;

    TextureAddressingMode   m_addressing_mode;
    TextureFilteringMode    m_filtering_mode;
    TextureAlphaMode        m_alpha_mode;
    TextureAlphaMode        m_effective_alpha_mode;
    Texture*                m_texture;

    TextureInstance(
        const char*                     name,
        const ParamArray&               params,
        const char*                     texture_name,
        const foundation::Transformf&   transform);

    ~TextureInstance() override;
};


//
// Creates texture instances.
//

class TextureInstanceFactory
{
  public:
    // "addressing_mode", "filtering_mode" and "alpha_mode".
    static foundation::DictionaryArray get_input_metadata();

    static foundation::auto_release_ptr<TextureInstance> create(
        const char*                     name,
        const ParamArray&               params,
        const char*                     texture_name,
        const foundation::Transformf&   transform);
};


//
// TextureInstance class implementation.
//

inline TextureAddressingMode TextureInstance::get_addressing_mode() const
{
    return m_addressing_mode;
}

inline TextureFilteringMode TextureInstance::get_filtering_mode() const
{
    return m_filtering_mode;
}

inline TextureAlphaMode TextureInstance::get_alpha_mode() const
{
    return m_alpha_mode;
}

inline TextureAlphaMode TextureInstance::get_effective_alpha_mode() const
{
    return m_effective_alpha_mode;
}

inline Texture* TextureInstance::get_texture() const
{
    return m_texture;
}

}   // namespace renderer
