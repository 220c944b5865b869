#include "renderer/modeling/bsdf/mediumabsorption.h"

#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/log/logmessage.h"

#include <string>

using namespace foundation;

namespace renderer
{

void report_medium_transmittance_above_1(
    const InputArray&                   inputs,
    const char*                         transmittance,
    const char*                         multiplier,
    const OnFrameBeginMessageContext&   context)
{
    const Source* transmittance_source = inputs.source(transmittance);
    if (transmittance_source == nullptr || !transmittance_source->is_uniform())
        return;

    DynamicSpectrum31f value;
    transmittance_source->evaluate_uniform(value);

    std::string inputs_named = std::string("input \"") + transmittance + "\"";

    if (multiplier != nullptr)
    {
        const Source* multiplier_source = inputs.source(multiplier);
        if (multiplier_source == nullptr || !multiplier_source->is_uniform())
            return;

        float factor;
        multiplier_source->evaluate_uniform(factor);
        value *= factor;

        inputs_named += std::string(" times input \"") + multiplier + "\"";
    }

    if (max_value(value) > 1.0f)
    {
        ParamArray::report(
            LogMessage::Warning,
            std::string(context.get()) + inputs_named +
                " is above 1; the absorption of the medium behind takes it as 1.");
    }
}

}   // namespace renderer
