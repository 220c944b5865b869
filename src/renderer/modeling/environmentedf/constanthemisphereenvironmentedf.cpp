/*
 * Gives an environment with one radiance for the upper half of the sphere and another for the
 * lower half, along with its factory. The class itself adds only the choice between the two values
 * for a local direction; its base takes the input names and holds the values in m_values. The
 * split follows the local frame, so a rotation or flip of the environment turns the dividing plane
 * with it.
 */
#include "renderer/modeling/environmentedf/constanthemisphereenvironmentedf.h"

#include "renderer/modeling/environmentedf/tworadianceenvironmentedf.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Per-hemisphere constant environment EDF: one radiance from the directions above
    // the local horizon (the horizon included), another from those below, sampled
    // uniformly over the sphere.
    //

    const char* Model = "constant_hemisphere_environment_edf";

    class ConstantHemisphereEnvironmentEDF
      : public TwoRadianceEnvironmentEDF
    {
      public:
        // The order of the names matters: lookup_radiance() reads m_first as the upper radiance
        // and m_second as the lower one, so swapping them would exchange the hemispheres without
        // any error.
        ConstantHemisphereEnvironmentEDF(const char* name, const ParamArray& params)
          : TwoRadianceEnvironmentEDF(name, params, "upper_hemi_radiance", "lower_hemi_radiance")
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
        void lookup_radiance(const Vector3f& local_outgoing, DynamicSpectrum31f& value) const override
        {
            // Only the sign of y counts. A y of 0.0 or -0.0 gives the upper radiance, as both
            // compare equal to zero, while -0.001 gives the lower one.
            value =
                local_outgoing.y >= 0.0f
                    ? m_values.m_first
                    : m_values.m_second;
        }
    };
}


//
// ConstantHemisphereEnvironmentEDFFactory class implementation.
//

void ConstantHemisphereEnvironmentEDFFactory::release()
{
    delete this;
}

const char* ConstantHemisphereEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary ConstantHemisphereEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Per-Hemisphere Constant Environment EDF")
            .insert("help", "An environment made of two hemispheres of constant radiance");
}

DictionaryArray ConstantHemisphereEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    // The input names repeat those passed to the base constructor and must change with them.
    metadata.push_back(make_radiance_input_metadata("upper_hemi_radiance", "Upper Hemisphere Radiance", "0.7", "Upper hemisphere radiance"));
    metadata.push_back(make_radiance_input_metadata("lower_hemi_radiance", "Lower Hemisphere Radiance", "0.3", "Lower hemisphere radiance"));
    return metadata;
}

auto_release_ptr<EnvironmentEDF> ConstantHemisphereEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentEDF>(new ConstantHemisphereEnvironmentEDF(name, params));
}

}   // namespace renderer
