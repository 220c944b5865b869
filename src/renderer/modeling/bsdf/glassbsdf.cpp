/*
 * Turns a glass material's inputs into scattered directions, values and densities at a surface
 * point, and into absorption along the path behind it. The work at a point starts in
 * prepare_inputs, which cleans the raw inputs and derives the two lobe colours and their weights.
 * From these, sample, evaluate and evaluate_pdf each build an Interface for the outgoing direction
 * and then call the same value and density helpers, so that a sampled direction and an evaluated
 * one agree. The object itself holds one setting, the volume parameterization, which
 * on_frame_begin chooses and compute_absorption reads. The factory at the end creates the wrapped
 * model and describes its inputs for an editing form.
 */
#include "renderer/modeling/bsdf/glassbsdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputmetadata.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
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
#include "foundation/math/microfacet.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Glass BSDF: a rough interface between two dielectrics, one anisotropic GGX
    // distribution of microfacets that both reflect and refract, the dielectric Fresnel
    // term of each microfacet choosing between the two (Walter et al., "Microfacet
    // Models for Refraction through Rough Surfaces", 2007). Reflection and refraction
    // are tinted apart; the refraction tint is the root of the colour given, since a
    // path through a glass object crosses the interface twice. The medium behind the
    // interface absorbs, by a transmittance reached at a distance or by a coefficient.
    //
    // Single scattering on the microsurface: rough glass loses energy, and the energy
    // compensation input is accepted but brings none of it back. Radiance that
    // crosses the interface is scaled by eta^2 (it is denser in the denser medium);
    // importance (adjoint) is not, so that a white smooth glass keeps all the flux it
    // receives. Where both sides have the same index the interface vanishes: light
    // passes straight through it, a Dirac transmission.
    //
    // Directions are taken into the shading basis turned to face the glass's outside:
    // negated at a point seen from its back side.
    //

    const char* Model = "glass_bsdf";

    // The frame and distribution of one point and outgoing direction.
    struct Interface
    {
        // Orthonormal basis whose local y axis points to the glass's outside, so the sign of a
        // local y tells the side: positive outside, negative inside.
        Basis3f     m_basis;
        Vector3f    m_wo;           // local outgoing direction
        // For glass of index 1.5 in air this is 1.5 when the outgoing direction lies outside and
        // about 0.667 when it lies inside.
        float       m_eta;          // index on the incoming side over the one on the outgoing side
        // Both alphas are written only when make_interface returns true; callers return on false
        // before they read them.
        float       m_alpha_x;
        float       m_alpha_y;
    };

    // False when both sides have the same index: the interface then does not bend
    // light, and every direction passes straight through it.
    bool make_interface(
        const GlassBSDFInputValues& values,
        const Basis3f&              shading_basis,
        const Vector3f&             outgoing,
        Interface&                  interface)
    {
        // Two axes are negated and one is kept, which is half a turn about tangent u. Negating the
        // normal alone would mirror the basis and change its handedness.
        interface.m_basis =
            values.m_backfacing
                ? Basis3f(-shading_basis.get_normal(), shading_basis.get_tangent_u(), -shading_basis.get_tangent_v())
                : shading_basis;

        interface.m_wo = interface.m_basis.transform_to_local(outgoing);

        // Must come after the outgoing direction is made local, because the sign of its y picks
        // the quotient. A direction exactly in the surface plane counts as inside.
        interface.m_eta =
            interface.m_wo.y > 0.0f
                ? values.m_ior / values.m_outside_ior
                : values.m_outside_ior / values.m_ior;

        // Only a quotient of exactly 1 counts as matched, as with 1.5 over 1.5. An index of 1.5
        // against 1.33 gives about 1.128 and goes on to the microfacets.
        if (interface.m_eta == 1.0f)
            return false;

        microfacet_alphas_from_roughness(values.m_roughness, values.m_anisotropy, interface.m_alpha_x, interface.m_alpha_y);

        return true;
    }

    // An index-matched interface: no reflection (F = 0) and a refraction that keeps
    // the direction, a Dirac distribution of the refraction colour. The value is
    // without the cosine factor, which the wrapper applies.
    void sample_straight_through(const GlassBSDFInputValues& values, BSDFSample& sample)
    {
        const Vector3f& outgoing = sample.m_outgoing.get_value();
        // The absolute value makes the unturned basis good enough here: only the size of the
        // cosine matters, not the side. At a cosine of 0 the division below is impossible, so the
        // function returns with the sample untouched.
        const float cos_in = std::abs(dot(outgoing, sample.m_shading_basis.get_normal()));
        if (cos_in == 0.0f)
            return;

        sample.m_value.m_glossy = values.m_refraction_color;
        // Dividing by the cosine cancels the factor applied later. With a colour of 0.8 and a
        // cosine of 0.5 the value is 1.6, and 1.6 times 0.5 gives back 0.8.
        sample.m_value.m_glossy *= 1.0f / cos_in;
        sample.m_value.m_beauty = sample.m_value.m_glossy;
        sample.m_mode = ScatteringMode::Specular;
        sample.m_probability = BSDF::DiracDelta;
        sample.set_incoming(-outgoing);
        sample.compute_transmitted_differentials(1.0f);
    }

    // The Fresnel split weighted by the largest components of the two colours; all
    // reflection when neither lobe carries anything.
    float reflection_probability(const GlassBSDFInputValues& values, const float F)
    {
        // With F = 0.04, a reflection weight of 0.5 and a refraction weight of 1, r is 0.02 and
        // the sum 0.98, so about 2% of the samples reflect. Both weights must be non-negative, or
        // the result could leave the range 0 to 1; prepare_inputs sees to that. Under total
        // internal reflection F is 1, the refraction term drops out and the result is 1.
        const float r = values.m_reflection_weight * F;
        const float sum = r + values.m_refraction_weight * (1.0f - F);
        return sum > 0.0f ? r / sum : 1.0f;
    }

    // The densities of the incoming direction wi reached through the microfacet
    // normal m, with c = wo . m.

    float reflection_pdf(const Interface& interface, const Vector3f& m, const float c, const float pr)
    {
        if (c == 0.0f)
            return 0.0f;

        // The density of the microfacet normal becomes a density of directions through the factor
        // 1 / (4 |c|) of a mirror reflection. c is negative when the outgoing direction is inside
        // the glass, hence the absolute value; c = 0 is turned away above as it would divide by
        // zero.
        return pr * GGXMDF::pdf(interface.m_wo, m, interface.m_alpha_x, interface.m_alpha_y) / (4.0f * std::abs(c));
    }

    float refraction_pdf(const Interface& interface, const Vector3f& wi, const Vector3f& m, const float c, const float pr)
    {
        const float cos_im = dot(wi, m);
        // This is the length, up to sign, of the unnormalized half vector eta * wi + wo along m.
        // It nears 0 when the two directions are almost opposite and the indices almost equal; the
        // factor below would then blow up, so the density is taken as 0. refraction_value uses the
        // same limit, which keeps value and density zero together.
        const float d = interface.m_eta * cos_im + c;

        if (std::abs(d) < 1.0e-6f)
            return 0.0f;

        // The last factors convert from microfacet normals to refracted directions. Straight on
        // into glass of eta 1.5, c is 1 and cos_im is -1, so d is -0.5 and the factor is 2.25 /
        // 0.25 = 9.
        return
            (1.0f - pr) * GGXMDF::pdf(interface.m_wo, m, interface.m_alpha_x, interface.m_alpha_y) *
            interface.m_eta * interface.m_eta * std::abs(cos_im) / (d * d);
    }

    // The values there, F being the Fresnel reflectance at c.

    void reflection_value(
        const GlassBSDFInputValues& values,
        const Interface&            interface,
        const Vector3f&             wi,
        const Vector3f&             m,
        const float                 F,
        DynamicSpectrum31f&         value)
    {
        const Vector3f& wo = interface.m_wo;
        const float ax = interface.m_alpha_x;
        const float ay = interface.m_alpha_y;
        // Zero when either direction lies in the surface plane. The conditional below then
        // multiplies the colour by 0 instead of dividing by zero.
        const float denom = std::abs(4.0f * wo.y * wi.y);

        value = values.m_reflection_color;
        value *= denom == 0.0f ? 0.0f : F * GGXMDF::D(m, ax, ay) * GGXMDF::G(wi, wo, m, ax, ay) / denom;
    }

    void refraction_value(
        const GlassBSDFInputValues& values,
        const Interface&            interface,
        const Vector3f&             wi,
        const Vector3f&             m,
        const float                 c,
        const float                 F,
        const bool                  adjoint,
        DynamicSpectrum31f&         value)
    {
        // The tint is written first and scaled last, so the output is complete on both ways out. F
        // weighs the value here, while the density carries the selection probability pr; the two
        // differ when the lobe colours differ, and the quotient of value and density makes up for
        // it.
        const Vector3f& wo = interface.m_wo;
        const float ax = interface.m_alpha_x;
        const float ay = interface.m_alpha_y;
        const float eta = interface.m_eta;
        const float cos_im = dot(wi, m);
        const float d = eta * cos_im + c;

        value = values.m_refraction_color;

        if (wi.y == 0.0f || wo.y == 0.0f || std::abs(d) < 1.0e-6f)
        {
            value.set(0.0f);
            return;
        }

        // This is the radiance form. Importance crosses the interface unscaled, which
        // here takes eta^2 (the form with the directions swapped).
        float k =
            (1.0f - F) * std::abs(c * cos_im / (wi.y * wo.y)) *
            GGXMDF::D(m, ax, ay) * GGXMDF::G(wi, wo, m, ax, ay) / (d * d);

        // Straight on with eta 1.5 and equal lobe weights, d squared cancels between value and
        // density, and the radiance form leaves 1 / 2.25 of the refraction colour. The factor 2.25
        // applied here brings importance back to the whole colour. The density does not depend on
        // adjoint.
        if (adjoint)
            k *= eta * eta;

        value *= k;
    }

    // The density of the local incoming direction, and its value when asked for: the
    // microfacet normal is the half vector of the reflection or of the refraction.
    float evaluate_lobes(
        const GlassBSDFInputValues& values,
        const Interface&            interface,
        const Vector3f&             wi,
        const bool                  adjoint,
        DynamicSpectrum31f*         value)
    {
        const Vector3f& wo = interface.m_wo;
        // A direction in the surface plane gives a product of 0 and is treated as reflection,
        // where reflection_value finds a zero denominator and returns black.
        const bool reflection = wi.y * wo.y >= 0.0f;

        // In a refraction the tangential parts of eta * wi and wo cancel by Snell's law, which
        // leaves a vector along the microfacet normal. With eta 1.5, wo = (0, 1, 0) and wi = (0,
        // -1, 0), the sum is (0, -0.5, 0); normalized and flipped below, it becomes (0, 1, 0).
        Vector3f h = reflection ? wo + wi : interface.m_eta * wi + wo;
        if (!microfacet_helper_impl::safe_normalize(h))
        {
            // Whenever a value is asked for, it is written on each way out of this function, zero
            // included, because evaluate copies it to the beauty component without looking at the
            // density.
            if (value != nullptr)
                value->set(0.0f);
            return 0.0f;
        }

        // Sampled microfacet normals lie in the upper hemisphere.
        if (h.y < 0.0f)
            h = -h;

        // Taken after the flip, so c carries the side of the outgoing direction: positive outside,
        // negative inside for the pairs sample can draw. The Fresnel call takes the inverse of
        // m_eta, the index on the outgoing side over the one on the incoming side, just as in
        // sample.
        const float c = dot(wo, h);
        float cos_t;
        const float F = fresnel_dielectric_reflectance(c, 1.0f / interface.m_eta, cos_t);
        const float pr = reflection_probability(values, F);

        if (reflection)
        {
            if (value != nullptr)
                reflection_value(values, interface, wi, h, F, *value);
            return reflection_pdf(interface, h, c, pr);
        }

        // No microfacet refracts between these two directions unless each lies on the
        // side of the microfacet that it lies on of the surface; sample never draws such
        // a pair, and no light crosses it.
        if (!(c * wo.y > 0.0f && dot(wi, h) * wi.y > 0.0f))
        {
            if (value != nullptr)
                value->set(0.0f);
            return 0.0f;
        }

        if (value != nullptr)
            refraction_value(values, interface, wi, h, c, F, adjoint, *value);
        return refraction_pdf(interface, wi, h, c, pr);
    }

    // The model behind the wrapper. Its per-point data lives in a GlassBSDFInputValues block
    // passed in as an untyped pointer; prepare_inputs must have completed that block before the
    // scattering and absorption methods read it, since they use its derived fields without
    // checking them. Those methods are const and keep nothing between calls.
    class GlassBSDFImpl
      : public BSDF
    {
      public:
        GlassBSDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Type(Reflective | Transmissive), ScatteringMode::Glossy | ScatteringMode::Specular, params)
          , m_volume_parameterization(TransmittanceParameterization)
        {
            // Declared without a default value, unlike the inputs below. The defaults given here
            // are repeated in get_input_metadata, so a change to one list belongs in the other as
            // well.
            get_inputs().declare("surface_transmittance", InputFormatReflectance);
            get_inputs().declare("surface_transmittance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("reflection_tint", InputFormatReflectance, "1.0");
            get_inputs().declare("refraction_tint", InputFormatReflectance, "1.0");
            get_inputs().declare("roughness", InputFormatScalar, "0.15");
            get_inputs().declare("anisotropy", InputFormatScalar, "0.0");
            get_inputs().declare("ior", InputFormatScalar, "1.5");
            get_inputs().declare("volume_transmittance", InputFormatReflectance, "1.0");
            get_inputs().declare("volume_transmittance_distance", InputFormatScalar, "0.0");
            get_inputs().declare("volume_absorption", InputFormatReflectance, "0.0");
            get_inputs().declare("volume_density", InputFormatScalar, "0.0");
            get_inputs().declare("volume_scale", InputFormatScalar, "1.0");
            get_inputs().declare("energy_compensation", InputFormatScalar, "0.0");
        }

        void release() override
        {
            // The object must come from new, as it does in GlassBSDFFactory::create.
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!BSDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const OnFrameBeginMessageContext context("bsdf", this);

            const std::string parameterization =
                get_parameters().get_optional<std::string>(
                    "volume_parameterization",
                    "transmittance",
                    std::vector<std::string>{ "transmittance", "absorption" },
                    context);

            m_volume_parameterization =
                parameterization == "absorption"
                    ? AbsorptionParameterization
                    : TransmittanceParameterization;

            // Only the input that compute_absorption will read under the chosen parameterization
            // is checked; the other one has no influence on the frame.
            if (m_volume_parameterization == TransmittanceParameterization)
                report_medium_transmittance_above_1(get_inputs(), "volume_transmittance", nullptr, context);
            else report_medium_absorption_below_0(get_inputs(), "volume_absorption", context);

            // Any amount but a uniform 0 asks for a compensation the model does not make.
            const Source* compensation = get_inputs().find("energy_compensation").source();
            if (compensation != nullptr)
            {
                // Starts at a non-zero amount so that a source that varies over the surface, which
                // is not evaluated here, is reported too. A uniform source overwrites it, and a
                // uniform 0 stays silent.
                float amount = 1.0f;
                if (compensation->is_uniform())
                    compensation->evaluate_uniform(amount);

                if (amount != 0.0f)
                    ParamArray::report_without_effect("energy_compensation", context);
            }

            return true;
        }

        std::size_t compute_input_data_size() const override
        {
            return sizeof(GlassBSDFInputValues);
        }

        void prepare_inputs(
            Arena&                      arena,
            const ShadingPoint&         shading_point,
            void*                       data) const override
        {
            GlassBSDFInputValues* values = static_cast<GlassBSDFInputValues*>(data);

            // Raises the roughness to the floor carried by the ray: an input of 0.1 under a floor
            // of 0.3 works as 0.3. Doing it here means that make_interface derives the alphas from
            // the raised figure and that sample passes the same figure on in m_min_roughness.
            values->m_roughness = std::max(values->m_roughness, shading_point.get_ray().m_min_roughness);
            values->m_ior = sanitize_ior(values->m_ior);
            // Every side other than the front counts as the back. make_interface relies on this
            // flag to turn the basis.
            values->m_backfacing = shading_point.get_side() != ObjectInstance::FrontSide;
            values->m_outside_ior = compute_outside_ior(shading_point);

            const float multiplier = values->m_surface_transmittance_multiplier;

            values->m_reflection_color = values->m_surface_transmittance;
            values->m_reflection_color *= values->m_reflection_tint;
            values->m_reflection_color *= multiplier;

            // The tint and the multiplier go in before the root, so the whole product is what two
            // crossings give. With a transmittance of 0.81 and the rest at 1, each crossing
            // carries 0.9 and two carry 0.81. The reflection colour stays at 0.81, with no root.
            values->m_refraction_color = values->m_surface_transmittance;
            values->m_refraction_color *= values->m_refraction_tint;
            values->m_refraction_color *= multiplier;

            // A negative colour has no root.
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                values->m_refraction_color[i] = std::sqrt(std::max(0.0f, values->m_refraction_color[i]));

            // Taken once the colours are final. The floor of 0 matters for the reflection colour,
            // which may still be negative; a negative weight would upset the selection
            // probability.
            values->m_reflection_weight = std::max(0.0f, max_value(values->m_reflection_color));
            values->m_refraction_weight = std::max(0.0f, max_value(values->m_refraction_color));
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            // The sample is written only after all the rejection tests have passed, so each early
            // return below leaves it as the caller set it up.
            const GlassBSDFInputValues& values = *static_cast<const GlassBSDFInputValues*>(data);

            Interface interface;
            if (!make_interface(values, sample.m_shading_basis, sample.m_outgoing.get_value(), interface))
            {
                if ((modes & ScatteringMode::Specular) != 0)
                    sample_straight_through(values, sample);
                return;
            }

            if ((modes & ScatteringMode::Glossy) == 0)
                return;

            const Vector3f& wo = interface.m_wo;

            // One sample of three dimensions: the first two pick the microfacet normal, the third
            // picks between reflection and refraction. Keeping the third apart leaves the choice
            // of lobe independent of the normal.
            sampling_context.split_in_place(3, 1);
            const Vector3f s = sampling_context.next2<float, 3>();

            const Vector3f m = GGXMDF::sample(wo, Vector2f(s[0], s[1]), interface.m_alpha_x, interface.m_alpha_y);
            // Rounding can push the dot product of two unit vectors slightly past 1, which would
            // be outside the range of a cosine.
            const float c = clamp(dot(wo, m), -1.0f, 1.0f);

            float cos_t;
            const float F = fresnel_dielectric_reflectance(c, 1.0f / interface.m_eta, cos_t);
            const float pr = reflection_probability(values, F);
            // At pr = 1, as under total internal reflection, the refraction branch is not taken,
            // so cos_t is used only where a refracted direction exists.
            const bool reflected = s[2] < pr;

            Vector3f wi;
            float probability;

            if (reflected)
            {
                // Mirrors wo about m; the formula gives the same direction for m and -m. A tilted
                // microfacet can send the result below the surface. Such a path is dropped rather
                // than followed to a second bounce, which is where the rough lobe loses energy.
                wi = improve_normalization(2.0f * dot(wo, m) * m - wo);
                if (wi.y * wo.y <= 0.0f)
                    return;

                probability = reflection_pdf(interface, m, c, pr);
            }
            else
            {
                const float r = 1.0f / interface.m_eta;
                // Snell's law in vector form, with the sign of cos_t chosen to put wi across the
                // microfacet from wo. Straight on from outside with eta 1.5, r is 0.667 and the
                // result is (0.667 - 1) m - 0.667 wo = -m. From inside, c is -1 and r is 1.5, and
                // (-1.5 + 1) m - 1.5 wo gives +m.
                wi = improve_normalization((c > 0.0f ? r * c - cos_t : r * c + cos_t) * m - r * wo);
                // A refracted direction that ends on the same side of the surface as wo has not
                // crossed it and is rejected.
                if (wi.y * wo.y > 0.0f)
                    return;

                probability = refraction_pdf(interface, wi, m, c, pr);
            }

            // Written as a negation so that a NaN density is rejected along with the tiny ones. It
            // also keeps the division by the density within bounds.
            if (!(probability > 1.0e-6f))
                return;

            if (reflected)
                reflection_value(values, interface, wi, m, F, sample.m_value.m_glossy);
            else refraction_value(values, interface, wi, m, c, F, adjoint, sample.m_value.m_glossy);

            sample.m_value.m_beauty = sample.m_value.m_glossy;
            sample.m_mode = ScatteringMode::Glossy;
            sample.m_probability = probability;
            // The way back goes through the turned basis of the Interface. Using the shading basis
            // of the sample instead would send the direction to the wrong side at a back-facing
            // point.
            sample.set_incoming(interface.m_basis.transform_to_parent(wi));
            sample.m_min_roughness = values.m_roughness;
            sample.m_smooth = is_smooth_lobe(interface.m_alpha_x, interface.m_alpha_y);

            if (reflected)
                sample.compute_reflected_differentials();
            else sample.compute_transmitted_differentials(1.0f / interface.m_eta);
        }

        float evaluate(
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes,
            DirectShadingComponents&    value) const override
        {
            // Only the glossy lobes can be evaluated for a given pair of directions. This return
            // comes before value is written.
            if ((modes & ScatteringMode::Glossy) == 0)
                return 0.0f;

            const GlassBSDFInputValues& values = *static_cast<const GlassBSDFInputValues*>(data);

            Interface interface;
            if (!make_interface(values, shading_basis, outgoing, interface))
            {
                // The straight-through light is a Dirac distribution, which a direction chosen
                // elsewhere hits with probability 0. Value and density are therefore 0 here, and
                // sample alone delivers that light.
                value.set(0.0f);
                return 0.0f;
            }

            const float pdf =
                evaluate_lobes(
                    values, interface, interface.m_basis.transform_to_local(incoming), adjoint, &value.m_glossy);

            value.m_beauty = value.m_glossy;

            return pdf;
        }

        float evaluate_pdf(
            const void*                 data,
            const bool                  adjoint,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes) const override
        {
            if ((modes & ScatteringMode::Glossy) == 0)
                return 0.0f;

            const GlassBSDFInputValues& values = *static_cast<const GlassBSDFInputValues*>(data);

            Interface interface;
            if (!make_interface(values, shading_basis, outgoing, interface))
                return 0.0f;

            // Runs the same code as evaluate without the value, so the two densities match.
            // adjoint is passed along but changes only values.
            return evaluate_lobes(values, interface, interface.m_basis.transform_to_local(incoming), adjoint, nullptr);
        }

        float sample_ior(
            SamplingContext&            sampling_context,
            const void*                 data) const override
        {
            return static_cast<const GlassBSDFInputValues*>(data)->m_ior;
        }

        // Despite its name, the output is the fraction of light that gets through: 1 means that
        // nothing is absorbed. Both branches follow an exponential decay with distance.
        void compute_absorption(
            const void*                 data,
            const float                 distance,
            DynamicSpectrum31f&         absorption) const override
        {
            const GlassBSDFInputValues* values = static_cast<const GlassBSDFInputValues*>(data);

            if (m_volume_parameterization == TransmittanceParameterization)
            {
                const float d = values->m_volume_transmittance_distance;

                // A distance below its minimum 0 is taken at 0, which absorbs nothing.
                if (!(d > 0.0f))
                {
                    absorption.set(1.0f);
                    return;
                }

                // The transmittance is reached at the distance d; none below 0.01, whose
                // logarithm would be infinite at 0.
                for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                {
                    const float t = std::max(0.01f, cap_medium_transmittance(values->m_volume_transmittance[i]));
                    // Equals t raised to distance / d. With t = 0.25 reached at d = 2, a distance
                    // of 1 leaves 0.5 and a distance of 4 leaves 0.0625. A black transmittance is
                    // taken as 0.01, so it still lets 1% through at d.
                    absorption[i] = std::exp(std::log(t) * distance / d);
                }
            }
            else
            {
                // Here d is density times distance, not a reference distance as in the other
                // branch. With a density of 2, a coefficient of 0.5 and a distance of 1, exp(-1)
                // leaves about 0.37; a density of 0 leaves 1.
                const float d = medium_density(values->m_volume_density, values->m_volume_scale) * distance;

                for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                    absorption[i] = std::exp(-medium_absorption_coefficient(values->m_volume_absorption[i]) * d);
            }
        }

        // A uniform roughness and anisotropy whose lobe is smooth, or a uniform index of
        // 1, which in air passes light straight through whatever the roughness.
        bool is_near_smooth_interface() const override
        {
            // The index is looked at first because a match there settles the answer without the
            // roughness. It passes through the same sanitize_ior as in prepare_inputs, so both
            // judge the same number.
            const Source* ior = get_inputs().source("ior");
            if (ior != nullptr && ior->is_uniform())
            {
                float value;
                ior->evaluate_uniform(value);
                if (sanitize_ior(value) == 1.0f)
                    return true;
            }

            const Source* roughness = get_inputs().source("roughness");
            const Source* anisotropy = get_inputs().source("anisotropy");
            // A source that varies could be rough at some points, so no answer of true can be
            // given for the whole surface.
            if (roughness == nullptr || !roughness->is_uniform() || anisotropy == nullptr || !anisotropy->is_uniform())
                return false;

            float r, a;
            roughness->evaluate_uniform(r);
            anisotropy->evaluate_uniform(a);

            float alpha_x, alpha_y;
            // The same conversion and the same smoothness test as in make_interface and sample,
            // applied to the plain inputs. The roughness floor of a ray is not known here.
            microfacet_alphas_from_roughness(r, a, alpha_x, alpha_y);

            return is_smooth_lobe(alpha_x, alpha_y);
        }

      private:
        enum VolumeParameterization
        {
            TransmittanceParameterization,
            AbsorptionParameterization
        };

        // Set in on_frame_begin from a string parameter rather than a declared input, so it holds
        // for the whole object and cannot vary from point to point.
        VolumeParameterization m_volume_parameterization;
    };

    typedef BSDFWrapper<GlassBSDFImpl, false> GlassBSDF;

    Dictionary colormap_metadata(const char* name, const char* label, const char* default_value)
    {
        return make_colormap_input_metadata(name, label, "optional", default_value, colors_and_textures_entity_types());
    }

    // The minimum is a hard limit in every case; only the kind of the maximum is left to the
    // caller.
    Dictionary bounded_colormap_metadata(
        const char*     name,
        const char*     label,
        const char*     default_value,
        const char*     min_value,
        const char*     max_value,
        const char*     max_type)
    {
        return
            make_bounded_input_metadata(name, label, "colormap", "optional", default_value, min_value, "hard", max_value, max_type)
                .insert("entity_types", colors_and_textures_entity_types());
    }

    // Shown only while the volume is described that way.
    Dictionary& visible_with(Dictionary& metadata, const char* parameterization)
    {
        // Changes the dictionary passed in and returns a reference to it. As a non-const reference
        // cannot bind to a temporary, callers below keep each volume entry in a named variable
        // first.
        return metadata.insert("visible_if", Dictionary().insert("volume_parameterization", parameterization));
    }
}

void GlassBSDFFactory::release()
{
    delete this;
}

const char* GlassBSDFFactory::get_model() const
{
    return Model;
}

Dictionary GlassBSDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Glass BSDF");
}

DictionaryArray GlassBSDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_color_with_multiplier_metadata(metadata, "surface_transmittance", "Surface Transmittance", "0.85");
    metadata.push_back(colormap_metadata("reflection_tint", "Reflection Tint", "1.0"));
    metadata.push_back(colormap_metadata("refraction_tint", "Refraction Tint", "1.0"));
    metadata.push_back(
        make_numeric_input_metadata("ior", "Index of Refraction", "required", "1.5", "1.0", "hard", "2.5", "hard"));
    metadata.push_back(bounded_colormap_metadata("roughness", "Roughness", "0.15", "0.0", "1.0", "hard"));
    metadata.push_back(bounded_colormap_metadata("anisotropy", "Anisotropy", "0.0", "-1.0", "1.0", "hard"));

    // The item values must stay equal to the strings on_frame_begin accepts and to those given to
    // visible_with. Rebuilding the form on a change lets the visibility conditions of the volume
    // inputs take effect.
    metadata.push_back(
        make_input_metadata(
            "volume_parameterization", "Volume Absorption Parameterization", "enumeration", "required", "transmittance")
            .insert("items",
                Dictionary()
                    .insert("Transmittance", "transmittance")
                    .insert("Absorption", "absorption"))
            .insert("on_change", "rebuild_form"));

    Dictionary volume_transmittance = colormap_metadata("volume_transmittance", "Volume Transmittance", "1.0");
    metadata.push_back(visible_with(volume_transmittance, "transmittance"));

    // The upper limit is soft, and compute_absorption does not cap the distance at 10. The default
    // of 0 switches this absorption off.
    Dictionary volume_transmittance_distance =
        bounded_colormap_metadata("volume_transmittance_distance", "Volume Transmittance Distance", "0.0", "0.0", "10.0", "soft");
    metadata.push_back(visible_with(volume_transmittance_distance, "transmittance"));

    Dictionary volume_absorption = colormap_metadata("volume_absorption", "Volume Absorption", "0.0");
    metadata.push_back(visible_with(volume_absorption, "absorption"));

    Dictionary volume_density =
        make_numeric_input_metadata("volume_density", "Volume Density", "optional", "0.0", "0.0", "hard", "10.0", "soft");
    metadata.push_back(visible_with(volume_density, "absorption"));

    Dictionary volume_scale =
        make_numeric_input_metadata("volume_scale", "Volume Scale", "optional", "1.0", "0.0", "hard", "10.0", "soft");
    metadata.push_back(visible_with(volume_scale, "absorption"));

    metadata.push_back(
        make_numeric_input_metadata(
            "energy_compensation", "Energy Compensation", "optional", "0.0", "0.0", "hard", "1.0", "hard"));

    return metadata;
}

auto_release_ptr<BSDF> GlassBSDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The caller receives ownership. The pointer wrapper ends the object's life through release,
    // which matches the new used here.
    return auto_release_ptr<BSDF>(new GlassBSDF(name, params));
}

}   // namespace renderer
