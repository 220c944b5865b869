/*
 * Builds a registrar that starts out holding the archive and generic assembly factories, each
 * handed over in an auto-release pointer, and explicitly instantiates the factory array and
 * registrar templates for the assembly factory interface.
 */
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/scene/archiveassembly.h"
#include "renderer/modeling/scene/assembly.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IAssemblyFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IAssemblyFactory, AssemblyFactoryArray>;

AssemblyFactoryRegistrar::AssemblyFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    register_factory(foundation::auto_release_ptr<IAssemblyFactory>(new ArchiveAssemblyFactory()));
    register_factory(foundation::auto_release_ptr<IAssemblyFactory>(new AssemblyFactory()));
}

}   // namespace renderer
