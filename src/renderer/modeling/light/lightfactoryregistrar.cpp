#include "renderer/modeling/light/lightfactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/light/directionallight.h"
#include "renderer/modeling/light/maxomnilight.h"
#include "renderer/modeling/light/maxspotlight.h"
#include "renderer/modeling/light/pointlight.h"
#include "renderer/modeling/light/spotlight.h"
#include "renderer/modeling/light/sunlight.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::ILightFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<ILightFactory, LightFactoryArray>;

LightFactoryRegistrar::LightFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    register_factory(foundation::auto_release_ptr<ILightFactory>(new DirectionalLightFactory()));
    register_factory(foundation::auto_release_ptr<ILightFactory>(new MaxOmniLightFactory()));
    register_factory(foundation::auto_release_ptr<ILightFactory>(new MaxSpotLightFactory()));
    register_factory(foundation::auto_release_ptr<ILightFactory>(new PointLightFactory()));
    register_factory(foundation::auto_release_ptr<ILightFactory>(new SpotLightFactory()));
    register_factory(foundation::auto_release_ptr<ILightFactory>(new SunLightFactory()));
}

}   // namespace renderer
