/*
 * Scatters light at a smooth dielectric boundary and attenuates it inside the medium behind. The
 * work depends on an order: prepare_inputs first cleans the index of refraction and derives the
 * relative index m_eta from the side that was hit, then sample uses m_eta to pick between
 * reflection and refraction. sample_ior and compute_absorption read the same block of values for
 * the medium. All the per-point state lives in that block, so the const methods keep nothing in
 * the object.
 */
#include "renderer/modeling/bsdf/specularbtdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputmetadata.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/diracbsdf.h"
#include "renderer/modeling/bsdf/interfaceior.h"
#include "renderer/modeling/bsdf/mediumabsorption.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Specular BTDF: a smooth interface between two dielectrics that reflects or
    // refracts about the shading normal, choosing by the Fresnel reflectance scaled by
    // the Fresnel multiplier. Light that stays on the outgoing side by total internal
    // reflection keeps the transmittance tint. Radiance crossing the interface is
    // scaled by eta^2; importance (adjoint) is not. The medium behind absorbs by the
    // complement of the transmittance, over the density and scale.
    //
    // A Dirac distribution: only sample scatters. Not wrapped: it applies the cosine
    // factor itself, as |incoming . n_s| in both transport directions, and never culls.
    //

    const char* Model = "specular_btdf";

    class SpecularBTDF
      : public DiracBSDF
    {
      public:
        SpecularBTDF(const char* name, const ParamArray& params)
          : DiracBSDF(name, Transmissive, ScatteringMode::Specular, params)
        {
            // These eight declarations mirror the leading fields of SpecularBTDFInputValues in
            // order. The last field, m_eta, is not an input and must stay after them, because
            // prepare_inputs fills it in.
            get_inputs().declare("reflectance", InputFormatReflectance);
            get_inputs().declare("reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("transmittance", InputFormatReflectance);
            get_inputs().declare("transmittance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("fresnel_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("ior", InputFormatScalar);
            get_inputs().declare("volume_density", InputFormatScalar, "0.0");
            get_inputs().declare("volume_scale", InputFormatScalar, "1.0");
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        std::size_t compute_input_data_size() const override
        {
            // The full struct size also covers m_eta, which the declared inputs alone would not
            // account for.
            return sizeof(SpecularBTDFInputValues);
        }

        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            // The base class goes first, and its failure ends the frame setup before any inputs
            // are inspected.
            if (!DiracBSDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // Without a density the medium absorbs nothing, and takes no transmittance as 1.
            const OnFrameBeginMessageContext context("bsdf", this);
            // The report does not affect the result: the method still returns true, and
            // compute_absorption caps the transmittance by itself.
            if (has_density())
                report_medium_transmittance_above_1(get_inputs(), "transmittance", "transmittance_multiplier", context);

            return true;
        }

        bool is_near_smooth_interface() const override
        {
            return true;
        }

        void prepare_inputs(
            Arena&                      arena,
            const ShadingPoint&         shading_point,
            void*                       data) const override
        {
            SpecularBTDFInputValues* values = static_cast<SpecularBTDFInputValues*>(data);

            // Must precede the computation of m_eta, which divides by this value on the front
            // side. The cleaned index is written back, so sample_ior returns it too.
            values->m_ior = sanitize_ior(values->m_ior);

            const float outside_ior = compute_outside_ior(shading_point);

            // Going from air into glass of index 1.5, the front side gives 1 / 1.5 = 0.667; seen
            // from inside, the back side gives 1.5 / 1 = 1.5. In both cases this is the outgoing
            // side over the far side, as the refraction formula in sample expects.
            values->m_eta =
                shading_point.get_side() == ObjectInstance::FrontSide
                    ? outside_ior / values->m_ior
                    : values->m_ior / outside_ior;
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            if ((modes & ScatteringMode::Specular) == 0)
                return;

            const SpecularBTDFInputValues* values = static_cast<const SpecularBTDFInputValues*>(data);

            const Vector3f& n = sample.m_shading_basis.get_normal();
            const Vector3f& outgoing = sample.m_outgoing.get_value();
            // Signed: negative when the outgoing direction lies below the shading normal. The
            // refraction branch depends on that sign.
            const float cos_on = dot(outgoing, n);
            const float eta = values->m_eta;

            // A reference into the sample, so every assignment to value below writes the glossy
            // component directly.
            DynamicSpectrum31f& value = sample.m_value.m_glossy;
            Vector3f incoming;
            bool refracted = false;

            // By Snell's law this expression is the squared cosine of the refracted direction, and
            // a negative one means that no such direction exists. With eta = 1.5 and cos_on = 0.5
            // it is 1 - 2.25 x 0.75 = -0.69, so the light is reflected. With eta below 1 it cannot
            // be negative for unit vectors.
            if (1.0f - eta * eta * (1.0f - cos_on * cos_on) < 0.0f)
            {
                // Total internal reflection; nothing is drawn.
                incoming = 2.0f * cos_on * n - outgoing;
                value = values->m_transmittance;
                value *= values->m_transmittance_multiplier;
            }
            else
            {
                float cos_t;
                // Also sets cos_t, the cosine on the far side, which the refraction branch reuses.
                const float F = fresnel_dielectric_reflectance(cos_on, eta, cos_t);

                sampling_context.split_in_place(1, 1);
                const float s = sampling_context.next2<float, 1>()[0];

                // The Fresnel term appears only as the probability of this branch and not in the
                // value, since weighting by it and dividing by the same probability would cancel.
                // At normal incidence with eta = 0.667 it is 0.04, so about 4 percent of the
                // samples reflect when the multiplier is 1. A multiplier of 0 leaves reflection to
                // the total internal case.
                if (F * values->m_fresnel_multiplier > s)
                {
                    incoming = 2.0f * cos_on * n - outgoing;
                    value = values->m_reflectance;
                    value *= values->m_reflectance_multiplier;
                }
                else
                {
                    // The normal term must push the direction to the side opposite the outgoing
                    // one, hence the two signs. With cos_on = 1, cos_t = 1 and eta = 0.667 the
                    // result is -0.333 n - 0.667 n = -n, straight through; with cos_on = -1 it is
                    // +n.
                    incoming = (cos_on > 0.0f ? eta * cos_on - cos_t : eta * cos_on + cos_t) * n - eta * outgoing;
                    value = values->m_transmittance;
                    // Entering glass scales radiance by 0.667^2 = 0.444 and leaving it by 1.5^2 =
                    // 2.25, so the two factors cancel over a full crossing.
                    value *= adjoint ? values->m_transmittance_multiplier : values->m_transmittance_multiplier * eta * eta;
                    refracted = true;
                }
            }

            // A direction in the tangent plane carries nothing, and its value without
            // the cosine would be infinite.
            const float cos_in = std::abs(dot(incoming, n));
            if (cos_in == 0.0f)
            {
                // The glossy component was already written through the reference, so it is
                // cleared. The mode is not set on this path, nor is an incoming direction.
                value.set(0.0f);
                return;
            }

            // A caller that did not ask for the cosine will apply it on its own; dividing here
            // makes that product come back to the plain tint.
            if (!cosine_mult)
                value /= cos_in;

            // Copied after the division, so that beauty and glossy hold the same value.
            sample.m_value.m_beauty = value;
            sample.m_mode = ScatteringMode::Specular;
            sample.m_probability = DiracDelta;
            // The direction was combined from several rounded terms, so its length is brought back
            // towards 1 before it is stored.
            sample.set_incoming(improve_normalization(incoming));

            // Refraction bends neighbouring rays by the relative index, so only that case passes
            // eta; total internal reflection counts as a reflection here.
            if (refracted)
                sample.compute_transmitted_differentials(eta);
            else sample.compute_reflected_differentials();
        }

        float sample_ior(
            SamplingContext&            sampling_context,
            const void*                 data) const override
        {
            return static_cast<const SpecularBTDFInputValues*>(data)->m_ior;
        }

        void compute_absorption(
            const void*                 data,
            const float                 distance,
            DynamicSpectrum31f&         absorption) const override
        {
            const SpecularBTDFInputValues* values = static_cast<const SpecularBTDFInputValues*>(data);
            // The optical depth per unit of absorption: the density after scaling, times the
            // distance travelled in the medium.
            const float d = medium_density(values->m_volume_density, values->m_volume_scale) * distance;

            // Clear glass, or no volume density, takes no exponential: exp(0) is 1.
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                // A transmittance above 1 would make a negative and turn the attenuation into a
                // gain, so the product is capped first. For a band with transmittance 0.5 and d =
                // 2, a is 0.5 and the result is exp(-1), about 0.37.
                const float a =
                    1.0f - cap_medium_transmittance(values->m_transmittance[i] * values->m_transmittance_multiplier);
                const float x = -a * d;
                absorption[i] = x == 0.0f ? 1.0f : std::exp(x);
            }
        }

      private:
        // False when the density or the scale is a uniform 0 or below.
        bool has_density() const
        {
            for (const char* name : { "volume_density", "volume_scale" })
            {
                const Source* source = get_inputs().source(name);
                // A source that varies over the surface cannot be judged from one value, so it
                // counts as a possible density, as does a missing source.
                if (source != nullptr && source->is_uniform())
                {
                    float value;
                    source->evaluate_uniform(value);
                    // Written as a negated comparison so that a NaN also counts as no density.
                    if (!(value > 0.0f))
                        return false;
                }
            }

            return true;
        }
    };
}

void SpecularBTDFFactory::release()
{
    delete this;
}

const char* SpecularBTDFFactory::get_model() const
{
    return Model;
}

Dictionary SpecularBTDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Specular BTDF");
}

DictionaryArray SpecularBTDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // The names in this list must match those declared in the SpecularBTDF constructor.
    add_color_with_multiplier_metadata(metadata, "reflectance", "Reflectance", "0.5");
    add_color_with_multiplier_metadata(metadata, "transmittance", "Transmittance", "0.5");

    metadata.push_back(
        make_colormap_input_metadata("fresnel_multiplier", "Fresnel Multiplier", "optional", "1.0", textures_only()));

    metadata.push_back(
        make_numeric_input_metadata("ior", "Index of Refraction", "required", "1.5", "1.0", "hard", "2.5", "hard"));
    metadata.push_back(
        make_numeric_input_metadata("volume_density", "Volume Density", "optional", "0.0", "0.0", "hard", "10.0", "soft"));
    metadata.push_back(
        make_numeric_input_metadata("volume_scale", "Volume Scale", "optional", "1.0", "0.0", "hard", "10.0", "soft"));

    return metadata;
}

auto_release_ptr<BSDF> SpecularBTDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // Creates the class directly, without BSDFWrapper, because sample already handles the cosine
    // factor.
    return auto_release_ptr<BSDF>(new SpecularBTDF(name, params));
}

}   // namespace renderer
