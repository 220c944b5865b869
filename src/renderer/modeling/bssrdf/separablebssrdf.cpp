/*
 * Samples and evaluates subsurface scattering whose strength depends on distance, with a Fresnel
 * transmission at the exit point and another at the entry point. do_sample draws a radius from the
 * profile supplied by the virtual profile methods, shoots a probe through the surface around the
 * exit point, picks one of the hits as the entry point, then has the entry BRDF choose a direction
 * there. The entry factor sits in the BRDF's value on that path, whereas do_evaluate multiplies it
 * into the BSSRDF's own value. Both paths share evaluate_exit for the remaining factors, and
 * do_sample's probabilities must keep matching the way axis, radius and hit are drawn.
 */
#include "renderer/modeling/bssrdf/separablebssrdf.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // The first limit sizes the stack arrays of do_sample. The second counts traces, including
    // those whose hit is rejected, so a chord crossing many unrelated surfaces still ends.
    const std::size_t MaxCandidateCount = 16;
    const std::size_t MaxProbeTraceCount = 1000;

    Basis3f to_float(const Basis3d& basis)
    {
        return
            Basis3f(
                Vector3f(basis.get_normal()),
                Vector3f(basis.get_tangent_u()),
                Vector3f(basis.get_tangent_v()));
    }

    // The entry BRDF's factor at the cosine mu of a direction with the normal.
    float entry_transmission(const BSSRDFEntryBRDFInputValues& values, const float mu)
    {
        // The cap at 1 absorbs rounding, since the dot product of two unit vectors can come out
        // slightly above 1. The divisor depends on eta alone, so it scales all directions alike.
        return
            bssrdf_fresnel_transmission(std::min(mu, 1.0f), values.m_eta, values.m_fresnel_weight)
                / (1.0f - fresnel_first_moment_x2(values.m_eta));
    }

    // A white Lambertian BRDF, whose value it scales by the entry transmission.
    class BSSRDFEntryBRDF
      : public BSDF
    {
      public:
        // The name passed on gains a suffix at each level: a BSSRDF called "skin" owns
        // "skin_brdf", which owns "skin_brdf_lambertian".
        explicit BSSRDFEntryBRDF(const char* name)
          : BSDF(name, Reflective, ScatteringMode::Diffuse, ParamArray())
          , m_lambertian(LambertianBRDFFactory().create((std::string(name) + "_lambertian").c_str(), ParamArray()))
        {
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return "bssrdf_entry_brdf";
        }

        std::size_t compute_input_data_size() const override
        {
            return sizeof(BSSRDFEntryBRDFInputValues);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            // The Lambertian BRDF reads its own white inputs, not data, which has the layout of
            // BSSRDFEntryBRDFInputValues. Its sampling probability is left as it is: only the
            // value is scaled, so evaluate and evaluate_pdf can return the Lambertian density
            // unchanged.
            m_lambertian->sample(sampling_context, m_white.get(), adjoint, cosine_mult, modes, sample);
            // In this mode there is no sampled direction to take a cosine from, so the scaling
            // below must be skipped.
            if (sample.m_mode == ScatteringMode::None)
                return;

            scale_diffuse_value(
                entry_transmission(
                    *static_cast<const BSSRDFEntryBRDFInputValues*>(data),
                    std::abs(dot(sample.m_incoming.get_value(), sample.m_shading_basis.get_normal()))),
                sample.m_value);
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
            const float pdf =
                m_lambertian->evaluate(
                    m_white.get(), adjoint, cosine_mult, geometric_normal, shading_basis, outgoing, incoming, modes, value);
            if (pdf > 0.0f)
            {
                // The cosine is taken against the shading normal, as in sample, so that both give
                // the same value for the same direction.
                scale_diffuse_value(
                    entry_transmission(
                        *static_cast<const BSSRDFEntryBRDFInputValues*>(data),
                        std::abs(dot(incoming, shading_basis.get_normal()))),
                    value);
            }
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
            return m_lambertian->evaluate_pdf(
                m_white.get(), adjoint, geometric_normal, shading_basis, outgoing, incoming, modes);
        }

      private:
        auto_release_ptr<BSDF>          m_lambertian;
        WhiteLambertianBRDFInputValues  m_white;
    };
}

auto_release_ptr<BSDF> create_bssrdf_entry_brdf(const char* name)
{
    return auto_release_ptr<BSDF>(new BSSRDFEntryBRDF(name));
}

float bssrdf_fresnel_transmission(const float mu, const float eta, const float fresnel_weight)
{
    if (fresnel_weight == 0.0f)
        return 1.0f;

    // Snell's law gives the squared cosine on the far side. It can be negative only for eta above
    // 1: with eta = 1.5 and mu = 0.5 it is 1 - 2.25 * 0.75 = -0.6875, which is total internal
    // reflection, hence no transmission.
    const float cos_t2 = 1.0f - eta * eta * (1.0f - mu * mu);

    float t;
    if (cos_t2 < 0.0f)
        t = 0.0f;
    else
    {
        const float cos_t = std::sqrt(cos_t2);
        float f;
        // With both cosines at zero, as at mu = 0 with eta = 1, the ratios below would be 0 / 0.
        // Grazing incidence is treated as full reflection.
        if (mu == 0.0f && cos_t == 0.0f)
            f = 1.0f;
        else
        {
            const float rs = (mu - eta * cos_t) / (mu + eta * cos_t);
            const float rp = (cos_t - eta * mu) / (cos_t + eta * mu);
            f = 0.5f * (rs * rs + rp * rp);
        }
        t = 1.0f - f;
    }

    return (1.0f - fresnel_weight) + fresnel_weight * t;
}

SeparableBSSRDF::SeparableBSSRDF(const char* name, const ParamArray& params)
  : BSSRDF(name, params)
{
    const std::string brdf_name = std::string(name) + "_brdf";
    m_brdf = create_bssrdf_entry_brdf(brdf_name.c_str());
}

SeparableBSSRDF::~SeparableBSSRDF() = default;

bool SeparableBSSRDF::do_sample(
    const ShadingContext&       shading_context,
    SamplingContext&            sampling_context,
    const void*                 data,
    const InputValues&          values,
    const ShadingPoint&         outgoing_point,
    const Vector3f&             outgoing_dir,
    BSSRDFSample&               bssrdf_sample,
    BSDFSample&                 bsdf_sample) const
{
    // Returning here also keeps the channel distribution from being read when the weight is zero,
    // as it may then not exist.
    if (values.m_weight == 0.0f || (bssrdf_sample.m_modes & ScatteringMode::Diffuse) == 0)
        return false;

    // Channel.
    sampling_context.split_in_place(1, 1);
    const float s_c = sampling_context.next2<float, 1>()[0];
    const std::size_t channel = sample_cdf(values.m_channel_cdf, s_c);

    // Radius, angle and probe axis.
    sampling_context.split_in_place(3, 1);
    const Vector3f s = sampling_context.next2<float, 3>();

    const float radius = sample_profile(data, channel, s[0]);
    // The negated comparison also rejects a radius that is not a number.
    if (radius == 0.0f || !(radius <= values.m_max_radius))
        return false;

    const float phi = 6.2831855f * s[1];
    // The density is not given the channel, so it must stand for the radius whichever channel
    // produced it. The same function gives the densities of the other axes further down, which
    // makes them comparable.
    const float pdf_radius = evaluate_profile_pdf(data, radius);

    const Basis3d& basis = outgoing_point.get_shading_basis();
    const Vector3d& n = basis.get_normal();
    const Vector3d& u = basis.get_tangent_u();
    const Vector3d& v = basis.get_tangent_v();

    // The probe runs along the normal half of the time and along each tangent a quarter of the
    // time, so that surfaces steep to the normal are found too. The vectors a and b span the disk
    // across the probe; p_a and p_b are the odds with which those two would have been picked as
    // the axis, and must follow any reordering of the vectors.
    Vector3d axis, a, b;
    float p_axis, p_a, p_b;
    if (s[2] < 0.5f)
    {
        axis = n; a = u; b = v;
        p_axis = 0.5f; p_a = 0.25f; p_b = 0.25f;
    }
    else if (s[2] < 0.75f)
    {
        axis = u; a = v; b = n;
        p_axis = 0.25f; p_a = 0.25f; p_b = 0.5f;
    }
    else
    {
        axis = v; a = n; b = u;
        p_axis = 0.25f; p_a = 0.5f; p_b = 0.25f;
    }

    // The chord of the sphere of radius max_radius through the disk point.
    const Vector3d& po = outgoing_point.get_point();
    const Vector3d d =
        po
        + static_cast<double>(radius * std::cos(phi)) * a
        + static_cast<double>(radius * std::sin(phi)) * b;
    // Half the length of the chord: with a maximum radius of 5 and a radius of 3, h is 4 and the
    // probe is 8 long. The max keeps rounding from putting a negative number under the root.
    const float h = std::sqrt(std::max(square(values.m_max_radius) - square(radius), 0.0f));
    const Vector3d chord_end = d - static_cast<double>(h) * axis;

    const ShadingRay& outgoing_ray = outgoing_point.get_ray();
    ShadingRay probe_ray(
        d + static_cast<double>(h) * axis,
        -axis,
        0.0,
        2.0 * static_cast<double>(h),
        outgoing_ray.m_time,
        VisibilityFlags::ProbeRay,
        static_cast<ShadingRay::DepthType>(outgoing_ray.m_depth + 1));

    const Material* material = outgoing_point.get_material();
    const ObjectInstance& object_instance = outgoing_point.get_object_instance();
    const Intersector& intersector = shading_context.get_intersector();

    ShadingPoint candidates[MaxCandidateCount];
    std::size_t candidate_count = 0;

    for (std::size_t trace_count = 1; ; ++trace_count)
    {
        // A rejected hit leaves candidate_count as it was, so its slot is cleared and used again.
        // The index stays in range because the loop ends as soon as the array is full.
        ShadingPoint& candidate = candidates[candidate_count];
        candidate.clear();
        intersector.trace(probe_ray, candidate);
        if (!candidate.hit_surface())
            break;

        // The next trace starts at this hit, whether it is accepted or not. The small tmin keeps
        // it from finding the same surface again, and tmax must shrink to what is left of the
        // chord: after a hit 3 units into a chord of 8, it is 5.
        probe_ray.m_org = candidate.get_point();
        probe_ray.m_tmin = 1.0e-6;
        probe_ray.m_tmax = norm(chord_end - probe_ray.m_org);

        // The material may be on either side, since the probe meets surfaces from inside as well
        // as from outside. Hits nearly parallel to the probe are dropped because their density,
        // which is proportional to this cosine and later divided by, would be close to zero.
        const bool accepted =
            (candidate.get_material() == material || candidate.get_opposite_material() == material) &&
            candidate.get_object_instance().is_in_same_sss_set(object_instance) &&
            std::abs(dot(candidate.get_geometric_normal(), axis)) > 1.0e-6;

        if (accepted)
        {
            // Hits met from behind are turned round before the entry BRDF is set up on them.
            if (candidate.get_side() == ObjectInstance::BackSide)
                candidate.flip_side();
            ++candidate_count;
        }

        if (trace_count >= MaxProbeTraceCount || candidate_count == MaxCandidateCount)
            break;
    }

    if (candidate_count == 0)
        return false;

    // Each hit's density along the chosen axis, and its weight against the two other
    // axes by the power heuristic; d is the hit's offset from p_o, whose distance seen
    // along another axis Y is |d - (d . Y) Y|. A probe crosses a surface as the surface
    // lies: the densities take its geometric normal, not the interpolated shading
    // normal, with which a smooth mesh would weigh its hits wrongly.
    float pdf_x[MaxCandidateCount];
    // With densities of 0.2 along the chosen axis, 0.1 along a and 0 along b, the weight is 1 / (1
    // + 0.25) = 0.8.
    float axis_weight[MaxCandidateCount];
    for (std::size_t i = 0; i < candidate_count; ++i)
    {
        const Vector3d& ni = candidates[i].get_geometric_normal();
        const Vector3d dp = candidates[i].get_point() - po;

        // The hit lies on the probe line, so its distance across the axis is the sampled radius
        // and pdf_radius can be reused.
        pdf_x[i] = pdf_radius * p_axis * static_cast<float>(std::abs(dot(ni, axis)));
        // For an offset of 3 along the axis, 4 along a and 0 along b, the sampled radius was 4,
        // while r_a is 3 and r_b is 5.
        const float r_a = static_cast<float>(norm(dp - dot(dp, a) * a));
        const float r_b = static_cast<float>(norm(dp - dot(dp, b) * b));
        const float pdf_a = evaluate_profile_pdf(data, r_a) * p_a * static_cast<float>(std::abs(dot(ni, a)));
        const float pdf_b = evaluate_profile_pdf(data, r_b) * p_b * static_cast<float>(std::abs(dot(ni, b)));
        axis_weight[i] = pdf_x[i] > 0.0f ? 1.0f / (1.0f + square(pdf_a / pdf_x[i]) + square(pdf_b / pdf_x[i])) : 0.0f;
    }

    // Several hits: one is chosen in proportion to what it is expected to bring, the
    // profile's density at its distance times its axis weight over its density along
    // the axis. Hits that the profile barely reaches, such as the far side of a small
    // object inside the probe's sphere, are then seldom chosen, instead of half the time.
    std::size_t chosen = 0;
    // A single hit is taken with certainty and uses up no random number.
    float choice_probability = 1.0f;
    if (candidate_count > 1)
    {
        float importance[MaxCandidateCount];
        float total_importance = 0.0f;
        for (std::size_t i = 0; i < candidate_count; ++i)
        {
            const float distance = static_cast<float>(norm(candidates[i].get_point() - po));
            // A positive axis weight implies a positive pdf_x, so this test also guards the
            // division.
            importance[i] = axis_weight[i] > 0.0f ? evaluate_profile_pdf(data, distance) * axis_weight[i] / pdf_x[i] : 0.0f;
            total_importance += importance[i];
        }

        sampling_context.split_in_place(1, 1);
        const float s_h = sampling_context.next2<float, 1>()[0];

        if (!(total_importance > 0.0f))
            return false;

        // Walks the running sum of the importances. With importances 1 and 3 and s_h = 0.5, the
        // threshold starts at 2, passes the first hit and leaves 1, so the second hit is chosen,
        // with probability 0.75.
        float threshold = s_h * total_importance;
        chosen = candidate_count - 1;
        for (std::size_t i = 0; i < candidate_count - 1; ++i)
        {
            if (threshold < importance[i])
            {
                chosen = i;
                break;
            }
            threshold -= importance[i];
        }

        // The last hit of positive importance takes what rounding leaves.
        while (chosen > 0 && importance[chosen] == 0.0f)
            --chosen;

        choice_probability = importance[chosen] / total_importance;
    }

    // The candidates are local to this call, so the entry point is copied into the sample, and the
    // BSDF sample below is given the address of that copy.
    bssrdf_sample.m_incoming_point = candidates[chosen];
    const ShadingPoint& incoming_point = bssrdf_sample.m_incoming_point;

    // The density along the axis divided by the axis weight, times the choice.
    bssrdf_sample.m_probability = pdf_x[chosen] / axis_weight[chosen] * choice_probability;

    // A hit that the chosen axis could not have found has no density.
    if (!(bssrdf_sample.m_probability > 0.0f))
        return false;

    bssrdf_sample.m_brdf = m_brdf.get();
    // This points into the caller's evaluated inputs, which therefore have to outlive the sample.
    // The BRDF itself stays owned by this object.
    bssrdf_sample.m_brdf_data = &values.m_entry;

    bsdf_sample =
        BSDFSample(
            &incoming_point,
            Vector3f(incoming_point.get_geometric_normal()),
            to_float(incoming_point.get_shading_basis()),
            Dual<Vector3f>(outgoing_dir));

    // With every mode allowed the entry BRDF always writes a direction. Its value holds
    // the entry transmission, which the BSSRDF's value leaves out.
    m_brdf->sample(sampling_context, bssrdf_sample.m_brdf_data, false, true, ScatteringMode::All, bsdf_sample);

    // This needs the direction just written by the entry BRDF, so it must follow the sampling.
    // Calling do_evaluate instead would count the entry transmission twice.
    evaluate_exit(
        data,
        values,
        outgoing_point,
        outgoing_dir,
        incoming_point,
        bsdf_sample.m_incoming.get_value(),
        bssrdf_sample.m_modes,
        bssrdf_sample.m_value);

    return true;
}

// The weight, the profile and the exit transmission, without the entry transmission. A missing
// diffuse mode, a zero weight or a distance beyond the maximum radius gives zero without
// evaluating the profile.
void SeparableBSSRDF::evaluate_exit(
    const void*                 data,
    const InputValues&          values,
    const ShadingPoint&         outgoing_point,
    const Vector3f&             outgoing_dir,
    const ShadingPoint&         incoming_point,
    const Vector3f&             incoming_dir,
    const int                   modes,
    DynamicSpectrum31f&         value) const
{
    // A zero weight also stands for a point without a channel distribution, whose
    // profile may not be a number.
    if ((modes & ScatteringMode::Diffuse) == 0 || values.m_weight == 0.0f)
    {
        value.set(0.0f);
        return;
    }

    // The points are subtracted in double precision before the cast, which keeps short distances
    // accurate far from the origin. Comparing squares saves a root.
    const float square_dist =
        static_cast<float>(square_norm(outgoing_point.get_point() - incoming_point.get_point()));
    if (square_dist > square(values.m_max_radius))
    {
        value.set(0.0f);
        return;
    }

    evaluate_profile(data, outgoing_point, outgoing_dir, incoming_point, incoming_dir, value);

    const float cos_o = std::min(std::abs(dot(Vector3f(outgoing_point.get_shading_normal()), outgoing_dir)), 1.0f);
    value *= values.m_weight * bssrdf_fresnel_transmission(cos_o, values.m_entry.m_eta, values.m_entry.m_fresnel_weight);
}

void SeparableBSSRDF::do_evaluate(
    const void*                 data,
    const InputValues&          values,
    const ShadingPoint&         outgoing_point,
    const Vector3f&             outgoing_dir,
    const ShadingPoint&         incoming_point,
    const Vector3f&             incoming_dir,
    const int                   modes,
    DynamicSpectrum31f&         value) const
{
    evaluate_exit(data, values, outgoing_point, outgoing_dir, incoming_point, incoming_dir, modes, value);
    // No entry BRDF is evaluated here, so its transmission is applied directly, with the cosine at
    // the entry point's shading normal.
    value *= entry_transmission(values.m_entry, std::abs(dot(Vector3f(incoming_point.get_shading_normal()), incoming_dir)));
}

}   // namespace renderer
