/*
 * Implements an emitter whose radiance is constant over the hemisphere around the shading normal,
 * with its factory. The radiance comes from the base class, computed from the evaluated inputs
 * passed as data, while the methods here decide on which side of the surface a direction lies and
 * with what density it is drawn. Sampling and evaluation use the same density, the cosine to the
 * normal over pi, so that results of both can be combined. Frame begin also publishes the constant
 * radiance for callers that skip evaluate().
 */
#include "renderer/modeling/edf/diffuseedf.h"

#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/radianceinputs.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Diffuse EDF: the same radiance in every direction of the hemisphere above the
    // shading normal, nothing below it. Directions are sampled with the cosine-weighted
    // density, the distribution of the emitted power.
    //

    const char* Model = "diffuse_edf";

    class DiffuseEDF
      : public RadianceEDF
    {
      public:
        DiffuseEDF(const char* name, const ParamArray& params)
          : RadianceEDF(name, params)
        {
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        // The offer lets a caller replace evaluate() by a test against the normal, so it holds
        // only while evaluate() returns the plain radiance above the surface. A falloff or any
        // other dependence on direction added there would require dropping the offer. It is made
        // after the base class's frame begin, and not at all when that fails.
        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!RadianceEDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // evaluate() emits the uniform block's value wherever it emits.
            offer_uniform_hemisphere_radiance();
            return true;
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            // In the local frame y runs along the shading normal, so wo.y is the cosine of the
            // angle to it and no dot product is needed for the density below.
            const Vector3f wo = sample_hemisphere_cosine(s);
            outgoing = shading_basis.transform_to_parent(wo);

            compute_emitted_radiance(data, value);
            // The cosine in the density cancels the one in the emitted power: radiance * cosine /
            // density is pi times the radiance whatever the direction. At 60 degrees from the
            // normal the cosine is 0.5 and the density 0.159; along the normal it is 0.318.
            probability = wo.y * RcpPi<float>();
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            if (dot(outgoing, shading_basis.get_normal()) > 0.0f)
                compute_emitted_radiance(data, value);
            else
                value.set(0.0f);
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            // The cosine serves twice, as the test of the side and as the numerator of the
            // density. A direction in the surface plane has cosine 0 and falls in the black
            // branch, so a positive density comes with the full radiance.
            const float cos_on = dot(outgoing, shading_basis.get_normal());

            if (cos_on > 0.0f)
            {
                compute_emitted_radiance(data, value);
                probability = cos_on * RcpPi<float>();
            }
            else
            {
                value.set(0.0f);
                probability = 0.0f;
            }
        }

        float evaluate_pdf(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing) const override
        {
            // Has to give the same number as the evaluate() overload that returns a density,
            // without the cost of computing the radiance.
            const float cos_on = dot(outgoing, shading_basis.get_normal());
            return cos_on > 0.0f ? cos_on * RcpPi<float>() : 0.0f;
        }
    };
}

void DiffuseEDFFactory::release()
{
    delete this;
}

const char* DiffuseEDFFactory::get_model() const
{
    return Model;
}

Dictionary DiffuseEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Diffuse EDF")
            .insert("default_model", "true");
}

DictionaryArray DiffuseEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_radiance_input_metadata(metadata);
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<EDF> DiffuseEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The new object passes to the caller's pointer; its release() deletes it, which matches the
    // allocation here.
    return auto_release_ptr<EDF>(new DiffuseEDF(name, params));
}

}   // namespace renderer
