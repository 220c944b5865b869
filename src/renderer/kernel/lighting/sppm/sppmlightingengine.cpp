/*
 * Computes the light along each camera ray: SPPMLightingEngine::compute_lighting builds a visitor
 * for the ray, and PathTracer calls it back at hits and when the path escapes. The work is split
 * by scattering mode: a vertex gathers its diffuse light itself, from light samples and photons,
 * while the path carries on through the other modes, which keeps light from being counted twice.
 * The photon map, the photons and the lookup radius come from the pass callback at each use and
 * must not change while a path is traced. The engine's one buffer of found photons is cleared
 * before each query.
 */
#include "renderer/kernel/lighting/sppm/sppmlightingengine.h"

#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/directlightingintegrator.h"
#include "renderer/kernel/lighting/materialsamplers.h"
#include "renderer/kernel/lighting/pathtracer.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/lighting/pt/ptlightingengine.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/lighting/sppm/sppmpasscallback.h"
#include "renderer/kernel/lighting/sppm/sppmphoton.h"
#include "renderer/kernel/lighting/sppm/sppmphotonmap.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramsmetadata.h"

#include "foundation/math/basis.h"
#include "foundation/math/knn.h"
#include "foundation/math/population.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace foundation;

namespace renderer
{

namespace
{
    // Builds the entry for one value of an enumeration. The calls can be chained because insert
    // returns the dictionary.
    Dictionary option(const char* label, const char* help)
    {
        return Dictionary().insert("label", label).insert("help", help);
    }

    const std::size_t Unlimited = SPPMParameters::Unlimited;

    // Gathers photons at every vertex that is not purely specular; the path ends at
    // its first diffuse scattering.
    class SPPMPathVisitor
    {
      public:
        // Keeps references and a raw pointer and owns nothing, so the visitor must not outlive the
        // objects passed in. compute_lighting keeps it on the stack for a single path.
        SPPMPathVisitor(
            const SPPMParameters&           params,
            const SPPMPassCallback&         pass_callback,
            const BackwardLightSampler&     light_sampler,
            SamplingContext&                sampling_context,
            const ShadingContext&           shading_context,
            const EnvironmentEDF*           env_edf,
            knn::Answer<float>&             answer,
            ShadingComponents&              radiance)
          : m_params(params)
          , m_pass_callback(pass_callback)
          , m_light_sampler(light_sampler)
          , m_sampling_context(sampling_context)
          , m_shading_context(shading_context)
          , m_env_edf(env_edf)
          , m_answer(answer)
          , m_radiance(radiance)
        {
        }

        // Sums what this vertex sends back along the path, then adds it to the radiance, weighted
        // by the throughput with which the path arrived. Direct lighting and the photon estimate
        // need a BSDF and emission needs an EDF, so a surface with an EDF and no BSDF still shows
        // its light.
        void on_hit(PathVertex& vertex)
        {
            DirectShadingComponents contribution;

            if (vertex.m_bsdf != nullptr && m_params.m_dl_mode == SPPMParameters::RayTraced)
                add_direct_lighting(vertex, contribution);

            // The photon estimate does not depend on m_dl_mode; in this class the mode only turns
            // the ray traced part on or off. A purely specular BSDF has no diffuse part to gather,
            // and a null or empty map leaves nothing to search.
            const SPPMPhotonMap* photon_map = m_pass_callback.get_photon_map();
            if (vertex.m_bsdf != nullptr &&
                vertex.m_bsdf->get_modes() != ScatteringMode::Specular &&
                photon_map != nullptr &&
                !photon_map->empty())
            {
                DynamicSpectrum31f estimate;
                estimate_radiance(vertex, *photon_map, estimate);
                // Each amount goes both to the beauty and to its own part. clamp_contribution
                // rebuilds the beauty from the parts, so light added to the beauty alone would be
                // lost there.
                contribution.m_beauty += estimate;
                contribution.m_diffuse += estimate;
            }

            // Emission is added in every direct lighting mode without counting a light twice:
            // add_direct_lighting covers diffuse scattering only, and the path arrives here from
            // the camera or by another kind of scattering.
            if (vertex.m_edf != nullptr && vertex.m_cos_on > 0.0)
            {
                DynamicSpectrum31f emitted;
                vertex.compute_emitted_radiance(m_shading_context, emitted);
                contribution.m_beauty += emitted;
                contribution.m_emission += emitted;
            }

            // What the camera sees directly (length 1) or through specular scattering keeps its
            // full value, so visible lights and their mirror images are not dimmed. The limit
            // applies before the throughput is multiplied in: it bounds what the vertex sends, not
            // what reaches the pixel.
            if (m_params.m_has_max_ray_intensity &&
                vertex.m_path_length >= 2 &&
                vertex.m_prev_mode != ScatteringMode::Specular)
                clamp_contribution(contribution, m_params.m_max_ray_intensity);

            DynamicSpectrum31f storage;
            m_radiance.add(vertex.m_path_length, vertex.m_aov_mode, contribution, vertex.get_arrival_throughput(storage));
        }

        // The camera path goes on by glossy and specular scattering only, so that its
        // samples carry nothing of the diffuse part, which the vertex gathers itself.
        void on_bsdf_vertex(PathVertex& vertex)
        {
            // Clears one bit and keeps the others: a mask of 15, with all four modes set, becomes
            // 14.
            vertex.m_scattering_modes &= ~ScatteringMode::Diffuse;
        }

        bool admits_scattering(ScatteringMode::Mode, const ScatteringMode::Mode sampled_mode) const
        {
            // Tests the bit and not equality, so a mask that holds Diffuse among other modes is
            // refused too. Glossy gives 2 & 1 = 0 and passes; Diffuse gives 1 & 1 = 1 and does
            // not.
            return (sampled_mode & ScatteringMode::Diffuse) == 0;
        }

        // Empty because admits_scattering refuses diffuse scattering.
        void on_first_diffuse_scatter(const PathVertex&, const DynamicSpectrum31f&) {}

        // Adds the light of the environment for a path that left the scene. It takes the same
        // steps as a hit: evaluate, clamp, then weight by the throughput.
        void on_escape(PathVertex& vertex)
        {
            if (m_env_edf == nullptr)
                return;

            // The camera ray itself counts as specular here. With IBL off, the environment thus
            // stays visible as a background and in mirrors, and only what is found after other
            // scattering is dropped.
            const bool specular = vertex.m_path_length == 1 || vertex.m_prev_mode == ScatteringMode::Specular;
            if (!m_params.m_enable_ibl && !specular)
                return;

            DynamicSpectrum31f value;
            float probability;
            // m_outgoing points back along the ray, so its negation is the direction in which the
            // path left the scene.
            m_env_edf->evaluate(m_shading_context, Vector3f(-vertex.m_outgoing.get_value()), value, probability);

            if (m_params.m_has_max_ray_intensity && vertex.m_path_length >= 2 && !specular)
            {
                // One factor scales the whole spectrum, which keeps its hue: with a limit of 1 and
                // a mean of 4, each band is multiplied by 0.25. The division is reached only when
                // the mean exceeds the limit, which SPPMParameters keeps at 0 or more, so the mean
                // is not 0 there.
                float sum = 0.0f;
                for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                    sum += value[i];
                const float average = sum / static_cast<float>(DynamicSpectrum31f::size());
                if (average > m_params.m_max_ray_intensity)
                    value *= m_params.m_max_ray_intensity / average;
            }

            // This must follow the clamp, or the limit would act on the weighted light and differ
            // from the one in on_hit.
            value *= vertex.m_throughput;
            m_radiance.add_emission(vertex.m_path_length, vertex.m_aov_mode, value);
        }

      private:
        const SPPMParameters&           m_params;
        const SPPMPassCallback&         m_pass_callback;
        const BackwardLightSampler&     m_light_sampler;
        SamplingContext&                m_sampling_context;
        const ShadingContext&           m_shading_context;
        // Null when there is no environment light to look up; on_escape then adds nothing.
        const EnvironmentEDF*           m_env_edf;
        // Scratch space owned by the engine and reused from vertex to vertex. Its contents are
        // valid only until the next query.
        knn::Answer<float>&             m_answer;
        ShadingComponents&              m_radiance;

        // Estimates the diffuse light that arrives straight from the lights. The sample count may
        // be fractional: the whole part is taken at each vertex and the fraction becomes a chance
        // of one more sample.
        void add_direct_lighting(const PathVertex& vertex, DirectShadingComponents& contribution)
        {
            // With 2.5 samples, count is 2 and fraction 0.5, so about half of the vertices take a
            // third sample. With 0.25, count is 0 and about one vertex in four takes a sample.
            std::size_t count = static_cast<std::size_t>(m_params.m_dl_light_sample_count);
            const float fraction = m_params.m_dl_light_sample_count - static_cast<float>(count);
            if (fraction > 0.0f)
            {
                // A random number is drawn only when there is a fraction to decide, so whole
                // counts use up no extra sampling dimension.
                m_sampling_context.split_in_place(1, 1);
                if (fraction > m_sampling_context.next2<float, 1>()[0])
                    ++count;
            }
            if (count == 0)
                return;

            // Diffuse scattering only, on both sides: the camera path goes on through
            // glossy and specular scattering and finds the light that reaches them.
            const BSDFSampler bsdf_sampler(
                *vertex.m_bsdf,
                vertex.m_bsdf_data,
                ScatteringMode::Diffuse,
                *vertex.m_shading_point);

            // The time of the ray that made the hit is passed on, so that the light is estimated
            // for the same moment of a moving scene.
            const DirectLightingIntegrator integrator(
                m_shading_context,
                m_light_sampler,
                bsdf_sampler,
                vertex.m_shading_point->get_ray().m_time,
                ScatteringMode::Diffuse,
                count,
                count,
                m_params.m_dl_low_light_threshold,
                false);

            // Kept apart from contribution because the scaling below must touch the direct light
            // alone.
            DirectShadingComponents direct;
            integrator.compute_outgoing_radiance_combined_sampling_low_variance(
                m_sampling_context,
                vertex.m_outgoing,
                direct);

            // Makes up for the vertices that took no sample: at 0.25 samples, one vertex in four
            // contributes, scaled by 4, and the mean stays right. The factor is 0 when no scaling
            // is due, hence the test.
            if (m_params.m_rcp_dl_light_sample_count > 0.0f)
                direct *= m_params.m_rcp_dl_light_sample_count;

            contribution += direct;
        }

        // Estimates the diffuse radiance from the density of the photons around the vertex. Each
        // photon found adds its flux times the BSDF value and a weight that falls with distance;
        // the sum is then divided by the squared radius. The estimate is left at 0 when nothing
        // usable is found.
        void estimate_radiance(
            const PathVertex&       vertex,
            const SPPMPhotonMap&    photon_map,
            DynamicSpectrum31f&     estimate)
        {
            estimate.set(0.0f);

            // The query takes a squared distance. The negated comparison below turns away NaN as
            // well as 0, either of which would spoil the division by the radius.
            const float r = m_pass_callback.get_lookup_radius();
            const float r2 = r * r;
            if (!(r2 > 0.0f))
                return;

            const ShadingPoint& point = *vertex.m_shading_point;
            m_answer.clear();
            knn::Query<float, 3> query(photon_map, m_answer);
            query.run(Vector3f(point.get_point()), r2);
            if (m_answer.empty())
                return;

            // While the buffer has room, it holds all photons within the lookup radius, so that
            // radius is the right one. Once full, it holds only the nearest ones and the disc
            // shrinks to the farthest of them; keeping r2 would spread too few photons over too
            // large an area.
            float max_d2 = r2;
            if (m_answer.full())
            {
                max_d2 = 0.0f;
                for (std::size_t i = 0; i < m_answer.size(); ++i)
                    max_d2 = std::max(max_d2, m_answer.get(i).m_square_dist);
            }
            // Reached with 0 when the buffer is full of photons that lie exactly on the point.
            if (!(max_d2 > 0.0f))
                return;
            const float rcp_max_d2 = 1.0f / max_d2;

            const Vector3f ng(point.get_geometric_normal());
            const Basis3f basis = to_float_basis(point.get_shading_basis());
            const Vector3f outgoing(vertex.m_outgoing.get_value());
            const SPPMPhotonVector& photons = m_pass_callback.get_photons();
            const bool poly = m_params.m_photon_type == SPPMParameters::Poly;

            for (std::size_t i = 0; i < m_answer.size(); ++i)
            {
                const knn::Answer<float>::Entry& entry = m_answer.get(i);
                // The map stores its points in an order of its own; m_indices leads from there
                // back to the position in the photon arrays.
                const std::uint64_t index = photon_map.m_indices[entry.m_index];

                // Only the array of the current photon type may be read with this index, so the
                // type set here must be the one the photons were stored with.
                const Vector3f& incoming = poly ? photons.m_poly_photons[index].m_incoming : photons.m_mono_photons[index].m_incoming;
                // In a corner, the search around a point on the floor also finds photons on the
                // wall. The normals are at right angles, their dot product is 0, and the test
                // below drops them. Dropped photons have already had their say in max_d2.
                const Vector3f& normal = poly ? photons.m_poly_photons[index].m_geometric_normal : photons.m_mono_photons[index].m_geometric_normal;

                // Photons from the other side, or stored on a differently oriented surface.
                if (dot(incoming, ng) <= 0.0f || dot(normal, ng) < 0.001f)
                    continue;

                // Diffuse only, to match on_bsdf_vertex: the path itself follows the other modes,
                // and evaluating them here would add their light a second time.
                DirectShadingComponents bsdf_value;
                const float pdf =
                    vertex.m_bsdf->evaluate(
                        vertex.m_bsdf_data,
                        false,
                        true,
                        ng,
                        basis,
                        outgoing,
                        normalize(incoming),
                        ScatteringMode::Diffuse,
                        bsdf_value);
                if (pdf == 0.0f)
                    continue;

                // The weight is 2 / pi times a parabola that falls to 0 at the rim; with the
                // division by max_d2 after the loop it integrates to 1 over the disc. A photon at
                // half the radius has a squared ratio of 0.25 and gets 0.75 * 0.6366, about 0.477.
                const float weight = (1.0f - entry.m_square_dist * rcp_max_d2) * 0.63661975f;
                // Photons that arrive at a slant are already spread more thinly over the surface,
                // so the cosine at which this one landed, taken with its own stored normal, is
                // divided out.
                const float rcp_cos = 1.0f / std::abs(dot(incoming, normal));

                if (poly)
                {
                    // Works on a copy, band by band, since a polychromatic photon carries flux for
                    // the whole spectrum.
                    DynamicSpectrum31f value = bsdf_value.m_beauty;
                    value *= weight * rcp_cos;
                    value *= photons.m_poly_photons[index].m_flux;
                    estimate += value;
                }
                else
                {
                    // A monochromatic photon carries flux for one band, and m_wavelength is the
                    // index of that band. The other bands of the estimate are left as they are and
                    // fill up from other photons.
                    const SPPMMonoPhoton& photon = photons.m_mono_photons[index];
                    estimate[photon.m_wavelength] +=
                        weight * bsdf_value.m_beauty[photon.m_wavelength] * rcp_cos * photon.m_flux;
                }
            }

            // Turns the sum into a density per area. It is the same for all photons, so it is
            // applied once, after the loop.
            estimate *= rcp_max_d2;
        }
    };

    // Participating media add nothing to the radiance in this engine, so both callbacks are empty.
    struct SPPMVolumeVisitor
    {
        void on_volume_segment(PathVertex&, const Volume&, const ShadingRay&, const void*) {}
        void on_volume_scatter(PathVertex&) {}
    };

    class SPPMLightingEngine
      : public ILightingEngine
    {
      public:
        // The photon buffer gets its capacity here, once, from a count that SPPMParameters keeps
        // at 1 or more.
        SPPMLightingEngine(
            const SPPMParameters&           params,
            const SPPMPassCallback&         pass_callback,
            const ForwardLightSampler&      forward_light_sampler,
            const BackwardLightSampler&     backward_light_sampler)
          : m_params(params)
          , m_pass_callback(pass_callback)
          , m_forward_light_sampler(forward_light_sampler)
          , m_backward_light_sampler(backward_light_sampler)
          , m_path_count(0)
          , m_answer(params.m_max_photons_per_estimate)
        {
        }

        void release() override
        {
            // The engine comes from new in SPPMLightingEngineFactory::create, so it must be given
            // up through release and not touched afterwards.
            delete this;
        }

        void print_settings() const override
        {
            m_params.print();
        }

        // Traces one path from the given camera hit and leaves the result in radiance, which the
        // visitor fills during the trace.
        void compute_lighting(
            SamplingContext&        sampling_context,
            const PixelContext&,
            const ShadingContext&   shading_context,
            const ShadingPoint&     shading_point,
            ShadingComponents&      radiance,
            AOVComponents&) override
        {
            // The diagnostic view replaces the lighting entirely and returns before the counters,
            // so the statistics cover traced paths only.
            if (m_params.m_view_photons)
            {
                view_photons(shading_point, radiance);
                return;
            }

            const Environment* environment = shading_point.get_scene().get_environment();
            const EnvironmentEDF* env_edf = environment != nullptr ? environment->get_environment_edf() : nullptr;

            SPPMPathVisitor visitor(
                m_params,
                m_pass_callback,
                m_backward_light_sampler,
                sampling_context,
                shading_context,
                env_edf,
                m_answer,
                radiance);
            SPPMVolumeVisitor volume_visitor;

            // The total bounce limit and Russian roulette come from the parameters; the four
            // Unlimited arguments set no further limit.
            PathTracer<SPPMPathVisitor, SPPMVolumeVisitor, false> tracer(
                visitor,
                volume_visitor,
                m_params.m_path_tracing_rr_min_path_length,
                m_params.m_path_tracing_max_bounces,
                Unlimited,
                Unlimited,
                Unlimited,
                Unlimited,
                false,
                shading_context.get_max_iterations());

            const std::size_t path_length = tracer.trace(sampling_context, shading_context, shading_point);

            ++m_path_count;
            m_path_length.insert(path_length);
        }

        StatisticsVector get_statistics() const override
        {
            Statistics stats;
            stats.insert("path count", m_path_count);
            stats.insert("path length", m_path_length, 1);

            StatisticsVector vec;
            vec.insert("sppm statistics", stats);
            return vec;
        }

      private:
        // A copy, so the engine does not depend on the factory's parameters. The visitor refers to
        // this copy.
        const SPPMParameters            m_params;
        const SPPMPassCallback&         m_pass_callback;
        const ForwardLightSampler&      m_forward_light_sampler;
        const BackwardLightSampler&     m_backward_light_sampler;
        // Updated without locks, as are the path lengths and the photon buffer; two threads must
        // not share an engine.
        std::uint64_t                   m_path_count;
        Population<std::uint64_t>       m_path_length;
        // Serves both the density estimate and view_photons, so the maximum number of photons per
        // estimate also caps how many the diagnostic view can show around a point.
        knn::Answer<float>              m_answer;

        // Shows the summed flux of the photons near the hit, scaled so that its largest band is 1.
        // The picture therefore tells where photons lie and what colour they have, not how strong
        // they are.
        void view_photons(const ShadingPoint& shading_point, ShadingComponents& radiance)
        {
            // Must come before the early return, so that a point without photons is black and does
            // not keep an earlier value.
            radiance.m_beauty.set(0.0f);

            const SPPMPhotonMap* photon_map = m_pass_callback.get_photon_map();
            if (photon_map == nullptr || photon_map->empty())
                return;

            m_answer.clear();
            knn::Query<float, 3> query(*photon_map, m_answer);
            query.run(Vector3f(shading_point.get_point()), m_params.m_view_photons_radius * m_params.m_view_photons_radius);

            const SPPMPhotonVector& photons = m_pass_callback.get_photons();
            for (std::size_t i = 0; i < m_answer.size(); ++i)
            {
                const std::uint64_t index = photon_map->m_indices[m_answer.get(i).m_index];
                if (m_params.m_photon_type == SPPMParameters::Poly)
                    radiance.m_beauty += photons.m_poly_photons[index].m_flux;
                else
                {
                    const SPPMMonoPhoton& photon = photons.m_mono_photons[index];
                    radiance.m_beauty[photon.m_wavelength] += photon.m_flux;
                }
            }

            // Bands of 2 and 4 become 0.5 and 1. When no photon was found the maximum is 0, and
            // the test avoids dividing by it.
            const float m = max_value(radiance.m_beauty);
            if (m > 0.0f)
                radiance.m_beauty *= 1.0f / m;
        }
    };
}

SPPMLightingEngineFactory::SPPMLightingEngineFactory(
    const SPPMPassCallback&         pass_callback,
    const ForwardLightSampler&      forward_light_sampler,
    const BackwardLightSampler&     backward_light_sampler,
    const SPPMParameters&           params)
  : m_params(params)
  , m_pass_callback(pass_callback)
  , m_forward_light_sampler(forward_light_sampler)
  , m_backward_light_sampler(backward_light_sampler)
{
}

void SPPMLightingEngineFactory::release()
{
    // Valid only for a factory made with new; engines already created stay usable because they
    // hold their own parameters.
    delete this;
}

ILightingEngine* SPPMLightingEngineFactory::create()
{
    // The caller owns the engine and gives it up with release. The pass callback and samplers are
    // handed on by reference.
    return new SPPMLightingEngine(m_params, m_pass_callback, m_forward_light_sampler, m_backward_light_sampler);
}

Dictionary SPPMLightingEngineFactory::get_params_metadata()
{
    // The names must match the keys that SPPMParameters reads, or a value set in an editor would
    // have no effect. The table only describes: what applies when a key is absent is decided in
    // SPPMParameters.
    const ParamMetadata params[] =
    {
        { "enable_ibl",                         "bool",     "on",       nullptr,    nullptr,    nullptr,    nullptr,    "Enable IBL",               "Enable image-based lighting" },
        { "enable_caustics",                    "bool",     "true",     nullptr,    nullptr,    nullptr,    nullptr,    "Enable Caustics",          "Enable caustics" },
        { "photon_type",                        "enum",     "poly",     nullptr,    nullptr,    nullptr,    nullptr,    "Photon Type",              "Photon Type" },
        { "dl_mode",                            "enum",     "rt",       nullptr,    nullptr,    nullptr,    nullptr,    "Direct Lighting",          "Method used to estimate direct lighting" },
        { "photon_tracing_max_bounces",         "int",      "8",        "true",     nullptr,    "0",        nullptr,    "Max Photon Bounces",       "Maximum number of photon bounces" },
        { "photon_tracing_rr_min_path_length",  "int",      "6",        nullptr,    nullptr,    nullptr,    nullptr,    nullptr,                    "Consider pruning low contribution photons starting with this bounce" },
        { "path_tracing_max_bounces",           "int",      "8",        "true",     nullptr,    "0",        nullptr,    "Max Bounces",              "Maximum number of path bounces" },
        { "path_tracing_rr_min_path_length",    "int",      "6",        nullptr,    nullptr,    nullptr,    nullptr,    nullptr,                    "Consider pruning low contribution paths starting with this bounce" },
        { "path_tracing_max_ray_intensity",     "float",    "1.0",      "true",     nullptr,    "0.0",      nullptr,    "Max Ray Intensity",        "Clamp intensity of rays (after the first bounce) to this value to reduce fireflies" },
        { "light_photons_per_pass",             "int",      "1000000",  nullptr,    nullptr,    nullptr,    nullptr,    "Light Photons per Pass",   "Number of light photons per render pass" },
        { "env_photons_per_pass",               "int",      "1000000",  nullptr,    nullptr,    nullptr,    nullptr,    "IBL Photons per Pass",     "Number of environment photons per render pass" },
        { "initial_radius",                     "float",    "0.1",      nullptr,    "percent",  "0.0",      "100.0",    "Initial Radius",           "Initial photon gathering radius in percent of the scene diameter." },
        { "max_photons_per_estimate",           "int",      "100",      nullptr,    nullptr,    "1",        nullptr,    "Max Photons per Estimate", "Maximum number of photons used to estimate radiance" },
        { "alpha",                              "float",    "0.7",      nullptr,    nullptr,    nullptr,    nullptr,    "Alpha",                    "Evolution rate of photon gathering radius" },
        { "photon_packet_size",                 "int",      "100000",   nullptr,    nullptr,    "1",        nullptr,    "Photon Packet Size",       "Number of photons traced by one job" },
        { "dl_light_samples",                   "float",    "1.0",      nullptr,    nullptr,    "0.0",      nullptr,    "Light Samples",            "Number of samples used to estimate direct lighting" },
        { "dl_low_light_threshold",             "float",    "0.0",      nullptr,    nullptr,    "0.0",      nullptr,    "Low Light Threshold",      "Light contribution threshold to disable shadow rays" },
        { "transparency_threshold",             "float",    "0.001",    nullptr,    nullptr,    "0.0",      "1.0",      "Transparency Threshold",   "Camera rays stop at surfaces once their opacity exceeds 1 minus this value" },
        { "max_iterations",                     "int",      "100",      nullptr,    nullptr,    "1",        nullptr,    "Max Iterations",           "Maximum number of surfaces a camera ray meets, plus one" },
        { "view_photons",                       "bool",     "false",    nullptr,    nullptr,    nullptr,    nullptr,    "View Photons",             "Render the photons in place of the lighting (diagnostic)" },
        { "view_photons_radius",                "float",    "0.001",    nullptr,    nullptr,    "0.0",      nullptr,    "View Photons Radius",      "Radius of the photons rendered by View Photons" }
    };

    Dictionary metadata = make_params_metadata(params);

    // A reference into metadata, so the inserts below change the result itself. The entry must
    // exist in the table above.
    Dictionary& photon_type = metadata.dictionaries().get("photon_type");
    photon_type.insert("values", "mono|poly");
    photon_type.insert(
        "options",
        Dictionary()
            .insert("mono", option("Mono", "Monochromatic photons"))
            .insert("poly", option("Poly", "Polychromatic photons")));

    // The three values must be the same strings that the SPPMParameters constructor accepts for
    // this key, and each needs an entry among the options.
    Dictionary& dl_mode = metadata.dictionaries().get("dl_mode");
    dl_mode.insert("values", "rt|sppm|off");
    dl_mode.insert(
        "options",
        Dictionary()
            .insert("rt", option("Ray Tracing", "Use ray tracing to estimate direct lighting"))
            .insert("sppm", option("Photon Maps", "Use photon maps to estimate direct lighting"))
            .insert("off", option("Disabled", "Do not estimate direct lighting")));

    return metadata;
}

}   // namespace renderer
