#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The surface shader models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class SurfaceShaderFactoryRegistrar
  : public EntityFactoryRegistrar<ISurfaceShaderFactory, SurfaceShaderFactoryArray>
{
  public:
    // The search paths are not used.
    explicit SurfaceShaderFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
