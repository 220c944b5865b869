#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/entity/entityvector.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <OSL/oslversion.h>

#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { class SearchPaths; }
OSL_NAMESPACE_ENTER
class ShaderGroup;
OSL_NAMESPACE_EXIT
namespace renderer { class AssemblyInstance; }
namespace renderer { class ObjectInstance; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class ParamArray; }
namespace renderer { class Shader; }
namespace renderer { class ShaderCompiler; }
namespace renderer { class ShaderConnection; }

namespace renderer
{

typedef TypedEntityVector<Shader> ShaderContainer;
typedef TypedEntityVector<ShaderConnection> ShaderConnectionContainer;


//
// One OSL shader network: its layers in the order OSL receives them, and the
// connections between their parameters. Before rendering the OSL shading system builds
// an optimised OSL group from them; the group is valid while that group exists. The
// closure flags say what the network can produce and read, so that the renderer skips
// work it does not need; they are set when the OSL group is built, are 0 until then and
// keep their value when it is released. A scene's or an assembly's shader group
// container owns the group.
//
// Edited, built, released and given surface areas on one thread while no render runs;
// while rendering, every thread runs the OSL group and reads the flags and the surface
// areas at once.
//

class ShaderGroup
  : public ConnectableEntity
{
  public:
    enum Flags
    {
        BSDFClosures            = 1u << 0,
        EmissionClosures        = 1u << 1,
        TransparentClosures     = 1u << 2,
        SubsurfaceClosures      = 1u << 3,
        DebugClosures           = 1u << 4,
        NPRClosures             = 1u << 5,
        MatteClosures           = 1u << 6,
        UsesdPdtimeGlobal       = 1u << 7,

        // Assumed whenever the closures cannot be told.
        AllClosures             = 0x7Fu
    };

    static foundation::UniqueID get_class_uid();

    void release() override;

    // "shader_group".
    const char* get_model() const;

    // Removes the layers and the connections and clears the flags.
    void clear();

    // Appends a layer of a compiled shader.
    void add_shader(
        const char*         type,
        const char*         name,
        const char*         layer,
        const ParamArray&   params);

    // Appends a layer given as OSL source text.
    void add_source_shader(
        const char*         type,
        const char*         name,
        const char*         layer,
        const char*         source,
        const ParamArray&   params);

    // Connects an output parameter of one layer to an input parameter of another.
    void add_connection(
        const char*         src_layer,
        const char*         src_param,
        const char*         dst_layer,
        const char*         dst_param);

    const ShaderContainer& shaders() const;
    const ShaderConnectionContainer& shader_connections() const;

    // The folders that the compiled shaders and the files its code opens are looked for
    // in, instead of those of the project being rendered: a group read from a packed
    // project keeps that project's, confined to its unpacked folder.
    void set_search_paths(const foundation::SearchPaths& search_paths);

    // Those folders for a render of a project of those search paths: the group's own, or
    // else the project's, confined to their root and the environment's paths.
    foundation::SearchPaths get_search_paths(const foundation::SearchPaths& project_search_paths) const;

    // Compiles the source layers, declares the layers and the connections to OSL and
    // keeps the group OSL builds, then asks OSL what it needs to set the flags. True at
    // once when the group is valid already, and also after an abort (the group then stays
    // invalid); false, with the reason logged, when the build fails. The compiler may be
    // null when no layer has source code to compile.
    bool create_optimized_osl_shader_group(
        OSLShadingSystem&           shading_system,
        const ShaderCompiler*       compiler = nullptr,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    // Drops the OSL group; the flags stay.
    void release_optimized_osl_shader_group();

    bool is_valid() const;

    // Only while valid.
    OSL::ShaderGroup& osl_shader_group() const;

    // The area of an emitting object instance that uses this group, as the light
    // sampler measured it; 0 when none was stored.
    void set_surface_area(
        const AssemblyInstance*     assembly_instance,
        const ObjectInstance*       object_instance,
        const float                 area) const;
    float get_surface_area(
        const AssemblyInstance*     assembly_instance,
        const ObjectInstance*       object_instance) const;

    std::uint32_t get_flags() const;
    bool has_bsdf_closures() const;
    bool has_emission_closures() const;
    bool has_transparent_closures() const;
    bool has_subsurface_closures() const;
    bool has_debug_closures() const;
    bool has_npr_closures() const;
    bool has_matte_closures() const;
    bool uses_dPdtime_global() const;

  private:
    friend class ShaderGroupFactory;

    struct Impl;
    Impl* impl;

    std::uint32_t m_flags;

    explicit ShaderGroup(const char* name);

    ~ShaderGroup() override;

    void get_shadergroup_closures_info(OSLShadingSystem& shading_system);
    void report_has_closures(const char* closure_name, const std::uint32_t flag) const;
    void get_shadergroup_globals_info(OSLShadingSystem& shading_system);
};


//
// Creates shader groups.
//

class ShaderGroupFactory
{
  public:
    // "shader_group".
    static const char* get_model();

    // Empty: a shader group has no inputs.
    static foundation::DictionaryArray get_input_metadata();

    // An empty group.
    static foundation::auto_release_ptr<ShaderGroup> create(const char* name);

    // The same; the parameters are not used.
    static foundation::auto_release_ptr<ShaderGroup> create(
        const char*         name,
        const ParamArray&   params);
};


//
// ShaderGroup class implementation.
//

inline std::uint32_t ShaderGroup::get_flags() const
{
    return m_flags;
}

inline bool ShaderGroup::has_bsdf_closures() const
{
    return (m_flags & BSDFClosures) != 0;
}

inline bool ShaderGroup::has_emission_closures() const
{
    return (m_flags & EmissionClosures) != 0;
}

inline bool ShaderGroup::has_transparent_closures() const
{
    return (m_flags & TransparentClosures) != 0;
}

inline bool ShaderGroup::has_subsurface_closures() const
{
    return (m_flags & SubsurfaceClosures) != 0;
}

inline bool ShaderGroup::has_debug_closures() const
{
    return (m_flags & DebugClosures) != 0;
}

inline bool ShaderGroup::has_npr_closures() const
{
    return (m_flags & NPRClosures) != 0;
}

inline bool ShaderGroup::has_matte_closures() const
{
    return (m_flags & MatteClosures) != 0;
}

inline bool ShaderGroup::uses_dPdtime_global() const
{
    return (m_flags & UsesdPdtimeGlobal) != 0;
}

}   // namespace renderer
