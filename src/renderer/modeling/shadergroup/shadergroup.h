#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/entity/entityvector.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstdint>

namespace renderer { class ParamArray; }
namespace renderer { class Shader; }
namespace renderer { class ShaderConnection; }

namespace renderer
{

typedef TypedEntityVector<Shader> ShaderContainer;
typedef TypedEntityVector<ShaderConnection> ShaderConnectionContainer;


//
// One OSL shader network: its layers in the order OSL receives them, and the
// connections between their parameters. The closure flags say what the network can
// produce and read, so that the renderer skips work it does not need; they are set
// when the optimised OSL group is built, and are 0 until then. A scene's or an
// assembly's shader group container owns the group. Edited on one thread; the flag
// queries only read.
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
