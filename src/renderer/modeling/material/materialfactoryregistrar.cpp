/*
 * Fills the registrar with the built-in material factories and instantiates the templates it rests
 * on.
 */
#include "renderer/modeling/material/materialfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/oslmaterial.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    // Explicit instantiation emits the members here for other translation units to link against.
    // It must stand in the template's own namespace.
    template class APIArray<renderer::IMaterialFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IMaterialFactory, MaterialFactoryArray>;

MaterialFactoryRegistrar::MaterialFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // Each factory is handed over with its ownership.
    register_factory(foundation::auto_release_ptr<IMaterialFactory>(new DisneyMaterialFactory()));
    register_factory(foundation::auto_release_ptr<IMaterialFactory>(new GenericMaterialFactory()));
    register_factory(foundation::auto_release_ptr<IMaterialFactory>(new OSLMaterialFactory()));
}

}   // namespace renderer
