#include "renderer/modeling/environmentedf/mirrorballmapenvironmentedf.h"

#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/mapenvironmentedf.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/sampling/mappings.h"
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
    // Mirror-ball map environment EDF: an image in the angular layout of a light probe,
    // whose centre is the local +Z direction and whose distance from the centre grows
    // with the angle away from +Z, the circle of radius 0.5 being local -Z. Directions
    // are sampled uniformly over the sphere.
    //

    const char* Model = "mirrorball_map_environment_edf";

    // The texture coordinates of a local unit direction.
    Vector2f direction_to_uv(const Vector3f& d)
    {
        const float s = std::sqrt(d.x * d.x + d.y * d.y);

        // On the axis the formula divides by zero: +Z is the centre, and -Z, whose limit
        // is the whole outer circle, takes the point of the circle on the +u side.
        if (s == 0.0f)
            return d.z > 0.0f ? Vector2f(0.5f, 0.5f) : Vector2f(1.0f, 0.5f);

        const float r = std::acos(std::min(std::max(d.z, -1.0f), 1.0f)) / (TwoPi<float>() * s);
        return Vector2f(0.5f + d.x * r, 0.5f + d.y * r);
    }

    class MirrorBallMapEnvironmentEDF
      : public MapEnvironmentEDF
    {
      public:
        MirrorBallMapEnvironmentEDF(const char* name, const ParamArray& params)
          : MapEnvironmentEDF(name, params)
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
            if (!MapEnvironmentEDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            check_non_zero_emission("radiance", "radiance_multiplier");

            return true;
        }

        void sample(
            const ShadingContext&       shading_context,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            const Vector3f local_outgoing = sample_sphere_uniform(s);
            outgoing = local_to_world(local_outgoing);
            lookup_radiance(shading_context.get_texture_cache(), direction_to_uv(local_outgoing), value);
            probability = RcpFourPi<float>();
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            lookup_radiance(shading_context.get_texture_cache(), direction_to_uv(world_to_local(outgoing)), value);
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            evaluate(shading_context, outgoing, value);
            probability = RcpFourPi<float>();
        }

        float evaluate_pdf(const Vector3f& outgoing) const override
        {
            return RcpFourPi<float>();
        }
    };
}


//
// MirrorBallMapEnvironmentEDFFactory class implementation.
//

void MirrorBallMapEnvironmentEDFFactory::release()
{
    delete this;
}

const char* MirrorBallMapEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary MirrorBallMapEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Mirror Ball Map Environment EDF")
            .insert("help", "Mirror ball image-based lighting environment");
}

DictionaryArray MirrorBallMapEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_map_input_metadata(
        metadata,
        Dictionary()
            .insert("color", "Colors")
            .insert("texture_instance", "Texture Instances"),
        "required");
    return metadata;
}

auto_release_ptr<EnvironmentEDF> MirrorBallMapEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentEDF>(new MirrorBallMapEnvironmentEDF(name, params));
}

}   // namespace renderer
