#pragma once

#include "renderer/modeling/scene/containers.h"

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class IAbortSwitch; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class Entity; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class Project; }
namespace renderer { class ShaderCompiler; }

namespace renderer
{

//
// The containers that the scene and every assembly hold alike: colours, textures,
// texture instances, shader groups, assemblies and assembly instances, owned with the
// deriving scene or assembly as the parent of every entity inserted. Every walk visits
// them in that order. Not used alone; the deriving class calls the walks from its own
// entity hooks. Edited and walked on one thread at a time.
//

class BaseGroup
  : public foundation::NonCopyable
{
  public:
    // Mutable containers, also of a constant group.
    ColorContainer& colors() const;
    TextureContainer& textures() const;
    TextureInstanceContainer& texture_instances() const;
    ShaderGroupContainer& shader_groups() const;
    AssemblyContainer& assemblies() const;
    AssemblyInstanceContainer& assembly_instances() const;

    // Releases the entities of the six containers.
    void clear();

    void collect_asset_paths(foundation::StringArray& paths) const;
    void update_asset_paths(const foundation::StringDictionary& mappings);

    // Every entity begun here gets this group as parent; the parent argument is not
    // used. False at the first failing entity or on abort.
    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    // Builds the OSL groups of the shader groups of every assembly, nested ones first,
    // then of this group's own shader groups. False at the first shader group that fails
    // and when the abort switch is set before a shader group or an assembly.
    bool create_optimized_osl_shader_groups(
        OSLShadingSystem&           shading_system,
        const ShaderCompiler*       compiler = nullptr,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    // Drops the OSL groups of this group's shader groups and of every assembly's.
    void release_optimized_osl_shader_groups();

  protected:
    explicit BaseGroup(Entity* owner);
    ~BaseGroup();

    // Exchanges the contents of each container with the other group's; every entity
    // keeps living in a container of its new group, which becomes its parent.
    void swap_base_group_contents(BaseGroup& other);

  private:
    struct Impl;
    Impl* impl;
};

// The scene or assembly as a base group; null for any other entity, and for null.
const BaseGroup* as_base_group(const Entity* entity);

}   // namespace renderer
