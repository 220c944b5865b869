/*
 * Paints a hit with a colour taken from its inputs, without looking at any light, and describes
 * that model to the code that creates surface shaders. The constructor declares the inputs and
 * picks the source of the alpha. For each hit, evaluate() has the input array fill an InputValues
 * structure, scales the colour, converts it to linear RGB and writes it to the main result. The
 * declarations and that structure form one contract: same order, same formats.
 */
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"

#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/color.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"


using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "constant_surface_shader";

    //
    // A flat colour: the colour input times its multiplier, whatever the light. Its
    // alpha is the colour's alpha times the alpha multiplier, or the hit's own alpha.
    // Carries no radiance and nothing for the AOVs.
    //

    class ConstantSurfaceShader
      : public SurfaceShader
    {
      public:
        ConstantSurfaceShader(const char* name, const ParamArray& params)
          : SurfaceShader(name, params)
        {
            InputArray& inputs = get_inputs();
            // The order of these declarations fixes the order in which evaluated values are
            // written, so it must match InputValues. The colour has no default here, unlike the
            // two multipliers, which leave the result unchanged when absent.
            inputs.declare("color", InputFormatReflectanceAlpha);
            inputs.declare("color_multiplier", InputFormatScalar, "1.0");
            inputs.declare("alpha_multiplier", InputFormatScalar, "1.0");

            // The position in the list becomes the enumerator, so "material", at index 1, has to
            // stay in line with AlphaSourceMaterial.
            m_alpha_source =
                static_cast<AlphaSource>(
                    get_enumeration_index(get_parameters(), "alpha_source", { "color", "material" }, AlphaSourceColor));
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
            SamplingContext&            sampling_context,
            const PixelContext&         pixel_context,
            const ShadingContext&       shading_context,
            const ShadingPoint&         shading_point,
            ShadingResult&              shading_result,
            ShadingComponents&          radiance,
            AOVComponents&              components) const override
        {
            // Left uninitialised, since the evaluation below writes to it through its address. A
            // member without a declared input would stay undefined.
            InputValues values;
            // Textures are looked up at the hit's first UV set.
            get_inputs().evaluate(
                shading_context.get_texture_cache(),
                SourceInputs(shading_point.get_uv(0)),
                &values);

            // The product is not clamped, so a multiplier above 1 can give a colour brighter than
            // 1.
            values.m_color *= values.m_color_multiplier;

            const Color3f color = to_linear_rgb(values.m_color);
            // The three channels are written one by one to leave the alpha already in the result
            // intact, which the material source relies on.
            shading_result.m_main.r = color.r;
            shading_result.m_main.g = color.g;
            shading_result.m_main.b = color.b;

            // A colour alpha of 0.5 with a multiplier of 0.5 gives 0.25, replacing the alpha that
            // was there. With the material source nothing is written, and the alpha multiplier has
            // no effect.
            if (m_alpha_source == AlphaSourceColor)
                shading_result.m_main.a = values.m_alpha[0] * values.m_alpha_multiplier;
        }

      private:
        // The evaluated inputs, in the layout of the input array.
        struct InputValues
        {
            // This member and the next are both filled by the single "color" input, whose format
            // is a reflectance followed by an alpha. Inserting or reordering members here without
            // changing the declarations makes evaluate() read the wrong values.
            DynamicSpectrum31f  m_color;
            Alpha               m_alpha;
            float               m_color_multiplier;
            float               m_alpha_multiplier;
        };

        // In the order of the parameter's values.
        enum AlphaSource
        {
            AlphaSourceColor,
            AlphaSourceMaterial
        };

        AlphaSource m_alpha_source;
    };
}

void ConstantSurfaceShaderFactory::release()
{
    delete this;
}

const char* ConstantSurfaceShaderFactory::get_model() const
{
    return Model;
}

Dictionary ConstantSurfaceShaderFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Constant");
}

DictionaryArray ConstantSurfaceShaderFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // Lets either multiplier be bound to a texture instance, but not to a colour entity as the
    // main colour can be.
    const Dictionary textures = Dictionary().insert("texture_instance", "Texture Instances");

    // The "0.5" is a suggestion for whoever fills in the parameters; the constructor declares no
    // such fallback.
    metadata.push_back(
        make_colormap_input_metadata(
            "color", "Color", "required", "0.5",
            Dictionary()
                .insert("color", "Colors")
                .insert("texture_instance", "Texture Instances")));

    metadata.push_back(
        make_input_metadata("alpha_source", "Alpha Source", "enumeration", "optional", "color")
            .insert("items",
                Dictionary()
                    .insert("Alpha channel of the color", "color")
                    .insert("Alpha map of the object and/or material", "material")));

    metadata.push_back(make_colormap_input_metadata("color_multiplier", "Color Multiplier", "optional", "1.0", textures));
    metadata.push_back(make_colormap_input_metadata("alpha_multiplier", "Alpha Multiplier", "optional", "1.0", textures));

    return metadata;
}

auto_release_ptr<SurfaceShader> ConstantSurfaceShaderFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // Ownership passes to the caller, and the object ends through release() rather than a direct
    // delete.
    return auto_release_ptr<SurfaceShader>(new ConstantSurfaceShader(name, params));
}

}   // namespace renderer
