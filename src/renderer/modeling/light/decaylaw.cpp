#include "renderer/modeling/light/decaylaw.h"

#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

void DecayLaw::read(const ParamArray& params, const MessageContext& context)
{
    m_start = params.get_optional<float>("decay_start", 0.0f, context);
    m_exponent = params.get_optional<float>("decay_exponent", 2.0f, context);
}

float DecayLaw::compute_attenuation(const Vector3d& target, const Vector3d& position) const
{
    if (m_exponent == 0.0f)
        return 1.0f;

    const float d = std::sqrt(static_cast<float>(square_norm(target - position)));

    if (m_start > d)
        return 1.0f;

    // A start of 0 (or below) lights nothing; it also keeps 0 / 0 away at the light.
    if (!(m_start > 0.0f))
        return 0.0f;

    const float r = m_start / d;

    if (m_exponent == 1.0f)
        return r;

    if (m_exponent == 2.0f)
        return r * r;

    return std::pow(r, m_exponent);
}

void DecayLaw::add_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        make_numeric_input_metadata("decay_start", "Decay Start", "optional", "0.0", "0.0", "hard", "10.0", "soft")
            .insert("help", "Distance at which light decay starts"));

    metadata.push_back(
        make_numeric_input_metadata("decay_exponent", "Decay Exponent", "optional", "2.0", "0.0", "hard", "4.0", "soft")
            .insert("help", "Exponent of the light decay function"));
}

}   // namespace renderer
