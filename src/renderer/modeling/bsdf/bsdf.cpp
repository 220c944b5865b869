/*
 * Supplies the shared part of the scattering models: identity, input evaluation and neutral
 * defaults for the optional queries. evaluate_inputs() allocates a block from the arena, fills it
 * from the input array and lets the model complete it through prepare_inputs().
 */
#include "renderer/modeling/bsdf/bsdf.h"

#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/sourceinputs.h"

#include "foundation/utility/arena.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

// Negative, so it cannot be mistaken for an ordinary density, which is at least 0.
const float BSDF::DiracDelta = -1.0f;

UniqueID BSDF::get_class_uid()
{
    return g_class_uid;
}

BSDF::BSDF(
    const char*                 name,
    const Type                  type,
    const int                   modes,
    const ParamArray&           params)
  : ConnectableEntity(g_class_uid, params)
  , m_type(type)
  , m_modes(modes)
  , m_offers_uniform_inputs(false)
{
    set_name(name);
}

BSDF::~BSDF() = default;

// A model that derives per-point values, such as BlinnBRDFImpl, must not call this:
// get_uniform_inputs() could then return a block that prepare_inputs() had not completed.
void BSDF::offer_uniform_inputs()
{
    m_offers_uniform_inputs = true;
}

std::size_t BSDF::compute_input_data_size() const
{
    return get_inputs().compute_data_size();
}

void* BSDF::evaluate_inputs(
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point) const
{
    // The size comes from a virtual call, so a model can reserve room for derived fields behind
    // its inputs.
    void* data = shading_context.get_arena().allocate(compute_input_data_size());

    // Uniform inputs need no texture coordinates.
    if (!get_inputs().copy_uniform_values(data))
    {
        get_inputs().evaluate(
            shading_context.get_texture_cache(),
            SourceInputs(shading_point.get_uv(0)),
            data);
    }

    // Runs last, so a model can derive values from inputs already in the block.
    prepare_inputs(shading_context.get_arena(), shading_point, data);

    return data;
}

void BSDF::prepare_inputs(
    Arena&                      arena,
    const ShadingPoint&         shading_point,
    void*                       data) const
{
}

float BSDF::sample_ior(
    SamplingContext&            sampling_context,
    const void*                 data) const
{
    return 1.0f;
}

void BSDF::compute_absorption(
    const void*                 data,
    const float                 distance,
    DynamicSpectrum31f&         absorption) const
{
    absorption.set(1.0f);
}

bool BSDF::is_near_smooth_interface() const
{
    return false;
}

}   // namespace renderer
