/*
 * Registers lights in Python through the shared bind_model_kind() template, then adds the methods
 * that place a light. Transforms cross the boundary as UnalignedTransform<double> and are
 * converted to or from the library's own type on each call.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/unalignedtransform.h"

#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"

namespace bindlight
{
    // A named array because a string literal cannot be a template argument.
    constexpr char not_found[] = "Light model not found";

    void light_set_transform(renderer::Light& light, const foundation::UnalignedTransform<double>& transform)
    {
        // Comes before the light is touched, so that a refused change leaves its transform as it
        // was.
        RenderingProjects::check_changeable(light);
        light.set_transform(transform.as_foundation_transform());
    }

    // Returns a new object by value: changing it in Python has no effect on the light until
    // set_transform() is called.
    foundation::UnalignedTransform<double> light_get_transform(renderer::Light& light)
    {
        return foundation::UnalignedTransform<double>(light.get_transform());
    }
}

void bind_light()
{
    using namespace bindlight;

    bind_model_kind<
        renderer::Light,
        renderer::ConnectableEntity,
        renderer::ILightFactory,
        renderer::LightFactoryRegistrar,
        not_found>(
        "Light",
        "A light entity: a source of light that is not a surface, such as a point or a sun.",
        "LightContainer", "ILightFactory", "LightFactoryRegistrar")
        .def("set_transform", &light_set_transform, bpy::args("self", "transform"), "Places the light with a Transformd.")
        .def("get_transform", &light_get_transform, bpy::args("self"), "The Transformd that places the light.");
}
