#include "renderer/modeling/light/sunlight.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/color/wavelengths.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/parallellight.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/regularspectrum.h"
#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Sun light: parallel light from a disk of the sun's apparent size, whose spectrum
    // is the extraterrestrial solar radiance attenuated along the sun's direction by
    // Rayleigh and aerosol scattering, ozone and water vapour over the relative optical
    // air mass (Preetham, Shirley, Smits, A Practical Analytic Model for Daylight,
    // 1999). Its value is the radiance times the sun's solid angle, so the size
    // multiplier softens shadows without changing the light delivered.
    //
    // Bound to a sky environment EDF, the light takes the sky's sun direction and
    // turbidity at every frame begin; the direction goes into the effective transform,
    // never into the light's own.
    //

    const char* Model = "sun_light";

    const float SunRadius = 0.6957f;            // millions of km
    const float DefaultDistance = 149.6f;       // millions of km

    // Extraterrestrial solar spectral radiance, 400 to 700 nm in 10 nm steps.
    const float SunRadianceValues[31] =
    {
        21127.5f, 25888.2f, 25829.1f, 24232.3f, 26760.5f, 29658.3f, 30545.4f, 30057.5f,
        30663.7f, 28830.4f, 28712.1f, 27825.0f, 27100.6f, 27233.6f, 26361.3f, 25503.8f,
        25060.2f, 25311.6f, 25355.9f, 25134.2f, 24631.5f, 24173.2f, 23685.3f, 23212.1f,
        22827.7f, 22339.8f, 21970.2f, 21526.7f, 21097.9f, 20728.3f, 20240.4f
    };

    // Ozone optical depth per unit air mass (absorption coefficient x 0.35 cm).
    const float OzoneValues[31] =
    {
        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.00105f, 0.0021f, 0.00315f,
        0.0049f, 0.00735f, 0.0105f, 0.014f, 0.0168f, 0.02205f, 0.02625f, 0.02975f,
        0.03605f, 0.042f, 0.042f, 0.04025f, 0.04375f, 0.042f, 0.03675f, 0.0315f,
        0.02765f, 0.02345f, 0.01995f, 0.0168f, 0.0126f, 0.0098f, 0.00805f
    };

    // Water vapour (2 cm of precipitable water) absorbs at the last two bands only:
    // the pairs (0.2385 x 2 x k, 20.07 x 2 x k).
    const float WaterVapourValues[2][2] = { { 0.007632f, 0.64224f }, { 0.011448f, 0.96336f } };

    // The evaluated inputs, in the layout of the input array (the EDF has no slot).
    struct InputValues
    {
        float   m_turbidity;
        float   m_radiance_multiplier;
        float   m_size_multiplier;
        float   m_distance;
    };

    const EnvironmentEDF* as_environment_edf(const Entity* entity)
    {
        return
            entity != nullptr && entity->get_class_uid() == EnvironmentEDF::get_class_uid()
                ? static_cast<const EnvironmentEDF*>(entity)
                : nullptr;
    }

    // The uniform values of two inputs of an entity; false when either is missing or varies.
    bool get_uniform_values(const InputArray& inputs, const char* first, const char* second, float& a, float& b)
    {
        const Source* first_source = inputs.source(first);
        const Source* second_source = inputs.source(second);

        if (first_source == nullptr || !first_source->is_uniform() ||
            second_source == nullptr || !second_source->is_uniform())
            return false;

        first_source->evaluate_uniform(a);
        second_source->evaluate_uniform(b);
        return true;
    }

    // The rotation that carries local +z onto d along the shortest arc.
    Transformd make_rotation_onto(const Vector3d& d)
    {
        const Vector3d z(0.0, 0.0, 1.0);
        const double s = 1.0 + dot(z, d);

        // Opposite directions have no shortest arc: any half turn about an axis
        // perpendicular to z will do.
        const Quaterniond q =
            s > 1.0e-12
                ? normalize(Quaterniond(s, cross(z, d)))
                : Quaterniond(0.0, Vector3d(1.0, 0.0, 0.0));

        const Matrix4d r = Matrix4d::make_rotation(q);
        return Transformd(r, inverse(r, 1.0e-14));
    }

    class SunLight
      : public ParallelLight<Light, SunLight>
    {
      public:
        SunLight(const char* name, const ParamArray& params)
          : ParallelLight(name, params)
        {
            get_inputs().declare("environment_edf", InputFormatEntityReference, "");
            get_inputs().declare("turbidity", InputFormatScalar);
            get_inputs().declare("radiance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("size_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("distance", InputFormatScalar, "149.6");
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
            if (!Light::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const InputArray& inputs = get_inputs();
            inputs.evaluate_uniforms(&m_values);

            if (!is_uniform(inputs.source("distance")))
            {
                LOG_WARNING(
                    global_logger(),
                    "distance between sun and scene \"%s\" is not uniform, using default value of 149.6 million km.",
                    get_path().c_str());
                m_values.m_distance = DefaultDistance;
            }
            else if (!(m_values.m_distance > 0.0f) || !std::isfinite(m_values.m_distance))
            {
                // The disk of the sun as seen from the scene needs a positive distance.
                ParamArray::report_invalid_value(
                    to_string(m_values.m_distance).c_str(),
                    "distance",
                    to_string(DefaultDistance),
                    OnFrameBeginMessageContext("light", this));
                m_values.m_distance = DefaultDistance;
            }

            if (!is_uniform(inputs.source("size_multiplier")))
            {
                LOG_WARNING(
                    global_logger(),
                    "size multiplier of the sun light \"%s\" is not uniform.",
                    get_path().c_str());
                m_values.m_size_multiplier = 1.0f;
            }

            m_solid_angle = TwoPi<float>() * (1.0f - std::cos(std::atan(SunRadius / m_values.m_distance)));

            set_effective_transform(get_transform());

            if (const EnvironmentEDF* env_edf = as_environment_edf(inputs.get_entity("environment_edf")))
                bind_to_sky(*env_edf);

            m_values.m_turbidity += 2.0f;

            m_scene_sphere.read(project);

            for (std::size_t i = 0; i < 31; ++i)
            {
                const float lambda = g_light_wavelengths_um[i];
                m_rayleigh[i] = -0.008735f * std::pow(lambda, -4.08f);
                m_aerosol[i] = std::pow(lambda, -1.3f);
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
            const double safe_diameter = m_scene_sphere.m_safe_diameter;

            // The sun's disk as seen at the safe diameter, scaled.
            const double disk_radius =
                static_cast<double>(m_values.m_size_multiplier) *
                (safe_diameter * static_cast<double>(SunRadius) / static_cast<double>(m_values.m_distance));

            position = target + safe_diameter * n + sample_disk_offset(-n, s, disk_radius);
            outgoing = normalize(target - position);
            compute_beam_value(outgoing, value);
            probability = 1.0f;
        }

      private:
        friend class ParallelLight<Light, SunLight>;

        InputValues         m_values;
        float               m_solid_angle = 0.0f;
        RegularSpectrum31f  m_rayleigh;
        RegularSpectrum31f  m_aerosol;

        static bool is_uniform(const Source* source)
        {
            return source != nullptr && source->is_uniform();
        }

        void bind_to_sky(const EnvironmentEDF& env_edf)
        {
            const InputArray& inputs = env_edf.get_inputs();

            float theta, phi;
            if (get_uniform_values(inputs, "sun_theta", "sun_phi", theta, phi))
            {
                const double t = static_cast<double>(deg_to_rad(theta));
                const double p = static_cast<double>(deg_to_rad(phi));
                const Vector3d d(std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p));

                // The sky's frame applied after the rotation, replacing the light's own
                // transform in the effective one only.
                const Transformd r = make_rotation_onto(d);
                const Transformd e = env_edf.compute_derived_transform();
                set_effective_transform(
                    Transformd(
                        e.get_local_to_parent() * r.get_local_to_parent(),
                        r.get_parent_to_local() * e.get_parent_to_local()));
            }

            float turbidity, turbidity_multiplier;
            if (get_uniform_values(inputs, "turbidity", "turbidity_multiplier", turbidity, turbidity_multiplier))
                m_values.m_turbidity = turbidity * turbidity_multiplier;
        }

        // The attenuated solar radiance along a world direction, times the solid angle,
        // in the thread's spectrum representation.
        void compute_beam_value(const Vector3d& outgoing, DynamicSpectrum31f& value) const
        {
            // The zenith angle in degrees; the clamp keeps a rounding past -1 defined.
            const float cos_theta = std::min(std::max(-static_cast<float>(outgoing.y), -1.0f), 1.0f);
            const float h = 93.885f - std::acos(cos_theta) * 57.2957763671875f;

            // Below the horizon by more than 3.885 degrees, and at the limit itself,
            // where the air mass formula would give an unattenuated sun.
            if (!(h > 0.0f))
            {
                value.set(0.0f);
                return;
            }

            const float m = 1.0f / (cos_theta + 0.15f * std::pow(h, -1.253f));
            const float beta = 0.04608f * m_values.m_turbidity - 0.04586f;

            RegularSpectrum31f radiance;
            for (std::size_t i = 0; i < 31; ++i)
            {
                float r =
                    SunRadianceValues[i] *
                    std::exp(m_rayleigh[i] * m) *
                    std::exp(-m_aerosol[i] * beta * m) *
                    std::exp(-OzoneValues[i] * m);

                if (i >= 29)
                {
                    const float* w = WaterVapourValues[i - 29];
                    r *= std::exp(-w[0] * m / std::pow(1.0f + w[1] * m, 0.45f));
                }

                radiance[i] = r * m_values.m_radiance_multiplier;
            }

            value.set(radiance, g_std_lighting_conditions, DynamicSpectrum31f::Illuminance);
            value *= m_solid_angle;
        }
    };
}


//
// SunLightFactory class implementation.
//

void SunLightFactory::release()
{
    delete this;
}

const char* SunLightFactory::get_model() const
{
    return Model;
}

Dictionary SunLightFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Sun Light")
            .insert("help", "Physically-based sun light");
}

DictionaryArray SunLightFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        make_input_metadata("environment_edf", "Bind To", "entity", "optional")
            .insert("entity_types", Dictionary().insert("environment_edf", "Environment EDFs"))
            .insert("help", "If an environment EDF is bound, use the sun angles and turbidity values from the environment"));

    metadata.push_back(
        make_numeric_input_metadata("turbidity", "Turbidity", "required", "2.0", "0.0", "hard", "8.0", "hard")
            .insert("help", "Atmospheric haziness"));

    metadata.push_back(
        make_numeric_input_metadata("radiance_multiplier", "Radiance Multiplier", "optional", "1.0", "0.0", "hard", "10.0", "soft")
            .insert("help", "Light intensity multiplier"));

    metadata.push_back(
        make_numeric_input_metadata("size_multiplier", "Size Multiplier", "optional", "1.0", "0.0", "hard", "100.0", "soft")
            .insert("help", "The size multiplier allows to make the sun bigger or smaller, hence making it cast softer or harder shadows"));

    metadata.push_back(
        make_numeric_input_metadata("distance", "Distance", "optional", "149.6", "0.0", "hard", "500.0", "soft")
            .insert("help", "Distance between Sun and scene (millions of km)"));

    add_common_input_metadata(metadata);

    return metadata;
}

auto_release_ptr<Light> SunLightFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Light>(new SunLight(name, params));
}

}   // namespace renderer
