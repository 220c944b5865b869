/*
 * Builds a cone light whose intensity, multiplier and exposure may vary over the cone's image,
 * with inverse square falloff. The cone base does the sampling, while this class turns the inputs
 * at a uv into the emitted intensity and gives the attenuation. It keeps no evaluated values
 * between calls and adds no frame setup to the base's. The factory describes the inputs and
 * creates the lights.
 */
#include "renderer/modeling/light/spotlight.h"

#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/light/conelight.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightinputs.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Spot light: a cone light whose intensity is scaled by a multiplier and an
    // exposure, any of which may be textured.
    //

    const char* Model = "spot_light";

    // The evaluated inputs, in the layout of the input array.
    struct InputValues
    {
        // The first three fields follow the shared declaration of intensity, multiplier and
        // exposure; the last follows the input declared after it. Reordering one side alone would
        // mix up the values.
        DynamicSpectrum31f  m_intensity;
        float               m_intensity_multiplier;
        float               m_exposure;
        float               m_exposure_multiplier;
    };

    class SpotLight
      : public ConeLight
    {
      public:
        SpotLight(const char* name, const ParamArray& params)
          : ConeLight(name, params)
        {
            declare_uniform_emission_inputs(get_inputs(), "intensity", "intensity_multiplier");
            // Declared last to match the last field of InputValues. The default of 1.0 leaves the
            // exposure as given.
            get_inputs().declare("exposure_multiplier", InputFormatScalar, "1.0");
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        float compute_distance_attenuation(
            const Vector3d&             target,
            const Vector3d&             position) const override
        {
            // The squared distance is inverted directly: at a distance of 10 the factor is 0.01.
            // The target must not lie at the light's position.
            return static_cast<float>(1.0 / square_norm(target - position));
        }

      private:
        void evaluate_intensity(
            const ShadingContext&       shading_context,
            const Vector2f&             uv,
            DynamicSpectrum31f&         intensity) const override
        {
            InputValues values;
            // All inputs are looked up at the same uv, through the texture cache of the calling
            // context, into a local block that other calls do not touch.
            get_inputs().evaluate(shading_context.get_texture_cache(), SourceInputs(uv), &values);

            intensity = values.m_intensity;
            // The exposure multiplier acts inside the exponent, so it scales stops and not light:
            // intensity 3, multiplier 2, exposure 1.5 and exposure multiplier 2 give 3 x 2 x 2^3 =
            // 48. With an exposure of 0 it has no effect.
            intensity *= values.m_intensity_multiplier * std::exp2(values.m_exposure * values.m_exposure_multiplier);
        }
    };
}


//
// SpotLightFactory class implementation.
//

void SpotLightFactory::release()
{
    delete this;
}

const char* SpotLightFactory::get_model() const
{
    return Model;
}

Dictionary SpotLightFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Spot Light")
            .insert("help", "A light source that emits light in a cone of directions from a point");
}

DictionaryArray SpotLightFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    ConeLight::add_intensity_input_metadata(metadata);

    // The exposure accepts texture instances, which is why it is evaluated at each uv and not once
    // a frame.
    metadata.push_back(
        make_colormap_input_metadata("exposure", "Exposure", "optional", "0.0", Dictionary().insert("texture_instance", "Texture Instances"))
            .insert("help", "Light exposure"));
    // Both bounds are soft, and the range includes negative values, which invert the exposure: 2
    // with a multiplier of -1 scales the light by 2^-2 = 0.25.
    metadata.push_back(
        make_numeric_input_metadata("exposure_multiplier", "Exposure Multiplier", "optional", "1.0", "-64.0", "soft", "64.0", "soft")
            .insert("help", "Spotlight exposure multiplier"));

    ConeLight::add_cone_input_metadata(metadata);
    add_common_input_metadata(metadata);

    return metadata;
}

auto_release_ptr<Light> SpotLightFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Light>(new SpotLight(name, params));
}

}   // namespace renderer
