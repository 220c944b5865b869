#include "renderer/kernel/shading/oslshadingsystem.h"

#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"

namespace renderer
{

OSLShadingSystem::OSLShadingSystem(
    RendererServices*   renderer_services,
    OIIOTextureSystem*  texture_system,
    OIIOErrorHandler*   error_handler)
  : OSL::ShadingSystem(
        renderer_services,
        texture_system != nullptr ? &texture_system->get() : nullptr,
        error_handler)
{
}

void OSLShadingSystem::release()
{
    delete this;
}

OSLShadingSystem* OSLShadingSystemFactory::create(
    RendererServices*   renderer_services,
    OIIOTextureSystem*  texture_system,
    OIIOErrorHandler*   error_handler)
{
    return new OSLShadingSystem(renderer_services, texture_system, error_handler);
}

}   // namespace renderer
