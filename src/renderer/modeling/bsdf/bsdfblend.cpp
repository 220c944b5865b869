/*
 * Blends two BSDFs with a single scalar weight by plugging a small policy struct into
 * BSDFComposite, which does the sampling and evaluation. The factory publishes the model's name
 * and metadata and creates the instances. The input names declared by the policy, those in the
 * metadata and those the composite looks up at frame begin have to agree.
 */
#include "renderer/modeling/bsdf/bsdfblend.h"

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
    // The weight is used as evaluated, without clamping.
    struct BlendWeights
    {
        static constexpr const char* Model = "bsdf_blend";

        static void declare_inputs(InputArray& inputs)
        {
            inputs.declare("bsdf0", InputFormatEntityReference);
            inputs.declare("bsdf1", InputFormatEntityReference);
            inputs.declare("weight", InputFormatScalar);
        }

        static bool weights(const void* values, float weights[2])
        {
            // The value block is read as starting with the weight, so the entity inputs declared
            // before it must take no room there. A weight of 1.5 gives 1.5 and -0.5, and the
            // composite skips the negative component.
            const float w = *static_cast<const float*>(values);
            weights[0] = w;
            weights[1] = 1.0f - w;
            return true;
        }

        // A weight that compares false (NaN) chooses the second component.
        static bool chooses_first(const void* values, const float s)
        {
            // This has to match weights(), as sampling relies on it: at weight 0.3, s = 0.2 picks
            // the first component and s = 0.7 the second.
            return *static_cast<const float*>(values) > s;
        }
    };

    typedef BSDFWrapper<BSDFComposite<BlendWeights>, false> BSDFBlend;
}

void BSDFBlendFactory::release()
{
    delete this;
}

const char* BSDFBlendFactory::get_model() const
{
    return BlendWeights::Model;
}

Dictionary BSDFBlendFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", BlendWeights::Model)
            .insert("label", "BSDF Blend");
}

DictionaryArray BSDFBlendFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    metadata.push_back(make_composite_component_metadata("bsdf0", "BSDF 1"));
    metadata.push_back(make_composite_component_metadata("bsdf1", "BSDF 2"));
    metadata.push_back(make_composite_weight_metadata("weight", "Weight"));
    return metadata;
}

auto_release_ptr<BSDF> BSDFBlendFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new BSDFBlend(name, params));
}

}   // namespace renderer
