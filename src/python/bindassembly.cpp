#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/iassemblyfactory.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"

namespace bindassembly
{
    using renderer::Assembly;
    using renderer::AssemblyInstance;
    using renderer::BaseGroup;

    // A base group is always the base of an entity (an assembly or the scene), whose
    // life bounds its containers.
    template <typename Container, Container& (BaseGroup::*Accessor)() const>
    Handle<Container> base_group_container(const bpy::object& self)
    {
        BaseGroup& group = bpy::extract<BaseGroup&>(self);
        renderer::Entity& owner = bpy::extract<renderer::Entity&>(self);
        return Handle<Container>::reference(&(group.*Accessor)(), &owner);
    }

    Handle<Assembly> create_assembly_with_params(const bpy::object& name, const bpy::dict& params)
    {
        return Handle<Assembly>::owning(detail::create_named_with(renderer::AssemblyFactory(), name, params));
    }

    Handle<Assembly> create_assembly(const bpy::object& name)
    {
        return create_assembly_with_params(name, bpy::dict());
    }

    Handle<Assembly> create_assembly_with_model_and_params(
        const bpy::object&  model,
        const bpy::object&  name,
        const bpy::dict&    params)
    {
        return detail::create_named_by_model<renderer::AssemblyFactoryRegistrar, Assembly>(model, name, params, "Assembly model not found");
    }

    Handle<AssemblyInstance> create_assembly_instance(
        const bpy::object&  name,
        const bpy::dict&    params,
        const bpy::object&  assembly_name)
    {
        const std::string instance_name = extract_text(name, "name");
        const renderer::ParamArray instance_params = bpy_dict_to_param_array(params);
        const std::string target_name = extract_text(assembly_name, "assembly_name");
        return Handle<AssemblyInstance>::owning(
            without_gil(
                [&]
                {
                    return renderer::AssemblyInstanceFactory::create(
                        instance_name.c_str(), instance_params, target_name.c_str());
                }));
    }

    std::uint32_t get_vis_flags(AssemblyInstance& instance)
    {
        return static_cast<std::uint32_t>(instance.get_vis_flags());
    }

    std::string get_assembly_name(AssemblyInstance& instance)
    {
        return instance.get_assembly_name();
    }

    bpy::object find_assembly(AssemblyInstance& instance)
    {
        return detail::reference_object(instance.find_assembly());
    }
}

void bind_assembly()
{
    using namespace bindassembly;
    using renderer::AssemblyContainer;
    using renderer::AssemblyInstanceContainer;
    using renderer::Entity;

    bpy::class_<BaseGroup, boost::noncopyable>("BaseGroup", bpy::no_init)
        .def("colors", &base_group_container<renderer::ColorContainer, &BaseGroup::colors>)
        .def("textures", &base_group_container<renderer::TextureContainer, &BaseGroup::textures>)
        .def("texture_instances", &base_group_container<renderer::TextureInstanceContainer, &BaseGroup::texture_instances>)
        .def("shader_groups", &base_group_container<renderer::ShaderGroupContainer, &BaseGroup::shader_groups>)
        .def("assemblies", &base_group_container<AssemblyContainer, &BaseGroup::assemblies>)
        .def("assembly_instances", &base_group_container<AssemblyInstanceContainer, &BaseGroup::assembly_instances>)
        .def("clear", &BaseGroup::clear);

    bpy::class_<Assembly, Handle<Assembly>, bpy::bases<Entity, BaseGroup>, boost::noncopyable>("Assembly", bpy::no_init)
        .def("__init__", bpy::make_constructor(&create_assembly))
        .def("__init__", bpy::make_constructor(&create_assembly_with_params))
        .def("__init__", bpy::make_constructor(&create_assembly_with_model_and_params))
        .def("bsdfs", &detail::owned_container<Assembly, renderer::BSDFContainer, &Assembly::bsdfs>)
        .def("bssrdfs", &detail::owned_container<Assembly, renderer::BSSRDFContainer, &Assembly::bssrdfs>)
        .def("edfs", &detail::owned_container<Assembly, renderer::EDFContainer, &Assembly::edfs>)
        .def("surface_shaders", &detail::owned_container<Assembly, renderer::SurfaceShaderContainer, &Assembly::surface_shaders>)
        .def("materials", &detail::owned_container<Assembly, renderer::MaterialContainer, &Assembly::materials>)
        .def("lights", &detail::owned_container<Assembly, renderer::LightContainer, &Assembly::lights>)
        .def("objects", &detail::owned_container<Assembly, renderer::ObjectContainer, &Assembly::objects>)
        .def("object_instances", &detail::owned_container<Assembly, renderer::ObjectInstanceContainer, &Assembly::object_instances>)
        .def("volumes", &detail::owned_container<Assembly, renderer::VolumeContainer, &Assembly::volumes>)
        .def("clear", &Assembly::clear)
        .def("compute_local_bbox", &Assembly::compute_local_bbox)
        .def("compute_non_hierarchical_local_bbox", &Assembly::compute_non_hierarchical_local_bbox);

    bind_typed_entity_map<Assembly>("AssemblyContainer");

    bpy::class_<AssemblyInstance, Handle<AssemblyInstance>, bpy::bases<Entity>, boost::noncopyable>("AssemblyInstance", bpy::no_init)
        .def("__init__", bpy::make_constructor(&create_assembly_instance))
        .def("transform_sequence", &detail::get_transform_sequence<AssemblyInstance, &AssemblyInstance::transform_sequence>)
        .def("set_transform_sequence", &detail::set_transform_sequence<AssemblyInstance, &AssemblyInstance::transform_sequence>)
        .def("get_vis_flags", &get_vis_flags)
        .def("compute_parent_bbox", &AssemblyInstance::compute_parent_bbox)
        .def("get_assembly_name", &get_assembly_name)
        .def("find_assembly", &find_assembly);

    bind_typed_entity_map<AssemblyInstance>("AssemblyInstanceContainer");

    bind_factory_and_registrar<Assembly, renderer::IAssemblyFactory, renderer::AssemblyFactoryRegistrar>(
        "IAssemblyFactory", "AssemblyFactoryRegistrar");
}
