#pragma once

#include "renderer/modeling/entity/entityfactoryregistrar.h"
#include "renderer/modeling/texture/itexturefactory.h"

namespace foundation { class SearchPaths; }

namespace renderer
{

//
// The texture models of a project by model name: the built-in ones from construction
// on, and those that plug-ins add through register_factory_plugin().
//

class TextureFactoryRegistrar
  : public EntityFactoryRegistrar<ITextureFactory, TextureFactoryArray>
{
  public:
    // The search paths are not used.
    explicit TextureFactoryRegistrar(const foundation::SearchPaths& search_paths);
};

}   // namespace renderer
