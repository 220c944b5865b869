/*
 * Turns the parameter strings of the scene's entities into bound inputs: each value becomes a
 * reference to an entity, a color or texture source, or a constant number. The constructor first
 * records the names of the scene and of each assembly at any depth, with their kinds, in one
 * symbol table per scope. The bind method then walks the scene, followed by the assemblies depth
 * first, keeping the enclosing assemblies on a stack so that names are searched from the innermost
 * scope outward. Problems are logged and added to a shared error count, which the constructor may
 * already have raised. The find methods answer the same name lookups from the tables without
 * binding anything.
 */
#include "renderer/modeling/input/inputbinder.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/entity/entitymap.h"
#include "renderer/modeling/entity/entityvector.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/input/colorsource.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>

using namespace foundation;

namespace renderer
{

namespace
{
    // Every entity of the container under one kind.
    template <typename EntityContainer>
    void insert_entities(
        SymbolTable&                    symbols,
        const EntityContainer&          entities,
        const SymbolTable::SymbolID     symbol_id)
    {
        // A name that is already in the table ends the loop with an exception, which both table
        // builders catch.
        for (const auto& entity : entities)
            symbols.insert(entity.get_name(), symbol_id);
    }

    // The container of a scope that holds the entities of that kind; null for a kind
    // that the scope does not resolve.
    EntityVector* get_base_group_container(const BaseGroup& group, const SymbolTable::SymbolID symbol_id)
    {
        // Holds the kinds that scenes and assemblies have in common; both get_container overloads
        // fall back on it. A name that was not found arrives here as SymbolNotFound and gives null
        // as well, so callers need no separate test for it.
        switch (symbol_id)
        {
          case SymbolTable::SymbolColor:            return &group.colors();
          case SymbolTable::SymbolShaderGroup:      return &group.shader_groups();
          case SymbolTable::SymbolTexture:          return &group.textures();
          case SymbolTable::SymbolTextureInstance:  return &group.texture_instances();
          default:                                  return nullptr;
        }
    }

    // Takes the kinds that only an assembly holds and leaves the rest to the shared lookup. Every
    // kind that build_assembly_symbol_table enters has a container here.
    EntityVector* get_container(const Assembly& assembly, const SymbolTable::SymbolID symbol_id)
    {
        switch (symbol_id)
        {
          case SymbolTable::SymbolBSDF:             return &assembly.bsdfs();
          case SymbolTable::SymbolBSSRDF:           return &assembly.bssrdfs();
          case SymbolTable::SymbolEDF:              return &assembly.edfs();
          case SymbolTable::SymbolMaterial:         return &assembly.materials();
          case SymbolTable::SymbolLight:            return &assembly.lights();
          case SymbolTable::SymbolObject:           return &assembly.objects();
          case SymbolTable::SymbolObjectInstance:   return &assembly.object_instances();
          case SymbolTable::SymbolSurfaceShader:    return &assembly.surface_shaders();
          case SymbolTable::SymbolVolume:           return &assembly.volumes();
          default:                                  return get_base_group_container(assembly, symbol_id);
        }
    }

    // Cameras, the environment, assemblies and assembly instances are entered in the scene's table
    // but give null here. An input naming one of them therefore stays unbound, and the table entry
    // serves to tell the user what the name stands for.
    EntityVector* get_container(const Scene& scene, const SymbolTable::SymbolID symbol_id)
    {
        switch (symbol_id)
        {
          case SymbolTable::SymbolEnvironmentEDF:       return &scene.environment_edfs();
          case SymbolTable::SymbolEnvironmentShader:    return &scene.environment_shaders();
          default:                                      return get_base_group_container(scene, symbol_id);
        }
    }

    // The scope uid of the texture sources made for texture instances of the scene.
    const UniqueID SceneScopeUID = ~UniqueID(0);

    // Serves the error messages alone. Callers test for SymbolNotFound beforehand, so the last
    // case is a fallback for a kind without wording of its own.
    const char* symbol_kind(const SymbolTable::SymbolID symbol_id)
    {
        switch (symbol_id)
        {
          case SymbolTable::SymbolAssembly:             return "assembly";
          case SymbolTable::SymbolAssemblyInstance:     return "assembly instance";
          case SymbolTable::SymbolBSDF:                 return "bsdf";
          case SymbolTable::SymbolBSSRDF:               return "bssrdf";
          case SymbolTable::SymbolCamera:               return "camera";
          case SymbolTable::SymbolColor:                return "color";
          case SymbolTable::SymbolEDF:                  return "edf";
          case SymbolTable::SymbolEnvironment:          return "environment";
          case SymbolTable::SymbolEnvironmentEDF:       return "environment edf";
          case SymbolTable::SymbolEnvironmentShader:    return "environment shader";
          case SymbolTable::SymbolMaterial:             return "material";
          case SymbolTable::SymbolLight:                return "light";
          case SymbolTable::SymbolObject:               return "object";
          case SymbolTable::SymbolObjectInstance:       return "object instance";
          case SymbolTable::SymbolShaderGroup:          return "shader group";
          case SymbolTable::SymbolSurfaceShader:        return "surface shader";
          case SymbolTable::SymbolTexture:              return "texture";
          case SymbolTable::SymbolTextureInstance:      return "texture instance";
          case SymbolTable::SymbolVolume:               return "volume";
          default:                                      return "entity";
        }
    }

    // The names of the entity's parameters that none of its inputs bears.
    std::vector<std::string> collect_undeclared_names(const ConnectableEntity& entity)
    {
        // These are the candidates for a misspelling hint: with an input "reflectance" and a
        // parameter "reflectence", the latter is returned. Parameters that match an input are left
        // out, since they are already in use.
        std::vector<std::string> names;

        for (const auto& param : entity.get_parameters().strings())
        {
            if (entity.get_inputs().find(param.key()) == entity.get_inputs().end())
                names.emplace_back(param.key());
        }

        return names;
    }
}


//
// InputBinder::ReferencedEntity class implementation.
//

InputBinder::ReferencedEntity::ReferencedEntity()
  : m_entity(nullptr)
  , m_entity_vector(nullptr)
  , m_entity_map(nullptr)
{
}

// The container is kept by address next to the entity, so it must outlive this object. At most one
// of the two container pointers is set, which tells a caller where the entity is held.
InputBinder::ReferencedEntity::ReferencedEntity(EntityVector& entity_vector, Entity* entity)
  : m_entity(entity)
  , m_entity_vector(&entity_vector)
  , m_entity_map(nullptr)
{
}

InputBinder::ReferencedEntity::ReferencedEntity(EntityMap& entity_map, Entity* entity)
  : m_entity(entity)
  , m_entity_vector(nullptr)
  , m_entity_map(&entity_map)
{
}

// The lookup may find nothing, in which case the container is set but m_entity is null. Callers
// must therefore test m_entity, as find_entity does, and not the container pointer.
InputBinder::ReferencedEntity::ReferencedEntity(EntityVector& entity_vector, const char* name)
  : ReferencedEntity(entity_vector, entity_vector.get_by_name(name))
{
}

InputBinder::ReferencedEntity::ReferencedEntity(EntityMap& entity_map, const char* name)
  : ReferencedEntity(entity_map, entity_map.get_by_name(name))
{
}


//
// InputBinder class implementation.
//

InputBinder::InputBinder(const Scene& scene)
  : m_scene(scene)
  , m_error_count(0)
{
    // The tables are a snapshot taken here. Entities added to a scope or renamed afterwards are
    // not seen by name, so the scene must be complete before a binder is constructed.
    build_scene_symbol_table();
    collect_assembly_symbols(m_scene.assemblies());
}

void InputBinder::build_scene_symbol_table()
{
    // One try block spans all the insertions. The first duplicate ends them, counts as a single
    // error and leaves the table with the names entered up to then. Since a lookup yields one kind
    // per name, all kinds of a scope draw on the same set of names.
    try
    {
        insert_entities(m_scene_symbols, m_scene.cameras(), SymbolTable::SymbolCamera);
        insert_entities(m_scene_symbols, m_scene.colors(), SymbolTable::SymbolColor);
        insert_entities(m_scene_symbols, m_scene.textures(), SymbolTable::SymbolTexture);
        insert_entities(m_scene_symbols, m_scene.texture_instances(), SymbolTable::SymbolTextureInstance);
        insert_entities(m_scene_symbols, m_scene.environment_edfs(), SymbolTable::SymbolEnvironmentEDF);
        insert_entities(m_scene_symbols, m_scene.environment_shaders(), SymbolTable::SymbolEnvironmentShader);
        insert_entities(m_scene_symbols, m_scene.shader_groups(), SymbolTable::SymbolShaderGroup);

        // The environment is a single optional object, not a container, so it is inserted by hand.
        if (const Environment* environment = m_scene.get_environment())
            m_scene_symbols.insert(environment->get_name(), SymbolTable::SymbolEnvironment);

        insert_entities(m_scene_symbols, m_scene.assemblies(), SymbolTable::SymbolAssembly);
        insert_entities(m_scene_symbols, m_scene.assembly_instances(), SymbolTable::SymbolAssemblyInstance);
    }
    catch (const SymbolTable::ExceptionDuplicateSymbol& e)
    {
        LOG_ERROR(global_logger(), "duplicate entity \"%s\".", e.get_string());
        ++m_error_count;
    }
}

void InputBinder::collect_assembly_symbols(const AssemblyContainer& assemblies)
{
    for (const Assembly& assembly : assemblies)
    {
        // Each table is keyed by the address of its assembly. It is stored even when a duplicate
        // cut it short, so that binding can still go on with the names it has.
        SymbolTable symbols;
        build_assembly_symbol_table(assembly, symbols);
        m_assembly_symbols.emplace(&assembly, std::move(symbols));

        // Nested assemblies get tables of their own instead of adding to this one, which lets an
        // inner scope reuse a name of an outer scope.
        collect_assembly_symbols(assembly.assemblies());
    }
}

void InputBinder::build_assembly_symbol_table(const Assembly& assembly, SymbolTable& symbols)
{
    // Nested assemblies and assembly instances are not entered, so inputs cannot refer to them by
    // name. Assembly instances find their assembly through the containers instead, in
    // bind_assembly_entities_inputs.
    try
    {
        insert_entities(symbols, assembly.colors(), SymbolTable::SymbolColor);
        insert_entities(symbols, assembly.textures(), SymbolTable::SymbolTexture);
        insert_entities(symbols, assembly.texture_instances(), SymbolTable::SymbolTextureInstance);
        insert_entities(symbols, assembly.bsdfs(), SymbolTable::SymbolBSDF);
        insert_entities(symbols, assembly.bssrdfs(), SymbolTable::SymbolBSSRDF);
        insert_entities(symbols, assembly.edfs(), SymbolTable::SymbolEDF);
        insert_entities(symbols, assembly.shader_groups(), SymbolTable::SymbolShaderGroup);
        insert_entities(symbols, assembly.surface_shaders(), SymbolTable::SymbolSurfaceShader);
        insert_entities(symbols, assembly.materials(), SymbolTable::SymbolMaterial);
        insert_entities(symbols, assembly.lights(), SymbolTable::SymbolLight);
        insert_entities(symbols, assembly.objects(), SymbolTable::SymbolObject);
        insert_entities(symbols, assembly.object_instances(), SymbolTable::SymbolObjectInstance);
        insert_entities(symbols, assembly.volumes(), SymbolTable::SymbolVolume);
    }
    catch (const SymbolTable::ExceptionDuplicateSymbol& e)
    {
        LOG_ERROR(global_logger(), "duplicate entity \"%s\".", e.get_string());
        ++m_error_count;
    }
}

void InputBinder::bind()
{
    // Two kinds of failure are treated differently. An input that cannot be bound is counted and
    // the walk continues, so one run reports many of them, whereas an unknown entity exception
    // abandons the whole walk.
    try
    {
        // The scene must come first: an input inside an assembly may name a texture instance of
        // the scene, and making its source requires that instance to have its texture already.
        bind_scene_entities_inputs();

        for (const Assembly& assembly : m_scene.assemblies())
            bind_assembly_entities_inputs(assembly);
    }
    catch (const ExceptionUnknownEntity& e)
    {
        LOG_ERROR(
            global_logger(),
            "while binding inputs of \"%s\": could not locate entity \"%s\".",
            e.get_context_path(),
            e.get_string());
        ++m_error_count;
        // Instances that were not reached may still lack their assembly, so the graph of instances
        // is not examined after this failure.
        return;
    }

    // Every walk of the scene would follow a cycle without end, or go deeper than the
    // render's walks.
    const std::string fault = describe_instance_fault(m_scene.assemblies());
    // An empty text means that no fault was found; otherwise the text is the message itself and
    // counts as one error.
    if (!fault.empty())
    {
        LOG_ERROR(global_logger(), "%s.", fault.c_str());
        ++m_error_count;
    }
}

void InputBinder::bind_scene_entities_inputs()
{
    // Texture instances precede all entity inputs because bind_texture_instance_to_input asserts
    // that the instance has a texture. Only the scene's own textures are offered here, as the
    // scene cannot see into its assemblies.
    for (TextureInstance& texture_instance : m_scene.texture_instances())
    {
        // Dropping the earlier binding first makes a repeated bind resolve the name afresh instead
        // of keeping a texture from the previous run.
        texture_instance.unbind_texture();
        texture_instance.bind_texture(m_scene.textures());
        texture_instance.check_texture();
    }

    // No assembly is pushed during this pass, so the inputs of scene entities are matched against
    // the scene's names and numbers alone.
    bind_entity_inputs("surface shader", m_scene.get_default_surface_shader());

    for (Camera& camera : m_scene.cameras())
        bind_entity_inputs("camera", camera);

    for (EnvironmentEDF& environment_edf : m_scene.environment_edfs())
        bind_entity_inputs("environment edf", environment_edf);

    for (EnvironmentShader& environment_shader : m_scene.environment_shaders())
        bind_entity_inputs("environment shader", environment_shader);

    if (Environment* environment = m_scene.get_environment())
        bind_entity_inputs("environment", *environment);

    // An instance placed directly in the scene can only refer to a top-level assembly, not to one
    // nested in another.
    for (AssemblyInstance& assembly_instance : m_scene.assembly_instances())
    {
        assembly_instance.unbind_assembly();
        assembly_instance.bind_assembly(m_scene.assemblies());
        assembly_instance.check_assembly();
    }
}

void InputBinder::bind_assembly_entities_inputs(const Assembly& assembly)
{
    // Every assembly of the scene got its table at construction; one added since is
    // seen with an empty table.
    auto symbols = m_assembly_symbols.find(&assembly);
    if (symbols == m_assembly_symbols.end())
        symbols = m_assembly_symbols.emplace(&assembly, SymbolTable()).first;

    // The entry points at a table inside m_assembly_symbols, to which the nested calls may add.
    // That container must therefore keep its elements in place when it grows, as the node-based
    // standard maps do.
    m_assembly_info.push_back(AssemblyInfo{ &assembly, &symbols->second });

    // As in the scene, this has to precede the entity inputs below, and for nested assemblies it
    // has been done for every enclosing scope by the time they are visited.
    for (TextureInstance& texture_instance : assembly.texture_instances())
    {
        texture_instance.unbind_texture();

        // The stack is read from its end, so this assembly comes first and its outermost ancestor
        // last. The loop does not stop at a match: an inner texture wins over an outer one of the
        // same name only as long as bind_texture keeps a texture it has already found.
        for (auto i = m_assembly_info.rbegin(); i != m_assembly_info.rend(); ++i)
            texture_instance.bind_texture(i->m_assembly->textures());

        // The scene is the outermost scope and so is offered last, followed by the check that some
        // scope supplied a texture.
        texture_instance.bind_texture(m_scene.textures());
        texture_instance.check_texture();
    }

    // From here on, an entity reference is resolved by name from its container, so a material can
    // refer to a bsdf or an edf whether or not the inputs of that entity have been bound.
    for (BSDF& bsdf : assembly.bsdfs())
        bind_entity_inputs("bsdf", bsdf);

    for (BSSRDF& bssrdf : assembly.bssrdfs())
        bind_entity_inputs("bssrdf", bssrdf);

    for (EDF& edf : assembly.edfs())
        bind_entity_inputs("edf", edf);

    for (Volume& volume : assembly.volumes())
        bind_entity_inputs("volume", volume);

    for (ShaderGroup& shader_group : assembly.shader_groups())
        bind_entity_inputs("shader group", shader_group);

    for (SurfaceShader& surface_shader : assembly.surface_shaders())
        bind_entity_inputs("surface shader", surface_shader);

    for (Material& material : assembly.materials())
        bind_entity_inputs("material", material);

    for (Light& light : assembly.lights())
        bind_entity_inputs("light", light);

    for (Object& object : assembly.objects())
        bind_entity_inputs("object", object);

    // The scene holds no objects and no materials.
    for (ObjectInstance& object_instance : assembly.object_instances())
    {
        object_instance.unbind_object();

        // Objects may come from any enclosing assembly, again with the innermost offered first.
        for (auto i = m_assembly_info.rbegin(); i != m_assembly_info.rend(); ++i)
            object_instance.bind_object(i->m_assembly->objects());

        object_instance.check_object();
    }

    // Materials are matched in a second pass, once every object instance of this assembly has gone
    // through its object check. Each enclosing scope is offered in turn before the result is
    // checked.
    for (ObjectInstance& object_instance : assembly.object_instances())
    {
        object_instance.unbind_materials();

        for (auto i = m_assembly_info.rbegin(); i != m_assembly_info.rend(); ++i)
            object_instance.bind_materials(i->m_assembly->materials());

        object_instance.check_materials();
    }

    for (AssemblyInstance& assembly_instance : assembly.assembly_instances())
    {
        assembly_instance.unbind_assembly();

        // The first container offered is this assembly's own children, then those of its
        // ancestors. An instance can thus reach an assembly that encloses it: inside a top-level
        // assembly "A", an instance of "A" is resolved by the scene's container below. That makes
        // a cycle, which is why bind examines the instances at the end.
        for (auto i = m_assembly_info.rbegin(); i != m_assembly_info.rend(); ++i)
            assembly_instance.bind_assembly(i->m_assembly->assemblies());

        assembly_instance.bind_assembly(m_scene.assemblies());
        assembly_instance.check_assembly();
    }

    // Children are visited while this assembly is still on the stack, which is what makes its
    // entities visible to them.
    for (const Assembly& child_assembly : assembly.assemblies())
        bind_assembly_entities_inputs(child_assembly);

    // Balances the push above, so that the next sibling does not see the names of this assembly.
    m_assembly_info.pop_back();
}

void InputBinder::bind_entity_inputs(const char* entity_type, ConnectableEntity& entity)
{
    const APIString entity_path = entity.get_path();
    const StringDictionary& params = entity.get_parameters().strings();

    InputArray& inputs = entity.get_inputs();

    // For each input the text is chosen first, from the parameter or else the default, and then
    // tried as a name in the enclosing assemblies, as a name in the scene and last as a number.
    // The first success ends the search.
    for (InputArray::iterator i = inputs.begin(); i != inputs.end(); ++i)
    {
        std::string param_value;

        if (params.exist(i.name()))
            param_value = params.get(i.name());
        else if (i.type() == InputRequired)
        {
            // The hint is drawn from parameters that no input claims, since a required value that
            // is missing has often been given under a slightly different name.
            const std::string misspelt = find_closest(i.name(), collect_undeclared_names(entity));

            LOG_ERROR(
                global_logger(),
                "while binding inputs of %s \"%s\": required parameter \"%s\" missing%s.",
                entity_type,
                entity_path.c_str(),
                i.name(),
                but_was_given(misspelt).c_str());
            ++m_error_count;
            continue;
        }
        else
        {
            param_value = i.default_value();

            // An optional input without a default value is legitimately left unbound. It is not an
            // error, and evaluating the block gives zeros for it.
            if (param_value.empty())
                continue;
        }

        if (try_bind_assembly_entity_to_input(entity_type, entity_path.c_str(), param_value.c_str(), i))
            continue;

        if (try_bind_scene_entity_to_input(entity_type, entity_path.c_str(), param_value.c_str(), i))
            continue;

        // Numbers come last, so names take precedence: if a color called "1" is visible, a value
        // input given "1" gets that color and not the constant 1.
        if (try_bind_scalar_to_input(param_value, i))
            continue;

        LOG_ERROR(
            global_logger(),
            "while binding inputs of %s \"%s\": cannot bind \"%s\" to parameter \"%s\": %s.",
            entity_type,
            entity_path.c_str(),
            param_value.c_str(),
            i.name(),
            describe_unbound_value(param_value, i).c_str());
        // The loop continues after an error so that the remaining inputs of the entity are still
        // bound and reported.
        ++m_error_count;
    }
}

// Must be called while the entity is being bound, since the visible scopes are read from the
// current assembly stack. It is reached only after every attempt has failed, so a name found in a
// visible scope must be of an unsuitable kind.
std::string InputBinder::describe_unbound_value(
    const std::string&              param_value,
    const InputArray::iterator&     input) const
{
    // The scopes looked in, innermost first; a name found there is of a kind that the
    // input does not take.
    std::vector<std::string> scopes;
    for (auto i = m_assembly_info.rbegin(); i != m_assembly_info.rend(); ++i)
    {
        const SymbolTable::SymbolID symbol_id = i->m_symbols->lookup(param_value);
        const std::string scope = format("assembly \"{0}\"", i->m_assembly->get_path().c_str());

        // The innermost scope holding the name is reported and ends the search, even if an outer
        // scope has the name too.
        if (symbol_id != SymbolTable::SymbolNotFound)
            return format("it names the {0} of {1}, which this parameter does not take", symbol_kind(symbol_id), scope);

        scopes.push_back(scope);
    }

    const SymbolTable::SymbolID scene_symbol_id = m_scene_symbols.lookup(param_value);
    if (scene_symbol_id != SymbolTable::SymbolNotFound)
        return format("it names the {0} of the scene, which this parameter does not take", symbol_kind(scene_symbol_id));

    scopes.push_back("the scene");

    std::string looked_in;
    // Joins the scopes as a phrase: two assemblies and the scene read "a, b or the scene", one
    // assembly reads "a or the scene", and the scene alone has no separator because the test for
    // the first item comes before the test for the last.
    for (std::size_t i = 0; i < scopes.size(); ++i)
        looked_in += (i == 0 ? "" : i + 1 == scopes.size() ? " or " : ", ") + scopes[i];

    std::string description =
        input.format() == InputFormatEntityReference
            ? "no entity of that name is in " + looked_in
            : "it is not a number, and no color or texture instance of that name is in " + looked_in;

    // Entities of other assemblies are not seen from here; they are named in path order.
    std::vector<std::string> elsewhere;
    // Any assembly on the stack that had the name would have caused a return above, so a match in
    // this loop is always in an assembly that the entity cannot see.
    for (const auto& assembly_symbols : m_assembly_symbols)
    {
        const SymbolTable::SymbolID symbol_id = assembly_symbols.second.lookup(param_value);

        if (symbol_id != SymbolTable::SymbolNotFound)
        {
            elsewhere.push_back(
                format(
                    "; the {0} \"{1}\" of assembly \"{2}\" is not visible from there",
                    symbol_kind(symbol_id),
                    param_value,
                    assembly_symbols.first->get_path().c_str()));
        }
    }

    // The tables are keyed by address, whose order may change between runs; sorting the texts
    // makes the message repeatable. As the texts begin with the kind, that is compared before the
    // assembly path.
    std::sort(elsewhere.begin(), elsewhere.end());
    for (const std::string& text : elsewhere)
        description += text;

    return description;
}

bool InputBinder::try_bind_assembly_entity_to_input(
    const char*                     entity_type,
    const char*                     entity_path,
    const char*                     param_value,
    const InputArray::iterator&     input)
{
    // A name of an unsuitable kind does not stop the search. If the inner assembly has a bsdf
    // "red" and an outer one a color "red", a value input given "red" passes over the bsdf and
    // takes the color.
    for (auto i = m_assembly_info.rbegin(); i != m_assembly_info.rend(); ++i)
    {
        if (try_bind_assembly_entity_to_input(*i->m_assembly, *i->m_symbols, entity_type, entity_path, param_value, input))
            return true;
    }

    return false;
}

bool InputBinder::try_bind_assembly_entity_to_input(
    const Assembly&                 assembly,
    const SymbolTable&              assembly_symbols,
    const char*                     entity_type,
    const char*                     entity_path,
    const char*                     param_value,
    const InputArray::iterator&     input)
{
    // The table gives only the kind of the name, and the kind selects the container to fetch the
    // entity from. An unknown name yields a null container and a kind that no case accepts, so the
    // attempt returns false.
    const SymbolTable::SymbolID symbol_id = assembly_symbols.lookup(param_value);

    return
        try_bind_scope_entity_to_input(
            assembly,
            get_container(assembly, symbol_id),
            symbol_id,
            assembly.get_uid(),
            entity_type,
            entity_path,
            param_value,
            input);
}

bool InputBinder::try_bind_scene_entity_to_input(
    const char*                     entity_type,
    const char*                     entity_path,
    const char*                     param_value,
    const InputArray::iterator&     input)
{
    // Works as for an assembly, with SceneScopeUID where an assembly passes its own uid, since a
    // texture source is told which scope its instance belongs to.
    const SymbolTable::SymbolID symbol_id = m_scene_symbols.lookup(param_value);

    return
        try_bind_scope_entity_to_input(
            m_scene,
            get_container(m_scene, symbol_id),
            symbol_id,
            SceneScopeUID,
            entity_type,
            entity_path,
            param_value,
            input);
}

bool InputBinder::try_bind_scope_entity_to_input(
    const BaseGroup&                group,
    EntityVector*                   named_entities,
    const SymbolTable::SymbolID     symbol_id,
    const UniqueID                  scope_uid,
    const char*                     entity_type,
    const char*                     entity_path,
    const char*                     param_value,
    const InputArray::iterator&     input)
{
    // The format says that an entity is wanted but not of which kind, so an entity of any kind
    // that has a container in this scope is accepted. The array does not own it.
    if (input.format() == InputFormatEntityReference)
    {
        if (named_entities == nullptr)
            return false;

        input.bind(named_entities->get_by_name(param_value));
        return true;
    }

    // An input that holds a value can be fed by a color or a texture instance. For other kinds the
    // result is false, and the caller goes on to the next scope.
    switch (symbol_id)
    {
      case SymbolTable::SymbolColor:
        bind_color_to_input(group.colors(), param_value, input);
        return true;

      case SymbolTable::SymbolTextureInstance:
        bind_texture_instance_to_input(
            group.texture_instances(),
            scope_uid,
            entity_type,
            entity_path,
            param_value,
            input);
        // True is returned even when making the source failed. That error has already been logged
        // and counted, and returning false would let the search continue outward and report the
        // same input twice.
        return true;

      default:
        return false;
    }
}

bool InputBinder::try_bind_scalar_to_input(
    const std::string&              param_value,
    const InputArray::iterator&     input)
{
    try
    {
        // The conversion throws before bind is entered, so text such as "red" leaves the input as
        // it was. On success the array takes ownership of the new source.
        input.bind(new ScalarSource(from_string<float>(param_value)));
        return true;
    }
    catch (const ExceptionStringConversionError&)
    {
        return false;
    }
}

void InputBinder::bind_color_to_input(
    const ColorContainer&           colors,
    const char*                     name,
    const InputArray::iterator&     input)
{
    // The symbol table has already established that this scope has a color of that name. The
    // lookup can only fail if the container changed after the tables were built.
    const ColorEntity* color_entity = colors.get_by_name(name);
    assert(color_entity != nullptr);

    // The source passes into the ownership of the input array, which destroys the one bound before
    // it.
    input.bind(new ColorSource(*color_entity));
}

void InputBinder::bind_texture_instance_to_input(
    const TextureInstanceContainer& texture_instances,
    const UniqueID                  scope_uid,
    const char*                     entity_type,
    const char*                     entity_path,
    const char*                     name,
    const InputArray::iterator&     input)
{
    const TextureInstance* texture_instance = texture_instances.get_by_name(name);
    assert(texture_instance != nullptr);

    // The texture instances of every enclosing scope were bound and checked first.
    Texture* texture = texture_instance->get_texture();
    assert(texture != nullptr);

    try
    {
        // If the texture cannot make a source, the exception arrives before bind is entered and
        // the input is not touched. Catching it here keeps one bad texture from ending the whole
        // binding walk.
        input.bind(texture->create_source(scope_uid, *texture_instance));
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(
            global_logger(),
            "while binding inputs of %s \"%s\", failed to bind \"%s\" to input \"%s\" (%s).",
            entity_type,
            entity_path,
            name,
            input.name(),
            e.what());
        ++m_error_count;
    }
}

// Follows the parent chain of the entity instead of the assembly stack, so it can be used outside
// bind. The walk stops at the first ancestor that is not an assembly, and a null parent leads
// straight to the scene. The innermost scope with the name wins, as for entity reference inputs
// during binding.
InputBinder::ReferencedEntity InputBinder::find_entity(const char* name, const Entity* parent) const
{
    for (const Entity* scope = parent; scope != nullptr; scope = scope->get_parent())
    {
        const Assembly* assembly = dynamic_cast<const Assembly*>(scope);

        if (assembly == nullptr)
            break;

        const ReferencedEntity result = find_entity_in_assembly(*assembly, name);

        if (result.m_entity != nullptr)
            return result;
    }

    return find_entity_in_scene(name);
}

// Repeats the choice of text made in bind_entity_inputs but neither binds nor reports: a required
// input without a parameter, or a value that is empty, simply gives an empty result.
InputBinder::ReferencedEntity InputBinder::find_referenced_entity(
    const ConnectableEntity&        entity,
    const InputArray::iterator&     input) const
{
    const StringDictionary& params = entity.get_parameters().strings();

    const char* param_value =
        params.exist(input.name()) ? params.get(input.name()) :
        input.type() == InputOptional ? input.default_value() :
        "";

    if (param_value[0] == '\0')
        return ReferencedEntity();

    // The parent is the scope that holds the entity, so its siblings are searched first.
    return find_entity(param_value, entity.get_parent());
}

InputBinder::ReferencedEntity InputBinder::find_entity_in_assembly(const Assembly& assembly, const char* name) const
{
    // An assembly without a table is treated as having no names, and unlike during binding no
    // empty table is added for it.
    const auto symbols = m_assembly_symbols.find(&assembly);

    if (symbols == m_assembly_symbols.end())
        return ReferencedEntity();

    EntityVector* entities = get_container(assembly, symbols->second.lookup(name));

    return entities != nullptr ? ReferencedEntity(*entities, name) : ReferencedEntity();
}

InputBinder::ReferencedEntity InputBinder::find_entity_in_scene(const char* name) const
{
    // Names of cameras, the environment, assemblies and assembly instances have no container in
    // get_container, so they give an empty result just as unknown names do.
    EntityVector* entities = get_container(m_scene, m_scene_symbols.lookup(name));

    return entities != nullptr ? ReferencedEntity(*entities, name) : ReferencedEntity();
}

}   // namespace renderer
