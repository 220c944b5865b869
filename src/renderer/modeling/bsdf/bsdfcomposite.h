#pragma once

#include "renderer/global/globallogger.h"
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <string>

namespace renderer
{

//
// A BSDF made of two other BSDFs of the project, bound by name to its inputs "bsdf0"
// and "bsdf1" and found again at each frame begin; it never owns them. Weights (the
// blend's or the mix's) names the model, declares the composite's own inputs, turns
// their values into the two components' weights (false when nothing scatters) and
// chooses the component of a sample from a uniform number. sample draws from one
// component, chosen in proportion to the weights; evaluate and evaluate_pdf sum both
// components, weighted. A sample that is not a Dirac delta then carries the weighted
// sum of both components' values and densities, as evaluate gives them, so that
// multiple importance sampling weighs it as it weighs the light sample of the same
// direction; a Dirac sample, which the other component cannot reach, keeps the chosen
// component's value, its weight cancelling the chance of choosing it. The input block
// is a record of three pointers in the thread's arena: the composite's own values and
// the two components' blocks.
//

template <typename Weights>
class BSDFComposite
  : public BSDF
{
  public:
    BSDFComposite(const char* name, const ParamArray& params)
      : BSDF(name, Reflective, ScatteringMode::All, params)
    {
        Weights::declare_inputs(get_inputs());
    }

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return Weights::Model;
    }

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch) override
    {
        if (!BSDF::on_frame_begin(project, parent, recorder, abort_switch))
            return false;

        const char* input_names[2] = { "bsdf0", "bsdf1" };
        for (int i = 0; i < 2; ++i)
        {
            m_bsdfs[i] = dynamic_cast<const BSDF*>(get_inputs().get_entity(input_names[i]));
            if (m_bsdfs[i] == nullptr)
            {
                LOG_ERROR(
                    global_logger(),
                    "while preparing bsdf \"%s\": cannot find bsdf \"%s\".",
                    get_path().c_str(),
                    get_parameters().get_optional<std::string>(input_names[i], "").c_str());
            }
        }

        return m_bsdfs[0] != nullptr && m_bsdfs[1] != nullptr;
    }

    void* evaluate_inputs(
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point) const override
    {
        InputRecord* record =
            static_cast<InputRecord*>(shading_context.get_arena().allocate(sizeof(InputRecord)));

        record->m_values = BSDF::evaluate_inputs(shading_context, shading_point);
        record->m_data[0] = m_bsdfs[0]->evaluate_inputs(shading_context, shading_point);
        record->m_data[1] = m_bsdfs[1]->evaluate_inputs(shading_context, shading_point);

        return record;
    }

    void sample(
        SamplingContext&            sampling_context,
        const void*                 data,
        const bool                  adjoint,
        const bool                  cosine_mult,
        const int                   modes,
        BSDFSample&                 sample) const override
    {
        const InputRecord& record = *static_cast<const InputRecord*>(data);

        float weights[2];
        if (!Weights::weights(record.m_values, weights))
            return;

        sampling_context.split_in_place(1, 1);
        const float s = sampling_context.next2<float, 1>()[0];

        const int chosen = Weights::chooses_first(record.m_values, s) ? 0 : 1;

        // A weight that is not positive (NaN) is skipped by evaluate: nothing to draw.
        if (!(weights[chosen] > 0.0f))
            return;

        m_bsdfs[chosen]->sample(sampling_context, record.m_data[chosen], adjoint, false, modes, sample);

        if (sample.m_mode == ScatteringMode::None || sample.m_probability == DiracDelta)
            return;

        sample.m_value *= weights[chosen];
        float probability = weights[chosen] * sample.m_probability;

        const int other = 1 - chosen;
        if (weights[other] > 0.0f)
        {
            DirectShadingComponents other_value;
            const float other_probability =
                m_bsdfs[other]->evaluate(
                    record.m_data[other], adjoint, false, sample.m_geometric_normal, sample.m_shading_basis,
                    sample.m_outgoing.get_value(), sample.m_incoming.get_value(), modes, other_value);

            if (other_probability > 0.0f)
            {
                madd(sample.m_value, other_value, weights[other]);
                probability += weights[other] * other_probability;
            }
        }

        sample.m_probability = probability;
    }

    float evaluate(
        const void*                     data,
        const bool                      adjoint,
        const bool                      cosine_mult,
        const foundation::Vector3f&     geometric_normal,
        const foundation::Basis3f&      shading_basis,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming,
        const int                       modes,
        DirectShadingComponents&        value) const override
    {
        const InputRecord& record = *static_cast<const InputRecord*>(data);

        float weights[2];
        if (!Weights::weights(record.m_values, weights))
            return 0.0f;

        float probability = 0.0f;

        for (int i = 0; i < 2; ++i)
        {
            if (!(weights[i] > 0.0f))
                continue;

            DirectShadingComponents component_value;
            const float component_probability =
                m_bsdfs[i]->evaluate(
                    record.m_data[i], adjoint, false, geometric_normal, shading_basis,
                    outgoing, incoming, modes, component_value);

            if (component_probability > 0.0f)
            {
                madd(value, component_value, weights[i]);
                probability += weights[i] * component_probability;
            }
        }

        return probability;
    }

    float evaluate_pdf(
        const void*                     data,
        const bool                      adjoint,
        const foundation::Vector3f&     geometric_normal,
        const foundation::Basis3f&      shading_basis,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming,
        const int                       modes) const override
    {
        const InputRecord& record = *static_cast<const InputRecord*>(data);

        float weights[2];
        if (!Weights::weights(record.m_values, weights))
            return 0.0f;

        float probability = 0.0f;

        for (int i = 0; i < 2; ++i)
        {
            if (weights[i] > 0.0f)
            {
                probability +=
                    weights[i] *
                    m_bsdfs[i]->evaluate_pdf(
                        record.m_data[i], adjoint, geometric_normal, shading_basis, outgoing, incoming, modes);
            }
        }

        return probability;
    }

  private:
    struct InputRecord
    {
        const void* m_values;
        const void* m_data[2];
    };

    const BSDF* m_bsdfs[2] = { nullptr, nullptr };
};

// The input metadata of a component ("entity", bound to a BSDF) and of a weight (a
// number or a texture instance), both required.
inline foundation::Dictionary make_composite_component_metadata(const char* name, const char* label)
{
    return
        make_input_metadata(name, label, "entity", "required")
            .insert("entity_types", foundation::Dictionary().insert("bsdf", "BSDF"));
}

inline foundation::Dictionary make_composite_weight_metadata(const char* name, const char* label)
{
    return
        make_colormap_input_metadata(
            name, label, "required", "0.5",
            foundation::Dictionary().insert("texture_instance", "Texture Instances"));
}

}   // namespace renderer
