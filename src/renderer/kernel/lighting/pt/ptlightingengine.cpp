/*
 * Traces one light path per compute_lighting call, starting at the given shading point, and adds
 * the light it finds to the sample's radiance. The factory turns the parameter block into
 * Parameters, of which each engine keeps a copy. For each path the engine picks two visitors, one
 * for surfaces and one for volume segments, and a PathTracer takes both through the walk. With
 * next event estimation they also sample lights and the environment, and emission the path runs
 * into is weighted against those samples. Visitor flags last one path; the scratch record and
 * counters live with the engine.
 */
#include "renderer/kernel/lighting/pt/ptlightingengine.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/directlightingintegrator.h"
#include "renderer/kernel/lighting/imagebasedlighting.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/kernel/lighting/lightpathstream.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/pathtracer.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/volumelightingintegrator.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramsmetadata.h"

#include "foundation/math/mis.h"
#include "foundation/math/population.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // The largest std::size_t, so a count compared with it never exceeds it. Adding one would wrap
    // it to 0, which is why plus_one() treats it apart.
    const std::size_t Unlimited = ~std::size_t(0);

    // A fractional count, split once: its integer part, and the fraction with whose
    // probability one more is taken.
    struct StochasticCount
    {
        // Must stay declared before m_fraction, whose initializer reads it: members are
        // initialized in order of declaration.
        std::size_t m_integer;
        float       m_fraction;

        // Splits 2.25 into 2 and 0.25. The count must not be negative, since converting such a
        // float to an unsigned integer is undefined; read_non_negative() sees to that for both
        // counts built here.
        explicit StochasticCount(const float count)
          : m_integer(static_cast<std::size_t>(count))
          , m_fraction(count - static_cast<float>(m_integer))
        {
        }
    };

    //
    // The engine's settings, read once from the parameter block.
    //

    struct Parameters
    {
        // Governs what lights add at the first vertex and the emitters met at path lengths 1 and
        // 2. Light sampling at later surface vertices goes on without it.
        bool        m_enable_dl;
        // When off, neither surface vertices nor volume segments sample the environment, and a
        // path that escapes after a diffuse bounce gets nothing from it. Escapes after other kinds
        // of bounce still see it.
        bool        m_enable_ibl;
        bool        m_enable_caustics;
        std::size_t m_max_bounces;
        std::size_t m_max_diffuse_bounces;
        std::size_t m_max_glossy_bounces;
        std::size_t m_max_specular_bounces;
        std::size_t m_max_volume_bounces;
        // Unlimited when the parameter is 0, so that the path never gets long enough for roulette
        // to start.
        std::size_t m_rr_min_path_length;
        bool        m_next_event_estimation;
        float       m_dl_light_samples;
        float       m_dl_low_light_threshold;
        float       m_ibl_env_samples;
        bool        m_clamp_roughness;
        // Kept apart from the value because 0 is a valid limit, which clamps to black, and so
        // can't stand for "no limit".
        bool        m_has_max_ray_intensity;
        float       m_max_ray_intensity;
        std::size_t m_volume_distance_samples;
        // The inverse of the parameter optimize_for_lights_outside_volumes.
        bool        m_enable_equiangular_sampling;
        bool        m_record_light_paths;

        // Whether BSDF vertices sample lights, and BSDF vertices and volume segments the
        // environment: only then are the emitters and the environment that BSDF sampling
        // reaches weighted against light sampling.
        bool        m_samples_lights;
        // Unlike m_samples_lights, this also needs its enable switch: with IBL off no environment
        // samples are taken anywhere, so an escaping path must keep its full weight.
        bool        m_samples_environment;

        // Nonzero only for counts strictly between 0 and 1, where a sample is taken at some
        // vertices and must stand for the others too. With 0.25, about one vertex in four samples
        // and its result is multiplied by 4. 0 means that no scaling is needed.
        float       m_rcp_dl_light_sample_count;
        float       m_rcp_ibl_env_sample_count;
        // The split form of the two sample counts, worked out once here because stochastic_cast()
        // reads them at each vertex.
        StochasticCount m_dl_light_sample_count;
        StochasticCount m_ibl_env_sample_count;

        // The members from m_samples_lights on are computed from members rather than from the
        // parameter block, so they must remain declared after m_dl_light_samples,
        // m_ibl_env_samples and m_enable_ibl.
        explicit Parameters(const ParamArray& params)
          : m_enable_dl(params.get_optional<bool>("enable_dl", true))
          , m_enable_ibl(params.get_optional<bool>("enable_ibl", true))
          , m_enable_caustics(params.get_optional<bool>("enable_caustics", false))
          , m_max_bounces(read_bounce_limit(params, "max_bounces", 8))
          , m_max_diffuse_bounces(read_bounce_limit(params, "max_diffuse_bounces", 3))
          , m_max_glossy_bounces(read_bounce_limit(params, "max_glossy_bounces", 8))
          , m_max_specular_bounces(read_bounce_limit(params, "max_specular_bounces", 8))
          , m_max_volume_bounces(read_bounce_limit(params, "max_volume_bounces", 8))
          , m_rr_min_path_length(read_rr_min_path_length(params))
          , m_next_event_estimation(params.get_optional<bool>("next_event_estimation", true))
          , m_dl_light_samples(read_non_negative(params, "dl_light_samples", 1.0f))
          , m_dl_low_light_threshold(read_non_negative(params, "dl_low_light_threshold", 0.0f))
          , m_ibl_env_samples(read_non_negative(params, "ibl_env_samples", 1.0f))
          , m_clamp_roughness(params.get_optional<bool>("clamp_roughness", false))
          , m_has_max_ray_intensity(false)
          , m_max_ray_intensity(0.0f)
          , m_volume_distance_samples(read_volume_distance_samples(params))
          , m_enable_equiangular_sampling(!params.get_optional<bool>("optimize_for_lights_outside_volumes", false))
          , m_record_light_paths(params.get_optional<bool>("record_light_paths", false))
          , m_samples_lights(m_dl_light_samples > 0.0f)
          , m_samples_environment(m_enable_ibl && m_ibl_env_samples > 0.0f)
          , m_dl_light_sample_count(m_dl_light_samples)
          , m_ibl_env_sample_count(m_ibl_env_samples)
        {
            // An invalid limit leaves the clamp off, as an absent one does.
            const float limit =
                params.get_optional_limit("max_ray_intensity", -1.0f, [](const float value) { return value >= 0.0f; });
            // The default of -1 fails this test and so means "no clamp", while an explicit 0
            // passes it.
            m_has_max_ray_intensity = limit >= 0.0f;
            m_max_ray_intensity = m_has_max_ray_intensity ? limit : 0.0f;

            // Both bounds are strict: 0 would divide by zero, and from 1 up at least one sample is
            // taken each time. For 0.5 this gives 2, for 3 it gives 0.
            m_rcp_dl_light_sample_count =
                m_dl_light_samples > 0.0f && m_dl_light_samples < 1.0f ? 1.0f / m_dl_light_samples : 0.0f;
            m_rcp_ibl_env_sample_count =
                m_ibl_env_samples > 0.0f && m_ibl_env_samples < 1.0f ? 1.0f / m_ibl_env_samples : 0.0f;
        }

        // -1 is unlimited; a value below it is replaced by the default.
        static std::size_t read_bounce_limit(const ParamArray& params, const char* name, const int default_value)
        {
            int value = params.get_optional<int>(name, default_value);
            // 0 is accepted and stays a limit of no bounces; just values from -2 down are reported
            // and replaced.
            if (value < -1)
            {
                ParamArray::report_invalid_value(
                    params.strings().get(name), name, to_string(default_value), MessageContext());
                value = default_value;
            }
            // Maps -1 to the marker that limit() and plus_one() test for, so the rest of the code
            // has no signed values to deal with.
            return value == -1 ? Unlimited : static_cast<std::size_t>(value);
        }

        // 0 turns Russian roulette off; a negative value is replaced by the default.
        static std::size_t read_rr_min_path_length(const ParamArray& params)
        {
            std::int64_t value = params.get_optional<std::int64_t>("rr_min_path_length", 6);
            if (value < 0)
            {
                ParamArray::report_invalid_value(
                    params.strings().get("rr_min_path_length"), "rr_min_path_length", "6", MessageContext());
                value = 6;
            }
            // Read as 64-bit above so that large lengths survive. 6 stays 6, while 0 becomes the
            // largest length.
            return value == 0 ? Unlimited : static_cast<std::size_t>(value);
        }

        static float read_non_negative(const ParamArray& params, const char* name, const float default_value)
        {
            const float value = params.get_optional<float>(name, default_value);
            // Written as a negated comparison so that NaN, for which every ordered comparison is
            // false, is rejected together with negative values.
            if (!(value >= 0.0f))
            {
                ParamArray::report_invalid_value(
                    params.strings().get(name), name, to_string(default_value), MessageContext());
                return default_value;
            }
            return value;
        }

        static std::size_t read_volume_distance_samples(const ParamArray& params)
        {
            const std::int64_t value = params.get_optional<std::int64_t>("volume_distance_samples", 2);
            // At least one distance sample is required, unlike the light and environment counts,
            // where 0 is a valid way of taking none.
            if (value < 1)
            {
                ParamArray::report_invalid_value(
                    params.strings().get("volume_distance_samples"), "volume_distance_samples", "2", MessageContext());
                return 2;
            }
            return static_cast<std::size_t>(value);
        }
    };

    // One with the probability of the count's fractional part, else zero.
    std::size_t draw_fraction(SamplingContext& sampling_context, const StochasticCount& count)
    {
        // The draw gets a dimension of its own, split off from the path's sampling context, so it
        // isn't tied to the numbers drawn before it.
        sampling_context.split_in_place(1, 1);
        // With a fraction of 0.25, a drawn 0.1 gives 1 and a drawn 0.6 gives 0. The comparison is
        // strict, so a drawn number equal to the fraction gives 0.
        return count.m_fraction > sampling_context.next2<float, 1>()[0] ? 1 : 0;
    }

    // The integer part of a fractional count, plus one with the probability of its
    // fractional part. Inlined: at every vertex, and mostly for whole counts.
    __attribute__((always_inline)) inline std::size_t stochastic_cast(SamplingContext& sampling_context, const StochasticCount& count)
    {
        // For 2.25 this returns 3 a quarter of the time and 2 otherwise, 2.25 on average. Whole
        // counts skip the draw and leave the sampling context untouched, so changing when this
        // branch is taken changes the random sequence of everything that follows.
        return count.m_fraction > 0.0f ? count.m_integer + draw_fraction(sampling_context, count) : count.m_integer;
    }

    // Scales the spectrum down to the limit when its band mean exceeds it.
    void clamp_spectrum(DynamicSpectrum31f& value, const float max_intensity)
    {
        // The mean over the bands decides, and all bands are scaled alike, which keeps the colour.
        // With a limit of 1, a mean of 4 scales each band by 0.25, and a single band may still lie
        // above 1 afterwards.
        const float a = average_value(value);
        // Strict, so that a black spectrum under a limit of 0 never reaches the division by its
        // mean.
        if (a > max_intensity)
            value *= max_intensity / a;
    }

    // Without caustics, no glossy or specular scattering after a diffuse or volume bounce.
    void apply_caustics_rule(const Parameters& params, PathVertex& vertex)
    {
        // Clears bits in the vertex itself, so whatever reads its modes afterwards is bound by the
        // rule too. A vertex that allowed nothing but glossy and specular ends up with
        // ScatteringMode::None, which callers must be ready for.
        if (!params.m_enable_caustics &&
            (vertex.m_prev_mode & (ScatteringMode::Diffuse | ScatteringMode::Volume)) != 0)
            vertex.m_scattering_modes &= ~(ScatteringMode::Glossy | ScatteringMode::Specular);
    }

    //
    // What the path visitors share: the sample's accumulators and the rules that
    // depend on the previous bounce.
    //

    class PathVisitorBase
    {
      public:
        // Built anew for each path, so both flags start false. The visitor owns nothing: what it
        // refers to must outlive the walk.
        PathVisitorBase(
            const Parameters&           params,
            const BackwardLightSampler& light_sampler,
            SamplingContext&            sampling_context,
            const ShadingContext&       shading_context,
            const EnvironmentEDF*       env_edf,
            ShadingComponents&          path_radiance,
            AOVComponents&              aov_components,
            LightPathStream*            light_path_stream,
            DirectShadingComponents&    vertex_radiance)
          : m_params(params)
          , m_light_sampler(light_sampler)
          , m_sampling_context(sampling_context)
          , m_shading_context(shading_context)
          , m_env_edf(env_edf)
          , m_path_radiance(path_radiance)
          , m_aov_components(aov_components)
          , m_light_path_stream(light_path_stream)
          , m_vertex_radiance(vertex_radiance)
          , m_omit_emitted_light(false)
          , m_is_indirect_lighting(false)
        {
        }

        // Tells whether a path that last scattered in prev_mode may now scatter in mode. It isn't
        // const because admitting a bounce may also change how later emission is treated.
        bool admits_scattering(const ScatteringMode::Mode prev_mode, const ScatteringMode::Mode mode)
        {
            if (m_params.m_enable_caustics)
                return true;

            // Stops diffuse to glossy, diffuse to specular and the same after a volume bounce.
            // Diffuse after diffuse passes, as does glossy after glossy.
            if ((mode & (ScatteringMode::Glossy | ScatteringMode::Specular)) != 0 &&
                (prev_mode & (ScatteringMode::Diffuse | ScatteringMode::Volume)) != 0)
                return false;

            // A specular bounce after a glossy one is let through, but emission found from here on
            // is dropped by considers_emission(). The flag is never cleared, so it holds to the
            // end of the path. Light sampling and environment lookups don't consult it.
            if ((mode & ScatteringMode::Specular) != 0 && (prev_mode & ScatteringMode::Glossy) != 0)
                m_omit_emitted_light = true;

            return true;
        }

        void on_first_diffuse_scatter(const PathVertex&, const DynamicSpectrum31f& albedo)
        {
            // Overwrites the caller's albedo. On a path that never scatters diffusely this isn't
            // called, and the caller's value stands.
            m_aov_components.m_albedo = albedo;
        }

      protected:
        const Parameters&               m_params;
        const BackwardLightSampler&     m_light_sampler;
        SamplingContext&                m_sampling_context;
        const ShadingContext&           m_shading_context;
        const EnvironmentEDF*           m_env_edf;
        // Belongs to the caller of compute_lighting(). The surface and volume visitors of a path
        // add to the same object.
        ShadingComponents&              m_path_radiance;
        AOVComponents&                  m_aov_components;
        // Null unless light paths are recorded, so each use is guarded.
        LightPathStream*                m_light_path_stream;
        DirectShadingComponents&        m_vertex_radiance;      // the thread's record of a vertex's direct light
        bool                            m_omit_emitted_light;
        // Set at the first surface vertex reached by a diffuse, glossy or volume bounce and kept
        // from then on, even when specular bounces follow. Purely specular chains from the camera
        // leave it false.
        bool                            m_is_indirect_lighting;

        bool considers_emission(const PathVertex& vertex) const
        {
            if (m_omit_emitted_light && !m_params.m_enable_caustics)
                return false;

            // Emission leaves from the front side alone, so a cosine of 0 or less gives none. The
            // negated form also rejects NaN.
            if (!(vertex.m_cos_on > 0.0) || vertex.m_edf == nullptr)
                return false;

            const bool casts_indirect = (vertex.m_edf->get_flags() & EDF::CastIndirectLight) != 0;

            // At length 1 the emitter is seen directly and needs just m_enable_dl. At length 2 its
            // light has bounced once, which takes both m_enable_dl and the EDF's flag. Beyond that
            // the flag alone decides, so turning direct lighting off still leaves light that
            // bounced more often.
            return vertex.m_path_length > 2
                ? casts_indirect
                : m_params.m_enable_dl && (vertex.m_path_length == 1 || casts_indirect);
        }

        // The environment is not looked up after a diffuse bounce when IBL is off.
        bool considers_environment(const PathVertex& vertex) const
        {
            // The mode is compared for equality with Diffuse, so with IBL off an environment still
            // shows to the camera, in mirrors and after glossy or volume bounces.
            return
                m_env_edf != nullptr &&
                !(!m_params.m_enable_ibl && vertex.m_prev_mode == ScatteringMode::Diffuse);
        }

        bool clamps(const PathVertex& vertex) const
        {
            // What the camera ray hits is never clamped, nor is what a specular bounce finds, so
            // lamps seen directly or in a mirror keep their full brightness. The answer depends on
            // the previous bounce, not on the one about to be taken.
            return
                m_params.m_has_max_ray_intensity &&
                vertex.m_path_length >= 2 &&
                vertex.m_prev_mode != ScatteringMode::Specular;
        }
    };

    //
    // Next event estimation: light sampling at every BSDF vertex, emission found by
    // BSDF sampling weighted against it.
    //

    class PathVisitorNextEventEstimation
      : public PathVisitorBase
    {
      public:
        using PathVisitorBase::PathVisitorBase;

        // Adds the light that the surface itself emits. The order matters: the weight goes in
        // first, the recorder gets the weighted emission, and throughput and clamping come last.
        void on_hit(PathVertex& vertex)
        {
            // A surface that adds no emission is still recorded, as a reflector, so the recorded
            // path keeps its vertex.
            if (!considers_emission(vertex))
            {
                if (m_light_path_stream != nullptr)
                    m_light_path_stream->hit_reflector(vertex);
                return;
            }

            DynamicSpectrum31f emitted;
            vertex.compute_emitted_radiance(m_shading_context, emitted);

            // Light sampling can't pick the single direction of a specular bounce, so what lies
            // there keeps its full weight. A vertex starts with the previous mode Specular, so
            // camera rays skip this block as well, and with it the parent point, which is null at
            // the start.
            if (vertex.m_prev_mode != ScatteringMode::Specular && m_params.m_samples_lights)
            {
                // Must be evaluated from the point where lights were sampled. Surfaces the path
                // merely passed through since then don't count, which is why the parent is used
                // and not the last surface hit.
                const float light_pdf =
                    m_light_sampler.evaluate_pdf(*vertex.m_shading_point, *vertex.m_parent_shading_point);
                // The whole straight way from the last scattering. If the path passed through a
                // surface 0.5 away and then went on for 1.5, d is 2; the hit distance alone would
                // make the density below too high.
                const double d = vertex.m_shading_point->get_distance() + vertex.m_passed_distance;
                // Turns the density per solid angle of the bounce into one per unit area on the
                // emitter, so that it compares with light_pdf. A density of 0.5 with a cosine of
                // 0.8 at distance 2 gives 0.5 * 0.8 / 4 = 0.1.
                const float bsdf_pdf = static_cast<float>(vertex.m_prev_prob * (vertex.m_cos_on / (d * d)));
                // The power heuristic squares both densities: 0.1 against 0.3 leaves 0.01 / (0.01
                // + 0.09) = 0.1 of the emission, and light sampling accounts for the rest. Counts
                // below 1 enter as 1, because the samples that are taken are scaled up by the
                // reciprocal of the count.
                emitted *= mis(MISPower2, bsdf_pdf, std::max(1.0f, m_params.m_dl_light_samples) * light_pdf);
            }

            // The recorder receives the emission with its weight but before throughput and
            // clamping.
            if (m_light_path_stream != nullptr)
                m_light_path_stream->hit_emitter(vertex, emitted);

            DynamicSpectrum31f storage;
            // The absorption of the segment just crossed isn't in m_throughput yet, so using that
            // member directly would make lamps seen through glass too bright. The storage above
            // must live as long as the returned reference is in use.
            emitted *= vertex.get_arrival_throughput(storage);

            // Comes after the throughput, so the limit applies to what the path delivers and not
            // to the lamp. Under a limit of 1, an emission of 100 arriving with a throughput of
            // 0.005 is 0.5 and passes unchanged.
            if (clamps(vertex))
                clamp_spectrum(emitted, m_params.m_max_ray_intensity);

            m_path_radiance.add_emission(vertex.m_path_length, vertex.m_aov_mode, emitted);
        }

        // Estimates the light that reaches the vertex straight from lights and the environment and
        // is scattered back along the path. Both estimates go through one BSDFSampler and end up
        // in one record, which is added once.
        __attribute__((always_inline)) void on_bsdf_vertex(PathVertex& vertex)
        {
            if ((vertex.m_prev_mode & (ScatteringMode::Diffuse | ScatteringMode::Glossy | ScatteringMode::Volume)) != 0)
                m_is_indirect_lighting = true;

            // Has to come before the sampler is built, since the sampler and both estimators are
            // given the vertex's modes.
            apply_caustics_rule(m_params, vertex);
            // With no mode left the BSDF can scatter nothing back, so no samples are spent.
            if (vertex.m_scattering_modes == ScatteringMode::None)
                return;

            // The walk has converted the point's normals for its own BSDF sample.
            const BSDFSample* bsdf_sample = vertex.m_bsdf_sample;
            // Reusing the converted normals saves a second conversion at each vertex. When a
            // BSSRDF moved the vertex there is no such sample, and the sampler works from the
            // shading point alone.
            const BSDFSampler sampler =
                bsdf_sample != nullptr
                    ? BSDFSampler(
                          *vertex.m_bsdf,
                          vertex.m_bsdf_data,
                          vertex.m_scattering_modes,
                          *vertex.m_shading_point,
                          bsdf_sample->m_geometric_normal,
                          bsdf_sample->m_shading_basis)
                    : BSDFSampler(*vertex.m_bsdf, vertex.m_bsdf_data, vertex.m_scattering_modes, *vertex.m_shading_point);

            // One record serves every vertex of the thread's paths: zeroed here unless
            // the integrator overwrites it.
            DirectShadingComponents& radiance = m_vertex_radiance;
            // Tells whether the integrator has filled the record. If it stays false, the record
            // still holds an earlier vertex's light.
            bool direct_lighting = false;

            // Past the first vertex, or when the path gathers the beauty alone, only the
            // beauty is added, unless clamping rebuilds it from the other components.
            const bool clamped = clamps(vertex);
            // Passed to every operation on the record below. Under BeautyOnly the other components
            // must be taken as unset, so a new step that reads them has to ask for AllComponents
            // here, as the clamped case does for clamp_contribution().
            const ShadingComponents::Contents components =
                (vertex.m_path_length >= 2 || m_path_radiance.get_contents() == ShadingComponents::BeautyOnly) &&
                !clamped
                    ? ShadingComponents::BeautyOnly
                    : ShadingComponents::AllComponents;

            // m_enable_dl matters at the first vertex alone; from the second on, light sampled
            // here is indirect light for the camera.
            if (m_params.m_enable_dl || vertex.m_path_length >= 2)
            {
                // May be 0 even though light sampling is on: with a count of 0.25 about three
                // vertices in four take no sample and go on with a cleared record.
                const std::size_t n = stochastic_cast(m_sampling_context, m_params.m_dl_light_sample_count);
                if (n > 0)
                {
                    direct_lighting = true;

                    const DirectLightingIntegrator integrator(
                        m_shading_context,
                        m_light_sampler,
                        sampler,
                        vertex.m_shading_point->get_ray().m_time,
                        vertex.m_scattering_modes,
                        1,
                        n,
                        m_params.m_dl_low_light_threshold,
                        m_is_indirect_lighting,
                        components);

                    // The first contribution: the integrator overwrites the radiance.
                    integrator.compute_outgoing_radiance_light_sampling_low_variance(
                        m_sampling_context, MISPower2, vertex.m_outgoing, radiance, m_light_path_stream);

                    // Makes up for the vertices that drew no sample: 0.25 samples on average, each
                    // counted 4 times, give the same mean as one sample everywhere.
                    if (m_params.m_rcp_dl_light_sample_count > 0.0f)
                        scale(components, radiance, m_params.m_rcp_dl_light_sample_count);
                }
            }

            // Without this, a vertex that took no light samples would add the previous vertex's
            // light again.
            if (!direct_lighting)
                clear(components, radiance);

            if (m_params.m_enable_ibl && m_env_edf != nullptr)
            {
                // Drawn separately from the light count, so a vertex may sample the lights, the
                // environment, both or neither.
                const std::size_t n = stochastic_cast(m_sampling_context, m_params.m_ibl_env_sample_count);

                DirectShadingComponents ibl_radiance;
                compute_ibl_environment_sampling(
                    m_sampling_context,
                    m_shading_context,
                    *m_env_edf,
                    vertex.m_outgoing,
                    sampler,
                    vertex.m_scattering_modes,
                    1,
                    n,
                    ibl_radiance,
                    m_light_path_stream,
                    components);

                if (m_params.m_rcp_ibl_env_sample_count > 0.0f)
                    scale(components, ibl_radiance, m_params.m_rcp_ibl_env_sample_count);

                // Must follow the clearing or overwriting of the record above, as it adds to what
                // is there.
                add(components, radiance, ibl_radiance);
            }

            DynamicSpectrum31f storage;
            const DynamicSpectrum31f& throughput = vertex.get_arrival_throughput(storage);

            if (clamped)
            {
                // The throughput goes in before the clamp, so the limit again bears on the
                // delivered light. The plain branch leaves this multiplication to add(), which
                // takes the throughput as an argument; doing it in both places would apply it
                // twice.
                radiance *= throughput;
                clamp_contribution(radiance, m_params.m_max_ray_intensity);
                m_path_radiance.add(vertex.m_path_length, vertex.m_aov_mode, radiance);
            }
            else m_path_radiance.add(vertex.m_path_length, vertex.m_aov_mode, radiance, throughput);
        }

        // Adds the environment's light for a path that left the scene.
        void on_escape(PathVertex& vertex)
        {
            if (!considers_environment(vertex))
                return;

            DynamicSpectrum31f value;
            float pdf;
            // m_outgoing points back along the path, so the direction of travel is its opposite.
            // Here pdf is a density over directions, like m_prev_prob, so the weight below needs
            // no conversion by cosine and distance as in on_hit().
            m_env_edf->evaluate(m_shading_context, Vector3f(-vertex.m_outgoing.get_value()), value, pdf);
            if (pdf == 0.0f)
                return;

            // Weighted against the environment samples taken where the path scattered,
            // when it took any.
            if (vertex.m_prev_mode != ScatteringMode::Specular && m_params.m_samples_environment)
                value *= mis(MISPower2, vertex.m_prev_prob, pdf * std::max(1.0f, m_params.m_ibl_env_samples));

            value *= vertex.m_throughput;

            // Applied to the weighted light after throughput, as for emission from surfaces.
            if (clamps(vertex))
                clamp_spectrum(value, m_params.m_max_ray_intensity);

            m_path_radiance.add_emission(vertex.m_path_length, vertex.m_aov_mode, value);
        }
    };

    //
    // Light found by BSDF sampling only.
    //

    class PathVisitorMaterialSampling
      : public PathVisitorBase
    {
      public:
        using PathVisitorBase::PathVisitorBase;

        // Nothing else samples the lights in this mode, so emission is added at full weight.
        // max_ray_intensity isn't applied by this visitor.
        void on_hit(PathVertex& vertex)
        {
            if (!considers_emission(vertex))
            {
                if (m_light_path_stream != nullptr)
                    m_light_path_stream->hit_reflector(vertex);
                return;
            }

            DynamicSpectrum31f emitted;
            vertex.compute_emitted_radiance(m_shading_context, emitted);

            if (m_light_path_stream != nullptr)
                m_light_path_stream->hit_emitter(vertex, emitted);

            DynamicSpectrum31f storage;
            emitted *= vertex.get_arrival_throughput(storage);
            m_path_radiance.add_emission(vertex.m_path_length, vertex.m_aov_mode, emitted);
        }

        // Gathers no light; it just narrows the vertex's modes under the caustics rule.
        void on_bsdf_vertex(PathVertex& vertex)
        {
            apply_caustics_rule(m_params, vertex);
        }

        void on_escape(PathVertex& vertex)
        {
            if (!considers_environment(vertex))
                return;

            DynamicSpectrum31f value;
            // The overload without a density is enough, as there are no environment samples to
            // weight against.
            m_env_edf->evaluate(m_shading_context, Vector3f(-vertex.m_outgoing.get_value()), value);
            value *= vertex.m_throughput;
            m_path_radiance.add_emission(vertex.m_path_length, vertex.m_aov_mode, value);
        }
    };

    //
    // Light and environment sampling along every volume segment: the single-scattered
    // direct light reaching the segment's origin, by distance sampling.
    //

    class VolumeVisitorDistanceSampling
    {
      public:
        // The warning counter is taken by reference because the visitor lasts one path, while the
        // count must go on across the engine's paths.
        VolumeVisitorDistanceSampling(
            const Parameters&           params,
            const BackwardLightSampler& light_sampler,
            SamplingContext&            sampling_context,
            const ShadingContext&       shading_context,
            const EnvironmentEDF*       env_edf,
            ShadingComponents&          path_radiance,
            std::uint64_t&              infinite_volume_ray_count)
          : m_params(params)
          , m_light_sampler(light_sampler)
          , m_sampling_context(sampling_context)
          , m_shading_context(shading_context)
          , m_env_edf(env_edf)
          , m_path_radiance(path_radiance)
          , m_infinite_volume_ray_count(infinite_volume_ray_count)
          , m_is_indirect_lighting(false)
        {
        }

        void on_volume_segment(
            PathVertex&                 vertex,
            const Volume&               volume,
            const ShadingRay&           volume_ray,
            const void*                 volume_data)
        {
            // As at surface vertices: light reaching the medium after a bounce is indirect.
            if ((vertex.m_prev_mode & (ScatteringMode::Diffuse | ScatteringMode::Glossy | ScatteringMode::Volume)) != 0)
                m_is_indirect_lighting = true;

            // A ray with no end carries the largest double as its tmax. Such a segment is reported
            // but still integrated like the others.
            if (!(volume_ray.m_tmax < std::numeric_limits<double>::max()))
            {
                // The counter is raised after the test, so the first five rays warn in full, the
                // sixth announces the silence and later ones are merely counted. Each engine
                // counts for itself.
                if (m_infinite_volume_ray_count <= 4)
                    LOG_WARNING(global_logger(), "volume ray of infinite length encountered.");
                else if (m_infinite_volume_ray_count == 5)
                    LOG_WARNING(global_logger(), "more volume rays of infinite length found, omitting warning messages for brevity.");
                ++m_infinite_volume_ray_count;
            }

            const std::size_t n = stochastic_cast(m_sampling_context, m_params.m_dl_light_sample_count);

            const VolumeLightingIntegrator integrator(
                m_shading_context,
                m_light_sampler,
                volume,
                volume_ray,
                volume_data,
                *vertex.m_shading_point,
                vertex.m_scattering_modes,
                m_params.m_volume_distance_samples,
                n,
                m_params.m_dl_low_light_threshold,
                m_is_indirect_lighting);

            DirectShadingComponents radiance;
            // Combined sampling adds equiangular distances, which gather near a light and so help
            // when it is in or close to the medium. For lights far outside, distances drawn by the
            // medium's exponential falloff serve as well with less work.
            if (m_params.m_enable_equiangular_sampling)
                integrator.compute_radiance_combined_sampling(m_sampling_context, MISPower2, radiance);
            else integrator.compute_radiance_exponential_sampling(m_sampling_context, MISPower2, radiance);

            if (m_params.m_enable_ibl && m_env_edf != nullptr)
            {
                // Both the count drawn for this segment and the configured average go to the
                // integrator: with 0.25 it is told 0 or 1 together with 0.25.
                const std::size_t env_sample_count = stochastic_cast(m_sampling_context, m_params.m_ibl_env_sample_count);

                DirectShadingComponents ibl_radiance;
                integrator.compute_environment_radiance(
                    m_sampling_context, *m_env_edf, env_sample_count, m_params.m_ibl_env_samples, ibl_radiance);
                radiance += ibl_radiance;
            }

            // The light is gathered along the segment that starts at the vertex, so it takes the
            // throughput up to that origin.
            m_path_radiance.add(vertex.m_path_length, vertex.m_aov_mode, radiance, vertex.m_throughput);
        }

        void on_volume_scatter(PathVertex& vertex)
        {
            // Restricts the modes after scattering in the medium, just as at surfaces, so a
            // diffuse or volume bounce isn't followed by a glossy or specular one unless caustics
            // are on.
            apply_caustics_rule(m_params, vertex);
        }

      private:
        const Parameters&               m_params;
        const BackwardLightSampler&     m_light_sampler;
        SamplingContext&                m_sampling_context;
        const ShadingContext&           m_shading_context;
        const EnvironmentEDF*           m_env_edf;
        ShadingComponents&              m_path_radiance;
        std::uint64_t&                  m_infinite_volume_ray_count;
        // Separate from the surface visitor's flag of the same name. Neither visitor sees the
        // other's, so each derives it from the vertex's previous mode.
        bool                            m_is_indirect_lighting;
    };

    //
    // Light found by phase-function sampling only.
    //

    class VolumeVisitorMaterialSampling
    {
      public:
        explicit VolumeVisitorMaterialSampling(const Parameters& params)
          : m_params(params)
        {
        }

        // Deliberately empty: both volume visitors offer the same calls so that trace() works with
        // either. Light in the medium is then found just by paths that scatter there and go on to
        // reach an emitter or the environment.
        void on_volume_segment(PathVertex&, const Volume&, const ShadingRay&, const void*)
        {
        }

        void on_volume_scatter(PathVertex& vertex)
        {
            apply_caustics_rule(m_params, vertex);
        }

      private:
        const Parameters& m_params;
    };

    //
    // The engine of one rendering thread.
    //

    class PTLightingEngine
      : public ILightingEngine
    {
      public:
        PTLightingEngine(
            const BackwardLightSampler& light_sampler,
            LightPathRecorder&          light_path_recorder,
            const Parameters&           params)
          : m_params(params)
          , m_light_sampler(light_sampler)
          , m_light_path_recorder(light_path_recorder)
          , m_light_path_stream(params.m_record_light_paths ? light_path_recorder.create_stream() : nullptr)
          , m_path_count(0)
          , m_infinite_volume_ray_count(0)
        {
            // Whatever mode the thread renders in, the record starts with no stale bands.
            DynamicSpectrum31f* components[] =
            {
                &m_vertex_radiance.m_beauty,
                &m_vertex_radiance.m_diffuse,
                &m_vertex_radiance.m_glossy,
                &m_vertex_radiance.m_volume,
                &m_vertex_radiance.m_emission
            };
            for (DynamicSpectrum31f* component : components)
                std::fill(component->data(), component->data() + DynamicSpectrum31f::StoredSamples, 0.0f);
        }

        // The stream goes back to the recorder that created it, so the recorder must outlive the
        // engine.
        ~PTLightingEngine() override
        {
            if (m_light_path_stream != nullptr)
                m_light_path_recorder.release_stream(m_light_path_stream);
        }

        void release() override
        {
            // Requires an engine made with new, as create() does. Nothing may touch the object
            // after this.
            delete this;
        }

        void print_settings() const override
        {
            // The strings behind the c_str() pointers are temporaries that last until the end of
            // the full expression, so they must be built inside the call. For the roulette start,
            // "unlimited" means that it never starts.
            LOG_INFO(
                global_logger(),
                "unidirectional path tracer settings:\n"
                "  direct lighting               %s\n"
                "  ibl                           %s\n"
                "  caustics                      %s\n"
                "  max bounces                   %s\n"
                "  max diffuse bounces           %s\n"
                "  max glossy bounces            %s\n"
                "  max specular bounces          %s\n"
                "  max volume bounces            %s\n"
                "  russian roulette start bounce %s\n"
                "  next event estimation         %s\n"
                "  dl light samples              %s\n"
                "  dl light threshold            %s\n"
                "  ibl env samples               %s\n"
                "  max ray intensity             %s\n"
                "  volume distance samples       %s\n"
                "  equiangular sampling          %s\n"
                "  clamp roughness               %s",
                on_off(m_params.m_enable_dl),
                on_off(m_params.m_enable_ibl),
                on_off(m_params.m_enable_caustics),
                limit(m_params.m_max_bounces).c_str(),
                limit(m_params.m_max_diffuse_bounces).c_str(),
                limit(m_params.m_max_glossy_bounces).c_str(),
                limit(m_params.m_max_specular_bounces).c_str(),
                limit(m_params.m_max_volume_bounces).c_str(),
                limit(m_params.m_rr_min_path_length).c_str(),
                on_off(m_params.m_next_event_estimation),
                pretty_scalar(m_params.m_dl_light_samples, 1).c_str(),
                pretty_scalar(m_params.m_dl_low_light_threshold, 3).c_str(),
                pretty_scalar(m_params.m_ibl_env_samples, 1).c_str(),
                m_params.m_has_max_ray_intensity
                    ? pretty_scalar(m_params.m_max_ray_intensity, 1).c_str()
                    : "unlimited",
                pretty_int(static_cast<std::int64_t>(m_params.m_volume_distance_samples)).c_str(),
                on_off(m_params.m_enable_equiangular_sampling),
                on_off(m_params.m_clamp_roughness));
        }

        void compute_lighting(
            SamplingContext&        sampling_context,
            const PixelContext&     pixel_context,
            const ShadingContext&   shading_context,
            const ShadingPoint&     shading_point,
            ShadingComponents&      radiance,
            AOVComponents&          components) override
        {
            const Scene& scene = shading_point.get_scene();

            // Opens the recorded path before any visitor can report a hit; end_path() below closes
            // it once the walk is over.
            if (m_light_path_stream != nullptr)
                m_light_path_stream->begin_path(pixel_context, scene.get_active_camera(), shading_point.get_ray().m_org);

            const Environment* environment = scene.get_environment();
            // Null when the scene has no environment or the environment has no EDF. The visitors
            // test for it and then leave out all environment light.
            const EnvironmentEDF* env_edf = environment != nullptr ? environment->get_environment_edf() : nullptr;

            std::size_t path_length;
            // The two visitors of a branch belong together: the surface visitor weights emission
            // reached after a volume bounce on the assumption that the segment sampled lights.
            // Pairing it with the other volume visitor would lose light, and the reverse pairing
            // would count light twice.
            if (m_params.m_next_event_estimation)
            {
                VolumeVisitorDistanceSampling volume_visitor(
                    m_params, m_light_sampler, sampling_context, shading_context, env_edf, radiance, m_infinite_volume_ray_count);
                path_length =
                    trace<PathVisitorNextEventEstimation>(
                        sampling_context, shading_context, shading_point, env_edf, radiance, components, volume_visitor);
            }
            else
            {
                VolumeVisitorMaterialSampling volume_visitor(m_params);
                path_length =
                    trace<PathVisitorMaterialSampling>(
                        sampling_context, shading_context, shading_point, env_edf, radiance, components, volume_visitor);
            }

            ++m_path_count;
            // Feeds the distribution of path lengths reported by get_statistics().
            m_path_length.insert(path_length);

            if (m_light_path_stream != nullptr)
                m_light_path_stream->end_path();
        }

        StatisticsVector get_statistics() const override
        {
            Statistics stats;
            stats.insert("path count", m_path_count);
            stats.insert("path length", m_path_length, 1);

            StatisticsVector vec;
            vec.insert("path tracing statistics", stats);
            return vec;
        }

      private:
        // A copy, because create() passes a local that is gone once it returns. The visitors refer
        // to this member.
        const Parameters                m_params;
        const BackwardLightSampler&     m_light_sampler;
        LightPathRecorder&              m_light_path_recorder;
        LightPathStream*                m_light_path_stream;
        std::uint64_t                   m_path_count;
        Population<std::uint64_t>       m_path_length;
        std::uint64_t                   m_infinite_volume_ray_count;
        // Scratch memory reused from vertex to vertex, which avoids setting up a full record each
        // time. It carries old values between uses, so on_bsdf_vertex() must overwrite or clear it
        // before adding to it.
        DirectShadingComponents         m_vertex_radiance;

        static const char* on_off(const bool value)
        {
            return value ? "on" : "off";
        }

        static std::string limit(const std::size_t value)
        {
            // Prints the marker as a word; as a number it would be the largest std::size_t.
            return value == Unlimited ? "unlimited" : pretty_uint(value);
        }

        static std::size_t plus_one(const std::size_t value)
        {
            // 3 becomes 4, but the marker stays as it is: adding one would wrap it to 0 and turn
            // "no limit" into the tightest limit.
            return value == Unlimited ? Unlimited : value + 1;
        }

        template <typename PathVisitor, typename VolumeVisitor>
        std::size_t trace(
            SamplingContext&        sampling_context,
            const ShadingContext&   shading_context,
            const ShadingPoint&     shading_point,
            const EnvironmentEDF*   env_edf,
            ShadingComponents&      radiance,
            AOVComponents&          components,
            VolumeVisitor&          volume_visitor)
        {
            // A new visitor for each path, which resets its flags. It borrows the thread's record
            // and stream.
            PathVisitor path_visitor(
                m_params,
                m_light_sampler,
                sampling_context,
                shading_context,
                env_edf,
                radiance,
                components,
                m_light_path_stream,
                m_vertex_radiance);

            // The limits are passed by position and share one type, so the compiler won't notice
            // two of them swapped. The total and the diffuse limit go in raised by one, the others
            // unchanged: with the defaults, 9 and 4 against 8, 8 and 8.
            PathTracer<PathVisitor, VolumeVisitor, false> path_tracer(
                path_visitor,
                volume_visitor,
                m_params.m_rr_min_path_length,
                plus_one(m_params.m_max_bounces),
                plus_one(m_params.m_max_diffuse_bounces),
                m_params.m_max_glossy_bounces,
                m_params.m_max_specular_bounces,
                m_params.m_max_volume_bounces,
                m_params.m_clamp_roughness,
                shading_context.get_max_iterations());

            return path_tracer.trace(sampling_context, shading_context, shading_point);
        }
    };
}

// Clamps each component on its own, so the beauty may exceed the limit: with a limit of 1, a
// diffuse mean of 3 and a glossy mean of 0.5 give 1 + 0.5 = 1.5. All four components must hold
// valid values on entry.
void clamp_contribution(DirectShadingComponents& components, const float max_intensity)
{
    clamp_spectrum(components.m_diffuse, max_intensity);
    clamp_spectrum(components.m_glossy, max_intensity);
    clamp_spectrum(components.m_volume, max_intensity);
    clamp_spectrum(components.m_emission, max_intensity);

    // An assignment, not an addition: it discards the beauty computed before clamping, so that
    // beauty remains the sum of its parts.
    components.m_beauty = components.m_diffuse;
    components.m_beauty += components.m_glossy;
    components.m_beauty += components.m_volume;
    components.m_beauty += components.m_emission;
}


//
// PTLightingEngineFactory class implementation.
//

PTLightingEngineFactory::PTLightingEngineFactory(
    const BackwardLightSampler&     light_sampler,
    LightPathRecorder&              light_path_recorder,
    const ParamArray&               params)
  : m_light_sampler(light_sampler)
  , m_light_path_recorder(light_path_recorder)
  , m_params(params)
{
}

void PTLightingEngineFactory::release()
{
    // Like the engine, the factory must have been allocated with new.
    delete this;
}

ILightingEngine* PTLightingEngineFactory::create()
{
    // The block is parsed again for each engine, so an invalid value is reported once per engine
    // created.
    const Parameters params(m_params);

    // The caller gives the engine back through release(). The light sampler and recorder are held
    // by reference and must outlive it.
    return new PTLightingEngine(m_light_sampler, m_light_path_recorder, params);
}

Dictionary PTLightingEngineFactory::get_params_metadata()
{
    // Describes the settings and doesn't feed Parameters, which has its own defaults and checks. A
    // row's name has to match the key read there, and a new setting needs an entry in both places.
    const ParamMetadata params[] =
    {
        { "enable_dl",                           "bool",  "true",  nullptr, nullptr, nullptr, nullptr, "Enable Direct Lighting",              "Enable direct lighting" },
        { "enable_ibl",                          "bool",  "on",    nullptr, nullptr, nullptr, nullptr, "Enable IBL",                          "Enable image-based lighting" },
        { "enable_caustics",                     "bool",  "false", nullptr, nullptr, nullptr, nullptr, "Enable Caustics",                     "Enable caustics" },
        { "max_bounces",                         "int",   "8",     "true",  nullptr, "0",     nullptr, "Max Bounces",                         "Maximum number of bounces" },
        { "max_diffuse_bounces",                 "int",   "3",     "true",  nullptr, "0",     nullptr, "Max Diffuse Bounces",                 "Maximum number of diffuse bounces" },
        { "max_glossy_bounces",                  "int",   "8",     "true",  nullptr, "0",     nullptr, "Max Glossy Bounces",                  "Maximum number of glossy bounces" },
        { "max_specular_bounces",                "int",   "8",     "true",  nullptr, "0",     nullptr, "Max Specular Bounces",                "Maximum number of specular bounces" },
        { "max_volume_bounces",                  "int",   "0",     "false", nullptr, "0",     nullptr, "Max Volume Bounces",                  "Maximum number of volume scattering events (0 = single scattering)" },
        { "rr_min_path_length",                  "int",   "6",     nullptr, nullptr, "1",     nullptr, "Russian Roulette Start Bounce",       "Consider pruning low contribution paths starting with this bounce" },
        { "next_event_estimation",               "bool",  "true",  nullptr, nullptr, nullptr, nullptr, "Next Event Estimation",               "Explicitly connect path vertices to light sources to improve efficiency" },
        { "dl_light_samples",                    "float", "1.0",   nullptr, nullptr, nullptr, nullptr, "Light Samples",                       "Number of samples used to estimate direct lighting" },
        { "dl_low_light_threshold",              "float", "0.0",   nullptr, nullptr, nullptr, nullptr, "Low Light Threshold",                 "Light contribution threshold to disable shadow rays" },
        { "ibl_env_samples",                     "float", "1.0",   nullptr, nullptr, nullptr, nullptr, "IBL Samples",                         "Number of samples used to estimate environment lighting" },
        { "clamp_roughness",                     "bool",  "false", nullptr, nullptr, nullptr, nullptr, "Clamp BSDF roughness",                "Clamp BSDF roughness parameter to a maximum level to reduce fireflies in glossy reflections" },
        { "max_ray_intensity",                   "float", "1.0",   "true",  nullptr, "0.0",   nullptr, "Max Ray Intensity",                   "Clamp intensity of rays (after the first bounce) to this value to reduce fireflies" },
        { "volume_distance_samples",             "int",   "2",     "true",  nullptr, "1",     nullptr, "Volume Distance Samples",             "Number of distance samples for volume rendering" },
        { "optimize_for_lights_outside_volumes", "bool",  "false", nullptr, nullptr, nullptr, nullptr, "Optimize for Lights Outside Volumes", "Optimize distance sampling for lights that are located outside volumes" },
        { "record_light_paths",                  "bool",  "false", nullptr, nullptr, nullptr, nullptr, "Record Light Paths",                  "Record light paths in memory to later allow visualizing them or saving them to disk" }
    };

    return make_params_metadata(params);
}

}   // namespace renderer
