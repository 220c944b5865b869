/*
 * Gives a sky whose color in each direction comes from the Hosek-Wilkie model, along with its
 * factory. The class supplies its sky base with the parts specific to the model: coefficients
 * prepared for one turbidity, and the CIE XYZ lookup for a direction. A lookup without a turbidity
 * reads the prepared coefficients, so prepare_coefficients() has to run before it; a lookup with
 * one computes its own.
 */
#include "renderer/modeling/environmentedf/hosekenvironmentedf.h"

#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/skyenvironmentedf.h"
#include "renderer/modeling/environmentedf/skymodels.h"
#include "renderer/modeling/input/inputmetadata.h"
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
    // Hosek-Wilkie sky: the sky model fitted to simulations of atmospheric scattering,
    // over the published CIE XYZ data sets, with the ground albedo that lights the sky
    // from below.
    //

    const char* Model = "hosek_environment_edf";

    class HosekEnvironmentEDF
      : public SkyEnvironmentEDF
    {
      public:
        HosekEnvironmentEDF(const char* name, const ParamArray& params)
          : SkyEnvironmentEDF(name, params, true)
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
        HosekWilkieCoefficients m_coefficients;

        // The result holds for one combination of turbidity, ground albedo and sun angle. If
        // m_ground_albedo or m_sun_theta changes afterwards, this must be called again.
        void prepare_coefficients(const float turbidity) override
        {
            compute_coefficients(turbidity, m_ground_albedo, m_sun_theta, m_coefficients);
        }

        Color3f compute_sky_ciexyz(const Vector3f& direction, const float* turbidity) const override
        {
            // The product is a cosine only for unit vectors in the same frame: 1 when looking
            // straight at the sun, 0 at 90 degrees from it.
            const float cos_gamma = dot(direction, m_sun_direction);

            if (turbidity == nullptr)
                return renderer::compute_sky_ciexyz(m_coefficients, direction.y, cos_gamma);

            // Kept on the stack because lookups may run on several threads at once, and
            // overwriting m_coefficients would also alter the lookups that pass no turbidity. The
            // price is a full coefficient computation per call.
            HosekWilkieCoefficients coefficients;
            compute_coefficients(*turbidity, m_ground_albedo, m_sun_theta, coefficients);
            // The namespace must be spelled out, as the member of the same name hides the free
            // function.
            return renderer::compute_sky_ciexyz(coefficients, direction.y, cos_gamma);
        }
    };
}


//
// HosekEnvironmentEDFFactory class implementation.
//

void HosekEnvironmentEDFFactory::release()
{
    delete this;
}

const char* HosekEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary HosekEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Hosek-Wilkie Environment EDF")
            .insert("help", "Physical sky environment")
            .insert("default_model", "true");
}

DictionaryArray HosekEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_common_sky_input_metadata(metadata);

    // The hard limits match the data sets, which are given for the ground albedos 0 and 1.
    metadata.push_back(
        make_numeric_input_metadata("ground_albedo", "Ground Albedo", "optional", "0.3", "0.0", "hard", "1.0", "hard")
            .insert("help", "Ground albedo (reflection coefficient of the ground)"));

    return metadata;
}

auto_release_ptr<EnvironmentEDF> HosekEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentEDF>(new HosekEnvironmentEDF(name, params));
}

}   // namespace renderer
