/*
 * Holds what the emission models share: the common parameters, the evaluation of inputs into a
 * block of arena memory, and the bound on emitted radiance. Frame begin refreshes the flags and
 * the light near start that rendering then reads, whereas the uncached getters go back to the
 * parameters and so work before a frame begin. A model may also publish a fixed radiance for one
 * block of inputs, which is matched by the block's address.
 */
#include "renderer/modeling/edf/edf.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/arena.h"
#include "foundation/utility/log/logger.h"

#include <cfloat>
#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID EDF::get_class_uid()
{
    return g_class_uid;
}

EDF::EDF(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
  , m_flags(0)
  , m_offers_uniform_inputs(true)
  , m_light_near_start(0.0)
  , m_hemisphere_data(nullptr)
  , m_hemisphere_radiance(nullptr)
{
    set_name(name);
}

EDF::~EDF() = default;

void EDF::decline_uniform_inputs()
{
    m_offers_uniform_inputs = false;
}

void EDF::set_uniform_hemisphere_radiance(const void* data, const DynamicSpectrum31f* radiance)
{
    // The getter compares addresses, and a null block would match a stored null. Clearing the
    // radiance along with the block makes that query answer null instead of a stale pointer.
    m_hemisphere_data = data;
    m_hemisphere_radiance = data != nullptr ? radiance : nullptr;
}

bool EDF::on_frame_begin(
    const Project&              project,
    const BaseGroup*            parent,
    OnFrameBeginRecorder&       recorder,
    IAbortSwitch*               abort_switch)
{
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    const OnFrameBeginMessageContext context("edf", this);

    // Starts from zero so that a flag set in an earlier frame does not outlast the parameter being
    // turned off.
    m_flags = 0;

    if (get_parameters().get_optional<bool>("cast_indirect_light", true, context))
        m_flags |= CastIndirectLight;

    m_light_near_start = get_parameters().get_optional<double>("light_near_start", 0.0, context);

    // The value is kept as given; the warning does not stop the frame.
    if (m_light_near_start < 0.0)
    {
        LOG_WARNING(
            global_logger(),
            "edf \"%s\" has a negative light near start value; expect artifacts and/or slowdowns.",
            get_path().c_str());
    }

    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // reported as well. The multiplier is not stored here.
    if (!(get_parameters().get_optional<float>("importance_multiplier", 1.0f, context) > 0.0f))
    {
        LOG_WARNING(
            global_logger(),
            "edf \"%s\" has negative or zero importance; expect artifacts and/or slowdowns.",
            get_path().c_str());
    }

    return true;
}

void* EDF::evaluate_inputs(
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point) const
{
    // The block is sized for the whole input array and filled either by the copy or by the
    // evaluation, which uses the point's first set of texture coordinates. The caller must not
    // free it.
    void* data = shading_context.get_arena().allocate(get_inputs().compute_data_size());

    // Uniform inputs need no texture coordinates.
    if (!get_inputs().copy_uniform_values(data))
    {
        get_inputs().evaluate(
            shading_context.get_texture_cache(),
            SourceInputs(shading_point.get_uv(0)),
            data);
    }

    return data;
}

float EDF::get_uncached_importance_multiplier() const
{
    return get_parameters().get_optional<float>("importance_multiplier", 1.0f);
}

double EDF::get_uncached_light_near_start() const
{
    return get_parameters().get_optional<double>("light_near_start", 0.0);
}

float EDF::get_max_contribution(
    const char*                 input_name,
    const char*                 multiplier_name,
    const char*                 exposure_name) const
{
    const InputArray& inputs = get_inputs();

    return
        get_max_contribution(
            inputs.source(input_name),
            inputs.source(multiplier_name),
            inputs.source(exposure_name));
}

float EDF::get_max_contribution(
    const Source*               input,
    const Source*               multiplier,
    const Source*               exposure)
{
    // FLT_MAX means unbounded and has to be caught before the product: times a multiplier of 0.5
    // it would pass for a real bound. Unbounded radiance therefore stays unbounded even with a
    // multiplier of 0.
    const float max_input = get_max_contribution_spectrum(input);
    if (max_input == FLT_MAX)
        return FLT_MAX;

    const float max_multiplier = get_max_contribution_scalar(multiplier);
    if (max_multiplier == FLT_MAX)
        return FLT_MAX;

    const float max_exposure = get_max_contribution_scalar(exposure);
    if (max_exposure == FLT_MAX)
        return FLT_MAX;

    // Each unit of exposure doubles the result: a largest band of 0.8, a multiplier of 2 and an
    // exposure of 3 give 0.8 * 2 * 8 = 12.8. An exposure of 0 leaves the product unchanged.
    return max_input * max_multiplier * std::exp2(max_exposure);
}

float EDF::get_max_contribution_scalar(const Source* source)
{
    if (source == nullptr || !source->is_uniform())
        return FLT_MAX;

    float value;
    source->evaluate_uniform(value);
    return value;
}

float EDF::get_max_contribution_spectrum(const Source* source)
{
    if (source == nullptr || !source->is_uniform())
        return FLT_MAX;

    DynamicSpectrum31f value;
    source->evaluate_uniform(value);
    // The largest band bounds the others, so one number stands for the whole spectrum.
    return max_value(value);
}

}   // namespace renderer
