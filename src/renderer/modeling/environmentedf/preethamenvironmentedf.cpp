/*
 * Plugs the Preetham model into the sky base and supplies the factory that describes and creates
 * it. When the turbidity is uniform, the base calls prepare_coefficients at frame begin, and later
 * lookups read the stored coefficients. When it varies, each lookup passes its own turbidity and
 * builds coefficients on the stack. The base must have set m_sun_theta and m_sun_direction before
 * either path runs.
 */
#include "renderer/modeling/environmentedf/preethamenvironmentedf.h"

#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/skyenvironmentedf.h"
#include "renderer/modeling/environmentedf/skymodels.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Preetham sky: the Perez distribution of the sky's luminance and chromaticity
    // fitted by Preetham, Shirley and Smits (1999) as functions of the turbidity and
    // the sun's zenith angle.
    //

    const char* Model = "preetham_environment_edf";

    class PreethamEnvironmentEDF
      : public SkyEnvironmentEDF
    {
      public:
        // Passing false leaves "ground_albedo" undeclared, since this model takes no albedo.
        PreethamEnvironmentEDF(const char* name, const ParamArray& params)
          : SkyEnvironmentEDF(name, params, false)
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

      private:
        PreethamCoefficients m_coefficients;

        void prepare_coefficients(const float turbidity) override
        {
            compute_coefficients(turbidity, m_sun_theta, m_coefficients);
        }

        Color3f compute_sky_ciexyz(const Vector3f& direction, const float* turbidity) const override
        {
            // Both vectors are local and of unit length, so the dot product is a cosine; rounding
            // just past 1 is clamped by the callee.
            const float cos_gamma = dot(direction, m_sun_direction);

            // The renderer:: prefix is needed because this method's name hides the free functions.
            // The base passes direction.y above 0, which matters because the Perez function
            // divides by it.
            if (turbidity == nullptr)
                return renderer::compute_sky_ciexyz(m_coefficients, direction.y, cos_gamma);

            // A local set keeps this const method from writing m_coefficients, which concurrent
            // lookups would otherwise share.
            PreethamCoefficients coefficients;
            compute_coefficients(*turbidity, m_sun_theta, coefficients);
            return renderer::compute_sky_ciexyz(coefficients, direction.y, cos_gamma);
        }
    };
}


//
// PreethamEnvironmentEDFFactory class implementation.
//

void PreethamEnvironmentEDFFactory::release()
{
    delete this;
}

const char* PreethamEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary PreethamEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Preetham Environment EDF")
            .insert("help", "Physical sky environment");
}

DictionaryArray PreethamEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_common_sky_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<EnvironmentEDF> PreethamEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentEDF>(new PreethamEnvironmentEDF(name, params));
}

}   // namespace renderer
