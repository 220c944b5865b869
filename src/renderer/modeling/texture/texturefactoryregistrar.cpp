/*
 * Fills the registrar with the two built-in texture factories, and instantiates the array and
 * registrar templates it rests on from their implementation headers.
 */
#include "renderer/modeling/texture/texturefactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/memorytexture2d.h"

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
    // Ownership of the factory passes to register_factory() through the auto_release_ptr.
    register_factory(foundation::auto_release_ptr<ITextureFactory>(new DiskTexture2dFactory()));
    register_factory(foundation::auto_release_ptr<ITextureFactory>(new MemoryTexture2dFactory()));
}

}   // namespace renderer
