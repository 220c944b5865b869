#include "renderer/kernel/rendering/rendererservices.h"

namespace renderer
{

RendererServices::RendererServices(const Project& project, OIIO::TextureSystem& texture_sys)
  : OSL::RendererServices(&texture_sys)
  , m_project(project)
{
}

}   // namespace renderer
