/*
 * Obtains shading systems from the library behind osl_library(), so that this code calls no OSL
 * function itself.
 */
#include "renderer/kernel/shading/oslshadingsystem.h"

#include "renderer/kernel/shading/osllibrary.h"

namespace renderer
{

OSLShadingSystem* OSLShadingSystemFactory::create(
    RendererServices*   renderer_services,
    OIIOTextureSystem*  texture_system,
    OIIOErrorHandler*   error_handler)
{
    return osl_library().create_shading_system(renderer_services, texture_system, error_handler);
}

}   // namespace renderer
