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
    // A source layer loads its bytecode under its shader's name each time its group is
    // built; groups are rebuilt after edits, and two groups may name different code alike.
    attribute("allow_shader_replacement", 1);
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
