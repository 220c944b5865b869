#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"
#include "renderer/modeling/environmentedf/constanthemisphereenvironmentedf.h"
#include "renderer/modeling/environmentedf/gradientenvironmentedf.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IEnvironmentEDFFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IEnvironmentEDFFactory, EnvironmentEDFFactoryArray>;

EnvironmentEDFFactoryRegistrar::EnvironmentEDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new ConstantEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new ConstantHemisphereEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new GradientEnvironmentEDFFactory()));
}

}   // namespace renderer
