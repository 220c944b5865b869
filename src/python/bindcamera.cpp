#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"

namespace bindcamera
{
    constexpr char not_found[] = "Camera model not found";
}

void bind_camera()
{
    bind_model_kind<
        renderer::Camera,
        renderer::ConnectableEntity,
        renderer::ICameraFactory,
        renderer::CameraFactoryRegistrar,
        bindcamera::not_found>(
        "Camera", "CameraContainer", "ICameraFactory", "CameraFactoryRegistrar");
}
