/*
 * Builds a cone light whose intensity may be textured and whose falloff with distance comes from a
 * decay law. The cone base does the sampling, while this class supplies the intensity at a point
 * of the cone's image and the attenuation. The decay settings are read once a frame and shared by
 * later attenuation calls; the intensity is evaluated anew on each call. The factory describes the
 * inputs and creates the lights.
 */
#include "renderer/modeling/light/maxspotlight.h"

#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/light/conelight.h"
#include "renderer/modeling/light/decaylaw.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightinputs.h"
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
    // Spot light compatible with Autodesk 3ds Max: a cone light without exposure whose
    // light decays with distance by its own law instead of the inverse square.
    //

    const char* Model = "max_spot_light";

    // The evaluated inputs, in the layout of the input array.
    struct InputValues
    {
        // The quantity is declared before its multiplier, and the fields must keep that order for
        // evaluation to fill the right ones.
        DynamicSpectrum31f  m_intensity;
        float               m_intensity_multiplier;
    };

    class MaxSpotLight
      : public ConeLight
    {
      public:
        MaxSpotLight(const char* name, const ParamArray& params)
          : ConeLight(name, params)
        {
            // The intensity is required, while the multiplier defaults to 1.0 and then leaves it
            // unchanged. The false omits the exposure, which is why InputValues has no field for
            // it.
            declare_uniform_emission_inputs(get_inputs(), "intensity", "intensity_multiplier", false);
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
            // The base prepares the cone first; if it fails, the frame is given up before the
            // decay law is read.
            if (!ConeLight::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            m_decay.read(*this, OnFrameBeginMessageContext("light", this));

            return true;
        }

        // Depends on the settings read in on_frame_begin. The intensity from evaluate_intensity
        // has no distance falloff in it, so the two factors do not overlap.
        float compute_distance_attenuation(
            const Vector3d&             target,
            const Vector3d&             position) const override
        {
            return m_decay.compute_attenuation(target, position);
        }

      private:
        DecayLaw m_decay;

        void evaluate_intensity(
            const ShadingContext&       shading_context,
            const Vector2f&             uv,
            DynamicSpectrum31f&         intensity) const override
        {
            // The values live on the stack because the method is const and its result depends on
            // uv: calls for different points share no evaluated state.
            InputValues values;
            get_inputs().evaluate(shading_context.get_texture_cache(), SourceInputs(uv), &values);

            intensity = values.m_intensity;
            // An intensity of 4 with a multiplier of 0.5 gives 2 in every band.
            intensity *= values.m_intensity_multiplier;
        }
    };
}


//
// MaxSpotLightFactory class implementation.
//

void MaxSpotLightFactory::release()
{
    delete this;
}

const char* MaxSpotLightFactory::get_model() const
{
    return Model;
}

Dictionary MaxSpotLightFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Autodesk 3ds Max Spot Light")
            .insert("help", "A light source compatible with the Spot light of Autodesk 3ds Max");
}

DictionaryArray MaxSpotLightFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    // No exposure entry is added between the intensity and the cone, in line with the constructor.
    ConeLight::add_intensity_input_metadata(metadata);
    ConeLight::add_cone_input_metadata(metadata);
    DecayLaw::add_input_metadata(metadata);
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<Light> MaxSpotLightFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Light>(new MaxSpotLight(name, params));
}

}   // namespace renderer
