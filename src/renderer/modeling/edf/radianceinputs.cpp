/*
 * Declares the emission inputs, describes them as metadata, and manages an emitted value that is
 * worked out once per frame when the inputs are uniform. Frame begin first runs the base class,
 * then fetches the uniform block and computes its value. A derived model may then offer both to
 * the EDF base, and frame end withdraws them. The address of the block acts as the key: an
 * evaluation given that block takes the stored value, and one given another block computes its
 * own.
 */
#include "renderer/modeling/edf/radianceinputs.h"

#include "renderer/modeling/input/inputarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void add_radiance_input_metadata(DictionaryArray& metadata)
{
    // The "1.0" default of the radiance appears only in this metadata; the constructor declares
    // that input without a default, while the defaults of the other two appear in both places.
    metadata.push_back(
        Dictionary()
            .insert("name", "radiance")
            .insert("label", "Radiance")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary()
                    .insert("color", "Colors")
                    .insert("texture_instance", "Texture Instances"))
            .insert("use", "required")
            .insert("default", "1.0"));

    metadata.push_back(
        Dictionary()
            .insert("name", "radiance_multiplier")
            .insert("label", "Radiance Multiplier")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary().insert("texture_instance", "Texture Instances"))
            .insert("use", "optional")
            .insert("default", "1.0"));

    metadata.push_back(
        Dictionary()
            .insert("name", "exposure")
            .insert("label", "Exposure")
            .insert("type", "numeric")
            .insert("min",
                Dictionary()
                    .insert("value", "-64.0")
                    .insert("type", "soft"))
            .insert("max",
                Dictionary()
                    .insert("value", "64.0")
                    .insert("type", "soft"))
            .insert("use", "optional")
            .insert("default", "0.0")
            .insert("help", "Exposure"));
}

RadianceEDF::RadianceEDF(const char* name, const ParamArray& params)
  : EDF(name, params)
  , m_uniform_values(nullptr)
{
    // The order must match the fields of InputValues, because the evaluated block is read by
    // casting it to that struct. The defaults leave the radiance unchanged: 1.0 x 2^0 = 1.
    get_inputs().declare("radiance", InputFormatEmission);
    get_inputs().declare("radiance_multiplier", InputFormatScalar, "1.0");
    get_inputs().declare("exposure", InputFormatScalar, "0.0");
}

bool RadianceEDF::on_frame_begin(
    const Project&              project,
    const BaseGroup*            parent,
    OnFrameBeginRecorder&       recorder,
    IAbortSwitch*               abort_switch)
{
    if (!EDF::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // This can only log a warning; the frame goes on either way. Exposure takes no part in the
    // test.
    check_non_zero_emission("radiance", "radiance_multiplier");

    m_uniform_values = get_inputs().get_uniform_values();
    // For example, a radiance of 0.5 with multiplier 2 and exposure 3 is stored as 0.5 x (2 x 8) =
    // 8. With no uniform block the stored value is left stale, and the null pointer keeps it from
    // being used.
    if (m_uniform_values != nullptr)
        compute_emitted_radiance(*static_cast<const InputValues*>(m_uniform_values), m_uniform_radiance);

    return true;
}

void RadianceEDF::offer_uniform_hemisphere_radiance()
{
    // Passes the address of a member, not a temporary, so the value stays readable until frame end
    // withdraws it.
    set_uniform_hemisphere_radiance(m_uniform_values, &m_uniform_radiance);
}

void RadianceEDF::on_frame_end(
    const Project&              project,
    const BaseGroup*            parent)
{
    // Both pointers go before the base class ends the frame, so none is left pointing at a block
    // that has been dropped.
    m_uniform_values = nullptr;
    set_uniform_hemisphere_radiance(nullptr, nullptr);

    EDF::on_frame_end(project, parent);
}

float RadianceEDF::get_uncached_max_contribution() const
{
    return get_max_contribution("radiance", "radiance_multiplier", "exposure");
}

}   // namespace renderer
