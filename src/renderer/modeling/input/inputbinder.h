#pragma once

#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/symboltable.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace renderer { class Assembly; }
namespace renderer { class BaseGroup; }
namespace renderer { class ConnectableEntity; }
namespace renderer { class Entity; }
namespace renderer { class EntityMap; }
namespace renderer { class EntityVector; }
namespace renderer { class Scene; }

namespace renderer
{

//
// Resolves the names by which the entities of a scene refer to values and to each
// other. bind() binds every input of every connectable entity to a colour, a texture
// instance, another entity or a number, and binds the texture, object and assembly
// instances to what they name, and refuses assembly instances that form a cycle.
// Names are looked up in symbol tables, one for the
// scene and one per assembly at any depth, from the assembly that holds the entity
// outwards, the scene last.
//
// Every problem is logged as an error and counted; the count is the result, and a
// scene whose binding counted errors must not be rendered. The tables are built at
// construction and not updated afterwards: a binder serves one binding run, on the
// thread that prepares the render, while nothing else changes the scene. The scene
// must outlive the binder.
//

class InputBinder
  : public foundation::NonCopyable
{
  public:
    // An entity found by name, with the container that holds it; all null when
    // nothing was found.
    struct ReferencedEntity
    {
        Entity*         m_entity;
        EntityVector*   m_entity_vector;
        EntityMap*      m_entity_map;

        ReferencedEntity();
        ReferencedEntity(EntityVector& entity_vector, Entity* entity);
        ReferencedEntity(EntityMap& entity_map, Entity* entity);
        ReferencedEntity(EntityVector& entity_vector, const char* name);
        ReferencedEntity(EntityMap& entity_map, const char* name);
    };

    // Builds the symbol tables, logging and counting every duplicate name: the rest
    // of that scope's entities then get no symbol.
    explicit InputBinder(const Scene& scene);

    // Binds the whole scene. A missing entity named by an instance stops the binding
    // at once.
    void bind();

    // The errors logged since construction, duplicate names included.
    std::size_t get_error_count() const;

    // The entity of that name seen from the parent: in each assembly from the parent
    // outwards, then in the scene.
    ReferencedEntity find_entity(const char* name, const Entity* parent) const;

    // The entity that the input's value (its parameter, else the default of an optional
    // input) names, seen from the entity's parent, whatever the input's format.
    ReferencedEntity find_referenced_entity(
        const ConnectableEntity&        entity,
        const InputArray::iterator&     input) const;

  private:
    struct AssemblyInfo
    {
        const Assembly*     m_assembly;
        const SymbolTable*  m_symbols;
    };

    const Scene&                                        m_scene;
    std::size_t                                         m_error_count;
    SymbolTable                                         m_scene_symbols;
    std::map<const Assembly*, SymbolTable>              m_assembly_symbols;
    std::vector<AssemblyInfo>                           m_assembly_info;

    void build_scene_symbol_table();
    void collect_assembly_symbols(const AssemblyContainer& assemblies);
    void build_assembly_symbol_table(const Assembly& assembly, SymbolTable& symbols);

    void bind_scene_entities_inputs();
    void bind_assembly_entities_inputs(const Assembly& assembly);

    void bind_entity_inputs(const char* entity_type, ConnectableEntity& entity);

    bool try_bind_assembly_entity_to_input(
        const Assembly&                 assembly,
        const SymbolTable&              assembly_symbols,
        const char*                     entity_type,
        const char*                     entity_path,
        const char*                     param_value,
        const InputArray::iterator&     input);

    // Tries the scopes of the stack from the innermost outwards.
    bool try_bind_assembly_entity_to_input(
        const char*                     entity_type,
        const char*                     entity_path,
        const char*                     param_value,
        const InputArray::iterator&     input);

    bool try_bind_scene_entity_to_input(
        const char*                     entity_type,
        const char*                     entity_path,
        const char*                     param_value,
        const InputArray::iterator&     input);

    // Binds the value in one scope, whose container of the value's kind is given (null
    // when the scope does not resolve that kind).
    bool try_bind_scope_entity_to_input(
        const BaseGroup&                group,
        EntityVector*                   named_entities,
        const SymbolTable::SymbolID     symbol_id,
        const foundation::UniqueID      scope_uid,
        const char*                     entity_type,
        const char*                     entity_path,
        const char*                     param_value,
        const InputArray::iterator&     input);

    // Why the value bound to nothing: what it was looked for as, and where.
    std::string describe_unbound_value(
        const std::string&              param_value,
        const InputArray::iterator&     input) const;

    static bool try_bind_scalar_to_input(
        const std::string&              param_value,
        const InputArray::iterator&     input);

    static void bind_color_to_input(
        const ColorContainer&           colors,
        const char*                     name,
        const InputArray::iterator&     input);

    void bind_texture_instance_to_input(
        const TextureInstanceContainer& texture_instances,
        const foundation::UniqueID      scope_uid,
        const char*                     entity_type,
        const char*                     entity_path,
        const char*                     name,
        const InputArray::iterator&     input);

    ReferencedEntity find_entity_in_assembly(const Assembly& assembly, const char* name) const;
    ReferencedEntity find_entity_in_scene(const char* name) const;
};


//
// InputBinder class implementation.
//

inline std::size_t InputBinder::get_error_count() const
{
    return m_error_count;
}

}   // namespace renderer
