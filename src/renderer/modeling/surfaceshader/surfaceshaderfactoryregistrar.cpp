/*
 * Fills the registrar with a factory for each built-in surface shader model and instantiates the
 * templates it rests on.
 */
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/surfaceshader/aosurfaceshader.h"
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"
#include "renderer/modeling/surfaceshader/diagnosticsurfaceshader.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    // Explicit instantiation emits the members here, where the implementation header is included,
    // so that other code can link to them.
    template class APIArray<renderer::ISurfaceShaderFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<ISurfaceShaderFactory, SurfaceShaderFactoryArray>;

SurfaceShaderFactoryRegistrar::SurfaceShaderFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // The auto_release_ptr hands ownership of the factory to the registrar. A further built-in
    // model needs its own line here to be found by name.
    register_factory(foundation::auto_release_ptr<ISurfaceShaderFactory>(new AOSurfaceShaderFactory()));
    register_factory(foundation::auto_release_ptr<ISurfaceShaderFactory>(new ConstantSurfaceShaderFactory()));
    register_factory(foundation::auto_release_ptr<ISurfaceShaderFactory>(new DiagnosticSurfaceShaderFactory()));
    register_factory(foundation::auto_release_ptr<ISurfaceShaderFactory>(new PhysicalSurfaceShaderFactory()));
}

}   // namespace renderer
