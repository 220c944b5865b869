/*
 * Registers the five built-in camera model factories as the registrar is constructed, and
 * explicitly instantiates the array and registrar templates for camera factories.
 */
#include "renderer/modeling/camera/camerafactoryregistrar.h"

#include "renderer/modeling/camera/fisheyelenscamera.h"
#include "renderer/modeling/camera/orthographiccamera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/camera/sphericalcamera.h"
#include "renderer/modeling/camera/thinlenscamera.h"
#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::ICameraFactory*>;
}

namespace renderer
{

// Template member definitions come from the included impl headers, so code that sees only the
// registrar's header relies on this instantiation to link.
template class EntityFactoryRegistrar<ICameraFactory, CameraFactoryArray>;

CameraFactoryRegistrar::CameraFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // The factory must be allocated with new: auto_release_ptr disposes of it through release(),
    // which does delete this.
    register_factory(foundation::auto_release_ptr<ICameraFactory>(new FisheyeLensCameraFactory()));
    register_factory(foundation::auto_release_ptr<ICameraFactory>(new OrthographicCameraFactory()));
    register_factory(foundation::auto_release_ptr<ICameraFactory>(new PinholeCameraFactory()));
    register_factory(foundation::auto_release_ptr<ICameraFactory>(new SphericalCameraFactory()));
    register_factory(foundation::auto_release_ptr<ICameraFactory>(new ThinLensCameraFactory()));
}

}   // namespace renderer
