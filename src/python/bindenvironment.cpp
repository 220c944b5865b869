/*
 * Gives Python the environment EDFs, the environment shaders and the environment entity that names
 * one of each. The two model kinds are registered through a shared template with their factories
 * and registrars, while the entity is bound by hand because a single factory makes it. An
 * environment receives its EDF and shader as names in its parameters; the getters return the
 * entities that a render has found for those names. The binding function must run after the base
 * entity classes are registered, since Boost.Python looks up a base when the derived class is
 * made.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"
#include "renderer/utility/transformsequence.h"

namespace bindenvironment
{
    using renderer::Environment;
    using renderer::EnvironmentEDF;

    // Both messages are named arrays because a string literal cannot be a template argument, while
    // an array with static storage can.
    constexpr char edf_not_found[] = "EnvironmentEDF model not found";
    constexpr char shader_not_found[] = "EnvironmentShader type not found";

    Handle<Environment> create_environment(const bpy::object& name, const bpy::dict& params)
    {
        return detail::create_named_entity<Environment, renderer::EnvironmentFactory>(name, params);
    }

    // The entities cached while a frame is rendered.
    bpy::object get_environment_edf(Environment& environment)
    {
        // The cast drops const because the Python class is bound to the plain type, so Python can
        // also call methods that change the EDF. A null pointer here means that nothing is cached,
        // which Python sees as None.
        return detail::reference_object(const_cast<EnvironmentEDF*>(environment.get_environment_edf()));
    }

    bpy::object get_environment_shader(Environment& environment)
    {
        return detail::reference_object(const_cast<renderer::EnvironmentShader*>(environment.get_environment_shader()));
    }
}

void bind_environment()
{
    using namespace bindenvironment;

    // The call returns the class object it registers, so the two methods special to EDFs are
    // chained onto it. Both helpers are instantiated with the same accessor, so reading and
    // writing reach the same sequence.
    bind_model_kind<
        EnvironmentEDF,
        renderer::ConnectableEntity,
        renderer::IEnvironmentEDFFactory,
        renderer::EnvironmentEDFFactoryRegistrar,
        edf_not_found>(
        "EnvironmentEDF",
        "An environment EDF entity: the light that comes from infinitely far away, such as a sky.",
        "EnvironmentEDFContainer",
        "IEnvironmentEDFFactory",
        "EnvironmentEDFFactoryRegistrar")
        .def("transform_sequence", &detail::get_transform_sequence<EnvironmentEDF, &EnvironmentEDF::get_transform_sequence>,
             bpy::args("self"), "The TransformSequence that orients the environment, a view into it.")
        .def("set_transform_sequence", &detail::set_transform_sequence<EnvironmentEDF, &EnvironmentEDF::get_transform_sequence>,
             bpy::args("self", "sequence"), "Orients the environment by a copy of a TransformSequence.");

    // With a factory and a registrar class, so that the project's registrar of
    // environment shaders can be reached from Python like the others.
    bind_model_kind<
        renderer::EnvironmentShader,
        renderer::ConnectableEntity,
        renderer::IEnvironmentShaderFactory,
        renderer::EnvironmentShaderFactoryRegistrar,
        shader_not_found>(
        "EnvironmentShader",
        "An environment shader entity: what camera rays that leave the scene see.",
        "EnvironmentShaderContainer",
        "IEnvironmentShaderFactory",
        "EnvironmentShaderFactoryRegistrar");

    // no_init removes the default constructor, leaving the factory-backed __init__ as the way to
    // make one from Python. noncopyable keeps Boost.Python from registering a by-value conversion,
    // which would need a copy constructor.
    bpy::class_<Environment, Handle<Environment>, bpy::bases<renderer::Entity>, boost::noncopyable>(
        "Environment", "The environment entity of a scene: which environment EDF lights it and which environment shader it shows.",
        bpy::no_init)
        .def("__init__", named_constructor(&create_environment, bpy::args("self", "name", "params")),
             "Makes an environment of a name and a dict of parameters, naming its EDF and shader.")
        .def("get_environment_edf", &get_environment_edf, bpy::args("self"),
             "The EnvironmentEDF that a render found for the environment, or None.")
        .def("get_environment_shader", &get_environment_shader, bpy::args("self"),
             "The EnvironmentShader that a render found for the environment, or None.")
        .def("get_model", &Environment::get_model, bpy::args("self"), "The name of the environment's model.");
}
