/*
 * Looks up the bound shader group once per frame and runs it for the directions that are sampled
 * or evaluated. on_frame_begin stores the group in m_shader_group, sample and both evaluate
 * overloads read it through shade, and on_frame_end clears it. Outside that span the radiance is
 * black, while the density stays that of a uniform sphere.
 */
#include "renderer/modeling/environmentedf/oslenvironmentedf.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // OSL environment EDF: the radiance of each direction is the colour that the shader
    // group bound to "osl_background" gives as a background shader, for the direction
    // in the EDF's local frame. Directions are sampled uniformly over the sphere.
    // Without a group that built, the environment is black.
    //

    const char* Model = "osl_environment_edf";

    // The one field this class adds is written at frame begin and frame end and only read by the
    // const methods, so no sampling or evaluation may overlap those two calls.
    class OSLEnvironmentEDF
      : public EnvironmentEDF
    {
      public:
        OSLEnvironmentEDF(const char* name, const ParamArray& params)
          : EnvironmentEDF(name, params)
        {
            // Refers to an entity instead of holding a value, which is why it is read with
            // get_entity and not evaluated at a point as numeric inputs are.
            get_inputs().declare("osl_background", InputFormatEntityReference, "");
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
            if (!EnvironmentEDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // Only a group that built can run; one that did not has failed the render
            // already, but outside a render nothing has built it.
            const Entity* entity = get_inputs().get_entity("osl_background");
            // The class uid is compared first because static_cast checks nothing. An unbound input
            // and an entity of another class both end up as null.
            const ShaderGroup* shader_group =
                entity != nullptr && entity->get_class_uid() == ShaderGroup::get_class_uid()
                    ? static_cast<const ShaderGroup*>(entity)
                    : nullptr;
            m_shader_group = shader_group != nullptr && shader_group->is_valid() ? shader_group : nullptr;

            // Tests the local pointer and not the member: a group that is bound but did not build
            // also leaves the member null, and the message would be wrong for it.
            if (shader_group == nullptr)
            {
                LOG_WARNING(
                    global_logger(),
                    "environment edf \"%s\" has no shader group bound to \"osl_background\"; the environment is black.",
                    get_path().c_str());
            }

            return true;
        }

        void on_frame_end(
            const Project&              project,
            const BaseGroup*            parent) override
        {
            // The group is not owned, so the pointer is dropped with the frame; a later lookup
            // then gives black instead of reaching a group that may have been destroyed.
            m_shader_group = nullptr;
            EnvironmentEDF::on_frame_end(project, parent);
        }

        void sample(
            const ShadingContext&       shading_context,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            // The shader gets the local direction and the caller the world one. evaluate converts
            // a world direction back before shading, so both paths query the shader in the same
            // frame.
            const Vector3f local_outgoing = sample_sphere_uniform(s);
            outgoing = local_to_world(local_outgoing);
            shade(shading_context, local_outgoing, value);
            // 1 / (4 pi), about 0.0796 per steradian. It is set even when the environment is
            // black, so dividing the value by it gives 0 and not NaN.
            probability = RcpFourPi<float>();
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            shade(shading_context, world_to_local(outgoing), value);
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            shade(shading_context, world_to_local(outgoing), value);
            // Has to stay equal to the density reported by sample and evaluate_pdf; a change of
            // sampling scheme must be made in all three.
            probability = RcpFourPi<float>();
        }

        float evaluate_pdf(const Vector3f& outgoing) const override
        {
            return RcpFourPi<float>();
        }

      private:
        // Not owned. Null, or a group that was valid at the last frame begin.
        const ShaderGroup* m_shader_group = nullptr;

        void shade(
            const ShadingContext&       shading_context,
            const Vector3f&             local_outgoing,
            DynamicSpectrum31f&         value) const
        {
            // The null case has to write the value too, or the caller would keep whatever its
            // spectrum held before.
            if (m_shader_group != nullptr)
                shading_context.execute_osl_background(*m_shader_group, local_outgoing, value);
            else value.set(0.0f);
        }
    };
}


//
// OSLEnvironmentEDFFactory class implementation.
//

void OSLEnvironmentEDFFactory::release()
{
    delete this;
}

const char* OSLEnvironmentEDFFactory::get_model() const
{
    return Model;
}

Dictionary OSLEnvironmentEDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "OSL Environment EDF");
}

DictionaryArray OSLEnvironmentEDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // The name must match the input declared by the EDF's constructor. The entity type listed here
    // is only a description; on_frame_begin checks the class of the bound entity itself.
    metadata.push_back(
        make_input_metadata("osl_background", "OSL Background", "entity", "optional")
            .insert("entity_types", Dictionary().insert("shader_group", "Shader Groups")));

    return metadata;
}

auto_release_ptr<EnvironmentEDF> OSLEnvironmentEDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The returned pointer owns the EDF and disposes of it through release(), whose delete pairs
    // with this new.
    return auto_release_ptr<EnvironmentEDF>(new OSLEnvironmentEDF(name, params));
}

}   // namespace renderer
