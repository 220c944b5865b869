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

    constexpr char edf_not_found[] = "EnvironmentEDF model not found";
    constexpr char shader_not_found[] = "EnvironmentShader type not found";

    Handle<Environment> create_environment(const bpy::object& name, const bpy::dict& params)
    {
        return detail::create_named_entity<Environment, renderer::EnvironmentFactory>(name, params);
    }

    // The entities cached while a frame is rendered.
    bpy::object get_environment_edf(Environment& environment)
    {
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

    bind_model_kind<
        EnvironmentEDF,
        renderer::ConnectableEntity,
        renderer::IEnvironmentEDFFactory,
        renderer::EnvironmentEDFFactoryRegistrar,
        edf_not_found>(
        "EnvironmentEDF", "EnvironmentEDFContainer", "IEnvironmentEDFFactory", "EnvironmentEDFFactoryRegistrar")
        .def("transform_sequence", &detail::get_transform_sequence<EnvironmentEDF, &EnvironmentEDF::get_transform_sequence>)
        .def("set_transform_sequence", &detail::set_transform_sequence<EnvironmentEDF, &EnvironmentEDF::get_transform_sequence>);

    // With a factory and a registrar class, so that the project's registrar of
    // environment shaders can be reached from Python like the others.
    bind_model_kind<
        renderer::EnvironmentShader,
        renderer::ConnectableEntity,
        renderer::IEnvironmentShaderFactory,
        renderer::EnvironmentShaderFactoryRegistrar,
        shader_not_found>(
        "EnvironmentShader", "EnvironmentShaderContainer", "IEnvironmentShaderFactory", "EnvironmentShaderFactoryRegistrar");

    bpy::class_<Environment, Handle<Environment>, bpy::bases<renderer::Entity>, boost::noncopyable>("Environment", bpy::no_init)
        .def("__init__", bpy::make_constructor(&create_environment))
        .def("get_environment_edf", &get_environment_edf)
        .def("get_environment_shader", &get_environment_shader)
        .def("get_model", &Environment::get_model);
}
