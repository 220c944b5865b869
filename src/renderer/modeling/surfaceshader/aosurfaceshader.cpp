/*
 * Shades a hit by how little of its surroundings is blocked nearby, and describes that model to
 * the code that creates surface shaders. The constructor reads the sample count, the probe
 * distance and the sampling method once. evaluate() then only reads these members, passes them to
 * compute_ambient_occlusion() and writes the complement of the result as an opaque grey. The
 * factory publishes the same parameters as metadata, with defaults that have to be kept equal to
 * the constructor's.
 */
#include "renderer/modeling/surfaceshader/aosurfaceshader.h"

#include "renderer/kernel/shading/ambientocclusion.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    // Shared by the shader, its factory and the metadata, so the three report the same model name.
    const char* Model = "ao_surface_shader";

    //
    // One minus the ambient occlusion of the hit: the fraction of probe rays of limited
    // length over the hemisphere above the shading normal that nothing blocks. Carries no
    // radiance and nothing for the AOVs.
    //

    class AOSurfaceShader
      : public SurfaceShader
    {
      public:
        AOSurfaceShader(const char* name, const ParamArray& params)
          : SurfaceShader(name, params)
        {
            // These fallbacks repeat the "16" and "1.0" of get_input_metadata(); change both
            // places together.
            m_samples = params.get_optional<std::size_t>("samples", 16);
            m_max_distance = params.get_optional<double>("max_distance", 1.0);

            // The index of the text in the list is cast directly to the enumeration, so the list
            // must follow the order of SamplingMethod: "cosine" is at index 1, which is
            // CosineSampling.
            m_sampling_method =
                static_cast<SamplingMethod>(
                    get_enumeration_index(params, "sampling_method", { "uniform", "cosine" }, UniformSampling));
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
            // The choice changes the result and not just its noise. Uniform probes count all
            // directions alike, while cosine-weighted ones gather around the normal, so that
            // blockers near the horizon darken the point less.
            const double occlusion =
                m_sampling_method == CosineSampling
                    ? compute_ambient_occlusion(
                        sampling_context,
                        sample_hemisphere_cosine<double>,
                        shading_context.get_intersector(),
                        shading_point,
                        m_max_distance,
                        m_samples)
                    : compute_ambient_occlusion(
                        sampling_context,
                        sample_hemisphere_uniform<double>,
                        shading_context.get_intersector(),
                        shading_point,
                        m_max_distance,
                        m_samples);

            // With 4 of 16 probes blocked, occlusion is 0.25 and the grey is 0.75. A point with
            // nothing within reach is white.
            const float accessibility = static_cast<float>(1.0 - occlusion);
            shading_result.m_main = Color4f(accessibility, accessibility, accessibility, 1.0f);
        }

      private:
        // In the order of the parameter's values.
        enum SamplingMethod
        {
            UniformSampling,
            CosineSampling
        };

        // Number of probe rays traced for one evaluation, so the cost of a hit grows in proportion
        // to it.
        std::size_t     m_samples;
        // Geometry farther away than this does not darken the point. In an enclosed space a very
        // large value lets the walls block every probe.
        double          m_max_distance;
        SamplingMethod  m_sampling_method;
    };
}

void AOSurfaceShaderFactory::release()
{
    delete this;
}

const char* AOSurfaceShaderFactory::get_model() const
{
    return Model;
}

Dictionary AOSurfaceShaderFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Ambient Occlusion");
}

DictionaryArray AOSurfaceShaderFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // In the items, the key is the label to show and the value is the text that the constructor
    // looks up.
    metadata.push_back(
        make_input_metadata("sampling_method", "Sampling Method", "enumeration", "required", "uniform")
            .insert("items",
                Dictionary()
                    .insert("Uniform Sampling", "uniform")
                    .insert("Cosine-Weighted Sampling", "cosine")));

    metadata.push_back(make_input_metadata("samples", "Samples", "text", "required", "16"));
    metadata.push_back(make_input_metadata("max_distance", "Maximum Occlusion Distance", "text", "required", "1.0"));

    return metadata;
}

auto_release_ptr<SurfaceShader> AOSurfaceShaderFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The shader destroys itself in release(), which auto_release_ptr calls when it lets go of the
    // object.
    return auto_release_ptr<SurfaceShader>(new AOSurfaceShader(name, params));
}

}   // namespace renderer
