/*
 * Wraps a raw OpenImageIO texture system in a heap object that owns it from the factory's create()
 * until release().
 */
#include "renderer/kernel/shading/oiiotexturesystem.h"

#include <OpenImageIO/texture.h>

namespace renderer
{

OIIOTextureSystem::OIIOTextureSystem(OIIO::TextureSystem* texture_system)
  : m_texture_system(texture_system)
{
}

OIIOTextureSystem::~OIIOTextureSystem()
{
    OIIO::TextureSystem::destroy(m_texture_system, false);
}

void OIIOTextureSystem::release()
{
    // Requires an object made with new; references obtained from get() dangle afterwards.
    delete this;
}

OIIOTextureSystem* OIIOTextureSystemFactory::create(const bool shared)
{
    return new OIIOTextureSystem(OIIO::TextureSystem::create(shared, nullptr));
}

}   // namespace renderer
