/*
 * Shades the rays that leave the scene with a flat colour or with an image fixed to the frame. The
 * constructor declares the two inputs, and evaluate() reads both at the sample's position in the
 * frame, leaving the ray's direction aside, then stores them as the main colour and alpha of the
 * result. The factory at the end describes the model and its inputs and creates the shader.
 */
#include "renderer/modeling/environmentshader/backgroundenvironmentshader.h"

#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/utility/dynamicspectrum.h"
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
    // Background environment shader: a colour and an alpha that do not depend on the
    // direction. A texture bound to the colour is laid over the frame like a backplate,
    // its v axis running upward.
    //

    const char* Model = "background_environment_shader";

    class BackgroundEnvironmentShader
      : public EnvironmentShader
    {
      public:
        BackgroundEnvironmentShader(const char* name, const ParamArray& params)
          : EnvironmentShader(name, params)
        {
            // The order of these declarations fixes the layout of InputValues, which evaluate()
            // has filled through a plain address, so the two must change together. An alpha that
            // is not given is 1.0, fully opaque.
            get_inputs().declare("color", InputFormatEmission);
            get_inputs().declare("alpha", InputFormatScalar, "1.0");
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        void evaluate(
            const ShadingContext&       shading_context,
            const PixelContext&         pixel_context,
            const Vector3d&             direction,
            ShadingResult&              shading_result,
            ShadingComponents&          shading_components,
            AOVComponents&              aov_components) const override
        {
            const Vector2d& position = pixel_context.get_sample_position();
            // The vertical position is flipped because v runs upward: a sample at (0.25, 0.1)
            // looks up the texture at (0.25, 0.9).
            const Vector2f uv(static_cast<float>(position[0]), static_cast<float>(1.0 - position[1]));

            InputValues values;
            get_inputs().evaluate(shading_context.get_texture_cache(), SourceInputs(uv), &values);

            // The colour is not multiplied by alpha. The shading components and the AOV components
            // are left as they came in.
            shading_result.m_main = Color4f(to_linear_rgb(values.m_color), values.m_alpha);
        }

      private:
        // Lists the inputs in their order of declaration and with the types of their formats: a
        // spectrum for the emission colour, then one float for the scalar.
        struct InputValues
        {
            DynamicSpectrum31f  m_color;
            float               m_alpha;
        };
    };
}


//
// BackgroundEnvironmentShaderFactory class implementation.
//

void BackgroundEnvironmentShaderFactory::release()
{
    delete this;
}

const char* BackgroundEnvironmentShaderFactory::get_model() const
{
    return Model;
}

Dictionary BackgroundEnvironmentShaderFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Background Environment Shader");
}

DictionaryArray BackgroundEnvironmentShaderFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        make_colormap_input_metadata(
            "color", "Color", "required", "0.5",
            Dictionary()
                .insert("color", "Colors")
                .insert("texture_instance", "Texture Instances")));

    // The hard bounds limit alpha to the range 0.0 to 1.0, and the default repeats the one
    // declared in the shader's constructor.
    metadata.push_back(make_numeric_input_metadata("alpha", "Alpha", "optional", "1.0", "0.0", "hard", "1.0", "hard"));

    return metadata;
}

auto_release_ptr<EnvironmentShader> BackgroundEnvironmentShaderFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<EnvironmentShader>(new BackgroundEnvironmentShader(name, params));
}

}   // namespace renderer
