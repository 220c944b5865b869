#include "renderer/modeling/environmentedf/latlongmapenvironmentedf.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/mapenvironmentedf.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/sampling/imageimportancesampler.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Latitude-longitude map environment EDF: an image in equirectangular layout, u
    // following the azimuth and v the polar angle (1 at the zenith, 0 at the nadir),
    // both shifted by the parameters "horizontal_shift" and "vertical_shift" (degrees).
    //
    // At render begin, and only as the environment's EDF, it builds an importance map
    // over the image's pixels in proportion to the luminance at their centres; a pixel
    // is drawn from it and a direction uniformly inside it, and the densities account
    // for the solid angle of each pixel. Sample gives the radiance and the density of
    // the drawn direction exactly as evaluate and evaluate_pdf do. Without a map it
    // cannot sample and warns once per frame.
    //

    const char* Model = "latlong_map_environment_edf";

    // The importance map carries nothing but the weights.
    struct NoPayload {};

    using ImportanceSampler = ImageImportanceSampler<NoPayload, float>;

    // A local direction's place in the map.
    struct MapPoint
    {
        Vector2f        m_uv;
        std::size_t     m_x;            // column of the map
        std::size_t     m_y;            // row of the map, 0 at the zenith
        float           m_sin_theta;    // of the direction itself
    };

    class LatLongMapEnvironmentEDF
      : public MapEnvironmentEDF
    {
      public:
        LatLongMapEnvironmentEDF(const char* name, const ParamArray& params)
          : MapEnvironmentEDF(name, params)
          , m_azimuth_shift(deg_to_rad(params.get_optional<float>("horizontal_shift", 0.0f)))
          , m_polar_shift(deg_to_rad(params.get_optional<float>("vertical_shift", 0.0f)))
          , m_warned(false)
        {
            set_map_size(1, 1);
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        bool on_render_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnRenderBeginRecorder&      recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!MapEnvironmentEDF::on_render_begin(project, parent, recorder, abort_switch))
                return false;

            m_importance_sampler.reset();

            if (!is_environment_edf(project))
                return true;

            Stopwatch<DefaultWallclockTimer> stopwatch;
            stopwatch.start();

            const Source* radiance = get_inputs().source("radiance");
            if (radiance != nullptr)
            {
                const Source::Hints hints = radiance->get_hints();
                set_map_size(hints.m_width, hints.m_height);
            }
            else set_map_size(1, 1);

            TextureStore texture_store(*project.get_scene());
            TextureCache texture_cache(texture_store);

            m_importance_sampler.reset(new ImportanceSampler(m_width, m_height));

            LOG_INFO(
                global_logger(),
                "building %zux%zu importance map for environment edf \"%s\"...",
                m_width, m_height, get_path().c_str());

            ImportanceMapBuilder builder(*this, texture_cache);
            m_importance_sampler->rebuild(builder, abort_switch);

            if (abort_switch != nullptr && abort_switch->is_aborted())
            {
                m_importance_sampler.reset();
                return true;
            }

            stopwatch.measure();
            LOG_INFO(
                global_logger(),
                "built importance map for environment edf \"%s\" in %s.",
                get_path().c_str(), pretty_time(stopwatch.get_seconds(), 1).c_str());

            return true;
        }

        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!MapEnvironmentEDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            if (is_environment_edf(project))
                check_non_zero_emission("radiance", "radiance_multiplier");

            m_warned.store(false, std::memory_order_relaxed);

            return true;
        }

        void sample(
            const ShadingContext&       shading_context,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            if (!m_importance_sampler)
            {
                warn_once("cannot sample environment edf \"%s\" because it is not bound to the environment.");
                value.set(0.0f);
                probability = 0.0f;
                return;
            }

            // The sample rescaled within the intervals of the chosen pixel places the
            // direction uniformly inside it.
            std::size_t x, y;
            NoPayload payload;
            float pixel_probability;
            Vector2f in_pixel;
            m_importance_sampler->sample(s, x, y, payload, pixel_probability, in_pixel);

            const float u = (static_cast<float>(x) + in_pixel[0]) * m_rcp_width;
            const float w = (static_cast<float>(y) + in_pixel[1]) * m_rcp_height;

            const Vector3f local_outgoing = uw_to_direction(u, w);
            outgoing = local_to_world(local_outgoing);

            // The radiance and the density of the direction as drawn, by the same
            // functions as evaluate and evaluate_pdf, in the pixel drawn: mapped back, a
            // direction on the border of its pixel can round into a neighbour that
            // weighs nothing.
            MapPoint point = direction_to_map(local_outgoing);
            point.m_x = x;
            point.m_y = y;
            probability = compute_pdf(point);

            lookup_radiance(shading_context.get_texture_cache(), point.m_uv, value);
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            const MapPoint point = direction_to_map(world_to_local(outgoing));
            lookup_radiance(shading_context.get_texture_cache(), point.m_uv, value);
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            if (!m_importance_sampler)
            {
                warn_once("cannot compute pdf for environment edf \"%s\" because it is not bound to the environment.");
                value.set(0.0f);
                probability = 0.0f;
                return;
            }

            const MapPoint point = direction_to_map(world_to_local(outgoing));
            lookup_radiance(shading_context.get_texture_cache(), point.m_uv, value);
            probability = compute_pdf(point);
        }

        float evaluate_pdf(const Vector3f& outgoing) const override
        {
            if (!m_importance_sampler)
            {
                warn_once("cannot compute pdf for environment edf \"%s\" because it is not bound to the environment.");
                return 0.0f;
            }

            return compute_pdf(direction_to_map(world_to_local(outgoing)));
        }

      private:
        const float                         m_azimuth_shift;    // radians
        const float                         m_polar_shift;      // radians
        std::size_t                         m_width;
        std::size_t                         m_height;
        float                               m_rcp_width;
        float                               m_rcp_height;
        float                               m_probability_scale;
        std::unique_ptr<ImportanceSampler>  m_importance_sampler;
        mutable std::atomic<bool>           m_warned;           // since frame begin

        // The weight of each pixel: the luminance of its radiance at its centre.
        class ImportanceMapBuilder
        {
          public:
            ImportanceMapBuilder(const LatLongMapEnvironmentEDF& env_edf, TextureCache& texture_cache)
              : m_env_edf(env_edf)
              , m_texture_cache(texture_cache)
              , m_radiance(env_edf.get_inputs().source("radiance"))
              , m_radiance_multiplier(env_edf.get_inputs().source("radiance_multiplier"))
              , m_exposure(env_edf.get_inputs().source("exposure"))
              , m_exposure_multiplier(0.0f)
            {
                if (const Source* exposure_multiplier = env_edf.get_inputs().source("exposure_multiplier"))
                    exposure_multiplier->evaluate_uniform(m_exposure_multiplier);
            }

            void sample(const std::size_t x, const std::size_t y, NoPayload& payload, float& importance)
            {
                importance = 0.0f;

                if (m_radiance == nullptr)
                    return;

                const SourceInputs inputs(
                    Vector2f(
                        (static_cast<float>(x) + 0.5f) * m_env_edf.m_rcp_width,
                        1.0f - (static_cast<float>(y) + 0.5f) * m_env_edf.m_rcp_height));

                Color3f color;
                m_radiance->evaluate(m_texture_cache, inputs, color);

                if (!std::isfinite(color[0]) || !std::isfinite(color[1]) || !std::isfinite(color[2]))
                    return;

                float multiplier = 1.0f, exposure = 0.0f;
                if (m_radiance_multiplier != nullptr)
                    m_radiance_multiplier->evaluate(m_texture_cache, inputs, multiplier);
                if (m_exposure != nullptr)
                    m_exposure->evaluate(m_texture_cache, inputs, exposure);

                color *= std::exp2(exposure * m_exposure_multiplier) * multiplier;

                // Negative or overflowing pixels weigh nothing, so that every density
                // is finite and non-negative.
                const float luminance = 0.212671f * color[0] + 0.71516f * color[1] + 0.072169f * color[2];
                importance = std::isfinite(luminance) ? std::max(luminance, 0.0f) : 0.0f;
            }

          private:
            const LatLongMapEnvironmentEDF& m_env_edf;
            TextureCache&                   m_texture_cache;
            const Source*                   m_radiance;
            const Source*                   m_radiance_multiplier;
            const Source*                   m_exposure;
            float                           m_exposure_multiplier;
        };

        bool is_environment_edf(const Project& project) const
        {
            const Scene* scene = project.get_scene();
            const Environment* environment = scene != nullptr ? scene->get_environment() : nullptr;
            return environment != nullptr && environment->get_uncached_environment_edf() == this;
        }

        void set_map_size(const std::size_t width, const std::size_t height)
        {
            m_width = std::max<std::size_t>(width, 1);
            m_height = std::max<std::size_t>(height, 1);
            m_rcp_width = 1.0f / static_cast<float>(m_width);
            m_rcp_height = 1.0f / static_cast<float>(m_height);
            m_probability_scale = static_cast<float>(m_width * m_height) / 19.739208f;     // 2 pi^2
        }

        // Once per frame, not at every call on every thread; once warned, the calls only
        // read the flag.
        void warn_once(const char* format) const
        {
            if (!m_warned.load(std::memory_order_relaxed) && !m_warned.exchange(true, std::memory_order_relaxed))
                LOG_WARNING(global_logger(), format, get_path().c_str());
        }

        MapPoint direction_to_map(const Vector3f& d) const
        {
            // The sine from the horizontal components rather than sin(acos(y)): within
            // 2.4e-4 radians of a pole y rounds to 1 and sin(acos(y)) to 0, which would
            // give directions that sample draws a density of 0.
            const float sin_theta = std::sqrt(d.x * d.x + d.z * d.z);
            const float theta = std::atan2(sin_theta, d.y);
            const float phi = std::atan2(d.z, d.x);

            float shifted_theta = std::fmod(theta - m_polar_shift, Pi<float>());
            if (shifted_theta < 0.0f)
                shifted_theta += Pi<float>();

            float shifted_phi = std::fmod(phi - m_azimuth_shift + Pi<float>(), TwoPi<float>());
            if (shifted_phi < 0.0f)
                shifted_phi += TwoPi<float>();

            MapPoint point;
            point.m_uv = Vector2f(shifted_phi * RcpTwoPi<float>(), 1.0f - shifted_theta * RcpPi<float>());

            // Rounding can land on the far edge of the map.
            point.m_x = std::min(static_cast<std::size_t>(point.m_uv[0] * static_cast<float>(m_width)), m_width - 1);
            point.m_y = std::min(static_cast<std::size_t>(shifted_theta * RcpPi<float>() * static_cast<float>(m_height)), m_height - 1);

            point.m_sin_theta = sin_theta;

            return point;
        }

        // w is 0 at the zenith row and 1 at the nadir row. The polar angle is kept off
        // the poles, where the density is infinite: a sample of 0 or a shift wrapping
        // onto a pole would land there, and pi added to a tiny negative angle rounds to
        // the float pi, whose sine is negative. The caps left out are 1e-6 radians wide.
        Vector3f uw_to_direction(const float u, const float w) const
        {
            const float MinTheta = 1.0e-6f;

            float theta = std::fmod(w * Pi<float>() + m_polar_shift, Pi<float>());
            if (theta < 0.0f)
                theta += Pi<float>();
            theta = std::min(std::max(theta, MinTheta), Pi<float>() - MinTheta);

            float phi = std::fmod((2.0f * u - 1.0f) * Pi<float>() + m_azimuth_shift + Pi<float>(), TwoPi<float>());
            if (phi < 0.0f)
                phi += TwoPi<float>();
            phi -= Pi<float>();

            const float sin_theta = std::sin(theta);
            return Vector3f(sin_theta * std::cos(phi), std::cos(theta), sin_theta * std::sin(phi));
        }

        // At the exact poles, which sample never returns, the density is 0.
        float compute_pdf(const MapPoint& point) const
        {
            if (!(point.m_sin_theta > 0.0f))
                return 0.0f;

            const float p = m_importance_sampler->get_pdf(point.m_x, point.m_y);
            return p > 0.0f ? p * m_probability_scale / point.m_sin_theta : 0.0f;
        }
    };
}


//
// LatLongMapEnvironmentEDFFactory class implementation.
//

void LatLongMapEnvironmentEDFFactory::release()
{
    delete this;
}

const char* LatLongMapEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary LatLongMapEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Latitude-Longitude Map Environment EDF")
            .insert("help", "Sky dome environment");
}

DictionaryArray LatLongMapEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_map_input_metadata(metadata, Dictionary().insert("texture_instance", "Texture Instances"), "optional");

    metadata.push_back(
        make_numeric_input_metadata("horizontal_shift", "Horizontal Shift", "optional", "0.0", "-360.0", "soft", "360.0", "soft")
            .insert("help", "Environment texture horizontal shift in degrees"));

    metadata.push_back(
        make_numeric_input_metadata("vertical_shift", "Vertical Shift", "optional", "0.0", "-360.0", "soft", "360.0", "soft")
            .insert("help", "Environment texture vertical shift in degrees"));

    return metadata;
}

auto_release_ptr<EnvironmentEDF> LatLongMapEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentEDF>(new LatLongMapEnvironmentEDF(name, params));
}

}   // namespace renderer
