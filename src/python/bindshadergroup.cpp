/*
 * Lets Python build a shader group from layers of compiled or source shaders and connect their
 * parameters. The edits follow one pattern: check that the group may be changed, convert the
 * Python arguments to C++ values, then call the library with the GIL released. The conversions
 * have to come before the release because they read Python objects. Creation skips the check, as a
 * new group belongs to no project yet.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/renderingprojects.h"

#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/shadergroup/shadergroup.h"

// While a render runs, its rendering threads execute the OSL groups built from its shader
// groups, which clear() frees, and its preparation reads their layers and connections: the
// edits of a shader group of a project being rendered raise RuntimeError.

namespace bindshadergroup
{
    using renderer::ShaderGroup;

    Handle<ShaderGroup> create_shader_group(const bpy::object& name)
    {
        // A named local, because the lambda below reads its characters while the GIL is released
        // and must not reach into the Python string.
        const std::string group_name = extract_text(name, "name");
        return Handle<ShaderGroup>::owning(without_gil([&] { return renderer::ShaderGroupFactory::create(group_name.c_str()); }));
    }

    void add_shader(
        ShaderGroup&        group,
        const bpy::object&  type,
        const bpy::object&  name,
        const bpy::object&  layer,
        const bpy::dict&    params)
    {
        // Checked first, so an edit during a render is refused before an argument is even looked
        // at.
        RenderingProjects::check_changeable(group);
        const std::string shader_type = extract_text(type, "type");
        const std::string shader_name = extract_text(name, "name");
        const std::string shader_layer = extract_text(layer, "layer");
        // The last step that can raise for a bad argument; up to here the group is untouched, so a
        // failed conversion adds no partial layer.
        const renderer::ParamArray shader_params = bpy_dict_to_param_array(params);
        // The lambda captures by reference, which works because the strings and the parameters are
        // locals that outlive the call.
        without_gil_holding(group, [&] { group.add_shader(shader_type.c_str(), shader_name.c_str(), shader_layer.c_str(), shader_params); });
    }

    // Differs from add_shader() in that the shader comes as OSL text in the call itself, not as
    // the name of a compiled shader.
    void add_source_shader(
        ShaderGroup&        group,
        const bpy::object&  type,
        const bpy::object&  name,
        const bpy::object&  layer,
        const bpy::object&  source,
        const bpy::dict&    params)
    {
        RenderingProjects::check_changeable(group);
        const std::string shader_type = extract_text(type, "type");
        const std::string shader_name = extract_text(name, "name");
        const std::string shader_layer = extract_text(layer, "layer");
        const std::string shader_source = extract_text(source, "source");
        const renderer::ParamArray shader_params = bpy_dict_to_param_array(params);
        // The group is passed along as well as captured, unlike in create_shader_group(), where no
        // group exists yet when the GIL is released.
        without_gil_holding(
            group,
            [&]
            {
                group.add_source_shader(
                    shader_type.c_str(),
                    shader_name.c_str(),
                    shader_layer.c_str(),
                    shader_source.c_str(),
                    shader_params);
            });
    }

    // Data flows from the source layer's output to the destination layer's input. For example
    // ("noise", "out", "surface", "in") feeds parameter out of layer noise into parameter in of
    // layer surface. All four arguments are plain text, so swapping the two ends raises nothing
    // here; the names go to the library as given.
    void add_connection(
        ShaderGroup&        group,
        const bpy::object&  src_layer,
        const bpy::object&  src_param,
        const bpy::object&  dst_layer,
        const bpy::object&  dst_param)
    {
        RenderingProjects::check_changeable(group);
        // The short Python names are spelled out for the locals, but the text passed to
        // extract_text keeps the Python argument name.
        const std::string source_layer = extract_text(src_layer, "src_layer");
        const std::string source_param = extract_text(src_param, "src_param");
        const std::string destination_layer = extract_text(dst_layer, "dst_layer");
        const std::string destination_param = extract_text(dst_param, "dst_param");
        without_gil_holding(
            group,
            [&]
            {
                group.add_connection(
                    source_layer.c_str(), source_param.c_str(), destination_layer.c_str(), destination_param.c_str());
            });
    }
}

void bind_shader_group()
{
    using namespace bindshadergroup;

    // Entity must already be registered as the base class. clear() is bound through ChangeableEdit
    // and not directly, because it is an edit like the others and must be refused during a render.
    bpy::class_<ShaderGroup, Handle<ShaderGroup>, bpy::bases<renderer::Entity>, boost::noncopyable>(
        "ShaderGroup", "A shader group entity: OSL shader layers and the connections between them.", bpy::no_init)
        .def("__init__", named_constructor(&create_shader_group, bpy::args("self", "name")), "Makes an empty shader group.")
        .def("add_shader", &add_shader, bpy::args("self", "type", "name", "layer", "params"),
             "Adds a layer of a compiled shader, of a type such as \"shader\" or \"surface\", with a dict of parameter values.")
        .def("add_source_shader", &add_source_shader, bpy::args("self", "type", "name", "layer", "source", "params"),
             "Adds a layer of a shader given as OSL source code, with a dict of parameter values.")
        .def("add_connection", &add_connection, bpy::args("self", "src_layer", "src_param", "dst_layer", "dst_param"),
             "Connects an output parameter of a layer to an input parameter of a later layer.")
        .def("clear", &detail::ChangeableEdit<&ShaderGroup::clear>::call, bpy::args("self"), "Removes every layer and connection.");

    // The container type is registered apart from the class, with ShaderGroup as its element type.
    bind_typed_entity_vector<ShaderGroup>("ShaderGroupContainer");
}
