/*
 * Gives an environment that sends one radiance toward the scene from the whole sphere of
 * directions, along with the factory that builds it and describes its input. The radiance is
 * declared at construction, evaluated into m_values at frame begin, and from then on only read by
 * the const emission methods. These methods rest on the same two constants, the cached radiance
 * and the density 1 / (4 pi), so a change to how directions are drawn has to reach all of them.
 * Frame begin must have succeeded before they are called.
 */
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"

#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Constant environment EDF: the same radiance from every direction, sampled
    // uniformly over the sphere. Being isotropic, it ignores its transform.
    //

    const char* Model = "constant_environment_edf";

    class ConstantEnvironmentEDF
      : public EnvironmentEDF
    {
      public:
        ConstantEnvironmentEDF(const char* name, const ParamArray& params)
          : EnvironmentEDF(name, params)
        {
            // The key has to stay the same here, in check_non_zero_emission() and in the factory's
            // input metadata.
            get_inputs().declare("radiance", InputFormatEmission);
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
            // The base derives the transform first; when it returns false, the frame is given up
            // before the inputs are looked at.
            if (!EnvironmentEDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // One value is cached for all directions, so an input that varies cannot be
            // represented. When the check fails, m_values is left as it was.
            if (!check_uniform_inputs())
                return false;

            // The outcome does not depend on this check: a zero radiance still lets the frame
            // begin.
            check_non_zero_emission("radiance");

            get_inputs().evaluate_uniforms(&m_values);

            return true;
        }

        void sample(
            const ShadingContext&       shading_context,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            outgoing = sample_sphere_uniform(s);
            value = m_values.m_radiance;
            // The density is uniform over the 4 pi steradians of the sphere, 1 / 12.566 or about
            // 0.0796. Dividing by it turns a radiance of 1 into 12.566 for each sample, so a plain
            // integral over the sphere has no variance.
            probability = RcpFourPi<float>();
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            value = m_values.m_radiance;
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            value = m_values.m_radiance;
            probability = RcpFourPi<float>();
        }

        float evaluate_pdf(const Vector3f& outgoing) const override
        {
            return RcpFourPi<float>();
        }

      private:
        // Mirrors the inputs declared in the constructor, since evaluate_uniforms() is handed just
        // the address of this struct. A new input needs both a declaration and a field, in the
        // same order.
        struct InputValues
        {
            DynamicSpectrum31f  m_radiance;
        };

        InputValues m_values;
    };
}


//
// ConstantEnvironmentEDFFactory class implementation.
//

void ConstantEnvironmentEDFFactory::release()
{
    delete this;
}

const char* ConstantEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary ConstantEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Constant Environment EDF")
            .insert("help", "Constant environment");
}

DictionaryArray ConstantEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    metadata.push_back(make_radiance_input_metadata("radiance", "Radiance", "1.0", "Environment radiance"));
    return metadata;
}

auto_release_ptr<EnvironmentEDF> ConstantEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentEDF>(new ConstantEnvironmentEDF(name, params));
}

}   // namespace renderer
