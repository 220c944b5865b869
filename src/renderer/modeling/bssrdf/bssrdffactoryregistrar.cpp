#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IBSSRDFFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IBSSRDFFactory, BSSRDFFactoryArray>;

BSSRDFFactoryRegistrar::BSSRDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
