#include "OSL/rendererservices.h"

namespace OSL
{

RendererServices::RendererServices(TextureSystem* texsys)
  : m_texturesys(texsys)
{
}

RendererServices::~RendererServices() = default;

TextureSystem* RendererServices::texturesys() const
{
    return m_texturesys;
}

}   // namespace OSL
