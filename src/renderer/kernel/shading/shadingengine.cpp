/*
 * Shades one layer along a camera ray, either a surface hit or the environment behind everything.
 * A hit narrows down in stages: its alpha comes first, then matte closures may end the work,
 * transparent closures lower the alpha, and a surface shader runs only if some alpha is left. Both
 * paths end in a common step that records the layer and premultiplies it. The override shader and
 * the differentials flag are the only state; they change at construction and at render or frame
 * begin, and must not change while threads are shading.
 */
#include "renderer/kernel/shading/shadingengine.h"

#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/diagnosticsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/paramsmetadata.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"

#include <OSL/oslconfig.h>
#include <OSL/shaderglobals.h>

#include <cstddef>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Scales the colour by its alpha and leaves the alpha alone: (0.8, 0.4, 0.2) with alpha 0.5
    // becomes (0.4, 0.2, 0.1), still with alpha 0.5. It must run once per layer, since a second
    // pass would scale by the alpha again.
    void premultiply(Color4f& color)
    {
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }

    // Records the layer, then premultiplies its colours by their own alphas.
    void finish_layer(
        const PixelContext&         pixel_context,
        const ShadingPoint&         shading_point,
        const ShadingComponents&    radiance,
        const AOVComponents&        components,
        AOVAccumulatorContainer&    aov_accumulators,
        ShadingResult&              shading_result)
    {
        // The accumulators come first because they are handed the result itself: they see colours
        // that are not yet scaled by alpha, and any AOV they store in it is still premultiplied
        // below.
        aov_accumulators.write(pixel_context, shading_point, radiance, components, shading_result);

        premultiply(shading_result.m_main);

        // Only the first m_aov_count entries belong to this result; the rest of the array is left
        // untouched.
        for (std::size_t i = 0; i < shading_result.m_aov_count; ++i)
            premultiply(shading_result.m_aovs[i]);
    }

    // OSL shaders get the differentials through their globals and texture lookups.
    bool material_reads_ray_differentials(const Material& material)
    {
        // The uncached getters are used so that the answer does not depend on the material's
        // render data being in place when the frame begins.
        const SurfaceShader* surface_shader = material.get_uncached_surface_shader();

        return
            material.get_uncached_osl_surface() != nullptr ||
            (surface_shader != nullptr && surface_shader->reads_ray_differentials());
    }

    bool some_material_reads_ray_differentials(const AssemblyContainer& assemblies)
    {
        for (const Assembly& assembly : assemblies)
        {
            for (const Material& material : assembly.materials())
            {
                if (material_reads_ray_differentials(material))
                    return true;
            }

            // Assemblies nest, so the search goes down into the children. It stops at the first
            // material found, and an empty container ends the recursion with false.
            if (some_material_reads_ray_differentials(assembly.assemblies()))
                return true;
        }

        return false;
    }
}

// Starting from true is the careful choice: until on_frame_begin() has looked at the scene, rays
// carry differentials that may turn out to be unneeded, rather than lack some that are read.
ShadingEngine::ShadingEngine(const ParamArray& params)
  : m_reads_ray_differentials(true)
{
    create_diagnostic_surface_shader(params);
}

ShadingEngine::~ShadingEngine() = default;

void ShadingEngine::create_diagnostic_surface_shader(const ParamArray& params)
{
    // Without the block nothing is touched, so an override created earlier stays in force; there
    // is no way to remove it through this call.
    if (params.dictionaries().exist("override_shading"))
    {
        m_diagnostic_surface_shader =
            DiagnosticSurfaceShaderFactory().create("__diagnostic_surface_shader", params.child("override_shading"));
    }
}

Dictionary ShadingEngine::get_params_metadata()
{
    // The keys are joined with a bar between them and none in front: keys a and b give a|b.
    std::string modes;
    for (const KVPair<const char*, DiagnosticSurfaceShader::ShadingMode>& e : DiagnosticSurfaceShader::ShadingModeValues)
        modes += (modes.empty() ? "" : "|") + std::string(e.m_key);

    const ParamMetadata ambient_occlusion[] =
    {
        { "max_distance", "float", DiagnosticSurfaceShader::DefaultAOMaxDistance, nullptr, nullptr, "0.0", nullptr, "Ambient Occlusion Distance", "Distance up to which occluders darken the ambient occlusion" },
        { "samples",      "int",   DiagnosticSurfaceShader::DefaultAOSamples,     nullptr, nullptr, "1",   nullptr, "Ambient Occlusion Samples",  "Number of occlusion rays per shading point" }
    };

    return
        Dictionary()
            .insert(
                "override_shading",
                Dictionary()
                    .insert(
                        "mode",
                        Dictionary()
                            .insert("type", "enum")
                            .insert("values", modes)
                            .insert("default", DiagnosticSurfaceShader::DefaultMode)
                            .insert("label", "Override Shading")
                            .insert("help", "Diagnostic shading in place of every material's"))
                    .insert("ambient_occlusion", make_params_metadata(ambient_occlusion)));
}

bool ShadingEngine::on_render_begin(
    const Project&              project,
    OnRenderBeginRecorder&      recorder,
    IAbortSwitch*               abort_switch)
{
    // No override counts as success. The test comes first so that the shader is called only when
    // there is one, and its failure becomes the engine's.
    return
        m_diagnostic_surface_shader.get() == nullptr ||
        m_diagnostic_surface_shader->on_render_begin(project, nullptr, recorder, abort_switch);
}

bool ShadingEngine::on_frame_begin(
    const Project&              project,
    OnFrameBeginRecorder&       recorder,
    IAbortSwitch*               abort_switch)
{
    const Scene* scene = project.get_scene();

    // One reader anywhere is enough. The cheap test of the override comes before the walk through
    // the assemblies, and a project without a scene has only the override to ask.
    m_reads_ray_differentials =
        (m_diagnostic_surface_shader.get() != nullptr && m_diagnostic_surface_shader->reads_ray_differentials()) ||
        (scene != nullptr && some_material_reads_ray_differentials(scene->assemblies())) ||
        (scene != nullptr && scene->get_default_surface_shader().reads_ray_differentials());

    return
        m_diagnostic_surface_shader.get() == nullptr ||
        m_diagnostic_surface_shader->on_frame_begin(project, nullptr, recorder, abort_switch);
}

bool ShadingEngine::shade_hit_point(
    SamplingContext&            sampling_context,
    const PixelContext&         pixel_context,
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point,
    AOVAccumulatorContainer&    aov_accumulators,
    ShadingResult&              shading_result) const
{
    // This is the alpha of the geometry before any OSL closure has a say; the closures below
    // either replace it or scale it.
    shading_result.m_main.a = shading_point.get_alpha()[0];

    const Material* material = shading_point.get_material();
    const Material::RenderData* render_data = material != nullptr ? &material->get_render_data() : nullptr;
    const ShaderGroup* shader_group = render_data != nullptr ? render_data->m_shader_group : nullptr;

    // The extra OSL execution is paid for only by groups whose closures can change the alpha or
    // end the shading; other groups go straight to the surface shader.
    if (shader_group != nullptr &&
        (shader_group->has_transparent_closures() || shader_group->has_matte_closures()))
    {
        shading_context.execute_osl_transparency_and_matte(*shader_group, shading_point);

        // Read after the execution, since setting up the globals resets Ci to null and a pointer
        // taken earlier would not be this group's closure tree.
        const OSL::ClosureColor* ci = shading_point.get_osl_shader_globals().Ci;

        if (shader_group->has_matte_closures())
        {
            Color3f matte_color;
            float matte_alpha;

            // A matte replaces both colour and alpha, so alpha maps no longer count. Returning
            // here skips the surface shader and finish_layer(): no accumulator records the layer,
            // and the colour is stored as the closures gave it.
            if (process_matte_tree(ci, matte_color, matte_alpha))
            {
                shading_result.m_main = Color4f(matte_color, matte_alpha);
                return true;
            }
        }

        if (shader_group->has_transparent_closures())
        {
            // The closures' alpha scales the one already there: a map alpha of 0.5 and a closure
            // alpha of 0.5 leave 0.25.
            Alpha alpha;
            process_transparency_tree(ci, alpha);
            shading_result.m_main.a *= alpha[0];
        }
    }

    // At zero alpha neither the surface shader nor the accumulators run, and the false returned
    // lets the caller go on to the next hit.
    if (shading_result.m_main.a > 0.0f)
    {
        // The override wins even on a hit that has no material, which would otherwise have no
        // shader at all.
        const SurfaceShader* surface_shader =
            m_diagnostic_surface_shader.get() != nullptr ? m_diagnostic_surface_shader.get() :
            render_data != nullptr ? render_data->m_surface_shader :
            nullptr;

        // A hit that nothing can shade shows as opaque magenta.
        if (surface_shader == nullptr)
        {
            // The alpha is overwritten as well, and true ends the ray, so nothing behind the hit
            // blends into the marker colour.
            shading_result.m_main = Color4f(1.0f, 0.0f, 1.0f, 1.0f);
            return true;
        }

        // The NPR closures read the lighting's components.
        ShadingComponents radiance(
            aov_accumulators.reads_shading_components() ||
            (shader_group != nullptr && shader_group->has_npr_closures())
                ? ShadingComponents::AllComponents
                : ShadingComponents::BeautyOnly);
        AOVComponents components;

        surface_shader->evaluate(
            sampling_context,
            pixel_context,
            shading_context,
            shading_point,
            shading_result,
            radiance,
            components);

        finish_layer(pixel_context, shading_point, radiance, components, aov_accumulators, shading_result);
    }

    return false;
}

void ShadingEngine::shade_environment(
    SamplingContext&            sampling_context,
    const PixelContext&         pixel_context,
    const ShadingContext&       shading_context,
    const ShadingPoint&         shading_point,
    AOVAccumulatorContainer&    aov_accumulators,
    ShadingResult&              shading_result) const
{
    const Environment* environment = shading_point.get_scene().get_environment();
    const EnvironmentShader* environment_shader =
        environment != nullptr ? environment->get_environment_shader() : nullptr;

    // Covers both a scene without an environment and an environment without a shader. The
    // accumulators then record nothing for this ray.
    if (environment_shader == nullptr)
        return;

    ShadingComponents radiance(
        aov_accumulators.reads_shading_components() ? ShadingComponents::AllComponents : ShadingComponents::BeautyOnly);
    AOVComponents components;

    // The ray's direction need not have unit length, so it is normalized before it is passed on as
    // the direction looked up.
    environment_shader->evaluate(
        shading_context,
        pixel_context,
        normalize(shading_point.get_ray().m_dir),
        shading_result,
        radiance,
        components);

    finish_layer(pixel_context, shading_point, radiance, components, aov_accumulators, shading_result);
}

}   // namespace renderer
