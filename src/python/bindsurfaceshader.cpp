/*
 * Registers surface shaders with Python through the generic binding for entities made from a model
 * name, and adds a shorter constructor that needs no parameters.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"

namespace bindsurfaceshader
{
    // A named array and not a literal, because it is used as a template argument, which a string
    // literal cannot be.
    constexpr char not_found[] = "SurfaceShader model not found";

    // The two-argument form: an empty parameter set.
    Handle<renderer::SurfaceShader> create_surface_shader(const bpy::object& model, const bpy::object& name)
    {
        // Takes the general creation path with a new empty dict, so an unknown model fails with
        // the same message as in the longer form.
        return detail::create_kind_by_model<renderer::SurfaceShaderFactoryRegistrar, renderer::SurfaceShader, not_found>(
            model, name, bpy::dict());
    }
}

void bind_surface_shader()
{
    // The call returns the class object, so the extra __init__ is chained on as an overload.
    // Boost.Python tells the forms apart by their arguments: model and name alone select this one.
    bind_model_kind<
        renderer::SurfaceShader,
        renderer::ConnectableEntity,
        renderer::ISurfaceShaderFactory,
        renderer::SurfaceShaderFactoryRegistrar,
        bindsurfaceshader::not_found>(
        "SurfaceShader",
        "A surface shader entity: what computes the colour of the points of a surface.",
        "SurfaceShaderContainer", "ISurfaceShaderFactory", "SurfaceShaderFactoryRegistrar")
        .def("__init__", named_constructor(&bindsurfaceshader::create_surface_shader, bpy::args("self", "model", "name")),
             "Makes a new SurfaceShader entity of a model, without parameters; raises RuntimeError for an unknown model.");
}
