/*
 * Implements an emitter that gives off its radiance within a cone and black elsewhere, with the
 * factory that creates it and describes its inputs. Frame begin turns the aperture into the cosine
 * of the half angle; the sampling and evaluation methods depend on that one number, so a frame
 * begin has to come first. They share one density function, and the evaluation methods one
 * membership test, which keeps sampled and evaluated densities in step. The radiance itself is
 * computed by the base class from the block of evaluated inputs passed as data.
 */
#include "renderer/modeling/edf/coneedf.h"

#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/radianceinputs.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Cone EDF: the same radiance in every direction strictly inside a cone around
    // the shading normal, nothing outside it; directions are sampled uniformly in the
    // cone. The aperture is read from the "angle" parameter at frame begin (the bound
    // input is not read). A cone of no aperture emits nothing.
    //

    const char* Model = "cone_edf";

    class ConeEDF
      : public RadianceEDF
    {
      public:
        ConeEDF(const char* name, const ParamArray& params)
          : RadianceEDF(name, params)
          , m_cos_half_angle(0.0f)
        {
            // The default is repeated as the fallback in on_frame_begin() and in
            // get_input_metadata(), so a change has to be made in the three places.
            get_inputs().declare("angle", InputFormatScalar, "90.0");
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
            if (!RadianceEDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const float angle =
                get_parameters().get_optional<float>("angle", 90.0f, OnFrameBeginMessageContext("edf", this));
            // Half the aperture is the largest angle from the normal: 90 degrees gives cos 45 =
            // 0.707, 180 gives about 0, the whole hemisphere, and 0 gives 1. A tiny aperture such
            // as 0.01 degrees also rounds to 1 in float and then counts as no aperture.
            m_cos_half_angle = std::cos(angle * 0.5f * 0.017453292f);

            return true;
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            // The direction is drawn ahead of the aperture test, so outgoing is written even when
            // nothing is emitted.
            const Vector3f wo = sample_cone_uniform(s, m_cos_half_angle);
            outgoing = shading_basis.transform_to_parent(wo);

            // Without aperture the density would be infinite; nothing is emitted.
            if (m_cos_half_angle >= 1.0f)
            {
                value.set(0.0f);
                probability = 0.0f;
                return;
            }

            compute_emitted_radiance(data, value);
            probability = density();
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            if (is_inside(shading_basis, outgoing))
                compute_emitted_radiance(data, value);
            else
                value.set(0.0f);
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            if (is_inside(shading_basis, outgoing))
            {
                compute_emitted_radiance(data, value);
                probability = density();
            }
            else
            {
                value.set(0.0f);
                probability = 0.0f;
            }
        }

        float evaluate_pdf(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing) const override
        {
            return is_inside(shading_basis, outgoing) ? density() : 0.0f;
        }

      private:
        // Set at frame begin and read by the const methods; a larger value means a narrower cone.
        float m_cos_half_angle;

        // Never true for a cone of no aperture.
        bool is_inside(const Basis3f& shading_basis, const Vector3f& outgoing) const
        {
            // Both vectors have unit length, so the dot product is the cosine of the angle between
            // them. With an aperture of 90 degrees, a direction 30 degrees off the normal passes
            // (0.866 > 0.707) and one 60 degrees off does not (0.5).
            return dot(outgoing, shading_basis.get_normal()) > m_cos_half_angle;
        }

        // Uniform over the cone's solid angle.
        float density() const
        {
            // The cone's solid angle is 2 pi times (1 - cosine of the half angle): 0.293 * 6.283 =
            // 1.84 for 90 degrees, so a density of 0.543. A cosine of 1 would divide by zero;
            // sample() returns before reaching this, and the other callers come here past
            // is_inside().
            return 1.0f / ((1.0f - m_cos_half_angle) * TwoPi<float>());
        }
    };
}

void ConeEDFFactory::release()
{
    delete this;
}

const char* ConeEDFFactory::get_model() const
{
    return Model;
}

Dictionary ConeEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Cone EDF");
}

DictionaryArray ConeEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_radiance_input_metadata(metadata);

    // The range is that of the full aperture, so the upper end of 180 degrees is a half angle of
    // 90, a full hemisphere.
    metadata.push_back(
        Dictionary()
            .insert("name", "angle")
            .insert("label", "Angle")
            .insert("type", "numeric")
            .insert("min",
                Dictionary()
                    .insert("value", "0.0")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "180.0")
                    .insert("type", "hard"))
            .insert("use", "required")
            .insert("default", "90.0"));

    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<EDF> ConeEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EDF>(new ConeEDF(name, params));
}

}   // namespace renderer
