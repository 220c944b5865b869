/*
 * Builds the point light with inverse square falloff. The omni base declares and evaluates the
 * intensity and samples directions; this class adds the attenuation and makes the light eligible
 * for the light tree. The factory describes the model and its inputs and creates the lights, which
 * need a successful frame begin before they are sampled.
 */
#include "renderer/modeling/light/pointlight.h"

#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightinputs.h"
#include "renderer/modeling/light/omnilight.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/scalar.h"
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
    // Point light: a delta light of one intensity (power per solid angle) in every
    // direction; the irradiance it gives falls off with the inverse square distance.
    //

    const char* Model = "point_light";

    class PointLight
      : public OmniLight
    {
      public:
        // The exposure input is kept by default, so the base scales by it too: intensity 10,
        // multiplier 2 and exposure 1 emit 10 x 2 x 2 = 40.
        PointLight(const char* name, const ParamArray& params)
          : OmniLight(name, params, "intensity", "intensity_multiplier")
        {
            // Set here and not in the omni base, since other lights built on that base stay out of
            // the tree.
            m_flags |= LightTreeEligible;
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
            // Computed in double from the squared distance, with no square root: a distance of 2
            // gives 0.25. The two points must differ, or the division is by zero.
            return static_cast<float>(1.0 / square_norm(target - position));
        }
    };
}


//
// PointLightFactory class implementation.
//

void PointLightFactory::release()
{
    delete this;
}

const char* PointLightFactory::get_model() const
{
    return Model;
}

Dictionary PointLightFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Point Light")
            .insert("help", "A light source that emits light equally in all directions from a point")
            .insert("default_model", "true");
}

DictionaryArray PointLightFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    // The input names must match those given to the constructor, as these entries describe the
    // inputs declared there.
    add_uniform_emission_input_metadata(metadata, "intensity", "Intensity", "intensity_multiplier", "Intensity Multiplier");
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<Light> PointLightFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Light>(new PointLight(name, params));
}

}   // namespace renderer
