/*
 * Shades the rays that leave the scene by asking an environment EDF for its radiance along the
 * ray. on_frame_begin() has to succeed first: it finds the EDF bound to the input, keeps a pointer
 * to it and evaluates the alpha once for the frame. During the frame, evaluate() reads just these
 * two members, writes the radiance as the sample's emission and derives the main colour from it.
 * The factory at the end describes the model and creates the shader.
 */
#include "renderer/modeling/environmentshader/edfenvironmentshader.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Environment EDF-based environment shader: an escaping ray sees the radiance of
    // the bound environment EDF in its direction, with a constant alpha. The radiance
    // is also the sample's emission.
    //

    const char* Model = "edf_environment_shader";

    class EDFEnvironmentShader
      : public EnvironmentShader
    {
      public:
        EDFEnvironmentShader(const char* name, const ParamArray& params)
          : EnvironmentShader(name, params)
          , m_env_edf(nullptr)
          , m_alpha_value(0.0f)
        {
            // An entity reference is looked up with get_entity() and has no field in InputValues;
            // the scalar below is the one value that evaluate_uniforms() writes there.
            get_inputs().declare("environment_edf", InputFormatEntityReference);
            get_inputs().declare("alpha_value", InputFormatScalar, "1.0");
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        // Binds the EDF and the alpha for the coming frame. Returning false stops the preparation,
        // so evaluate() is not reached with a null EDF.
        bool on_frame_begin(
            const Project&              project,
            const BaseGroup*            parent,
            OnFrameBeginRecorder&       recorder,
            IAbortSwitch*               abort_switch) override
        {
            if (!EnvironmentShader::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const Entity* entity = get_inputs().get_entity("environment_edf");

            // Comparing the class identifiers is what makes the static_cast below valid. A
            // reference to an entity of another class is treated like a missing one.
            if (entity != nullptr && entity->get_class_uid() == EnvironmentEDF::get_class_uid())
            {
                m_env_edf = static_cast<const EnvironmentEDF*>(entity);

                InputValues values;
                get_inputs().evaluate_uniforms(&values);
                m_alpha_value = values.m_alpha_value;

                return true;
            }

            // Drops the pointer of an earlier frame, which could refer to an entity that has gone
            // since.
            m_env_edf = nullptr;

            const OnFrameBeginMessageContext context("environment edf", this);
            // The name is read from the parameters just for the message, since no entity of the
            // right class is there to give it.
            const std::string env_edf_name =
                get_parameters().get_required<std::string>("environment_edf", std::string(), context);

            LOG_ERROR(
                global_logger(),
                "%scannot find environment edf \"%s\".",
                context.get(),
                env_edf_name.c_str());

            return false;
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const PixelContext&         pixel_context,
            const Vector3d&             direction,
            ShadingResult&              shading_result,
            ShadingComponents&          shading_components,
            AOVComponents&              aov_components) const override
        {
            // The pointer is used without a test, relying on a successful on_frame_begin(). The
            // direction is narrowed from double to single precision, which the EDF takes.
            m_env_edf->evaluate(shading_context, Vector3f(direction), shading_components.m_emission);

            // Reads back the emission that the line above has written, so the order of the two
            // statements matters.
            shading_result.m_main = Color4f(to_linear_rgb(shading_components.m_emission), m_alpha_value);
        }

      private:
        // Receives the uniform values at the start of a frame. The alignment applies to the whole
        // block, as the float is its first member.
        struct InputValues
        {
            alignas(16) float   m_alpha_value;
        };

        // Refers to an entity that the shader does not own; null before the first successful
        // on_frame_begin() and after a failed lookup.
        const EnvironmentEDF*   m_env_edf;
        // Holds the alpha of the current frame, so that evaluate() needs no input evaluation of
        // its own.
        float                   m_alpha_value;
    };
}


//
// EDFEnvironmentShaderFactory class implementation.
//

void EDFEnvironmentShaderFactory::release()
{
    delete this;
}

const char* EDFEnvironmentShaderFactory::get_model() const
{
    return Model;
}

Dictionary EDFEnvironmentShaderFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Environment EDF-Based Environment Shader")
            .insert("default_model", "true");
}

DictionaryArray EDFEnvironmentShaderFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        make_input_metadata("environment_edf", "Environment EDF", "entity", "required")
            .insert("entity_types", Dictionary().insert("environment_edf", "Environment EDFs")));

    metadata.push_back(make_numeric_input_metadata("alpha_value", "Alpha Value", "optional", "1.0", "0.0", "hard", "1.0", "hard"));

    return metadata;
}

auto_release_ptr<EnvironmentShader> EDFEnvironmentShaderFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentShader>(new EDFEnvironmentShader(name, params));
}

}   // namespace renderer
