/*
 * Gives Python the scene's geometric objects and the instances that place them, with their
 * containers and the object factory types. Creation turns the Python arguments into C++ values
 * first and then calls the library's factories, whose results go into owning handles. Getters work
 * the other way and build new Python strings, lists, dicts or transforms, so a script that edits
 * such a result does not change the entity. An instance refers to its object by name and looks it
 * up on request.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/unalignedtransform.h"

#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/math/aabb.h"
#include "foundation/utility/dictionary.h"

namespace bindobject
{
    using renderer::Object;
    using renderer::ObjectInstance;

    // The object registrar is the template argument that tells the shared helper where to look the
    // model up; the last argument is the text of the error raised for a model it does not know.
    Handle<Object> create_object(const bpy::object& model, const bpy::object& name, const bpy::dict& params)
    {
        return detail::create_named_by_model<renderer::ObjectFactoryRegistrar, Object>(model, name, params, "Object model not found");
    }

    bpy::list obj_material_slots(Object& object)
    {
        // The names are copied into a new list in slot order, so a position in the list is also
        // the index that obj_get_material_slot takes.
        bpy::list slots;
        for (std::size_t i = 0, e = object.get_material_slot_count(); i < e; ++i)
            slots.append(bpy::str(object.get_material_slot(i)));
        return slots;
    }

    // The library does not check the index.
    std::string obj_get_material_slot(Object& object, const std::size_t index)
    {
        // The index is unsigned, so a single comparison covers the range: an object with 3 slots
        // accepts 0 to 2 and raises IndexError at 3, and an object without slots refuses every
        // index.
        if (index >= object.get_material_slot_count())
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.Object");
        return object.get_material_slot(index);
    }

    foundation::StringDictionary dict_to_material_mappings(const bpy::dict& mappings)
    {
        // The mappings pass through the general dict conversion, and only the string entries of
        // its result are kept. The return is by value because the converted dictionary is a
        // temporary that ends with this statement.
        return bpy_dict_to_dictionary(mappings).strings();
    }

    Handle<ObjectInstance> create_obj_instance_with_back_mat(
        const bpy::object&                              name,
        const bpy::dict&                                params,
        const bpy::object&                              object_name,
        const foundation::UnalignedTransform<double>&   transform,
        const bpy::dict&                                front_material_mappings,
        const bpy::dict&                                back_material_mappings)
    {
        // All Python arguments become C++ values here, while the interpreter lock is still held.
        // The call below runs without the lock and must not touch a Python object, so a new
        // argument needs its conversion in this block too.
        const std::string instance_name = extract_text(name, "name");
        const std::string target_name = extract_text(object_name, "object_name");
        const renderer::ParamArray instance_params = bpy_dict_to_param_array(params);
        const foundation::Transformd library_transform = transform.as_foundation_transform();
        const foundation::StringDictionary front = dict_to_material_mappings(front_material_mappings);
        const foundation::StringDictionary back = dict_to_material_mappings(back_material_mappings);

        return Handle<ObjectInstance>::owning(
            without_gil(
                [&]
                {
                    // The lambda captures the locals by reference and the factory gets pointers
                    // into two of the strings; both stay valid because without_gil finishes before
                    // this function returns.
                    return renderer::ObjectInstanceFactory::create(
                        instance_name.c_str(),
                        instance_params,
                        target_name.c_str(),
                        library_transform,
                        front,
                        back);
                }));
    }

    Handle<ObjectInstance> create_obj_instance(
        const bpy::object&                              name,
        const bpy::dict&                                params,
        const bpy::object&                              object_name,
        const foundation::UnalignedTransform<double>&   transform,
        const bpy::dict&                                front_material_mappings)
    {
        // An empty dict stands for no back materials, so both constructors share one path of
        // conversion and creation.
        return create_obj_instance_with_back_mat(name, params, object_name, transform, front_material_mappings, bpy::dict());
    }

    std::string obj_inst_get_obj_name(ObjectInstance& instance)
    {
        // The name is returned as a std::string, a copy that does not depend on the instance once
        // it is made.
        return instance.get_object_name();
    }

    bpy::object obj_inst_find_object(ObjectInstance& instance)
    {
        // The name is looked up at each call, so the result follows the scene as it is now; a name
        // that finds no object gives None.
        return detail::reference_object(instance.find_object());
    }

    foundation::UnalignedTransform<double> obj_inst_get_transform(ObjectInstance& instance)
    {
        // Wraps the library's transform in the type that Python sees, the reverse of the
        // conversion made at creation. It is a copy: changing it in a script does not move the
        // instance.
        return foundation::UnalignedTransform<double>(instance.get_transform());
    }

    bpy::dict material_mappings_to_dict(const foundation::StringDictionary& mappings)
    {
        // Builds a new dict from slot name to material name at each call, so adding an entry to
        // the result does not assign a material.
        bpy::dict result;
        for (const auto& entry : mappings)
            result[bpy::str(entry.key())] = bpy::str(entry.value());
        return result;
    }

    bpy::dict obj_inst_get_front_material_mappings(ObjectInstance& instance)
    {
        return material_mappings_to_dict(instance.get_front_material_mappings());
    }

    bpy::dict obj_inst_get_back_material_mappings(ObjectInstance& instance)
    {
        return material_mappings_to_dict(instance.get_back_material_mappings());
    }
}

void bind_object()
{
    using renderer::ConnectableEntity;
    using renderer::Entity;
    using renderer::Object;
    using renderer::ObjectInstance;

    // Boost.Python needs the Entity class registered before this one, because it is named as a
    // base. With no_init and noncopyable, Python makes objects only through the constructor
    // defined below, and the wrapper holds a Handle instead of a copy of the object.
    bpy::class_<Object, Handle<Object>, bpy::bases<Entity>, boost::noncopyable>(
        "Object", "An object entity: geometry, such as a mesh or curves, that object instances place in an assembly.", bpy::no_init)
        .def("__init__", named_constructor(&bindobject::create_object, bpy::args("self", "model", "name", "params")),
             "Makes a new Object entity of a model; raises RuntimeError for an unknown model.")
        .def("get_model", &Object::get_model, bpy::args("self"), "The name of the object's model.")
        .def("compute_local_bbox", &Object::compute_local_bbox, bpy::args("self"), "The AABB3f of the object in its own coordinates.")
        .def("material_slots", &bindobject::obj_material_slots, bpy::args("self"), "The list of the names of the material slots.")
        .def("get_material_slot_count", &Object::get_material_slot_count, bpy::args("self"), "The number of material slots.")
        .def("get_material_slot", &bindobject::obj_get_material_slot, bpy::args("self", "index"),
             "The name of the material slot of an index.");

    // Mesh and curve objects convert to owned objects for insertion.
    bind_typed_entity_vector<Object, renderer::MeshObject, renderer::CurveObject>("ObjectContainer");

    // The two constructors differ in their number of arguments, which is how Boost.Python chooses
    // between them: a sixth argument after self selects the one with back materials.
    bpy::class_<ObjectInstance, Handle<ObjectInstance>, bpy::bases<Entity>, boost::noncopyable>(
        "ObjectInstance",
        "An object instance entity: an object placed in its assembly, with the materials of its slots.",
        bpy::no_init)
        .def("__init__",
             named_constructor(
                 &bindobject::create_obj_instance,
                 bpy::args("self", "name", "params", "object_name", "transform", "front_material_mappings")),
             "Makes an instance of the object of a name, placed by a Transformd, with a dict of front materials by slot.")
        .def("__init__",
             named_constructor(
                 &bindobject::create_obj_instance_with_back_mat,
                 bpy::args("self", "name", "params", "object_name", "transform", "front_material_mappings", "back_material_mappings")),
             "Makes an instance of the object of a name, placed by a Transformd, with dicts of front and back materials by slot.")
        .def("get_object_name", &bindobject::obj_inst_get_obj_name, bpy::args("self"), "The name of the instantiated object.")
        .def("find_object", &bindobject::obj_inst_find_object, bpy::args("self"),
             "The instantiated Object, found in the instance's assembly and its parents, or None.")
        .def("get_transform", &bindobject::obj_inst_get_transform, bpy::args("self"), "The Transformd that places the object.")
        .def("bbox", &ObjectInstance::compute_parent_bbox, bpy::args("self"), "The AABB3f of the instance in its assembly's coordinates.")
        .def("get_front_material_mappings", &bindobject::obj_inst_get_front_material_mappings, bpy::args("self"),
             "A dict of the names of the front materials, by slot.")
        .def("get_back_material_mappings", &bindobject::obj_inst_get_back_material_mappings, bpy::args("self"),
             "A dict of the names of the back materials, by slot.");

    bind_typed_entity_vector<ObjectInstance>("ObjectInstanceContainer");

    bind_factory_and_registrar<Object, renderer::IObjectFactory, renderer::ObjectFactoryRegistrar>(
        "IObjectFactory", "ObjectFactoryRegistrar");
}
