/*
 * Defines the surface shader that shows lit surfaces, along with the factory that creates and
 * describes it. At frame begin the sample count is read from the parameters into a member, which
 * the const evaluate() then reads on the rendering threads. For a hit, the lighting engine adds up
 * radiance, which is averaged, restyled by the NPR helper where the material asks for it, and
 * converted to linear RGB for the main colour. That order matters: the helper expects finished
 * lighting, and the colour is taken from whatever beauty it leaves.
 */
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"

#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/nprsurfaceshaderhelper.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/utility/dictionary.h"

#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "physical_surface_shader";

    //
    // Hands the hit to the thread's lighting engine, once or, with several lighting
    // samples, that many times from the same shading basis, and shows the average
    // radiance that reaches the camera.
    //

    class PhysicalSurfaceShader
      : public SurfaceShader
    {
      public:
        PhysicalSurfaceShader(const char* name, const ParamArray& params)
          : SurfaceShader(name, params)
          , m_lighting_samples(1)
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
            // The base class goes first; when it fails, false is passed on and the sample count
            // stays as it was.
            if (!SurfaceShader::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // Reading the parameter here spares evaluate() a lookup per hit; an edited value takes
            // effect at the next frame begin.
            m_lighting_samples = get_parameters().get_optional<std::size_t>("lighting_samples", 1);

            return true;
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
            ILightingEngine* lighting_engine = shading_context.get_lighting_engine();

            // Without a lighting engine the radiance keeps the zero it came in with, yet the NPR
            // step and the colour output below still run.
            if (lighting_engine != nullptr)
            {
                // Every lighting sample starts from the same shading basis, kept only
                // when there are several.
                Basis3d shading_basis;
                if (m_lighting_samples > 1)
                    shading_basis = shading_point.get_shading_basis();

                lighting_engine->compute_lighting(
                    sampling_context, pixel_context, shading_context, shading_point, radiance, components);

                if (m_lighting_samples > 1)
                {
                    // The loop starts at 1 because the call above was the first sample: with
                    // m_lighting_samples = 4 it runs for i = 1, 2 and 3, and the sum of four is
                    // divided by 4. A count of 1 skips the basis copy, the loop and the division.
                    for (std::size_t i = 1; i < m_lighting_samples; ++i)
                    {
                        // The basis is stored in the shading point itself, so a change made to it
                        // during the previous sample would otherwise carry over into this one.
                        shading_point.set_shading_basis(shading_basis);

                        lighting_engine->compute_lighting(
                            sampling_context, pixel_context, shading_context, shading_point, radiance, components);
                    }

                    radiance /= static_cast<float>(m_lighting_samples);
                }
            }

            const Material* material = shading_point.get_material();
            // The material and its shader group may each be null. The NPR step comes after the
            // division above because it replaces the beauty, and its result must not be averaged
            // again.
            if (material != nullptr)
            {
                const ShaderGroup* shader_group = material->get_render_data().m_shader_group;
                if (shader_group != nullptr && shader_group->has_npr_closures())
                    NPRSurfaceShaderHelper::evaluate(sampling_context, shading_context, shading_point, radiance, components);
            }

            const Color3f color = to_linear_rgb(radiance.m_beauty);
            shading_result.m_main.r = color.r;
            shading_result.m_main.g = color.g;
            shading_result.m_main.b = color.b;
        }

      private:
        std::size_t m_lighting_samples;
    };
}

void PhysicalSurfaceShaderFactory::release()
{
    delete this;
}

const char* PhysicalSurfaceShaderFactory::get_model() const
{
    return Model;
}

Dictionary PhysicalSurfaceShaderFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Physical")
            .insert("default_model", "true");
}

DictionaryArray PhysicalSurfaceShaderFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // The default here repeats the fallback value in on_frame_begin(); change the two together, or
    // user interfaces will show a count that differs from the one used.
    metadata.push_back(
        Dictionary()
            .insert("name", "lighting_samples")
            .insert("label", "Lighting Samples")
            .insert("type", "integer")
            .insert("min",
                Dictionary()
                    .insert("value", "1")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "1000")
                    .insert("type", "soft"))
            .insert("use", "optional")
            .insert("default", "1"));

    return metadata;
}

auto_release_ptr<SurfaceShader> PhysicalSurfaceShaderFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<SurfaceShader>(new PhysicalSurfaceShader(name, params));
}

}   // namespace renderer
