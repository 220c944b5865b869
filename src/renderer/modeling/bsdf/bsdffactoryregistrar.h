#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The BSDF models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class BSDFFactoryRegistrar
  : public EntityFactoryRegistrar<IBSDFFactory, BSDFFactoryArray>
{
  public:
    // The search paths are not used.
    explicit BSDFFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
