#include "renderer/modeling/material/material.h"

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID Material::get_class_uid()
{
    return g_class_uid;
}

Material::Material(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);

    get_inputs().declare("surface_shader", InputFormatEntityReference, "");
}

Material::~Material() = default;

const char* Material::get_non_empty(const ParamArray& params, const char* name)
{
    if (!params.strings().exist(name))
        return nullptr;

    const char* value = params.strings().get(name);
    return value[0] != '\0' ? value : nullptr;
}

const char* Material::get_surface_shader_name() const
{
    return get_non_empty(get_parameters(), "surface_shader");
}

const char* Material::get_bsdf_name() const
{
    return get_non_empty(get_parameters(), "bsdf");
}

const char* Material::get_bssrdf_name() const
{
    return get_non_empty(get_parameters(), "bssrdf");
}

const char* Material::get_edf_name() const
{
    return get_non_empty(get_parameters(), "edf");
}

const char* Material::get_volume_name() const
{
    return get_non_empty(get_parameters(), "volume");
}

// The input binder binds each of these inputs only to an entity of its own kind.

const SurfaceShader* Material::get_uncached_surface_shader() const
{
    return static_cast<const SurfaceShader*>(get_inputs().get_entity("surface_shader"));
}

const BSDF* Material::get_uncached_bsdf() const
{
    return static_cast<const BSDF*>(get_inputs().get_entity("bsdf"));
}

const BSSRDF* Material::get_uncached_bssrdf() const
{
    return static_cast<const BSSRDF*>(get_inputs().get_entity("bssrdf"));
}

const EDF* Material::get_uncached_edf() const
{
    return static_cast<const EDF*>(get_inputs().get_entity("edf"));
}

const Volume* Material::get_uncached_volume() const
{
    return static_cast<const Volume*>(get_inputs().get_entity("volume"));
}

const Source* Material::get_uncached_alpha_map() const
{
    return get_inputs().source("alpha_map");
}

const ShaderGroup* Material::get_uncached_osl_surface() const
{
    return nullptr;
}

bool Material::has_alpha_map() const
{
    return get_uncached_alpha_map() != nullptr;
}

bool Material::has_opaque_uniform_alpha_map() const
{
    const Source* alpha_map = get_uncached_alpha_map();

    if (alpha_map == nullptr || !alpha_map->is_uniform())
        return false;

    Color<float, 1> alpha;
    alpha_map->evaluate_uniform(alpha);
    return alpha[0] == 1.0f;
}

bool Material::has_emission() const
{
    return get_inputs().get_entity("edf") != nullptr;
}

}   // namespace renderer
