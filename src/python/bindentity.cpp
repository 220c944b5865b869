#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/entity/connectableentity.h"

namespace bindentity
{
    foundation::UniqueID get_uid(renderer::Entity& entity) { return entity.get_uid(); }
    foundation::VersionID get_version_id(renderer::Entity& entity) { return entity.get_version_id(); }
    void bump_version_id(renderer::Entity& entity) { entity.bump_version_id(); }

    bpy::dict entity_get_parameters(renderer::Entity& entity)
    {
        return param_array_to_bpy_dict(entity.get_parameters());
    }

    void entity_set_parameters(renderer::Entity& entity, const bpy::dict& params)
    {
        entity.get_parameters() = bpy_dict_to_param_array(params);
    }

    void entity_set_name(renderer::Entity& entity, const bpy::object& name)
    {
        entity.set_name(extract_text(name, "name").c_str());
    }

    Handle<renderer::EntityVector> new_entity_vector()
    {
        return Handle<renderer::EntityVector>::owning(std::make_unique<renderer::EntityVector>());
    }

    Handle<renderer::EntityMap> new_entity_map()
    {
        return Handle<renderer::EntityMap>::owning(std::make_unique<renderer::EntityMap>());
    }
}

void bind_entity()
{
    using renderer::ConnectableEntity;
    using renderer::Entity;
    using renderer::EntityMap;
    using renderer::EntityVector;

    // The references that Python keeps into library containers check against these.
    renderer::enable_entity_lifetime_tracking();

    bpy::class_<Entity, Handle<Entity>, boost::noncopyable>("Entity", bpy::no_init)
        .def("get_uid", &bindentity::get_uid)
        .def("get_version_id", &bindentity::get_version_id)
        .def("bump_version_id", &bindentity::bump_version_id)
        .def("get_class_uid", &Entity::get_class_uid)
        .def("get_name", &Entity::get_name)
        .def("set_name", &bindentity::entity_set_name)
        .def("get_parameters", &bindentity::entity_get_parameters)
        .def("set_parameters", &bindentity::entity_set_parameters);

    bpy::class_<ConnectableEntity, Handle<ConnectableEntity>, bpy::bases<Entity>, boost::noncopyable>(
        "ConnectableEntity", bpy::no_init);

    bpy::class_<EntityVector, Handle<EntityVector>, boost::noncopyable>("EntityVector", bpy::no_init)
        .def("__init__", bpy::make_constructor(&bindentity::new_entity_vector))
        .def("clear", &EntityVector::clear)
        .def("__len__", static_cast<std::size_t (EntityVector::*)() const>(&EntityVector::size));

    bpy::class_<EntityMap, Handle<EntityMap>, boost::noncopyable>("EntityMap", bpy::no_init)
        .def("__init__", bpy::make_constructor(&bindentity::new_entity_map))
        .def("clear", &EntityMap::clear)
        .def("__len__", static_cast<std::size_t (EntityMap::*)() const>(&EntityMap::size));
}
