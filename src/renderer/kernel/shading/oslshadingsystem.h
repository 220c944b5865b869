#pragma once

#include <OSL/oslexec.h>

namespace renderer { class OIIOErrorHandler; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class RendererServices; }

namespace renderer
{

//
// The OSL shading system of a render device: it builds the scene's shader groups before
// rendering and runs them on every rendering thread, each through an OSLShaderGroupExec.
// Made by OSLShadingSystemFactory and destroyed by release(); it owns none of the objects
// it is made with, which must outlive it.
//

class OSLShadingSystem
  : public OSL::ShadingSystem
{
  public:
    void release();

  private:
    friend class OSLShadingSystemFactory;

    OSLShadingSystem(
        RendererServices*   renderer_services,
        OIIOTextureSystem*  texture_system,
        OIIOErrorHandler*   error_handler);

    ~OSLShadingSystem() = default;
};

class OSLShadingSystemFactory
{
  public:
    // Any argument may be null; without an error handler, messages go to OpenImageIO's
    // default handler.
    static OSLShadingSystem* create(
        RendererServices*   renderer_services,
        OIIOTextureSystem*  texture_system,
        OIIOErrorHandler*   error_handler);
};

}   // namespace renderer
