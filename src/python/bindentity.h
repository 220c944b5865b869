#pragma once

// What every entity kind's binding shares: the typed container classes over Handle
// holders, the conversion of a Python object into the entity it owns, and the
// create-by-model family over a kind's registrar.

#include "python/dict2dict.h"
#include "python/entityhandle.h"
#include "python/gillocks.h"
#include "python/pythoncommon.h"
#include "python/renderingprojects.h"

#include "renderer/modeling/entity/entitymap.h"
#include "renderer/modeling/entity/entityvector.h"
#include "renderer/modeling/entity/modelnames.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace renderer { class TransformSequence; }

namespace detail
{
    // The entity owned by obj, moved out of it, when obj is an owning object of T's class
    // or of one of the classes Derived; obj is empty afterwards. Anything else raises the
    // argument-mismatch TypeError and changes nothing.
    template <typename T>
    bool try_take(const bpy::object&, foundation::auto_release_ptr<T>&)
    {
        return false;
    }

    template <typename T, typename D, typename... Rest>
    bool try_take(const bpy::object& obj, foundation::auto_release_ptr<T>& result)
    {
        bpy::extract<Handle<D>&> handle(obj);
        if (handle.check() && handle().is_owning())
        {
            result.reset(handle().take().release());
            return true;
        }
        return try_take<T, Rest...>(obj, result);
    }

    template <typename T, typename... Derived>
    foundation::auto_release_ptr<T> take_entity(const bpy::object& obj, const char* parameter)
    {
        foundation::auto_release_ptr<T> result;
        if (!try_take<T, T, Derived...>(obj, result))
        {
            PyErr_Format(
                PyExc_TypeError,
                "%s must be an owning entity object, not %.100s",
                parameter,
                Py_TYPE(obj.ptr())->tp_name);
            bpy::throw_error_already_set();
        }
        return result;
    }

    template <typename T>
    bpy::object owning_object(foundation::auto_release_ptr<T> entity)
    {
        if (entity.get() == nullptr)
            return bpy::object();
        return bpy::object(Handle<T>::owning(std::move(entity)));
    }

    // An entity taken out of its container, owned by the script: the container's owner
    // may be destroyed while the script keeps the entity, whose lookups (find_object,
    // find_assembly, its path) would follow the parent it had.
    template <typename T>
    bpy::object removed_object(foundation::auto_release_ptr<T> entity)
    {
        if (entity.get() != nullptr)
            entity->set_parent(nullptr);
        return owning_object(std::move(entity));
    }

    template <typename T>
    bpy::object reference_object(T* entity)
    {
        if (entity == nullptr)
            return bpy::object();
        return bpy::object(Handle<T>::reference(entity));
    }

    // The container of an owner entity, as a reference bounded by the owner's life.
    template <typename Owner, typename Container, Container& (Owner::*Accessor)() const>
    Handle<Container> owned_container(Owner& owner)
    {
        return Handle<Container>::reference(&(owner.*Accessor)(), &owner);
    }

    // Raises RuntimeError for a frame's AOVs: the frame made them with their images, and
    // an AOV inserted later would have none.
    void check_not_frame_aovs(const renderer::EntityContainer& container);

    // Raises RuntimeError while the container is part of a project being rendered or
    // written, and for a frame's AOVs.
    template <typename Container>
    void check_container_changeable(const Container& container)
    {
        RenderingProjects::check_container_changeable(container);
        if (container.get_parent() != nullptr)
            check_not_frame_aovs(container);
    }

    // The member function Edit of an entity, called once RenderingProjects::check_changeable()
    // let it: for the edits of what a render reads.
    template <auto Edit>
    struct ChangeableEdit;

    template <typename R, typename C, typename... Args, R (C::*Edit)(Args...)>
    struct ChangeableEdit<Edit>
    {
        static R call(C& entity, Args... args)
        {
            RenderingProjects::check_changeable(entity);
            return (entity.*Edit)(args...);
        }
    };

    // An entity put into a container that it holds, at any depth, would own itself and
    // never be destroyed: ValueError. Anything but a live entity is left to take_entity.
    template <typename Container>
    void check_not_its_own_container(const Container& container, const bpy::object& obj)
    {
        const renderer::Entity* entity = nullptr;
        try
        {
            const bpy::extract<renderer::Entity&> extracted(obj);
            if (extracted.check())
                entity = &extracted();
        }
        catch (const std::runtime_error&)
        {
            // A reference whose entity is gone.
        }
        if (entity == nullptr)
            return;

        for (const renderer::Entity* owner = container.get_parent();
             owner != nullptr && renderer::is_live_entity(owner);
             owner = owner->get_parent())
        {
            if (owner == entity)
            {
                PyErr_Format(
                    PyExc_ValueError,
                    "entity \"%s\" cannot be inserted into a container that it holds",
                    owner->get_name());
                bpy::throw_error_already_set();
            }
        }
    }

    // Raises ValueError, before the entity is taken over, when an assembly would nest
    // assemblies deeper than a project file holds them.
    void check_nesting(const renderer::AssemblyContainer& container, const bpy::object& obj);

    // Other kinds do not nest.
    template <typename Container>
    void check_nesting(const Container&, const bpy::object&)
    {
    }

    // Raises ValueError, before the entity is taken over, when an assembly or an assembly
    // instance would start a chain of instances longer than a render follows, as far as
    // the names its instances give are found from where it goes.
    void check_instance_chain(const renderer::AssemblyContainer& container, const bpy::object& obj);
    void check_instance_chain(const renderer::AssemblyInstanceContainer& container, const bpy::object& obj);

    // Other kinds do not instance.
    template <typename Container>
    void check_instance_chain(const Container&, const bpy::object&)
    {
    }

    // Raises when the container holds another entity than the given one (null: none) of
    // that name.
    inline void check_name_is_free(
        const renderer::EntityContainer&    container,
        const char*                         name,
        const renderer::Entity*             entity = nullptr)
    {
        const renderer::Entity* holder = container.get_by_name(name);
        if (holder != nullptr && holder != entity)
            throw foundation::Exception(foundation::format("Entity {0} already exists", name).c_str());
    }

    template <typename T>
    Handle<renderer::TypedEntityVector<T>> new_vector()
    {
        return Handle<renderer::TypedEntityVector<T>>::owning(std::make_unique<renderer::TypedEntityVector<T>>());
    }

    template <typename T>
    Handle<renderer::TypedEntityMap<T>> new_map()
    {
        return Handle<renderer::TypedEntityMap<T>>::owning(std::make_unique<renderer::TypedEntityMap<T>>());
    }

    template <typename T>
    bpy::object typed_entity_vector_get_item(renderer::TypedEntityVector<T>& vec, const std::int32_t index)
    {
        const std::int64_t n = static_cast<std::int64_t>(vec.size());
        const std::int64_t i = index < 0 ? n + index : index;
        if (i < 0 || i >= n)
            raise_python_error(PyExc_IndexError, "Invalid index in lanterrow.EntityVector");
        return reference_object(vec.get_by_index(static_cast<std::size_t>(i)));
    }

    template <typename T, typename... Derived>
    std::size_t typed_entity_vector_insert(renderer::TypedEntityVector<T>& vec, const bpy::object& obj)
    {
        check_container_changeable(vec);
        check_not_its_own_container(vec, obj);
        foundation::auto_release_ptr<T> entity = take_entity<T, Derived...>(obj, "entity");
        check_name_is_free(vec, entity->get_name());
        return vec.insert(std::move(entity));
    }

    // An entity that the container does not hold gives None.
    template <typename T>
    bpy::object typed_entity_vector_remove(renderer::TypedEntityVector<T>& vec, T& entity)
    {
        check_container_changeable(vec);
        if (vec.get_by_uid(entity.get_uid()) != &entity)
            return bpy::object();
        return removed_object(vec.remove(const_cast<T*>(&entity)));
    }

    template <typename T>
    bpy::object typed_entity_vector_get_iter(renderer::TypedEntityVector<T>& vec)
    {
        bpy::list items;
        for (std::size_t i = 0, e = vec.size(); i < e; ++i)
            items.append(reference_object(vec.get_by_index(i)));
        return items.attr("__iter__")();
    }

    template <typename T>
    bpy::object typed_entity_map_get_item(renderer::TypedEntityMap<T>& map, const bpy::object& name)
    {
        return reference_object(map.get_by_name(extract_text(name, "name").c_str()));
    }

    template <typename T, typename... Derived>
    void typed_entity_map_insert(renderer::TypedEntityMap<T>& map, const bpy::object& obj)
    {
        check_container_changeable(map);
        check_not_its_own_container(map, obj);
        check_nesting(map, obj);
        check_instance_chain(map, obj);
        foundation::auto_release_ptr<T> entity = take_entity<T, Derived...>(obj, "entity");
        check_name_is_free(map, entity->get_name());
        map.insert(std::move(entity));
    }

    // A uid that the map does not hold gives None.
    template <typename T>
    bpy::object typed_entity_map_remove_by_uid(renderer::TypedEntityMap<T>& map, const foundation::UniqueID uid)
    {
        check_container_changeable(map);
        if (map.get_by_uid(uid) == nullptr)
            return bpy::object();
        return removed_object(map.remove(uid));
    }

    template <typename T>
    bpy::object typed_entity_map_remove(renderer::TypedEntityMap<T>& map, T& entity)
    {
        check_container_changeable(map);
        if (map.get_by_uid(entity.get_uid()) != &entity)
            return bpy::object();
        return removed_object(map.remove(entity.get_uid()));
    }

    template <typename T>
    bpy::object typed_entity_map_get_iter(renderer::TypedEntityMap<T>& map)
    {
        bpy::dict items;
        for (auto i = map.begin(), e = map.end(); i != e; ++i)
            items[bpy::str(i->get_name())] = reference_object(const_cast<T*>(&*i));
        return items.attr("__iter__")();
    }

    template <typename T>
    bpy::list typed_entity_map_get_keys(renderer::TypedEntityMap<T>& map)
    {
        bpy::list keys;
        for (auto i = map.begin(), e = map.end(); i != e; ++i)
            keys.append(bpy::str(i->get_name()));
        return keys;
    }

    template <typename T>
    bpy::list typed_entity_map_get_values(renderer::TypedEntityMap<T>& map)
    {
        bpy::list values;
        for (auto i = map.begin(), e = map.end(); i != e; ++i)
            values.append(reference_object(const_cast<T*>(&*i)));
        return values;
    }

    // An entity's own transform sequence, as a reference bounded by the entity's life, and
    // its replacement by a copy of another sequence.
    template <typename T, renderer::TransformSequence& (T::*Accessor)()>
    Handle<renderer::TransformSequence> get_transform_sequence(T& entity)
    {
        return Handle<renderer::TransformSequence>::reference(&(entity.*Accessor)(), &entity);
    }

    template <typename T, renderer::TransformSequence& (T::*Accessor)()>
    void set_transform_sequence(T& entity, const renderer::TransformSequence& sequence)
    {
        RenderingProjects::check_changeable(entity);
        (entity.*Accessor)() = sequence;
    }

    template <typename Container>
    bpy::object get_by_name(Container& container, const bpy::object& name)
    {
        return reference_object(container.get_by_name(extract_text(name, "name").c_str()));
    }

    template <typename Container>
    bpy::object get_by_uid(Container& container, const foundation::UniqueID uid)
    {
        return reference_object(container.get_by_uid(uid));
    }

    // convert(factory) of every factory in a kind's registrar of built-in models, by model.
    template <typename Registrar, typename Convert>
    bpy::dict get_metadata_by_model(const Convert& convert)
    {
        const foundation::SearchPaths search_paths;
        const Registrar registrar(search_paths);
        bpy::dict result;
        const auto factories = registrar.get_factories();
        for (std::size_t i = 0; i < factories.size(); ++i)
            result[bpy::str(factories[i]->get_model())] = convert(*factories[i]);
        return result;
    }

    template <typename Registrar>
    bpy::dict get_entity_model_metadata()
    {
        return get_metadata_by_model<Registrar>(
            [](const auto& factory) { return dictionary_to_bpy_dict(factory.get_model_metadata()); });
    }

    template <typename Registrar>
    bpy::dict get_entity_input_metadata()
    {
        return get_metadata_by_model<Registrar>(
            [](const auto& factory) { return dictionary_array_to_bpy_dict(factory.get_input_metadata(), "name"); });
    }

    // Create by model over a kind's registrar of built-in models.

    // Runs make(factory) with the factory of the model in a registrar of built-in models,
    // or raises RuntimeError before anything else is converted: not_found, then the
    // model given, the one meant when one is close and the valid ones, as the project
    // file reader names them.
    template <typename Registrar, typename T, typename Make>
    Handle<T> create_by_model(const bpy::object& model, const char* not_found, const Make& make)
    {
        const std::string model_name = extract_text(model, "model");
        const foundation::SearchPaths search_paths;
        const Registrar registrar(search_paths);
        const auto* factory = registrar.lookup(model_name.c_str());
        if (factory == nullptr)
        {
            const std::string message =
                std::string(not_found) + ": " +
                renderer::describe_invalid_model(model_name, "valid", renderer::get_model_names(registrar));
            raise_python_error(PyExc_RuntimeError, message.c_str());
        }
        return Handle<T>::owning(make(*factory));
    }

    // create(name, params) over the converted arguments; the entity is made with the
    // interpreter lock released, since entities may log as they read their parameters.
    template <typename Create>
    auto create_named(const bpy::object& name, const bpy::dict& params, const Create& create)
    {
        const std::string entity_name = extract_text(name, "name");
        const renderer::ParamArray entity_params = bpy_dict_to_param_array(params);
        return without_gil([&] { return create(entity_name.c_str(), entity_params); });
    }

    // An entity of a kind whose factory class creates it from a name and parameters.
    template <typename T, typename Factory>
    Handle<T> create_named_entity(const bpy::object& name, const bpy::dict& params)
    {
        return Handle<T>::owning(
            create_named(
                name,
                params,
                [](const char* entity_name, const renderer::ParamArray& entity_params)
                {
                    return Factory::create(entity_name, entity_params);
                }));
    }

    // create(name, params) of a factory object.
    template <typename Factory>
    auto create_named_with(const Factory& factory, const bpy::object& name, const bpy::dict& params)
    {
        return create_named(
            name,
            params,
            [&](const char* entity_name, const renderer::ParamArray& entity_params)
            {
                return factory.create(entity_name, entity_params);
            });
    }

    // The same for the kinds whose factories take a name and parameters.
    template <typename Registrar, typename T>
    Handle<T> create_named_by_model(
        const bpy::object&  model,
        const bpy::object&  name,
        const bpy::dict&    params,
        const char*         not_found)
    {
        return create_by_model<Registrar, T>(
            model,
            not_found,
            [&](const auto& factory) { return create_named_with(factory, name, params); });
    }

    // A factory or registrar reached from Python: a plain reference.
    template <typename Factory, typename Registrar>
    Factory* registrar_lookup(Registrar& registrar, const bpy::object& model)
    {
        return const_cast<Factory*>(registrar.lookup(extract_text(model, "model").c_str()));
    }

    // The name/params factories of most kinds.
    template <typename T, typename Factory>
    bpy::object factory_create(Factory& factory, const bpy::object& name, const bpy::dict& params)
    {
        return owning_object<T>(create_named_with(factory, name, params));
    }
}

namespace detail
{
    // The entity kind of a class name such as "BSDFContainer" or "BSDFFactoryRegistrar".
    inline std::string kind_of(const char* class_name, const char* suffix)
    {
        const std::string name = class_name;
        return foundation::ends_with(name, suffix) ? name.substr(0, name.size() - std::strlen(suffix)) : name;
    }
}

template <typename T, typename... Derived>
void bind_typed_entity_vector(const char* name)
{
    using Container = renderer::TypedEntityVector<T>;
    const std::string kind = detail::kind_of(name, "Container");

    bpy::class_<Container, Handle<Container>, bpy::bases<renderer::EntityVector>, boost::noncopyable>(
        name, ("An ordered list of " + kind + " entities, which owns them.").c_str(), bpy::no_init)
        .def("__init__", named_constructor(&detail::new_vector<T>, bpy::args("self")), "Makes an empty list.")
        .def("__getitem__", &detail::typed_entity_vector_get_item<T>, bpy::args("self", "index"),
             "The entity at an index; negative indices count from the end.")
        .def("get_by_uid", &detail::get_by_uid<Container>, bpy::args("self", "uid"), "The entity of a unique id, or None.")
        .def("get_by_name", &detail::get_by_name<Container>, bpy::args("self", "name"), "The entity of a name, or None.")
        .def("insert", &detail::typed_entity_vector_insert<T, Derived...>, bpy::args("self", "entity"),
             "Takes an entity over, at the end of the list, and returns its index; its name must be free.")
        .def("remove", &detail::typed_entity_vector_remove<T>, bpy::args("self", "entity"),
             "Takes an entity out of the list and returns it, owning it; None when the list does not hold it.")
        .def("__iter__", &detail::typed_entity_vector_get_iter<T>, bpy::args("self"), "Iterates over the entities in order.");
}

template <typename T, typename... Derived>
void bind_typed_entity_map(const char* name)
{
    using Container = renderer::TypedEntityMap<T>;
    const std::string kind = detail::kind_of(name, "Container");

    bpy::class_<Container, Handle<Container>, bpy::bases<renderer::EntityMap>, boost::noncopyable>(
        name, ("A collection of " + kind + " entities by name, which owns them.").c_str(), bpy::no_init)
        .def("__init__", named_constructor(&detail::new_map<T>, bpy::args("self")), "Makes an empty collection.")
        .def("__getitem__", &detail::typed_entity_map_get_item<T>, bpy::args("self", "name"), "The entity of a name, or None.")
        .def("get_by_uid", &detail::get_by_uid<Container>, bpy::args("self", "uid"), "The entity of a unique id, or None.")
        .def("get_by_name", &detail::get_by_name<Container>, bpy::args("self", "name"), "The entity of a name, or None.")
        .def("insert", &detail::typed_entity_map_insert<T, Derived...>, bpy::args("self", "entity"),
             "Takes an entity over; its name must be free.")
        .def("remove", &detail::typed_entity_map_remove<T>, bpy::args("self", "entity"),
             "Takes an entity out of the collection and returns it, owning it; None when the collection does not hold it.")
        .def("remove_by_uid", &detail::typed_entity_map_remove_by_uid<T>, bpy::args("self", "uid"),
             "Takes the entity of a unique id out of the collection and returns it, owning it; None when there is none.")
        .def("__iter__", &detail::typed_entity_map_get_iter<T>, bpy::args("self"), "Iterates over the names of the entities.")
        .def("keys", &detail::typed_entity_map_get_keys<T>, bpy::args("self"), "The list of the names of the entities.")
        .def("values", &detail::typed_entity_map_get_values<T>, bpy::args("self"), "The list of the entities.");
}

// The factory class with create, and the registrar class with lookup, of a kind; create
// takes self and the arguments that create_names names.
template <typename Factory, typename Registrar, typename Create, std::size_t N>
void bind_factory_and_registrar(
    const char*                     factory_name,
    const char*                     registrar_name,
    Create                          create,
    const bpy::detail::keywords<N>& create_names)
{
    const std::string kind = detail::kind_of(registrar_name, "FactoryRegistrar");

    bpy::class_<Factory, boost::noncopyable>(
        factory_name, ("Makes the " + kind + " entities of one model.").c_str(), bpy::no_init)
        .def("create", create, create_names, ("Makes a new " + kind + " entity of this model, owned by the caller.").c_str());

    bpy::class_<Registrar, boost::noncopyable>(
        registrar_name, ("The " + kind + " models of the library, by model name.").c_str(), bpy::no_init)
        .def("lookup", &detail::registrar_lookup<Factory, Registrar>, bpy::args("self", "model"),
             "The factory of a model, or None.", bpy::return_internal_reference<>());
}

// The same for a kind whose factories take a name and parameters.
template <typename T, typename Factory, typename Registrar>
void bind_factory_and_registrar(const char* factory_name, const char* registrar_name)
{
    bind_factory_and_registrar<Factory, Registrar>(
        factory_name, registrar_name, &detail::factory_create<T, Factory>, bpy::args("self", "name", "params"));
}

namespace detail
{
    template <typename Registrar, typename T, const char* NotFound>
    Handle<T> create_kind_by_model(const bpy::object& model, const bpy::object& name, const bpy::dict& params)
    {
        return create_named_by_model<Registrar, T>(model, name, params, NotFound);
    }

    template <typename T>
    const char* get_model(T& entity)
    {
        return entity.get_model();
    }
}

// The entity class of a model-based kind with the static metadata methods, the
// constructor by model (with self and its arguments named by constructor_names) and
// get_model, returned for the kind's own methods.
template <typename T, typename Base, typename Registrar, typename Constructor, std::size_t N>
bpy::class_<T, Handle<T>, bpy::bases<Base>, boost::noncopyable> bind_model_entity_class(
    const char*                     name,
    const char*                     doc,
    Constructor                     constructor,
    const bpy::detail::keywords<N>& constructor_names)
{
    const std::string kind = name;

    bpy::class_<T, Handle<T>, bpy::bases<Base>, boost::noncopyable> c(name, doc, bpy::no_init);
    c.def("get_model_metadata", &detail::get_entity_model_metadata<Registrar>,
          ("A dict of the metadata of every " + kind + " model, by model name.").c_str())
     .staticmethod("get_model_metadata")
     .def("get_input_metadata", &detail::get_entity_input_metadata<Registrar>,
          ("A dict of the inputs of every " + kind + " model by model name, each a dict of input metadata by input name.").c_str())
     .staticmethod("get_input_metadata")
     .def("__init__", named_constructor(constructor, constructor_names),
          ("Makes a new " + kind + " entity of a model; raises RuntimeError for an unknown model.").c_str())
     .def("get_model", &detail::get_model<T>, bpy::args("self"), "The name of the entity's model.");
    return c;
}

// A model-based kind whose factories take a name and parameters: its entity class,
// returned for the kind's own methods; then its container, factory and registrar classes.
template <typename T, typename Base, typename Factory, typename Registrar, const char* NotFound>
bpy::class_<T, Handle<T>, bpy::bases<Base>, boost::noncopyable> bind_model_kind(
    const char*     name,
    const char*     doc,
    const char*     container_name,
    const char*     factory_name,
    const char*     registrar_name)
{
    auto c = bind_model_entity_class<T, Base, Registrar>(
        name, doc, &detail::create_kind_by_model<Registrar, T, NotFound>, bpy::args("self", "model", "name", "params"));

    bind_typed_entity_vector<T>(container_name);
    bind_factory_and_registrar<T, Factory, Registrar>(factory_name, registrar_name);

    return c;
}
