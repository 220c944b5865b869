/*
 * Registers volume entities, with their container, factory and registrar, by passing the types and
 * Python names to bind_model_kind().
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/volume/ivolumefactory.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"

namespace bindvolume
{
    // A named array, because a string literal cannot be a template argument.
    constexpr char not_found[] = "Volume model not found";
}

void bind_volume()
{
    bind_model_kind<
        renderer::Volume,
        renderer::ConnectableEntity,
        renderer::IVolumeFactory,
        renderer::VolumeFactoryRegistrar,
        bindvolume::not_found>(
        "Volume",
        "A volume entity: a participating medium that absorbs and scatters light.",
        "VolumeContainer", "IVolumeFactory", "VolumeFactoryRegistrar");
}
