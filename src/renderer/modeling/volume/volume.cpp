/*
 * Supplies the default input handling that volume models inherit: a block sized from the declared
 * inputs is taken from the shading context's arena and filled with their uniform values.
 */
#include "renderer/modeling/volume/volume.h"

#include "renderer/kernel/shading/shadingcontext.h"

#include "foundation/utility/arena.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID Volume::get_class_uid()
{
    return g_class_uid;
}

Volume::Volume(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

Volume::~Volume() = default;

std::size_t Volume::compute_input_data_size() const
{
    return get_inputs().compute_data_size();
}

void* Volume::evaluate_inputs(
    const ShadingContext&       shading_context,
    const ShadingRay&           volume_ray) const
{
    // The size comes from a virtual call, so a model that enlarges its block gets the extra room
    // here without overriding this method.
    void* data = shading_context.get_arena().allocate(compute_input_data_size());
    get_inputs().evaluate_uniforms(data);
    return data;
}

void Volume::prepare_inputs(
    Arena&                      arena,
    const ShadingRay&           volume_ray,
    void*                       data) const
{
}

}   // namespace renderer
