/*
 * Mixes two BSDFs by two weights of which only the ratio matters. The policy struct declares the
 * inputs, normalises the weights and picks a component, while BSDFComposite does the scattering.
 * The composite calls weights() first and stops when it returns false, so chooses_first() is not
 * reached with a zero sum.
 */
#include "renderer/modeling/bsdf/bsdfmix.h"

#include "renderer/modeling/bsdf/bsdfcomposite.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    // The weights normalised by their sum; a sum of zero scatters nothing.
    struct MixWeights
    {
        static constexpr const char* Model = "bsdf_mix";

        static void declare_inputs(InputArray& inputs)
        {
            inputs.declare("bsdf0", InputFormatEntityReference);
            inputs.declare("weight0", InputFormatScalar);
            inputs.declare("bsdf1", InputFormatEntityReference);
            inputs.declare("weight1", InputFormatScalar);
        }

        static bool weights(const void* values, float weights[2])
        {
            // The two scalars are read as adjacent floats in declaration order, so the entity
            // input declared between them must take no room in the block.
            const float* w = static_cast<const float*>(values);
            const float total = w[0] + w[1];
            // Prevents a division by zero below; weights of 1 and -1 end here as well as two
            // zeros.
            if (total == 0.0f)
                return false;

            // Weights 1 and 3 become 0.25 and 0.75, as would 2 and 6.
            const float rcp_total = 1.0f / total;
            weights[0] = w[0] * rcp_total;
            weights[1] = w[1] * rcp_total;
            return true;
        }

        static bool chooses_first(const void* values, const float s)
        {
            const float* w = static_cast<const float*>(values);
            // Scaling s by the sum avoids a division. With weights 1 and 3, s = 0.2 gives 1 > 0.8
            // and picks the first; s = 0.25 gives 1 > 1 and picks the second.
            return w[0] > (w[0] + w[1]) * s;
        }
    };

    typedef BSDFWrapper<BSDFComposite<MixWeights>, false> BSDFMix;
}

void BSDFMixFactory::release()
{
    delete this;
}

const char* BSDFMixFactory::get_model() const
{
    return MixWeights::Model;
}

Dictionary BSDFMixFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", MixWeights::Model)
            .insert("label", "BSDF Mix");
}

DictionaryArray BSDFMixFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    metadata.push_back(make_composite_component_metadata("bsdf0", "BSDF 1"));
    metadata.push_back(make_composite_weight_metadata("weight0", "Weight 1"));
    metadata.push_back(make_composite_component_metadata("bsdf1", "BSDF 2"));
    metadata.push_back(make_composite_weight_metadata("weight1", "Weight 2"));
    return metadata;
}

auto_release_ptr<BSDF> BSDFMixFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new BSDFMix(name, params));
}

}   // namespace renderer
