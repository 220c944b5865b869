/*
 * Registers the classes that the other entity bindings build on: Entity, ConnectableEntity and the
 * two untyped containers. Boost.Python needs a base class before those derived from it, so
 * bind_entity has to run ahead of the bindings that derive from these. Setting parameters,
 * renaming and clearing first ask whether the entity or container may change, and only then touch
 * it. Lookup, insertion and removal are left to the typed containers.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/entity/connectableentity.h"

namespace bindentity
{
    // Plain functions on Entity&, so that Boost.Python takes Entity as the type of self whichever
    // base class declares the member.
    foundation::UniqueID get_uid(renderer::Entity& entity) { return entity.get_uid(); }
    foundation::VersionID get_version_id(renderer::Entity& entity) { return entity.get_version_id(); }
    void bump_version_id(renderer::Entity& entity) { entity.bump_version_id(); }

    bpy::dict entity_get_parameters(renderer::Entity& entity)
    {
        return param_array_to_bpy_dict(entity.get_parameters());
    }

    // A render's preparation reads the parameters of the entities of its project.
    void entity_set_parameters(renderer::Entity& entity, const bpy::dict& params)
    {
        RenderingProjects::check_changeable(entity);
        // The dict replaces the whole set: with a = 1 and b = 2 stored, setting a dict of a = 3
        // leaves no b. It is converted before the assignment, so one that cannot be converted
        // leaves the old parameters in place.
        entity.get_parameters() = bpy_dict_to_param_array(params);
    }

    // Through the container that holds the entity, which files it under its new name; a
    // render's preparation looks the entities of its project up by name.
    void entity_set_name(renderer::Entity& entity, const bpy::object& name)
    {
        RenderingProjects::check_changeable(entity);
        const std::string new_name = extract_text(name, "name");
        renderer::EntityContainer* container = entity.get_container();
        if (container == nullptr)
        {
            // No container files this entity by name, so there is no index to keep in step and no
            // other name to clash with.
            entity.set_name(new_name.c_str());
            return;
        }

        // Passing the entity itself lets it keep its own name: beside an entity "b", renaming "a"
        // to "a" passes and to "b" raises. The check precedes the rename, so a clash changes
        // nothing.
        detail::check_name_is_free(*container, new_name.c_str(), &entity);
        container->rename(&entity, new_name.c_str());
    }

    template <typename Container>
    void clear_container(Container& container)
    {
        // clear() destroys the entities, so a refusal has to come before it.
        detail::check_container_changeable(container);
        container.clear();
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

    bpy::class_<Entity, Handle<Entity>, boost::noncopyable>(
        "Entity", "The base of every entity of a project: a named, versioned set of parameters.", bpy::no_init)
        .def("get_uid", &bindentity::get_uid, bpy::args("self"), "The unique id of the entity in this process.")
        .def("get_version_id", &bindentity::get_version_id, bpy::args("self"), "The version of the entity, bumped when it changes.")
        .def("bump_version_id", &bindentity::bump_version_id, bpy::args("self"), "Marks the entity as changed.")
        .def("get_class_uid", &Entity::get_class_uid, bpy::args("self"), "The unique id of the entity's kind.")
        .def("get_name", &Entity::get_name, bpy::args("self"), "The name of the entity.")
        .def("set_name", &bindentity::entity_set_name, bpy::args("self", "name"), "Renames the entity.")
        .def("get_parameters", &bindentity::entity_get_parameters, bpy::args("self"), "A dict of a copy of the entity's parameters.")
        .def("set_parameters", &bindentity::entity_set_parameters, bpy::args("self", "params"),
             "Replaces the entity's parameters with a dict.");

    bpy::class_<ConnectableEntity, Handle<ConnectableEntity>, bpy::bases<Entity>, boost::noncopyable>(
        "ConnectableEntity", "An entity whose inputs can be bound to colours, textures and other entities.", bpy::no_init);

    // The cast fixes the const signature of size() and makes it a member of EntityVector even if a
    // base declares it. Having __len__ also makes an empty container false in a Python condition.
    bpy::class_<EntityVector, Handle<EntityVector>, boost::noncopyable>(
        "EntityVector", "An ordered list of entities, which owns them.", bpy::no_init)
        .def("__init__", named_constructor(&bindentity::new_entity_vector, bpy::args("self")), "Makes an empty list.")
        .def("clear", &bindentity::clear_container<EntityVector>, bpy::args("self"), "Removes and destroys every entity.")
        .def("__len__", static_cast<std::size_t (EntityVector::*)() const>(&EntityVector::size), bpy::args("self"),
             "The number of entities.");

    bpy::class_<EntityMap, Handle<EntityMap>, boost::noncopyable>(
        "EntityMap", "A collection of entities by name, which owns them.", bpy::no_init)
        .def("__init__", named_constructor(&bindentity::new_entity_map, bpy::args("self")), "Makes an empty collection.")
        .def("clear", &bindentity::clear_container<EntityMap>, bpy::args("self"), "Removes and destroys every entity.")
        .def("__len__", static_cast<std::size_t (EntityMap::*)() const>(&EntityMap::size), bpy::args("self"),
             "The number of entities.");
}
