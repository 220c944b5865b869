#include "renderer/modeling/texture/texturefactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::ITextureFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<ITextureFactory, TextureFactoryArray>;

TextureFactoryRegistrar::TextureFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
