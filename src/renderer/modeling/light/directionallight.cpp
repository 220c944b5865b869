#include "renderer/modeling/light/directionallight.h"

#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightinputs.h"
#include "renderer/modeling/light/lighttarget.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Directional light: parallel light of one irradiance along the light's -z axis, as
    // from a source infinitely far away. Emission rays start on a disk perpendicular to
    // the beam, pushed out of the scene on the side the light comes from, over the
    // scene's bounding sphere or over one light target.
    //

    const char* Model = "directional_light";

    class DirectionalLight
      : public UniformEmissionLight
    {
      public:
        DirectionalLight(const char* name, const ParamArray& params)
          : UniformEmissionLight(name, params, "irradiance", "irradiance_multiplier")
          , m_scene_center(0.0)
          , m_scene_radius(0.0)
          , m_safe_scene_diameter(0.0)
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

        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!UniformEmissionLight::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            if (const Scene* scene = project.get_scene())
            {
                const Scene::RenderData& scene_data = scene->get_render_data();
                m_scene_center = Vector3d(scene_data.m_center);
                m_scene_radius = scene_data.m_radius;
                m_safe_scene_diameter = scene_data.m_safe_diameter;
            }

            return true;
        }

        void sample(
            const ShadingContext&       shading_context,
            const Transformd&           light_transform,
            const Vector3d&             target,
            const Vector2d&             s,
            Vector3d&                   position,
            Vector3d&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            const Vector3d n = get_light_axis(light_transform);

            outgoing = -n;
            position = target + m_safe_scene_diameter * n;
            value = m_values.m_value;
            probability = 1.0f;
        }

        void sample(
            const ShadingContext&       shading_context,
            const Transformd&           light_transform,
            const Vector2d&             s,
            Vector3d&                   position,
            Vector3d&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            sample_disk(light_transform, s, m_scene_center, m_scene_radius, position, outgoing, value, probability);
        }

        void sample(
            const ShadingContext&       shading_context,
            const Transformd&           light_transform,
            const Vector2d&             s,
            const LightTargetArray&     light_targets,
            Vector3d&                   position,
            Vector3d&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            const std::size_t target_count = light_targets.size();

            if (target_count == 0)
            {
                sample(shading_context, light_transform, s, position, outgoing, value, probability);
                return;
            }

            // The first coordinate picks the target; its fraction is reused for the disk.
            const double x = static_cast<double>(target_count) * s[0];
            const std::size_t target_index = std::min(static_cast<std::size_t>(x), target_count - 1);
            const Vector2d disk_s(x - static_cast<double>(target_index), s[1]);

            const LightTarget& target = light_targets[target_index];
            sample_disk(light_transform, disk_s, target.m_center, target.m_radius, position, outgoing, value, probability);
        }

        float compute_distance_attenuation(
            const Vector3d&             target,
            const Vector3d&             position) const override
        {
            return 1.0f;
        }

      private:
        Vector3d                    m_scene_center;
        double                      m_scene_radius;
        double                      m_safe_scene_diameter;

        void sample_disk(
            const Transformd&           light_transform,
            const Vector2d&             s,
            const Vector3d&             center,
            const double                radius,
            Vector3d&                   position,
            Vector3d&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const
        {
            const Vector3d n = get_light_axis(light_transform);
            const Vector3d w = -n;

            // Orthonormal basis around w (Duff et al., Building an Orthonormal Basis,
            // Revisited, 2017).
            const double sign = std::signbit(w.z) ? -1.0 : 1.0;
            const double k = -1.0 / (sign + w.z);
            const double l = w.x * w.y * k;
            const Vector3d b1(1.0 + sign * w.x * w.x * k, sign * l, -sign * w.x);
            const Vector3d b2(l, sign + w.y * w.y * k, -w.y);

            // The concentric mapping gives (r cos phi, r sin phi); the disk point is
            // (r sin phi, r cos phi).
            const Vector2d p = sample_disk_uniform(s);

            outgoing = w;
            position = center + m_safe_scene_diameter * n + (radius * p[1]) * b1 + (radius * p[0]) * b2;
            value = m_values.m_value;
            const float r = static_cast<float>(radius);
            probability = 1.0f / (r * r * Pi<float>());
        }
    };
}


//
// DirectionalLightFactory class implementation.
//

void DirectionalLightFactory::release()
{
    delete this;
}

const char* DirectionalLightFactory::get_model() const
{
    return Model;
}

Dictionary DirectionalLightFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Directional Light")
            .insert("help", "A light source that emits light in a single direction");
}

DictionaryArray DirectionalLightFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_uniform_emission_input_metadata(metadata, "irradiance", "Irradiance", "irradiance_multiplier", "Irradiance Multiplier");
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<Light> DirectionalLightFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Light>(new DirectionalLight(name, params));
}

}   // namespace renderer
