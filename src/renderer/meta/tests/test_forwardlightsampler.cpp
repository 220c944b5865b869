/*
 * Checks that a forward light sampler finds no lights in a scene that holds only a pinhole camera:
 * the camera is inserted first, then the sampler is built from the scene with empty parameters and
 * asked.
 */
#include "renderer/kernel/lighting/forwardlightsampler.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

TEST_SUITE(Renderer_Kernel_Lighting_ForwardLightSampler)
{
    TEST_CASE(HasLights_GivenEmptyScene_ReturnsFalse)
    {
        foundation::auto_release_ptr<renderer::Scene> scene(renderer::SceneFactory::create());
        scene->cameras().insert(renderer::PinholeCameraFactory().create("camera", renderer::ParamArray()));

        const renderer::ForwardLightSampler forward_light_sampler(*scene, renderer::ParamArray());

        EXPECT_FALSE(forward_light_sampler.has_lights());
    }
}
