/*
 * Follows a random path through a homogeneous medium from one surface point to another and reports
 * its throughput as a BSSRDF sample. prepare_inputs turns reflectance and mean free path into
 * albedo and extinction. sample then enters through the chosen surface, lets do_walk scatter the
 * path until it meets a surface, and finishes in leave_through_diffuse; a path that meets a
 * surface before scattering skips the walk, and in the glass case it may leave through the glass.
 * The sample's value carries the throughput from stage to stage. on_frame_begin must run before
 * sampling, since it selects the surface.
 */
#include "renderer/modeling/bssrdf/randomwalkbssrdf.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdfinputmetadata.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/phasefunction.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Random-walk BSSRDF: light enters at the outgoing point through a diffuse or a
    // glass surface, performs a walk of exponential free flights and Henyey-Greenstein
    // scattering through a homogeneous medium whose single-scattering albedo is fitted
    // to the surface reflectance (van de Hulst's relation), and leaves where the walk
    // next meets a surface. Bands share one walk, chosen per event by the spectral MIS
    // of the throughput; Russian roulette starts at the fourth event and at most 255
    // events are taken. evaluate() is zero: the model has no closed form.
    //

    const char* Model = "randomwalk_bssrdf";

    const std::size_t MaxEventCount = 255;
    // Bounds the meetings with the glass surface before the first scattering event, which ends
    // paths caught in repeated internal reflection.
    const std::size_t MaxGlassInteractionCount = 32;

    Basis3f to_float(const Basis3d& basis)
    {
        return
            Basis3f(
                Vector3f(basis.get_normal()),
                Vector3f(basis.get_tangent_u()),
                Vector3f(basis.get_tangent_v()));
    }

    float draw1f(SamplingContext& sampling_context)
    {
        // Each call uses up one new dimension of the sample sequence, so adding, dropping or
        // reordering calls shifts the dimensions of the draws that follow.
        sampling_context.split_in_place(1, 1);
        return sampling_context.next2<float, 1>()[0];
    }

    double draw1d(SamplingContext& sampling_context)
    {
        sampling_context.split_in_place(1, 1);
        return sampling_context.next2<double, 1>()[0];
    }

    // Multiplies every band of value by w_b n / sum of w.
    void apply_mean_weight(DynamicSpectrum31f& value, const DynamicSpectrum31f& w)
    {
        // This is the balance heuristic for a band chosen uniformly, where the density of the
        // event is the mean of w. With two bands and w of 0.3 and 0.1 the scale is 5, which gives
        // factors of 1.5 and 0.5. Equal weights leave the value as it was.
        const std::size_t n = DynamicSpectrum31f::size();
        float sum = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            sum += w[i];
        const float scale = static_cast<float>(n) / sum;
        for (std::size_t i = 0; i < n; ++i)
            value[i] *= w[i] * scale;
    }

    // One instance serves many points: what belongs to a point or a path lives in the input block,
    // the samples and a local Walk, while the members are set at construction or when a frame
    // begins.
    class RandomwalkBSSRDF
      : public BSSRDF
    {
      public:
        RandomwalkBSSRDF(const char* name, const ParamArray& params)
          : BSSRDF(name, params)
          , m_use_glass(false)
        {
            // The values are read back through a cast to RandomwalkBSSRDFInputValues, so the
            // inputs have to be declared in the order of that struct's fields.
            InputArray& inputs = get_inputs();
            declare_bssrdf_inputs(inputs);
            inputs.declare("volume_anisotropy", InputFormatScalar, "0.0");
            inputs.declare("surface_roughness", InputFormatScalar, "0.01");

            const std::string brdf_name = std::string(name) + "_lambertian_brdf";
            m_brdf = create_bssrdf_entry_brdf(brdf_name.c_str());

            const std::string glass_name = std::string(name) + "_glass_bsdf_" + "ggx";
            // The glass surface is created even when the diffuse one ends up in use, as the choice
            // is read only when a frame begins.
            m_glass_bsdf =
                GlassBSDFFactory().create(
                    glass_name.c_str(),
                    ParamArray()
                        .insert("mdf", "ggx")
                        .insert("volume_parameterization", "transmittance"));
        }

        void release() override
        {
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
            if (!BSSRDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const OnFrameBeginMessageContext context("bssrdf", this);

            // The parameter may take the two listed names and falls back to diffuse when absent.
            // It has to be read before the return below, where m_use_glass decides whether the
            // glass BSDF is started.
            const std::string surface_bsdf_model =
                get_parameters().get_optional<std::string>(
                    "surface_bsdf_model",
                    "diffuse",
                    std::vector<std::string>{ "diffuse", "glass" },
                    context);

            m_use_glass = surface_bsdf_model == "glass";

            return m_use_glass ? m_glass_bsdf->on_frame_begin(project, parent, recorder, abort_switch) : true;
        }

        void on_frame_end(
            const Project&              project,
            const BaseGroup*            parent) override
        {
            // Mirrors on_frame_begin: the glass BSDF is ended only when it is in use, and before
            // the base class, the reverse of the starting order.
            if (m_use_glass)
                m_glass_bsdf->on_frame_end(project, parent);

            BSSRDF::on_frame_end(project, parent);
        }

        std::size_t compute_input_data_size() const override
        {
            // The block has to hold the fields that prepare_inputs derives, such as albedo and
            // extinction, as well as the evaluated inputs.
            return sizeof(RandomwalkBSSRDFInputValues);
        }

        void prepare_inputs(
            Arena&                      arena,
            const ShadingPoint&         shading_point,
            void*                       data) const override
        {
            RandomwalkBSSRDFInputValues* values = static_cast<RandomwalkBSSRDFInputValues*>(data);
            const float g = values->m_volume_anisotropy;

            // The products are stored back in the block, so calling this twice on one block would
            // apply the multipliers twice.
            values->m_reflectance *= values->m_reflectance_multiplier;
            values->m_mfp *= values->m_mfp_multiplier;

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                // The limits apply after scaling. They keep the reflectance inside the open
                // interval from 0 to 1 and the mean free path positive, so the extinction below is
                // finite and at most about 1e6.
                const float r = std::min(std::max(values->m_reflectance[i], 0.001f), 0.999f);
                const float mfp = std::max(values->m_mfp[i], 1.0e-6f);
                values->m_reflectance[i] = r;
                values->m_mfp[i] = mfp;

                // With r = 0.5 and g = 0, s is about 0.297, s2 about 0.088 and the albedo about
                // 0.912: each event may absorb only a little if half of the light is to return
                // after many of them. As s2 stays below 1, the divisor is positive for g from -1
                // to 1.
                const float s = 4.20863f * r + 4.09712f - std::sqrt((17.7126f * r + 41.6808f) * r + 9.59271f);
                const float s2 = s * s;
                values->m_albedo[i] = (1.0f - s2) / (1.0f - g * s2);
                values->m_extinction[i] = 1.0f / mfp;
            }

            values->m_entry.m_fresnel_weight = values->m_fresnel_weight;
            values->m_entry.m_eta = compute_eta(shading_point, values->m_ior);
        }

        bool sample(
            const ShadingContext&       shading_context,
            SamplingContext&            sampling_context,
            const void*                 data,
            const ShadingPoint&         outgoing_point,
            const Vector3f&             outgoing_dir,
            BSSRDFSample&               bssrdf_sample,
            BSDFSample&                 bsdf_sample) const override
        {
            const RandomwalkBSSRDFInputValues& values = *static_cast<const RandomwalkBSSRDFInputValues*>(data);

            if (values.m_weight == 0.0f)
                return false;

            // The stages below multiply their factors into the value already divided by their
            // densities, so the probability stays at one here. The OSL composite later scales it
            // by the probability of picking the closure.
            bssrdf_sample.m_value.set(1.0f);
            bssrdf_sample.m_probability = 1.0f;

            Walk walk;
            // The walk is filled in only when the result is Scatter. For Exit, the trace of the
            // entry function has already set the incoming point.
            const WalkStart start =
                m_use_glass
                    ? enter_through_glass(shading_context, sampling_context, values, outgoing_point, outgoing_dir, bssrdf_sample, bsdf_sample, walk)
                    : enter_through_diffuse(shading_context, sampling_context, values, outgoing_point, outgoing_dir, bssrdf_sample, walk);

            switch (start)
            {
              case WalkStart::Failed:
                return false;

              case WalkStart::LeftThroughGlass:
                // The glass path has set the exit BSDF, its data and the incoming point itself;
                // going on to leave_through_diffuse would replace them.
                return true;

              case WalkStart::Scatter:
                if (!do_walk(shading_context, sampling_context, values, outgoing_point, bssrdf_sample, walk))
                    return false;
                break;

              case WalkStart::Exit:
                break;
            }

            return leave_through_diffuse(sampling_context, values, bssrdf_sample, bsdf_sample);
        }

        void evaluate(
            const void*                 data,
            const ShadingPoint&         outgoing_point,
            const Vector3f&             outgoing_dir,
            const ShadingPoint&         incoming_point,
            const Vector3f&             incoming_dir,
            const int                   modes,
            DynamicSpectrum31f&         value) const override
        {
            // In the OSL composite a random-walk closure thus adds nothing to the evaluated sum
            // and contributes through sample alone.
            value.set(0.0f);
        }

      private:
        foundation::auto_release_ptr<BSDF>  m_brdf;
        foundation::auto_release_ptr<BSDF>  m_glass_bsdf;
        // Set in on_frame_begin and read by sample and on_frame_end, so it has to stay the same
        // throughout a frame.
        bool                                m_use_glass;

        // Where the walk goes on from the surface model.
        enum class WalkStart
        {
            Failed,             // no sample
            LeftThroughGlass,   // the sample is complete
            Scatter,            // first scattering event at the walk's position
            Exit                // leaves at the incoming point without scattering
        };

        // The state handed from the entry to do_walk: the place of the next scattering event and
        // the direction of travel that led there.
        struct Walk
        {
            Vector3d    m_position;
            Vector3f    m_direction;
        };

        static ShadingRay make_ray(
            const ShadingPoint&         outgoing_point,
            const Vector3d&             org,
            const Vector3d&             dir,
            const double                tmax,
            const VisibilityFlags::Type type)
        {
            // Keeping the time of the outgoing ray means that moving geometry is met at the same
            // instant along the whole path. The depth is one more than that of the outgoing ray,
            // however many segments the walk has.
            const ShadingRay& ray = outgoing_point.get_ray();
            return
                ShadingRay(
                    org,
                    dir,
                    0.0,
                    tmax,
                    ray.m_time,
                    type,
                    static_cast<ShadingRay::DepthType>(ray.m_depth + 1));
        }

        static WalkStart enter_through_diffuse(
            const ShadingContext&               shading_context,
            SamplingContext&                    sampling_context,
            const RandomwalkBSSRDFInputValues&  values,
            const ShadingPoint&                 outgoing_point,
            const Vector3f&                     outgoing_dir,
            BSSRDFSample&                       bssrdf_sample,
            Walk&                               walk)
        {
            const std::size_t n = DynamicSpectrum31f::size();
            const Basis3d& basis = outgoing_point.get_shading_basis();

            // Rounding can push the dot product of two unit vectors slightly above 1, hence the
            // limit.
            const float mu = std::min(1.0f, std::abs(dot(outgoing_dir, Vector3f(basis.get_normal()))));
            const float entry_factor = bssrdf_fresnel_transmission(mu, values.m_entry.m_eta, values.m_fresnel_weight);

            // A cosine-distributed direction below the surface.
            sampling_context.split_in_place(2, 1);
            const Vector2d s = sampling_context.next2<double, 2>();
            const double phi = TwoPi<double>() * s[0];
            // The square root gives the cosine distribution: a draw of 0.25 makes the sine 0.5 and
            // the cosine 0.866. That density cancels the cosine and the pi of a diffuse lobe, so
            // no factor for the direction enters the value.
            const double sin_theta = std::sqrt(s[1]);
            const Vector3d entry_dir =
                (std::cos(phi) * sin_theta) * basis.get_tangent_u()
                - std::sqrt(1.0 - s[1]) * basis.get_normal()
                + (std::sin(phi) * sin_theta) * basis.get_tangent_v();

            // Picks a band uniformly: with 31 bands a draw of 0.5 gives 15.5 and so band 15. The
            // minimum keeps the index valid should the product round up to n. The band only sets
            // the flight length, and apply_mean_weight accounts for the choice.
            const std::size_t channel =
                std::min(static_cast<std::size_t>(draw1f(sampling_context) * static_cast<float>(n)), n - 1);

            // The ray runs on to the next surface instead of stopping at the free-flight length,
            // so a direction that meets no surface at all is rejected even if the first event
            // would come early.
            ShadingPoint& incoming_point = bssrdf_sample.m_incoming_point;
            incoming_point.clear();
            shading_context.get_intersector().trace(
                make_ray(outgoing_point, outgoing_point.get_point(), entry_dir, std::numeric_limits<double>::max(), VisibilityFlags::SubsurfaceRay),
                incoming_point,
                &outgoing_point);
            if (!incoming_point.hit_surface())
                return WalkStart::Failed;

            const float t = static_cast<float>(incoming_point.get_distance());
            // Inverts the exponential distribution of free flights: a draw of 0.5 with an
            // extinction of 2 gives 0.693 / 2 = 0.347. Using 1 - u keeps the logarithm finite for
            // a draw of 0, which gives length 0.
            const float l = static_cast<float>(-std::log(1.0 - draw1d(sampling_context)) / values.m_extinction[channel]);

            DynamicSpectrum31f w;
            for (std::size_t i = 0; i < n; ++i)
            {
                const float sigma_t = values.m_extinction[i];
                // Reaching the surface has a probability, exp(-sigma_t t), whereas scattering at l
                // has a density, which brings in the factor sigma_t. Since t and l are common to
                // the bands, they all take the same branch and their weights can be compared.
                w[i] = t <= l ? std::exp(-sigma_t * t) : sigma_t * std::exp(-sigma_t * l);
            }
            apply_mean_weight(bssrdf_sample.m_value, w);
            bssrdf_sample.m_value *= entry_factor;

            if (t <= l)
            {
                // An unscattered path never receives the albedo factors of do_walk; the surface
                // reflectance is applied here instead.
                bssrdf_sample.m_value *= values.m_reflectance;
                return WalkStart::Exit;
            }

            walk.m_position = outgoing_point.get_point() + static_cast<double>(l) * entry_dir;
            walk.m_direction = Vector3f(entry_dir);
            return WalkStart::Scatter;
        }

        WalkStart enter_through_glass(
            const ShadingContext&               shading_context,
            SamplingContext&                    sampling_context,
            const RandomwalkBSSRDFInputValues&  values,
            const ShadingPoint&                 outgoing_point,
            const Vector3f&                     outgoing_dir,
            BSSRDFSample&                       bssrdf_sample,
            BSDFSample&                         bsdf_sample,
            Walk&                               walk) const
        {
            const std::size_t n = DynamicSpectrum31f::size();
            Arena& arena = shading_context.get_arena();

            // The block comes from the arena because it must outlive this function: a sample that
            // leaves through the glass keeps a pointer to it.
            GlassBSDFInputValues* glass_values =
                static_cast<GlassBSDFInputValues*>(arena.allocate(m_glass_bsdf->compute_input_data_size()));
            glass_values->m_surface_transmittance.set(1.0f);
            glass_values->m_surface_transmittance_multiplier = 1.0f;
            glass_values->m_refraction_tint.set(1.0f);
            glass_values->m_roughness = values.m_surface_roughness;
            glass_values->m_anisotropy = 0.0f;
            glass_values->m_ior = values.m_ior;
            glass_values->m_energy_compensation = 1.0f;

            const std::size_t channel =
                std::min(static_cast<std::size_t>(draw1f(sampling_context) * static_cast<float>(n)), n - 1);
            // Black for the first interaction, so that light reflected off the outside does not
            // count as subsurface light. It turns white after that interaction, which lets later
            // ones reflect internally.
            glass_values->m_reflection_tint.set(0.0f);

            // Two points used in turn: the current one and the next hit.
            ShadingPoint points[2];
            const ShadingPoint* p = &outgoing_point;
            // The current point is the parent of the next ray, so the hit must go to the other
            // slot: the first trace starts at the outgoing point and fills slot 0, the second
            // starts at slot 0 and fills slot 1, the third fills slot 0 again.
            std::size_t next_slot = 0;
            // The direction of travel, opposite to the outgoing direction, which is why the BSDF
            // sample below is given -d.
            Vector3f d = -outgoing_dir;

            for (std::size_t i = 0; ; ++i)
            {
                if (i == MaxGlassInteractionCount)
                    return WalkStart::Failed;

                // Prepared anew at each interaction, since the point and the reflection tint can
                // change in between.
                m_glass_bsdf->prepare_inputs(arena, *p, glass_values);

                const Vector3f ng(p->get_geometric_normal());
                bsdf_sample =
                    BSDFSample(
                        p,
                        ng,
                        to_float(p->get_shading_basis()),
                        Dual<Vector3f>(-d));

                m_glass_bsdf->sample(sampling_context, glass_values, false, true, ScatteringMode::All, bsdf_sample);
                if (bsdf_sample.m_mode == ScatteringMode::None)
                    return WalkStart::Failed;

                const Vector3f& incoming = bsdf_sample.m_incoming.get_value();
                // A negative product means that the two directions lie on opposite sides of the
                // surface, so the light was transmitted. At the first interaction that is light
                // entering, hence the test on i.
                if (i > 0 && dot(incoming, ng) * dot(bsdf_sample.m_outgoing.get_value(), ng) < 0.0f)
                {
                    // Light leaves through the glass surface.
                    if ((bssrdf_sample.m_modes & ScatteringMode::Glossy) == 0)
                        return WalkStart::Failed;

                    // The tint goes back to black and the inputs are prepared again, so that the
                    // data handed to the caller leaves out reflection. The value and probability
                    // of this last interaction stay in bsdf_sample and are not multiplied into the
                    // throughput.
                    glass_values->m_reflection_tint.set(0.0f);
                    m_glass_bsdf->prepare_inputs(arena, *p, glass_values);
                    bssrdf_sample.m_brdf = m_glass_bsdf.get();
                    bssrdf_sample.m_brdf_data = glass_values;
                    // p may point into the local array, so the point is copied into the sample and
                    // the BSDF sample is directed to the copy; keeping p would leave a dangling
                    // pointer after the return.
                    bssrdf_sample.m_incoming_point = *p;
                    bsdf_sample.m_shading_point = &bssrdf_sample.m_incoming_point;
                    return WalkStart::LeftThroughGlass;
                }

                bssrdf_sample.m_value *= bsdf_sample.m_value.m_glossy;
                bssrdf_sample.m_value /= bsdf_sample.m_probability;
                glass_values->m_reflection_tint.set(1.0f);

                const float l = static_cast<float>(-std::log(1.0 - draw1d(sampling_context)) / values.m_extinction[channel]);

                ShadingPoint& hit = points[next_slot];
                hit.clear();
                const Vector3d dir(incoming);
                shading_context.get_intersector().trace(
                    make_ray(outgoing_point, p->get_point(), dir, std::numeric_limits<double>::max(), VisibilityFlags::SubsurfaceRay),
                    hit,
                    p);
                if (!hit.hit_surface())
                    return WalkStart::Failed;

                const float t = static_cast<float>(hit.get_distance());

                DynamicSpectrum31f w;
                for (std::size_t j = 0; j < n; ++j)
                {
                    const float sigma_t = values.m_extinction[j];
                    w[j] = t <= l ? std::exp(-sigma_t * t) : sigma_t * std::exp(-sigma_t * l);
                }
                apply_mean_weight(bssrdf_sample.m_value, w);

                if (t > l)
                {
                    // The free flight ends before the surface, so the first event lies inside the
                    // medium and the hit found above is dropped.
                    walk.m_position = p->get_point() + static_cast<double>(l) * dir;
                    walk.m_direction = incoming;
                    return WalkStart::Scatter;
                }

                // The surface came first, so the hit becomes the current point. d takes its own
                // copy of the direction, because bsdf_sample is replaced at the next interaction.
                p = &hit;
                next_slot = 1 - next_slot;
                d = incoming;
            }
        }

        static bool do_walk(
            const ShadingContext&               shading_context,
            SamplingContext&                    sampling_context,
            const RandomwalkBSSRDFInputValues&  values,
            const ShadingPoint&                 outgoing_point,
            BSSRDFSample&                       bssrdf_sample,
            Walk&                               walk)
        {
            const std::size_t n = DynamicSpectrum31f::size();
            DynamicSpectrum31f& value = bssrdf_sample.m_value;

            // Sampled with the outgoing direction reversed, so that positive values of
            // the anisotropy scatter forward along the propagation direction.
            const HenyeyPhaseFunction phase_function(-values.m_volume_anisotropy);

            for (std::size_t step = 0; ; ++step)
            {
                // The step counts from 0, so steps 0 to 254 make up the 255 events and step 255
                // gives up without a sample.
                if (step + 1 > MaxEventCount)
                    return false;

                if (step >= 3)
                {
                    const float u = draw1f(sampling_context);
                    // A survivor is divided by its chance to survive: with a largest band of 0.5,
                    // half of the walks end and the others are doubled. The cap of 0.99 lets even
                    // a strong walk end. If the value is zero in all bands, q is 0 and the test
                    // returns before the division.
                    const float q = std::min(0.99f, max_value(value));
                    if (u >= q)
                        return false;
                    value /= q;
                }

                DynamicSpectrum31f cdf, pdf;
                // Bands are drawn according to the throughput so far, so a band that has faded
                // seldom sets the flight length. The pdf is kept for the weights at the end of the
                // step.
                if (!build_cdf_and_pdf(value, cdf, pdf))
                    return false;
                const std::size_t channel = sample_cdf(cdf, draw1f(sampling_context));

                if (values.m_albedo[channel] == 0.0f || value[channel] == 0.0f)
                    return false;

                // Two of the three numbers choose the direction and the third the flight length.
                sampling_context.split_in_place(3, 1);
                const Vector3f s = sampling_context.next2<float, 3>();
                draw1f(sampling_context);   // keeps the dimensions of later events in place

                Vector3f wi;
                phase_function.sample(walk.m_direction, Vector2f(s[0], s[1]), wi);
                // Turns the sampled direction back into a direction of travel. This reversal pairs
                // with the negated anisotropy above; changing just one of the two would swap
                // forward and backward scattering.
                const Vector3f new_direction = -wi;

                // Applied after the band was drawn, so the pdf still belongs to the throughput
                // before this event; the weights below must use that same pdf.
                value *= values.m_albedo;

                const float l = -std::log(1.0f - s[2]) / values.m_extinction[channel];

                ShadingPoint& incoming_point = bssrdf_sample.m_incoming_point;
                // The ray ends at the free-flight length, so a hit means that the surface comes
                // before the next event, and a miss that the event takes place at l. No parent
                // point is passed, as the segment starts inside the medium.
                incoming_point.clear();
                shading_context.get_intersector().trace(
                    make_ray(outgoing_point, walk.m_position, Vector3d(new_direction), static_cast<double>(l), VisibilityFlags::ShadowRay),
                    incoming_point);

                const bool hit = incoming_point.hit_surface();
                const float dist = hit ? static_cast<float>(incoming_point.get_distance()) : l;

                float weighted_sum = 0.0f;
                DynamicSpectrum31f w;
                for (std::size_t i = 0; i < n; ++i)
                {
                    const float sigma_t = values.m_extinction[i];
                    w[i] = hit ? std::exp(-sigma_t * dist) : sigma_t * std::exp(-sigma_t * dist);
                    weighted_sum += pdf[i] * w[i];
                }
                // Divides by the density of the event over all bands, not just the drawn one. With
                // a pdf of 0.75 and 0.25 and w of 0.2 and 0.6, the sum is 0.15 + 0.15 = 0.3 and
                // the factors are 0.667 and 2.
                for (std::size_t i = 0; i < n; ++i)
                    value[i] *= w[i] / weighted_sum;

                // The trace wrote straight into the sample, so its incoming point is already the
                // exit point that leave_through_diffuse needs.
                if (hit)
                    return true;

                walk.m_position += static_cast<double>(l) * Vector3d(new_direction);
                walk.m_direction = new_direction;
            }
        }

        bool leave_through_diffuse(
            SamplingContext&                    sampling_context,
            const RandomwalkBSSRDFInputValues&  values,
            BSSRDFSample&                       bssrdf_sample,
            BSDFSample&                         bsdf_sample) const
        {
            bssrdf_sample.m_brdf = m_brdf.get();
            // Points into the caller's input block, which therefore has to live as long as the
            // sample is used.
            bssrdf_sample.m_brdf_data = &values.m_entry;

            ShadingPoint& incoming_point = bssrdf_sample.m_incoming_point;
            // The path arrives from inside the medium, so the side is flipped before the normal
            // and the basis are read; the exit direction is then sampled with the flipped frame.
            incoming_point.flip_side();

            const Vector3f ng(incoming_point.get_geometric_normal());
            // The BSDF sample keeps the address of the incoming point inside bssrdf_sample, so
            // that object must stay in place while bsdf_sample is in use.
            bsdf_sample =
                BSDFSample(
                    &incoming_point,
                    ng,
                    to_float(incoming_point.get_shading_basis()),
                    Dual<Vector3f>(ng));

            // The entry BRDF's value holds the entry transmission.
            m_brdf->sample(sampling_context, bssrdf_sample.m_brdf_data, false, true, bssrdf_sample.m_modes, bsdf_sample);
            if (bsdf_sample.m_mode == ScatteringMode::None)
                return false;

            bssrdf_sample.m_value *= values.m_weight;
            return true;
        }
    };
}

void RandomwalkBSSRDFFactory::release()
{
    delete this;
}

const char* RandomwalkBSSRDFFactory::get_model() const
{
    return Model;
}

Dictionary RandomwalkBSSRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Random-Walk BSSRDF");
}

DictionaryArray RandomwalkBSSRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_bssrdf_input_metadata(metadata, "Diffuse Surface Reflectance");

    // These limits match what prepare_inputs needs, since its divisor stays positive for an
    // anisotropy from -1 to 1.
    metadata.push_back(
        make_numeric_input_metadata(
            "volume_anisotropy", "Volume Anisotropy", "optional", "0.0", "-1.0", "hard", "1.0", "hard"));

    // Read as a parameter in on_frame_begin and not declared as an input, so the item values have
    // to match the names accepted there.
    metadata.push_back(
        make_input_metadata("surface_bsdf_model", "Surface BSDF Model", "enumeration", "optional", "diffuse")
            .insert("items",
                Dictionary()
                    .insert("Glass BSDF", "glass")
                    .insert("Diffuse BTDF", "diffuse"))
            .insert("on_change", "rebuild_form"));

    // Shown only for the glass surface, because enter_through_glass is the one place that reads
    // the roughness.
    metadata.push_back(
        make_numeric_input_metadata(
            "surface_roughness", "Surface Roughness", "optional", "1.0", "0.0", "hard", "1.0", "hard")
            .insert("visible_if", Dictionary().insert("surface_bsdf_model", "glass")));

    return metadata;
}

auto_release_ptr<BSSRDF> RandomwalkBSSRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The object deletes itself in release, so it has to be created with new and owned by one
    // auto_release_ptr.
    return auto_release_ptr<BSSRDF>(new RandomwalkBSSRDF(name, params));
}

}   // namespace renderer
