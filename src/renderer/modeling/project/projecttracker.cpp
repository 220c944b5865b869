/*
 * Builds a two-way graph of the references between a scene's entities and uses it to log them,
 * rename an entity or prune the unused ones. The constructor walks the scene and its assemblies,
 * resolves each name found to an entity, and records the pair in two maps: one keyed by the entity
 * referred to, the other by the entity that refers. Pruning takes an entity that has no incoming
 * entry, follows its outgoing entry to withdraw its references, and goes on through whatever that
 * leaves unreferenced. Both maps hold plain pointers, so an entity's relations must be gone from
 * them before the entity is destroyed.
 */
#include "renderer/modeling/project/projecttracker.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/entity/entitymap.h"
#include "renderer/modeling/entity/entityvector.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The cast makes the argument match the %llu of the log formats, whatever integer type the uid
    // has.
    unsigned long long uid_of(const Entity& entity)
    {
        return static_cast<unsigned long long>(entity.get_uid());
    }

    // Copies the text, since the string that get_path() returns may be a temporary that dies with
    // the statement.
    std::string path_of(const Entity& entity)
    {
        return entity.get_path().c_str();
    }

    // Renames the entity in the container that holds it, so that the container finds it
    // under its new name; an entity that no container holds (the scene's environment)
    // is renamed alone.
    void rename_entity(Entity& entity, const char* name)
    {
        if (EntityContainer* container = entity.get_container())
            container->rename(&entity, name);
        else entity.set_name(name);
    }
}

// Holds the graph and the algorithms on it. The two maps mirror each other: a relation is in both
// or in neither.
struct ProjectTracker::Impl
{
    // One use of an entity by another. A referrer that names the same entity through two inputs
    // has two of these, so that a rename reaches both parameters.
    struct IncomingRef
    {
        Entity*     m_entity;
        const char* m_input_name;   // held by the referrer's inputs; null for no input
    };

    // The referenced entity with the container that holds it.
    typedef InputBinder::ReferencedEntity OutgoingRef;

    typedef std::vector<IncomingRef> IncomingRefVector;
    typedef std::vector<OutgoingRef> OutgoingRefVector;
    // Keyed by the entity referred to. A list here is never left empty: an entry appears with its
    // first referrer and is erased with its last, so the presence of the key alone means
    // "referenced".
    typedef std::map<const Entity*, IncomingRefVector> IncomingRefs;
    // Keyed by the referrer. A list may hold the same entity more than once, one time for each
    // input that names it.
    typedef std::map<const Entity*, OutgoingRefVector> OutgoingRefs;

    Project&        m_project;
    // Resolves names to entities. Only the scan made at construction uses it; afterwards the maps
    // answer everything.
    InputBinder     m_binder;
    IncomingRefs    m_incoming_refs;
    OutgoingRefs    m_outgoing_refs;

    explicit Impl(Project& project)
      : m_project(project)
      , m_binder(*project.get_scene())
    {
        collect_relations_from_scene(*project.get_scene());
    }

    // Both maps are written here and nowhere else, which is what lets a removal count on finding
    // the incoming entry of any entity in an outgoing list.
    void insert_relation(const OutgoingRef& referenced, Entity& referrer, const char* input_name)
    {
        assert(referenced.m_entity != nullptr);

        m_incoming_refs[referenced.m_entity].push_back(IncomingRef{ &referrer, input_name });
        m_outgoing_refs[&referrer].push_back(referenced);
    }

    // For the names that instances hold outside their inputs. The lookup starts from the
    // referrer's parent, and the null input name stored makes rename() pass over the relation.
    void insert_relation(Entity& referrer, const char* name)
    {
        const OutgoingRef referenced = m_binder.find_entity(name, referrer.get_parent());

        // A name that resolves to nothing leaves no trace in the graph.
        if (referenced.m_entity != nullptr)
            insert_relation(referenced, referrer, nullptr);
    }

    // Tries every input of the entity; those that lead to no entity are skipped. The input's name
    // is kept as a pointer, not copied, so it must stay valid as long as the relation does.
    void collect_relations_from_entity(ConnectableEntity& entity)
    {
        InputArray& inputs = entity.get_inputs();

        for (InputArray::iterator i = inputs.begin(); i != inputs.end(); ++i)
        {
            const OutgoingRef referenced = m_binder.find_referenced_entity(entity, i);

            if (referenced.m_entity != nullptr)
                insert_relation(referenced, entity, i.name());
        }
    }

    // The template parameter hides the class EntityContainer that rename_entity() uses.
    template <typename EntityContainer>
    void collect_relations_from_entities(EntityContainer& entities)
    {
        for (auto& entity : entities)
            collect_relations_from_entity(entity);
    }

    void collect_relations_from_texture_instances(TextureInstanceContainer& texture_instances)
    {
        for (TextureInstance& texture_instance : texture_instances)
            insert_relation(texture_instance, texture_instance.get_texture_name());
    }

    void collect_relations_from_object_instances(ObjectInstanceContainer& object_instances)
    {
        for (ObjectInstance& object_instance : object_instances)
        {
            // Each material once, in name order.
            std::set<std::string> material_names;

            // Front and back names go into one set: front {m1, m2} and back {m2} give two
            // relations, not three.
            for (const auto& mapping : object_instance.get_front_material_mappings())
                material_names.insert(mapping.value());

            for (const auto& mapping : object_instance.get_back_material_mappings())
                material_names.insert(mapping.value());

            for (const std::string& material_name : material_names)
                insert_relation(object_instance, material_name.c_str());

            insert_relation(object_instance, object_instance.get_object_name());
        }
    }

    // Makes the holder a referrer of each entity it holds. Scenes and assemblies are not
    // candidates for pruning, so these relations are not withdrawn and what is held this way
    // stays, along with all it refers to.
    template <typename EntityContainer>
    void insert_containment_relations(Entity& holder, EntityContainer& entities)
    {
        for (Entity& entity : entities)
            insert_relation(OutgoingRef(entities, &entity), holder, nullptr);
    }

    // Colours and textures are not scanned as referrers; they enter the graph as the targets of
    // others.
    void collect_relations_from_scene(Scene& scene)
    {
        collect_relations_from_texture_instances(scene.texture_instances());
        collect_relations_from_entities(scene.shader_groups());
        collect_relations_from_entities(scene.cameras());

        // A scene may have no environment.
        if (Environment* environment = scene.get_environment())
            collect_relations_from_entity(*environment);

        collect_relations_from_entities(scene.environment_edfs());
        collect_relations_from_entities(scene.environment_shaders());

        for (Assembly& assembly : scene.assemblies())
            collect_relations_from_assembly(assembly);

        insert_containment_relations(scene, scene.assembly_instances());
    }

    // Recurses through nested assemblies. Assembly instances enter only as held entities: the
    // assembly that an instance names gets no relation.
    void collect_relations_from_assembly(Assembly& assembly)
    {
        collect_relations_from_texture_instances(assembly.texture_instances());
        collect_relations_from_entities(assembly.shader_groups());
        collect_relations_from_entities(assembly.bsdfs());
        collect_relations_from_entities(assembly.bssrdfs());
        collect_relations_from_entities(assembly.edfs());
        collect_relations_from_entities(assembly.surface_shaders());
        collect_relations_from_entities(assembly.materials());
        collect_relations_from_entities(assembly.lights());
        collect_relations_from_entities(assembly.objects());
        collect_relations_from_object_instances(assembly.object_instances());
        collect_relations_from_entities(assembly.volumes());

        for (Assembly& child_assembly : assembly.assemblies())
            collect_relations_from_assembly(child_assembly);

        insert_containment_relations(assembly, assembly.lights());
        insert_containment_relations(assembly, assembly.object_instances());
        insert_containment_relations(assembly, assembly.assembly_instances());
    }

    // The entries of a relation in ascending byte order of the key entity's path.
    template <typename Refs>
    static std::vector<std::pair<std::string, const typename Refs::value_type*>> sort_by_path(const Refs& refs)
    {
        // Each entry points to a node of the map, so the result is valid only while the map is
        // left unmodified. The path is computed once for each entry rather than at each
        // comparison.
        std::vector<std::pair<std::string, const typename Refs::value_type*>> entries;
        entries.reserve(refs.size());

        for (const auto& entry : refs)
            entries.emplace_back(path_of(*entry.first), &entry);

        // The maps are ordered by address, which differs from run to run; sorting by path gives
        // logs that can be compared. Entries with equal paths keep the order of the map.
        std::stable_sort(
            entries.begin(),
            entries.end(),
            [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });

        return entries;
    }

    void print_incoming_references(Logger& logger) const
    {
        // The figure counts the entities referred to, not the single references: one colour used
        // by three BSDFs counts as 1. The "s" appears from 2 up.
        LOG_INFO(
            logger,
            "--- %zu incoming reference%s ---",
            m_incoming_refs.size(),
            m_incoming_refs.size() > 1 ? "s" : "");

        for (const auto& entry : sort_by_path(m_incoming_refs))
        {
            LOG_INFO(logger, "\"%s\" (#%llu) is referenced by:", entry.first.c_str(), uid_of(*entry.second->first));

            for (const IncomingRef& ref : entry.second->second)
            {
                if (ref.m_input_name != nullptr)
                {
                    LOG_INFO(
                        logger,
                        "    \"%s\" (#%llu) via its input \"%s\"",
                        path_of(*ref.m_entity).c_str(),
                        uid_of(*ref.m_entity),
                        ref.m_input_name);
                }
                else
                {
                    LOG_INFO(logger, "    \"%s\" (#%llu)", path_of(*ref.m_entity).c_str(), uid_of(*ref.m_entity));
                }
            }
        }
    }

    void print_outgoing_references(Logger& logger) const
    {
        // Counts the entities that refer to something. An entity named through two inputs is
        // listed twice below its referrer, as outgoing relations carry no input name.
        LOG_INFO(
            logger,
            "--- %zu outgoing reference%s ---",
            m_outgoing_refs.size(),
            m_outgoing_refs.size() > 1 ? "s" : "");

        for (const auto& entry : sort_by_path(m_outgoing_refs))
        {
            LOG_INFO(logger, "\"%s\" (#%llu) has references to:", entry.first.c_str(), uid_of(*entry.second->first));

            for (const OutgoingRef& ref : entry.second->second)
                LOG_INFO(logger, "    \"%s\" (#%llu)", path_of(*ref.m_entity).c_str(), uid_of(*ref.m_entity));
        }
    }

    // Compares the pointer without following it. Entities that refer to each other in a ring, or
    // one that refers to itself, count as referenced and stay.
    bool is_referenced(const Entity* entity) const
    {
        return m_incoming_refs.count(entity) > 0;
    }

    // Reads the entity's path, so it must be called before the entity is destroyed.
    static void log_not_referenced(const Entity& entity)
    {
        LOG_DEBUG(
            global_logger(),
            "entity \"%s\" (#%llu) is not referenced and will be removed.",
            path_of(entity).c_str(),
            uid_of(entity));
    }

    static void log_removing(const Entity& entity)
    {
        LOG_DEBUG(global_logger(), "removing entity \"%s\" (#%llu)...", path_of(entity).c_str(), uid_of(entity));
    }

    // These two overloads hide that an EntityVector removes by pointer and an EntityMap by uid.
    // The static type of the container picks one; the entity must not be used afterwards.
    static void remove_from(EntityVector& entities, Entity* entity)
    {
        entities.remove(entity);
    }

    static void remove_from(EntityMap& entities, Entity* entity)
    {
        entities.remove(entity->get_uid());
    }

    // Drops the references that the unreferenced entity makes, removing and destroying
    // every entity left unreferenced by that, with the references it makes in turn.
    void remove_unreferenced_entity(Entity* entity)
    {
        const auto outgoing = m_outgoing_refs.find(entity);

        // An entity that refers to nothing has nothing to withdraw.
        if (outgoing == m_outgoing_refs.end())
            return;

        // Removals below change the relations, this entry aside.
        const OutgoingRefVector refs = outgoing->second;
        // An entity named by several inputs is handled once: the first turn withdraws all the
        // references to it and may destroy it, so a second turn would look for an entry that is
        // gone.
        std::set<const Entity*> visited;

        for (const OutgoingRef& ref : refs)
        {
            if (!visited.insert(ref.m_entity).second)
                continue;

            // The entity is still alive here, whatever earlier turns destroyed: the referrer being
            // processed is in its list until this turn, which keeps that list from emptying.
            const auto incoming = m_incoming_refs.find(ref.m_entity);
            assert(incoming != m_incoming_refs.end());

            IncomingRefVector& referrers = incoming->second;
            // Takes out every use by this referrer. With the list {b1, b1, b2}, dropping b1 leaves
            // {b2} and the entity stays; dropping b2 later empties the list and the entity goes.
            referrers.erase(
                std::remove_if(
                    referrers.begin(),
                    referrers.end(),
                    [entity](const IncomingRef& referrer) { return referrer.m_entity == entity; }),
                referrers.end());

            if (!referrers.empty())
                continue;

            // Ends the life of both the iterator and the list reference above; neither may be used
            // from here on.
            m_incoming_refs.erase(incoming);

            log_not_referenced(*ref.m_entity);
            // Recursion comes before destruction, because it looks up what this entity refers to.
            // The deepest entities are thus destroyed first.
            remove_unreferenced_entity(ref.m_entity);
            log_removing(*ref.m_entity);

            // The relation carries the container that holds the entity, so a cascade can remove
            // from another container, or another scope, than the one being pruned. A relation
            // without a map must have a vector.
            if (ref.m_entity_map != nullptr)
                remove_from(*ref.m_entity_map, ref.m_entity);
            else remove_from(*ref.m_entity_vector, ref.m_entity);
        }

        // Leaves no key for an entity about to be destroyed. The entity itself is left to the
        // caller, which removes it from its container.
        m_outgoing_refs.erase(entity);
    }

    // Callers name EntityVector or EntityMap explicitly, so that a typed container is taken as its
    // base, whose elements are plain entities and for which a remove_from() overload exists.
    template <typename EntityContainer>
    void remove_unused_entities_from(EntityContainer& entities)
    {
        // Entities that a cascade destroys before their turn are recognised by their
        // uid, which no other entity shares, without touching them.
        std::vector<std::pair<Entity*, UniqueID>> candidates;
        candidates.reserve(entities.size());

        // The candidates are copied first because a cascade may remove from this very container,
        // which would upset a loop over it.
        for (Entity& entity : entities)
            candidates.emplace_back(&entity, entity.get_uid());

        std::vector<Entity*> removed_entities;

        for (const auto& candidate : candidates)
        {
            Entity* entity = candidate.first;

            // The uid test must come first and alone decides whether the pointer is still good.
            // For {mix, a}, where only mix names a, the turn of mix destroys a; the lookup of a's
            // uid then fails and its turn is skipped. For {a, mix}, a is skipped as referenced,
            // then goes with mix: the result is the same.
            if (entities.get_by_uid(candidate.second) != entity || is_referenced(entity))
                continue;

            log_not_referenced(*entity);
            removed_entities.push_back(entity);
            remove_unreferenced_entity(entity);
        }

        // No entity here can have been destroyed by a cascade, since a cascade reaches only
        // entities that had a referrer and these had none.
        for (Entity* entity : removed_entities)
        {
            log_removing(*entity);
            remove_from(entities, entity);
        }
    }

    // The order of the containers does not change the outcome: a colour still used by an unused
    // entity of a later container is kept now and removed by the cascade when that entity goes.
    void remove_unused_entities_from_base_group(BaseGroup& group)
    {
        remove_unused_entities_from<EntityVector>(group.colors());
        remove_unused_entities_from<EntityVector>(group.textures());
        remove_unused_entities_from<EntityVector>(group.texture_instances());
        remove_unused_entities_from<EntityVector>(group.shader_groups());
        remove_unused_entities_from<EntityMap>(group.assembly_instances());
    }

    void remove_unused_entities_from_assembly(Assembly& assembly)
    {
        remove_unused_entities_from_base_group(assembly);
        remove_unused_entities_from<EntityVector>(assembly.bsdfs());
        remove_unused_entities_from<EntityVector>(assembly.bssrdfs());
        remove_unused_entities_from<EntityVector>(assembly.edfs());
        remove_unused_entities_from<EntityVector>(assembly.surface_shaders());
        remove_unused_entities_from<EntityVector>(assembly.materials());
        remove_unused_entities_from<EntityVector>(assembly.lights());
        remove_unused_entities_from<EntityVector>(assembly.objects());
        remove_unused_entities_from<EntityVector>(assembly.object_instances());
        remove_unused_entities_from<EntityVector>(assembly.volumes());

        // Parents go before children without loss: an entity of an outer scope that only an unused
        // entity of a child names is removed from its own container during the child's pass.
        for (Assembly& child_assembly : assembly.assemblies())
            remove_unused_entities_from_assembly(child_assembly);
    }

    void remove_unused_entities()
    {
        // Must still be the scene that was scanned at construction, as the maps know only the
        // entities of that one.
        Scene& scene = *m_project.get_scene();

        remove_unused_entities_from_base_group(scene);
        remove_unused_entities_from<EntityVector>(scene.environment_edfs());
        remove_unused_entities_from<EntityVector>(scene.environment_shaders());

        for (Assembly& assembly : scene.assemblies())
            remove_unused_entities_from_assembly(assembly);
    }
};

// The whole scan runs here, so the cost of the tracker is paid at construction.
ProjectTracker::ProjectTracker(Project& project)
  : impl(new Impl(project))
{
}

ProjectTracker::~ProjectTracker()
{
    delete impl;
}

void ProjectTracker::print_dependencies(Logger& logger) const
{
    impl->print_incoming_references(logger);
    impl->print_outgoing_references(logger);
}

// The graph is keyed by pointer, not by name, so it remains valid after a rename and the same
// entity can be renamed again.
void ProjectTracker::rename(Entity& entity, const char* name)
{
    const auto incoming = impl->m_incoming_refs.find(&entity);

    if (incoming != impl->m_incoming_refs.end())
    {
        for (const Impl::IncomingRef& ref : incoming->second)
        {
            // The input's name is the parameter's key. If a BSDF has "reflectance" set to "red",
            // renaming that colour to "crimson" sets "reflectance" to "crimson", so that the name
            // resolves again.
            if (ref.m_input_name != nullptr)
                ref.m_entity->get_parameters().strings().insert(ref.m_input_name, name);
        }
    }

    rename_entity(entity, name);
}

// The maps are kept in step with the removals, so print_dependencies() and rename() may still be
// used afterwards on the entities that remain.
void ProjectTracker::remove_unused_entities()
{
    impl->remove_unused_entities();
}

}   // namespace renderer
