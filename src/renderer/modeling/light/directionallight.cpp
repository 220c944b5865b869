#include "renderer/modeling/light/directionallight.h"

#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightinputs.h"
#include "renderer/modeling/light/lighttarget.h"
#include "renderer/modeling/light/parallellight.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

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
      : public ParallelLight<UniformEmissionLight, DirectionalLight>
    {
      public:
        DirectionalLight(const char* name, const ParamArray& params)
          : ParallelLight(name, params, "irradiance", "irradiance_multiplier")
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

            m_scene_sphere.read(project);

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
            position = target + m_scene_sphere.m_safe_diameter * n;
            value = m_values.m_value;
            probability = 1.0f;
        }

      private:
        friend class ParallelLight<UniformEmissionLight, DirectionalLight>;

        void compute_beam_value(const Vector3d& outgoing, DynamicSpectrum31f& value) const
        {
            value = m_values.m_value;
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
