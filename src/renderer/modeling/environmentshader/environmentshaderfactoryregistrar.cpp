/*
 * Instantiates the array and registrar templates for environment shader factories, and registers
 * the background and the EDF-based models when a registrar is constructed.
 */
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/environmentshader/backgroundenvironmentshader.h"
#include "renderer/modeling/environmentshader/edfenvironmentshader.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IEnvironmentShaderFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IEnvironmentShaderFactory, EnvironmentShaderFactoryArray>;

EnvironmentShaderFactoryRegistrar::EnvironmentShaderFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // A registrar takes over each factory it is given. A further built-in model needs a line of
    // its own here.
    register_factory(foundation::auto_release_ptr<IEnvironmentShaderFactory>(new BackgroundEnvironmentShaderFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentShaderFactory>(new EDFEnvironmentShaderFactory()));
}

}   // namespace renderer
