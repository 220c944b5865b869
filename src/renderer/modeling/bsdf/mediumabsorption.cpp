/*
 * Warns about uniform medium inputs that lie outside the range the absorption accepts. Both
 * reports evaluate the input into a spectrum, compare its bands with the limit and send at most
 * one warning per call through report_taken_at_limit(). They only report: the inputs keep their
 * values, and the clamping is done by the inline functions of the header.
 */
#include "renderer/modeling/bsdf/mediumabsorption.h"

#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/log/logmessage.h"

#include <cstddef>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // The source of the input when it is uniform, or null.
    const Source* uniform_source(const InputArray& inputs, const char* name)
    {
        // A missing input and a varying one both give null, so the reports stay silent for either.
        const Source* source = inputs.source(name);
        return source != nullptr && source->is_uniform() ? source : nullptr;
    }

    // The value of the input as a spectrum, when it is uniform.
    bool evaluate_uniform_spectrum(const InputArray& inputs, const char* name, DynamicSpectrum31f& value)
    {
        // On a false return the value has not been written and must not be read.
        const Source* source = uniform_source(inputs, name);
        if (source == nullptr)
            return false;

        source->evaluate_uniform(value);
        return true;
    }

    // "input "name" is above 1; the absorption of the medium behind takes it as 1."
    void report_taken_at_limit(
        const OnFrameBeginMessageContext&   context,
        const std::string&                  inputs_named,
        const char*                         side,
        const char*                         limit)
    {
        ParamArray::report(
            LogMessage::Warning,
            std::string(context.get()) + inputs_named + " is " + side + " " + limit +
                "; the absorption of the medium behind takes it as " + limit + ".");
    }
}

void report_medium_transmittance_above_1(
    const InputArray&                   inputs,
    const char*                         transmittance,
    const char*                         multiplier,
    const OnFrameBeginMessageContext&   context)
{
    DynamicSpectrum31f value;
    if (!evaluate_uniform_spectrum(inputs, transmittance, value))
        return;

    std::string inputs_named = std::string("input \"") + transmittance + "\"";

    // The multiplier may be null, and the transmittance is then judged alone. When one is named,
    // the product counts: 0.8 times 1.5 is 1.2 and warns, while 1.5 times 0.5 is 0.75 and does
    // not.
    if (multiplier != nullptr)
    {
        // With a varying or missing multiplier the product is not known here, so nothing is
        // reported even if the transmittance alone is above 1.
        const Source* multiplier_source = uniform_source(inputs, multiplier);
        if (multiplier_source == nullptr)
            return;

        float factor;
        multiplier_source->evaluate_uniform(factor);
        value *= factor;

        inputs_named += std::string(" times input \"") + multiplier + "\"";
    }

    // One band above 1 is enough, and a value of exactly 1 passes.
    if (max_value(value) > 1.0f)
        report_taken_at_limit(context, inputs_named, "above", "1");
}

void report_medium_absorption_below_0(
    const InputArray&                   inputs,
    const char*                         coefficient,
    const OnFrameBeginMessageContext&   context)
{
    DynamicSpectrum31f value;
    if (!evaluate_uniform_spectrum(inputs, coefficient, value))
        return;

    for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
    {
        // Stops at the first band below 0, so bands of 0.2, -0.1 and -0.3 give one warning and not
        // two. A band of exactly 0 passes.
        if (value[i] < 0.0f)
        {
            report_taken_at_limit(context, std::string("input \"") + coefficient + "\"", "below", "0");
            return;
        }
    }
}

}   // namespace renderer
