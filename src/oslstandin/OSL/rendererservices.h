#pragma once

// Part of the OSL stand-in (see ../README.md).

#include <OpenImageIO/oiioversion.h>

OIIO_NAMESPACE_BEGIN
class TextureSystem;
OIIO_NAMESPACE_END

namespace OSL
{

typedef OIIO::TextureSystem TextureSystem;

//
// What the shading system asks the renderer while shaders run. The renderer derives its
// own services from it and hands them to the shading system, which does not own them.
//

class RendererServices
{
  public:
    explicit RendererServices(TextureSystem* texsys = nullptr);

    virtual ~RendererServices();

    // The texture system that texture lookups of shaders use; not owned.
    virtual TextureSystem* texturesys() const;

  protected:
    TextureSystem* m_texturesys;
};

}   // namespace OSL
