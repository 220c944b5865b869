#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class BSDF; }
namespace renderer { class BSSRDF; }
namespace renderer { class EDF; }
namespace renderer { class ParamArray; }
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

class Material
  : public ConnectableEntity
{
  public:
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

  protected:
    ~Material() override;

    // The value of the parameter, or null when it is missing or empty.
    static const char* get_non_empty(const ParamArray& params, const char* name);
};

}   // namespace renderer
