/*
 * Stores the six containers shared by the scene and the assemblies and runs each operation over
 * them as a fixed walk. An assembly is itself a base group, so a walk reaches nested content by
 * way of the assembly container, one call level per nesting level. Destruction is the exception:
 * it flattens the nesting into a list first. The walks that can fail stop at the first failure and
 * pass false up through the enclosing groups.
 */
#include "renderer/modeling/scene/basegroup.h"

#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containerwalks.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/texture/texture.h"

#include "foundation/utility/job/iabortswitch.h"

#include <cstddef>
#include <memory>
#include <vector>

using namespace foundation;

namespace renderer
{

struct BaseGroup::Impl
{
    ColorContainer              m_colors;
    TextureContainer            m_textures;
    TextureInstanceContainer    m_texture_instances;
    ShaderGroupContainer        m_shader_groups;
    AssemblyContainer           m_assemblies;
    AssemblyInstanceContainer   m_assembly_instances;

    // The deriving object is still under construction when its BaseGroup part is built, so the
    // owner is only passed on here, not dereferenced.
    explicit Impl(Entity* owner)
      : m_colors(owner)
      , m_textures(owner)
      , m_texture_instances(owner)
      , m_shader_groups(owner)
      , m_assemblies(owner)
      , m_assembly_instances(owner)
    {
    }
};

BaseGroup::BaseGroup(Entity* owner)
  : impl(new Impl(owner))
{
}

BaseGroup::~BaseGroup()
{
    // Freeing each assembly inside its parent would recurse as deep as they nest: the
    // nested ones are moved out level by level, then freed innermost level first, each
    // holding no assembly by then.
    std::vector<std::unique_ptr<AssemblyContainer>> levels;
    // The containers are held by pointer because the loop below appends to the vector while
    // iterating over *levels[i]: a reallocation then moves the pointers and leaves the container
    // being read where it is.
    levels.push_back(std::make_unique<AssemblyContainer>());
    levels.back()->swap(impl->m_assemblies);

    // The size is read again on each pass, as the list grows during the walk. If this group holds
    // "a", "a" holds "b" and "c", "b" holds "d" and "c" holds "e", the entries become {a}, {b, c},
    // {d}, {e}: one for each assembly that had nested ones, not one per depth.
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        for (Assembly& assembly : *levels[i])
        {
            if (!assembly.assemblies().empty())
            {
                levels.push_back(std::make_unique<AssemblyContainer>());
                levels.back()->swap(assembly.assemblies());
            }
        }
    }

    // An entry is always appended after the one holding its parent assembly, so popping from the
    // back frees children first: {e}, {d}, {b, c}, {a} in the example above. The destructor of
    // each assembly then finds its own assembly container empty and goes no deeper.
    while (!levels.empty())
        levels.pop_back();

    // The assembly container is empty by now. The others are destroyed in reverse order of
    // declaration, from the assembly instances to the colours.
    delete impl;
}

ColorContainer& BaseGroup::colors() const
{
    return impl->m_colors;
}

TextureContainer& BaseGroup::textures() const
{
    return impl->m_textures;
}

TextureInstanceContainer& BaseGroup::texture_instances() const
{
    return impl->m_texture_instances;
}

ShaderGroupContainer& BaseGroup::shader_groups() const
{
    return impl->m_shader_groups;
}

AssemblyContainer& BaseGroup::assemblies() const
{
    return impl->m_assemblies;
}

AssemblyInstanceContainer& BaseGroup::assembly_instances() const
{
    return impl->m_assembly_instances;
}

void BaseGroup::clear()
{
    impl->m_colors.clear();
    impl->m_textures.clear();
    impl->m_texture_instances.clear();
    impl->m_shader_groups.clear();
    impl->m_assemblies.clear();
    impl->m_assembly_instances.clear();
}

void BaseGroup::swap_base_group_contents(BaseGroup& other)
{
    // The contents are exchanged container by container, not by swapping the two impl pointers:
    // the containers were built with their owner, so swapped pointers would leave the entities
    // under the wrong parent.
    impl->m_colors.swap(other.impl->m_colors);
    impl->m_textures.swap(other.impl->m_textures);
    impl->m_texture_instances.swap(other.impl->m_texture_instances);
    impl->m_shader_groups.swap(other.impl->m_shader_groups);
    impl->m_assemblies.swap(other.impl->m_assemblies);
    impl->m_assembly_instances.swap(other.impl->m_assembly_instances);
}

void BaseGroup::collect_asset_paths(StringArray& paths) const
{
    invoke_collect_asset_paths(impl->m_colors, paths);
    invoke_collect_asset_paths(impl->m_textures, paths);
    invoke_collect_asset_paths(impl->m_texture_instances, paths);
    invoke_collect_asset_paths(impl->m_shader_groups, paths);
    invoke_collect_asset_paths(impl->m_assemblies, paths);
    invoke_collect_asset_paths(impl->m_assembly_instances, paths);
}

void BaseGroup::update_asset_paths(const StringDictionary& mappings)
{
    invoke_update_asset_paths(impl->m_colors, mappings);
    invoke_update_asset_paths(impl->m_textures, mappings);
    invoke_update_asset_paths(impl->m_texture_instances, mappings);
    invoke_update_asset_paths(impl->m_shader_groups, mappings);
    invoke_update_asset_paths(impl->m_assemblies, mappings);
    invoke_update_asset_paths(impl->m_assembly_instances, mappings);
}

bool BaseGroup::on_render_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnRenderBeginRecorder&  recorder,
    IAbortSwitch*           abort_switch)
{
    // The && operators fix the order and cut the walk short: when a texture fails, the texture
    // instances and everything after them are not begun.
    return
        invoke_on_render_begin(impl->m_colors, project, this, recorder, abort_switch) &&
        invoke_on_render_begin(impl->m_textures, project, this, recorder, abort_switch) &&
        invoke_on_render_begin(impl->m_texture_instances, project, this, recorder, abort_switch) &&
        invoke_on_render_begin(impl->m_shader_groups, project, this, recorder, abort_switch) &&
        invoke_on_render_begin(impl->m_assemblies, project, this, recorder, abort_switch) &&
        invoke_on_render_begin(impl->m_assembly_instances, project, this, recorder, abort_switch);
}

bool BaseGroup::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    // Assemblies come before assembly instances, so the assemblies of this group have begun their
    // frame by the time the instances beside them prepare their transforms.
    return
        invoke_on_frame_begin(impl->m_colors, project, this, recorder, abort_switch) &&
        invoke_on_frame_begin(impl->m_textures, project, this, recorder, abort_switch) &&
        invoke_on_frame_begin(impl->m_texture_instances, project, this, recorder, abort_switch) &&
        invoke_on_frame_begin(impl->m_shader_groups, project, this, recorder, abort_switch) &&
        invoke_on_frame_begin(impl->m_assemblies, project, this, recorder, abort_switch) &&
        invoke_on_frame_begin(impl->m_assembly_instances, project, this, recorder, abort_switch);
}

bool BaseGroup::create_optimized_osl_shader_groups(
    OSLShadingSystem&           shading_system,
    const ShaderCompiler*       compiler,
    IAbortSwitch*               abort_switch)
{
    for (Assembly& assembly : impl->m_assemblies)
    {
        // The abort switch is tested first, so no further work starts once it is set. Groups built
        // before a failure or an abort stay built until release_optimized_osl_shader_groups() is
        // called.
        if (is_aborted(abort_switch) ||
            !assembly.create_optimized_osl_shader_groups(shading_system, compiler, abort_switch))
            return false;
    }

    for (ShaderGroup& shader_group : impl->m_shader_groups)
    {
        if (is_aborted(abort_switch) ||
            !shader_group.create_optimized_osl_shader_group(shading_system, compiler, abort_switch))
            return false;
    }

    return true;
}

void BaseGroup::release_optimized_osl_shader_groups()
{
    // Visits every shader group whether or not its OSL group was built, which also covers a
    // creation that stopped halfway.
    for (Assembly& assembly : impl->m_assemblies)
        assembly.release_optimized_osl_shader_groups();

    for (ShaderGroup& shader_group : impl->m_shader_groups)
        shader_group.release_optimized_osl_shader_group();
}

// BaseGroup does not derive from Entity, so a static_cast could not convert between them: the
// dynamic_cast goes across, from the Entity part of the complete object to its BaseGroup part.
const BaseGroup* as_base_group(const Entity* entity)
{
    // The scene and the assemblies are the only base groups.
    return dynamic_cast<const BaseGroup*>(entity);
}

}   // namespace renderer
