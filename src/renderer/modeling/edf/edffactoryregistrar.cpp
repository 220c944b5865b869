#include "renderer/modeling/edf/edffactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IEDFFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IEDFFactory, EDFFactoryArray>;

EDFFactoryRegistrar::EDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
}

}   // namespace renderer
