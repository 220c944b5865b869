/*
 * Provides what the BSSRDF models share: evaluating inputs into arena memory, finding the relative
 * index of refraction, and choosing a spectral band in proportion to its weight. evaluate_inputs
 * fills the block first and then calls prepare_inputs, where a model can derive further values.
 * build_cdf_and_pdf must succeed before sample_cdf is used on its result.
 */
#include "renderer/modeling/bssrdf/bssrdf.h"

#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/utility/arena.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace foundation;

namespace renderer
{

namespace
{
    // Shared by all BSSRDF entities, whatever their model.
    const UniqueID g_class_uid = new_guid();
}

UniqueID BSSRDF::get_class_uid()
{
    return g_class_uid;
}

BSSRDF::BSSRDF(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

BSSRDF::~BSSRDF() = default;

std::size_t BSSRDF::compute_input_data_size() const
{
    // Covers the declared inputs only; a model that stores derived values after them needs a
    // larger block.
    return get_inputs().compute_data_size();
}

void* BSSRDF::evaluate_inputs(
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point) const
{
    // The block belongs to the arena, so callers must not free it or keep it beyond the arena's
    // contents.
    void* data = shading_context.get_arena().allocate(compute_input_data_size());

    // Uniform inputs need no texture coordinates.
    if (!get_inputs().copy_uniform_values(data))
    {
        get_inputs().evaluate(
            shading_context.get_texture_cache(),
            SourceInputs(shading_point.get_uv(0)),
            data);
    }

    prepare_inputs(shading_context.get_arena(), shading_point, data);

    return data;
}

void BSSRDF::prepare_inputs(
    Arena&                      arena,
    const ShadingPoint&         shading_point,
    void*                       data) const
{
}

float BSSRDF::compute_eta(const ShadingPoint& shading_point, const float ior)
{
    // The side decides which medium counts as outside, but the ratio is not inverted on the back.
    // Without a medium the outside index is 1, so an ior of 1.5 gives 0.667.
    const ShadingRay& ray = shading_point.get_ray();
    const ShadingRay::Medium* medium =
        shading_point.get_side() == ObjectInstance::FrontSide
            ? ray.get_current_medium()
            : ray.get_previous_medium();
    const float outside_ior = medium != nullptr ? medium->m_ior : 1.0f;
    return outside_ior / ior;
}

bool BSSRDF::build_cdf_and_pdf(
    const DynamicSpectrum31f&   src,
    DynamicSpectrum31f&         cdf,
    DynamicSpectrum31f&         pdf)
{
    const std::size_t n = DynamicSpectrum31f::size();

    float sum = 0.0f;
    // Weights must not be negative, or the running sum would not be sorted as sample_cdf requires.
    // Weights 1, 3 and then zeros give a pdf of 0.25, 0.75, 0 and a cdf of 0.25, 1, 1.
    for (std::size_t i = 0; i < n; ++i)
    {
        pdf[i] = src[i];
        sum += src[i];
        cdf[i] = sum;
    }

    // Also refuses a NaN or infinite sum, which would spread through every entry.
    if (!(sum > 0.0f && sum <= std::numeric_limits<float>::max()))
    {
        cdf.set(0.0f);
        pdf.set(0.0f);
        return false;
    }

    const float rcp_sum = 1.0f / sum;
    for (std::size_t i = 0; i < n; ++i)
    {
        pdf[i] *= rcp_sum;
        cdf[i] *= rcp_sum;
    }

    // Rounding may leave the last entry just off 1, so it is set exactly.
    cdf[n - 1] = 1.0f;
    return true;
}

std::size_t BSSRDF::sample_cdf(const DynamicSpectrum31f& cdf, const float u)
{
    const std::size_t n = DynamicSpectrum31f::size();
    const float* begin = cdf.data();
    // Finds the first entry strictly above u, so leading bands of zero weight are skipped even at
    // u = 0. With the cdf 0.25, 1, 1, a u of 0.25 selects band 1.
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(begin, begin + n, u) - begin);
    // At u = 1 no entry is larger and the search ends past the array, hence the clamp to the last
    // band.
    return std::min(i, n - 1);
}

}   // namespace renderer
