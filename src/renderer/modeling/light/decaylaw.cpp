#include "renderer/modeling/light/decaylaw.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <cmath>
#include <string>

using namespace foundation;

namespace renderer
{

void DecayLaw::read(const Entity& light, const MessageContext& context)
{
    const ParamArray& params = light.get_parameters();
    m_start = params.get_optional<float>("decay_start", 0.0f, context);
    m_exponent = params.get_optional<float>("decay_exponent", 2.0f, context);

    if (m_exponent != 0.0f && !(m_start > 0.0f))
    {
        LOG_WARNING(
            global_logger(),
            "light \"%s\" emits no light: with \"decay_start\" %s, its decay law attenuates it to nothing "
            "at every distance; set \"decay_start\" to the distance up to which it is not attenuated.",
            light.get_path().c_str(),
            params.get_optional<std::string>("decay_start", "0 (the default)").c_str());
    }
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
