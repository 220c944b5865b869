/*
 * Builds a point light whose falloff with distance comes from a decay law. The factory publishes
 * the model's name and input metadata and creates the lights; emission and sampling are inherited
 * from the omni base. At frame begin the base evaluates the intensity, then the light reads its
 * decay settings. Attenuation relies on those settings, so a frame must have begun before it is
 * asked for.
 */
#include "renderer/modeling/light/maxomnilight.h"

#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/light/decaylaw.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightinputs.h"
#include "renderer/modeling/light/omnilight.h"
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
    // Omni light compatible with Autodesk 3ds Max: a point light without exposure whose
    // light decays with distance by its own law instead of the inverse square. It is
    // not placed in the light tree.
    //

    const char* Model = "max_omni_light";

    class MaxOmniLight
      : public OmniLight
    {
      public:
        // The false leaves out the exposure input, so only the multiplier scales the intensity: 2
        // with a multiplier of 3 emits 6.
        MaxOmniLight(const char* name, const ParamArray& params)
          : OmniLight(name, params, "intensity", "intensity_multiplier", false)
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
            // The base can fail, for instance on an intensity that is not uniform; the decay law
            // is then not read for this frame.
            if (!OmniLight::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            m_decay.read(*this, OnFrameBeginMessageContext("light", this));

            return true;
        }

        // The samples carry the intensity without falloff, so distance enters through this factor
        // alone.
        float compute_distance_attenuation(
            const Vector3d&             target,
            const Vector3d&             position) const override
        {
            return m_decay.compute_attenuation(target, position);
        }

      private:
        DecayLaw m_decay;
    };
}


//
// MaxOmniLightFactory class implementation.
//

void MaxOmniLightFactory::release()
{
    delete this;
}

const char* MaxOmniLightFactory::get_model() const
{
    return Model;
}

Dictionary MaxOmniLightFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Autodesk 3ds Max Omni Light")
            .insert("help", "A light source compatible with the Omni light of Autodesk 3ds Max");
}

DictionaryArray MaxOmniLightFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    // The false must agree with the constructor's, or users would be offered an exposure that the
    // light does not declare.
    add_uniform_emission_input_metadata(metadata, "intensity", "Intensity", "intensity_multiplier", "Intensity Multiplier", false);
    DecayLaw::add_input_metadata(metadata);
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<Light> MaxOmniLightFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Light>(new MaxOmniLight(name, params));
}

}   // namespace renderer
