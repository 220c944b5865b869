/*
 * Fills the registrar with one factory for each built-in object model when it is constructed, and
 * instantiates the templates it rests on. Lookup and plug-in handling come from the base class.
 */
#include "renderer/modeling/object/objectfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/diskobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/rectangleobject.h"
#include "renderer/modeling/object/sphereobject.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::IObjectFactory*>;
}

namespace renderer
{

// Explicit instantiation places the template's member code here, where the implementation header
// is included.
template class EntityFactoryRegistrar<IObjectFactory, ObjectFactoryArray>;

ObjectFactoryRegistrar::ObjectFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // Each factory is handed over in an auto_release_ptr, so the registrar becomes responsible for
    // releasing it.
    register_factory(foundation::auto_release_ptr<IObjectFactory>(new CurveObjectFactory()));
    register_factory(foundation::auto_release_ptr<IObjectFactory>(new DiskObjectFactory()));
    register_factory(foundation::auto_release_ptr<IObjectFactory>(new MeshObjectFactory()));
    register_factory(foundation::auto_release_ptr<IObjectFactory>(new RectangleObjectFactory()));
    register_factory(foundation::auto_release_ptr<IObjectFactory>(new SphereObjectFactory()));
}

}   // namespace renderer
