#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/material/ibasismodifier.h"

#include "foundation/utility/uid.h"

#include <cassert>
#include <memory>

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class BSDF; }
namespace renderer { class BSSRDF; }
namespace renderer { class EDF; }
namespace renderer { class MessageContext; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShaderGroup; }
namespace renderer { class Source; }
namespace renderer { class SurfaceShader; }
namespace renderer { class Volume; }

namespace renderer
{

//
// Base of the materials, which tie a surface to the entities that shade it: a surface
// shader, a BSDF, a BSSRDF, an EDF, a volume, an alpha map and an OSL shader group,
// each bound by name to an input of the material. The base declares "surface_shader";
// the models declare the others. Its factory creates it and an assembly's material
// container owns it.
//
// The name lookups read the material's own parameters; the uncached lookups read what
// the input binder bound, and are meaningful once the inputs are bound.
//
// At frame begin the material resolves its entities once into its render data, which
// shading reads on every hit from any number of threads until frame end. The base fills
// the surface shader, the alpha map and the volume; each model fills the rest after it.
//

class Material
  : public ConnectableEntity
{
  public:
    struct RenderData
    {
        const SurfaceShader*            m_surface_shader;
        const BSDF*                     m_bsdf;
        const BSSRDF*                   m_bssrdf;
        const EDF*                      m_edf;
        const Volume*                   m_volume;
        const Source*                   m_alpha_map;
        const ShaderGroup*              m_shader_group;
        std::unique_ptr<IBasisModifier> m_basis_modifier;
    };

    static foundation::UniqueID get_class_uid();

    Material(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    // The parameter of that name, or null when it is missing or empty.
    const char* get_surface_shader_name() const;
    const char* get_bsdf_name() const;
    const char* get_bssrdf_name() const;
    const char* get_edf_name() const;
    const char* get_volume_name() const;

    // The entity bound to the input of that name, or null.
    const SurfaceShader* get_uncached_surface_shader() const;
    const BSDF* get_uncached_bsdf() const;
    const BSSRDF* get_uncached_bssrdf() const;
    const EDF* get_uncached_edf() const;
    const Volume* get_uncached_volume() const;

    // The source bound to "alpha_map", or null.
    const Source* get_uncached_alpha_map() const;

    // The material's OSL shader group, or null; the base has none.
    virtual const ShaderGroup* get_uncached_osl_surface() const;

    bool has_alpha_map() const;

    // True when the alpha map is uniform and its alpha is exactly 1.
    bool has_opaque_uniform_alpha_map() const;

    // True when an entity is bound to "edf".
    virtual bool has_emission() const;

    // The surface shader is the bound one, else the scene's default surface shader; the
    // alpha map is the source bound to "alpha_map", the volume the entity bound to
    // "volume"; everything else is none.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // Destroys the basis modifier.
    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

    // True between a successful frame begin and the frame end; the render data is
    // only read then.
    bool has_render_data() const;
    const RenderData& get_render_data() const;

    // The bump or normal mapping modifier that the "displacement_map" input and the
    // displacement parameters make, or none without a displacement map. Invalid
    // parameters are logged behind the context and their defaults used.
    std::unique_ptr<IBasisModifier> create_basis_modifier(const MessageContext& context) const;

  protected:
    RenderData      m_render_data;
    bool            m_has_render_data;

    ~Material() override;

    // The value of the parameter, or null when it is missing or empty.
    static const char* get_non_empty(const ParamArray& params, const char* name);
};


//
// Material class implementation.
//

inline bool Material::has_render_data() const
{
    return m_has_render_data;
}

inline const Material::RenderData& Material::get_render_data() const
{
    assert(m_has_render_data);
    return m_render_data;
}

}   // namespace renderer
