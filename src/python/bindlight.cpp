#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"

namespace bindlight
{
    constexpr char not_found[] = "Light model not found";
}

void bind_light()
{
    bind_model_kind<
        renderer::Light,
        renderer::ConnectableEntity,
        renderer::ILightFactory,
        renderer::LightFactoryRegistrar,
        bindlight::not_found>(
        "Light", "LightContainer", "ILightFactory", "LightFactoryRegistrar");
}
