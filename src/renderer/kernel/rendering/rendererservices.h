#pragma once

#include <OSL/rendererservices.h>

namespace renderer { class Project; }

namespace renderer
{

//
// What the OSL shading system asks the renderer while shader groups run at a project's
// shading points. The render device creates one per device, before the shading system,
// and hands it to the shading system, which does not own it. Read by every rendering
// thread at once.
//

class RendererServices
  : public OSL::RendererServices
{
  public:
    // Neither the project nor the texture system, which texturesys() returns, are
    // owned; both must outlive the services.
    RendererServices(const Project& project, OIIO::TextureSystem& texture_sys);

  private:
    const Project& m_project;
};

}   // namespace renderer
