#include "renderer/modeling/environmentedf/gradientenvironmentedf.h"

#include "renderer/modeling/environmentedf/tworadianceenvironmentedf.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Gradient environment EDF: a blend from the zenith radiance to the horizon
    // radiance, linear in the elevation angle and mirrored below the horizon, sampled
    // uniformly over the sphere.
    //

    const char* Model = "gradient_environment_edf";

    class GradientEnvironmentEDF
      : public TwoRadianceEnvironmentEDF
    {
      public:
        GradientEnvironmentEDF(const char* name, const ParamArray& params)
          : TwoRadianceEnvironmentEDF(name, params, "horizon_radiance", "zenith_radiance")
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
            // 0 at the zenith and the nadir, 1 on the horizon; the clamp keeps a
            // direction that rounds past the pole from giving no angle.
            const float t = std::acos(std::min(std::abs(local_outgoing.y), 1.0f)) * (2.0f * RcpPi<float>());

            value = m_values.m_second * (1.0f - t) + m_values.m_first * t;
        }
    };
}


//
// GradientEnvironmentEDFFactory class implementation.
//

void GradientEnvironmentEDFFactory::release()
{
    delete this;
}

const char* GradientEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary GradientEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Gradient Environment EDF")
            .insert("help", "An environment made of a vertical radiance gradient, from zenith to horizon");
}

DictionaryArray GradientEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    metadata.push_back(make_radiance_input_metadata("horizon_radiance", "Horizon Radiance", "0.3", "Horizon radiance"));
    metadata.push_back(make_radiance_input_metadata("zenith_radiance", "Zenith Radiance", "0.7", "Zenith radiance"));
    return metadata;
}

auto_release_ptr<EnvironmentEDF> GradientEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentEDF>(new GradientEnvironmentEDF(name, params));
}

}   // namespace renderer
