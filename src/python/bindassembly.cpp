/*
 * Exposes assemblies, assembly instances and the base group that assemblies share with the scene
 * to Python, and guards the graph that they form. The check functions look at an entity as it
 * would stand once inserted: two of them measure the chain of instances and one the depth of
 * nesting, and they raise ValueError beyond the limit. Hierarchical bounding boxes are computed
 * after a check for instance faults. Containers go out as handles that refer to the entity owning
 * them, and clearing is preceded by a check that no render is using the entities.
 */
#include "python/bindassembly.h"
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

#include "renderer/modeling/entity/entitylifetimes.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/iassemblyfactory.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bindassembly
{
    using renderer::Assembly;
    using renderer::AssemblyInstance;
    using renderer::BaseGroup;

    // An empty description means that there is no fault. Null gives an empty one too, so an
    // instance whose assembly is not found passes this check.
    void check_instance_fault(const Assembly* assembly)
    {
        const std::string fault = assembly != nullptr ? renderer::describe_instance_fault(*assembly) : std::string();
        if (!fault.empty())
            raise_python_error(PyExc_RuntimeError, fault.c_str());
    }

    // The entity of the object, or null for anything else and for a reference whose
    // entity is gone, which take_entity() refuses.
    template <typename T>
    T* extract_entity(const bpy::object& obj)
    {
        try
        {
            // Extracting a reference finds the C++ entity held by the Python object itself, not a
            // converted copy, so its address can be returned.
            const bpy::extract<T&> extracted(obj);
            if (extracted.check())
                return &extracted();
        }
        catch (const std::runtime_error&)
        {
        }
        return nullptr;
    }

    // Calls measure() with the entity placed under the container's owner as insertion
    // would place it, so that its names are found from there. An entity with a parent is
    // in a container, which take_entity() refuses to take it from: measure is not called.
    template <typename Measure>
    void measure_in_place(renderer::Entity& entity, const renderer::EntityContainer& container, const Measure& measure)
    {
        if (entity.get_parent() != nullptr)
            return;

        // Names are searched for through the parents, so without this step an entity not yet
        // inserted would find nothing outside itself.
        entity.set_parent(container.get_parent());
        try
        {
            measure();
        }
        catch (...)
        {
            // The entity must leave as it came, without a parent, even when measure() throws.
            // Otherwise it would look as if it were already in a container, and a later check
            // would skip the measuring.
            entity.set_parent(nullptr);
            throw;
        }
        entity.set_parent(nullptr);
    }

    // Does not return: PyErr_Format() sets the Python error, and throw_error_already_set() throws
    // the C++ exception that Boost.Python turns back into it at the boundary.
    void raise_chain_too_long(const char* what, const char* name, const std::size_t length)
    {
        PyErr_Format(
            PyExc_ValueError,
            "inserting %s \"%s\" would make a chain of assembly instances %zu assemblies long, more than the %zu that a render follows",
            what,
            name,
            length,
            renderer::MaxInstanceDepth);
        bpy::throw_error_already_set();
    }
}

// Checks an assembly about to be inserted. It may already hold instances that name assemblies
// found from its new owner, so its chain can be known only with the assembly in place.
void detail::check_instance_chain(const renderer::AssemblyContainer& container, const bpy::object& obj)
{
    using renderer::Assembly;

    Assembly* assembly = bindassembly::extract_entity<Assembly>(obj);
    if (assembly == nullptr)
        return;

    // Stays 0 when the assembly already has a parent and is not measured. That passes the test
    // below and leaves the refusal to take_entity().
    std::size_t length = 0;
    bindassembly::measure_in_place(
        *assembly, container, [&]() { length = renderer::compute_instance_chain_length(*assembly); });

    // A chain of exactly MaxInstanceDepth assemblies is accepted; one more is refused.
    if (length > renderer::MaxInstanceDepth)
        bindassembly::raise_chain_too_long("assembly", assembly->get_name(), length);
}

// Checks an instance about to be inserted. What counts is the chain that starts at the assembly it
// names, since the instance itself adds no assembly.
void detail::check_instance_chain(const renderer::AssemblyInstanceContainer& container, const bpy::object& obj)
{
    using renderer::Assembly;
    using renderer::AssemblyInstance;

    AssemblyInstance* instance = bindassembly::extract_entity<AssemblyInstance>(obj);
    if (instance == nullptr)
        return;

    // Only the search by name needs the instance in place. The target is already where it belongs,
    // so its chain is measured after the instance has lost its temporary parent again.
    const Assembly* target = nullptr;
    bindassembly::measure_in_place(*instance, container, [&]() { target = instance->find_assembly(); });
    // Null means that the name leads to no assembly yet, or that the instance already has a parent
    // and was not searched from. Either way there is no chain to measure here.
    if (target == nullptr)
        return;

    // Placed in an assembly, the target is one deeper than it is in the scene.
    const bool in_assembly = dynamic_cast<const Assembly*>(container.get_parent()) != nullptr;
    // A target whose own chain is 3 long counts as 3 when the instance goes into the scene, and as
    // 4 when it goes into an assembly, which is then the first link.
    const std::size_t length = renderer::compute_instance_chain_length(*target) + (in_assembly ? 1 : 0);

    if (length > renderer::MaxInstanceDepth)
        bindassembly::raise_chain_too_long("assembly instance", instance->get_name(), length);
}

// Checks the depth of an assembly about to be inserted together with that of the assemblies
// already nested in it, since a whole subtree can arrive at once. Unlike the chain checks, this
// follows containment and not instancing, so the assembly needs no temporary parent.
void detail::check_nesting(const renderer::AssemblyContainer& container, const bpy::object& obj)
{
    using renderer::Assembly;

    const Assembly* inserted = bindassembly::extract_entity<Assembly>(obj);
    if (inserted == nullptr)
        return;
    const Assembly& assembly = *inserted;

    // Assemblies of the scene are 1 deep.
    std::size_t owner_depth = 0;
    // Counts the assemblies from the container's owner upwards and stops at the first entity that
    // is null, gone or not an assembly, such as the scene. The test for life must come before the
    // dynamic_cast, which reads the object.
    for (const renderer::Entity* owner = container.get_parent();
         owner != nullptr && renderer::is_live_entity(owner) && dynamic_cast<const Assembly*>(owner) != nullptr;
         owner = owner->get_parent())
        ++owner_depth;

    // Held as a std::size_t, the type that %zu reads from the variable arguments below, where
    // nothing is converted.
    const std::size_t max_depth = renderer::ProjectFileReader::MaxAssemblyDepth;
    // With a limit of 4 and an owner 2 deep, the inserted assembly is 3 deep, and 4 - 2 - 1 = 1
    // further level may be nested in it. The comparison comes first because the subtraction is
    // unsigned: with an owner already 4 deep it would wrap round to a huge allowance.
    const Assembly* deep =
        owner_depth + 1 > max_depth
            ? &assembly
            : renderer::find_assembly_nested_deeper(assembly.assemblies(), max_depth - owner_depth - 1);

    if (deep != nullptr)
    {
        // Both names are the same when the inserted assembly is itself too deep; otherwise the
        // second is that of an assembly nested in it.
        PyErr_Format(
            PyExc_ValueError,
            "inserting assembly \"%s\" would nest assembly \"%s\" more than %zu deep, which no project file can hold",
            assembly.get_name(),
            deep->get_name(),
            max_depth);
        bpy::throw_error_already_set();
    }
}

namespace bindassembly
{
    // This box takes in nested assembly instances, so the chain is checked before it is followed.
    // The non-hierarchical box covers object instances alone and is bound directly, without the
    // check.
    foundation::AABB3f assembly_compute_local_bbox(Assembly& assembly)
    {
        check_instance_fault(&assembly);
        return assembly.compute_local_bbox();
    }

    // The fault is looked for in the target, since that is where the chain continues. A target
    // that is not found passes, and the box is then asked for all the same.
    foundation::AABB3f instance_compute_parent_bbox(AssemblyInstance& instance)
    {
        check_instance_fault(instance.find_assembly());
        return instance.compute_parent_bbox();
    }

    // A base group is always the base of an entity (an assembly or the scene), whose
    // life bounds its containers.
    template <typename Container, Container& (BaseGroup::*Accessor)() const>
    Handle<Container> base_group_container(const bpy::object& self)
    {
        // The same Python object is extracted twice: as the group, which has the containers, and
        // as the entity, which the handle needs as its owner. An object that is not both raises a
        // Python error here.
        BaseGroup& group = bpy::extract<BaseGroup&>(self);
        renderer::Entity& owner = bpy::extract<renderer::Entity&>(self);
        // The accessor is a template argument, so each container gets a plain function of its own,
        // which can be bound without any state.
        return Handle<Container>::reference(&(group.*Accessor)(), &owner);
    }

    // Uses the default assembly factory directly, so there is no model to look up and no error for
    // an unknown one.
    Handle<Assembly> create_assembly_with_params(const bpy::object& name, const bpy::dict& params)
    {
        return Handle<Assembly>::owning(detail::create_named_with(renderer::AssemblyFactory(), name, params));
    }

    // Goes through the constructor with parameters, so that leaving them out and giving an empty
    // dict come to the same.
    Handle<Assembly> create_assembly(const bpy::object& name)
    {
        return create_assembly_with_params(name, bpy::dict());
    }

    // The model picks the factory through the registrar; an unknown one raises an error with the
    // text given here.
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
        // All three arguments become C++ values while the interpreter lock is held, because the
        // creation below runs without it and must not touch Python objects. The lambda captures
        // them by reference, which works because it has finished before they go out of scope.
        const std::string instance_name = extract_text(name, "name");
        const renderer::ParamArray instance_params = bpy_dict_to_param_array(params);
        const std::string target_name = extract_text(assembly_name, "assembly_name");
        return Handle<AssemblyInstance>::owning(
            without_gil(
                [&]
                {
                    // The target is given by name alone. The assembly itself is found later, from
                    // wherever the instance has been placed, as find_assembly() does.
                    return renderer::AssemblyInstanceFactory::create(
                        instance_name.c_str(), instance_params, target_name.c_str());
                }));
    }

    // Cast to a fixed-width unsigned integer, so that Python sees a plain number with one bit per
    // kind of ray.
    std::uint32_t get_vis_flags(AssemblyInstance& instance)
    {
        return static_cast<std::uint32_t>(instance.get_vis_flags());
    }

    // Returned as a string of its own, which stays valid after the instance is gone.
    std::string get_assembly_name(AssemblyInstance& instance)
    {
        return instance.get_assembly_name();
    }

    // Python gets a reference and not ownership, as the assembly belongs to its container.
    bpy::object find_assembly(AssemblyInstance& instance)
    {
        return detail::reference_object(instance.find_assembly());
    }

    // Not while the group is part of a frame being rendered.
    void base_group_clear(BaseGroup& group)
    {
        // A group is not bound as an entity, so one of its containers stands for it in the check.
        // The check must come first, since clearing destroys entities that a render may be
        // reading.
        detail::check_container_changeable(group.colors());
        group.clear();
    }

    // Bound under the same name as the group's method, which it hides in Python for assemblies, so
    // that the containers an assembly adds to the group's six are emptied too.
    void assembly_clear(Assembly& assembly)
    {
        RenderingProjects::check_changeable(assembly);
        assembly.clear();
    }
}

void bind_assembly()
{
    using namespace bindassembly;
    using renderer::AssemblyContainer;
    using renderer::AssemblyInstanceContainer;
    using renderer::Entity;

    // Bound before Assembly, which names it as a base: Boost.Python looks up base classes at the
    // moment a class is registered. It has no constructor in Python, as a group exists only as
    // part of an entity.
    bpy::class_<BaseGroup, boost::noncopyable>(
        "BaseGroup", "What the scene and assemblies hold alike: colours, textures, shader groups and assemblies.", bpy::no_init)
        .def("colors", &base_group_container<renderer::ColorContainer, &BaseGroup::colors>, bpy::args("self"),
             "The ColorContainer of the group's colours.")
        .def("textures", &base_group_container<renderer::TextureContainer, &BaseGroup::textures>, bpy::args("self"),
             "The TextureContainer of the group's textures.")
        .def("texture_instances", &base_group_container<renderer::TextureInstanceContainer, &BaseGroup::texture_instances>,
             bpy::args("self"), "The TextureInstanceContainer of the group's texture instances.")
        .def("shader_groups", &base_group_container<renderer::ShaderGroupContainer, &BaseGroup::shader_groups>, bpy::args("self"),
             "The ShaderGroupContainer of the group's shader groups.")
        .def("assemblies", &base_group_container<AssemblyContainer, &BaseGroup::assemblies>, bpy::args("self"),
             "The AssemblyContainer of the group's assemblies.")
        .def("assembly_instances", &base_group_container<AssemblyInstanceContainer, &BaseGroup::assembly_instances>,
             bpy::args("self"), "The AssemblyInstanceContainer of the group's assembly instances.")
        .def("clear", &base_group_clear, bpy::args("self"), "Removes and destroys the entities of the group's six containers.");

    // Entity must already be bound when this runs, for the same reason as BaseGroup. The three
    // constructors take one, two and three arguments after self, so a call is matched by their
    // number.
    bpy::class_<Assembly, Handle<Assembly>, bpy::bases<Entity, BaseGroup>, boost::noncopyable>(
        "Assembly", "An assembly entity: objects, their instances, materials, lights and what they need, placed as one.", bpy::no_init)
        .def("__init__", named_constructor(&create_assembly, bpy::args("self", "name")), "Makes an empty assembly.")
        .def("__init__", named_constructor(&create_assembly_with_params, bpy::args("self", "name", "params")),
             "Makes an empty assembly with a dict of parameters.")
        .def("__init__", named_constructor(&create_assembly_with_model_and_params, bpy::args("self", "model", "name", "params")),
             "Makes an empty assembly of a model; raises RuntimeError for an unknown model.")
        .def("bsdfs", &detail::owned_container<Assembly, renderer::BSDFContainer, &Assembly::bsdfs>, bpy::args("self"),
             "The BSDFContainer of the assembly's BSDFs.")
        .def("bssrdfs", &detail::owned_container<Assembly, renderer::BSSRDFContainer, &Assembly::bssrdfs>, bpy::args("self"),
             "The BSSRDFContainer of the assembly's BSSRDFs.")
        .def("edfs", &detail::owned_container<Assembly, renderer::EDFContainer, &Assembly::edfs>, bpy::args("self"),
             "The EDFContainer of the assembly's EDFs.")
        .def("surface_shaders", &detail::owned_container<Assembly, renderer::SurfaceShaderContainer, &Assembly::surface_shaders>,
             bpy::args("self"), "The SurfaceShaderContainer of the assembly's surface shaders.")
        .def("materials", &detail::owned_container<Assembly, renderer::MaterialContainer, &Assembly::materials>, bpy::args("self"),
             "The MaterialContainer of the assembly's materials.")
        .def("lights", &detail::owned_container<Assembly, renderer::LightContainer, &Assembly::lights>, bpy::args("self"),
             "The LightContainer of the assembly's lights.")
        .def("objects", &detail::owned_container<Assembly, renderer::ObjectContainer, &Assembly::objects>, bpy::args("self"),
             "The ObjectContainer of the assembly's objects.")
        .def("object_instances", &detail::owned_container<Assembly, renderer::ObjectInstanceContainer, &Assembly::object_instances>,
             bpy::args("self"), "The ObjectInstanceContainer of the assembly's object instances.")
        .def("volumes", &detail::owned_container<Assembly, renderer::VolumeContainer, &Assembly::volumes>, bpy::args("self"),
             "The VolumeContainer of the assembly's volumes.")
        .def("clear", &assembly_clear, bpy::args("self"), "Removes and destroys every entity of the assembly.")
        .def("compute_local_bbox", &assembly_compute_local_bbox, bpy::args("self"),
             "The AABB3f of the assembly's object instances and nested assembly instances, in its own coordinates.")
        .def("compute_non_hierarchical_local_bbox", &Assembly::compute_non_hierarchical_local_bbox, bpy::args("self"),
             "The AABB3f of the assembly's own object instances alone, in its own coordinates.");

    bind_typed_entity_map<Assembly>("AssemblyContainer");

    // Held by a Handle, which can either own its entity or refer to one, so a single Python class
    // serves for a new instance and for one that sits in a container.
    bpy::class_<AssemblyInstance, Handle<AssemblyInstance>, bpy::bases<Entity>, boost::noncopyable>(
        "AssemblyInstance", "An assembly instance entity: an assembly placed in its parent by a transform sequence.", bpy::no_init)
        .def("__init__", named_constructor(&create_assembly_instance, bpy::args("self", "name", "params", "assembly_name")),
             "Makes an instance of the assembly of a name, placed by the identity until its transform sequence is set.")
        .def("transform_sequence", &detail::get_transform_sequence<AssemblyInstance, &AssemblyInstance::transform_sequence>,
             bpy::args("self"), "The TransformSequence that places the assembly, a view into the instance.")
        .def("set_transform_sequence", &detail::set_transform_sequence<AssemblyInstance, &AssemblyInstance::transform_sequence>,
             bpy::args("self", "sequence"), "Places the assembly by a copy of a TransformSequence.")
        .def("get_vis_flags", &get_vis_flags, bpy::args("self"), "The visibility flags of the instance, one bit per kind of ray.")
        .def("compute_parent_bbox", &instance_compute_parent_bbox, bpy::args("self"),
             "The AABB3f of the instance in its parent's coordinates, over the whole shutter interval.")
        .def("get_assembly_name", &get_assembly_name, bpy::args("self"), "The name of the instantiated assembly.")
        .def("find_assembly", &find_assembly, bpy::args("self"), "The instantiated Assembly, found in the instance's parents, or None.");

    bind_typed_entity_map<AssemblyInstance>("AssemblyInstanceContainer");

    // No creating function is passed here, so the shared binding supplies the factory's create
    // method itself.
    bind_factory_and_registrar<Assembly, renderer::IAssemblyFactory, renderer::AssemblyFactoryRegistrar>(
        "IAssemblyFactory", "AssemblyFactoryRegistrar");
}
