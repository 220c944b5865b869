#pragma once

#include "foundation/core/concepts/noncopyable.h"

// Only the version macros, for the forward declaration of TextureSystem.
#include <OpenImageIO/oiioversion.h>

OIIO_NAMESPACE_BEGIN
class TextureSystem;
OIIO_NAMESPACE_END

namespace renderer
{

//
// The OpenImageIO texture system of a render device, through which OSL shaders look up
// textures. Made by OIIOTextureSystemFactory and destroyed by release(); the texture
// system is thread-safe by OpenImageIO's contract.
//

class OIIOTextureSystem
  : public foundation::NonCopyable
{
  public:
    // Destroys the texture system, leaving alone the image cache it may share.
    void release();

    OIIO::TextureSystem& get() const;

  private:
    friend class OIIOTextureSystemFactory;

    OIIO::TextureSystem* m_texture_system;

    explicit OIIOTextureSystem(OIIO::TextureSystem* texture_system);

    ~OIIOTextureSystem();
};

class OIIOTextureSystemFactory
{
  public:
    // A texture system with an image cache of its own; shared asks for OpenImageIO's
    // process-wide texture system instead.
    static OIIOTextureSystem* create(const bool shared);
};


//
// OIIOTextureSystem class implementation.
//

inline OIIO::TextureSystem& OIIOTextureSystem::get() const
{
    return *m_texture_system;
}

}   // namespace renderer
