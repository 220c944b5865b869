/*
 * Blends a material's layers into one record of BRDF inputs at a shading point and lets an inner
 * BRDF scatter with it. evaluate_inputs builds the record in the shading context's arena and
 * returns it. That record is what sample, evaluate and evaluate_pdf expect as data, and they pass
 * it on to the inner BRDF unchanged. The layer count is read from the material on each call, not
 * stored here.
 */
#include "renderer/modeling/bsdf/disneylayeredbrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/utility/arena.h"

#include <cstring>
#include <string>

using namespace foundation;

namespace renderer
{

// The inner BRDF gets empty parameters, since its input values arrive through the data pointer.
// The material is held as a plain pointer and is not owned, so it must outlive this object.
DisneyLayeredBRDF::DisneyLayeredBRDF(const DisneyMaterial* material)
  : BSDF("disney_layered_brdf", Reflective, ScatteringMode::Diffuse | ScatteringMode::Glossy, ParamArray())
  , m_material(material)
  , m_brdf(DisneyBRDFFactory().create("disney_brdf", ParamArray()))
{
}

void DisneyLayeredBRDF::release()
{
    delete this;
}

const char* DisneyLayeredBRDF::get_model() const
{
    return "disney_layered_brdf";
}

std::size_t DisneyLayeredBRDF::compute_input_data_size() const
{
    return sizeof(DisneyBRDFInputValues);
}

// The inner BRDF begins its frame only once the base class has succeeded, because && stops at the
// first failure.
bool DisneyLayeredBRDF::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    return
        BSDF::on_frame_begin(project, parent, recorder, abort_switch) &&
        m_brdf->on_frame_begin(project, parent, recorder, abort_switch);
}

void* DisneyLayeredBRDF::evaluate_inputs(
    const ShadingContext&   shading_context,
    const ShadingPoint&     shading_point) const
{
    Arena& arena = shading_context.get_arena();

    DisneyBRDFInputValues* values =
        static_cast<DisneyBRDFInputValues*>(arena.allocate(sizeof(DisneyBRDFInputValues)));
    // Each layer is handed the record as the layers below left it, so the first one needs defined
    // values to start from.
    std::memset(static_cast<void*>(values), 0, sizeof(DisneyBRDFInputValues));

    Color3f base_color(0.0f);

    const std::size_t layer_count = m_material->get_layer_count();
    const std::size_t thread_index = shading_context.get_thread_index();

    for (std::size_t i = 0; i < layer_count; ++i)
    {
        const DisneyMaterialLayer& layer = m_material->get_layer(i, thread_index);

        if (!layer.evaluate_expressions(
                shading_point, shading_context.get_oiio_texture_system(), base_color, *values))
        {
            // A point that cannot be shaded fails its tile, and with it the render.
            throw Exception(
                ("material \"" + std::string(m_material->get_path().c_str()) + "\": " +
                 layer.get_evaluation_error()).c_str());
        }
    }

    // The conversion waits until the loop is done because base_color stays in sRGB while layers
    // are blended; a final 0.5 becomes roughly 0.21 in linear RGB.
    const Color3f linear = fast_srgb_to_linear_rgb(base_color);
    values->m_base_color = DynamicSpectrum31f(linear);

    // Must follow the assignment of the base colour, from which the tint colour and luminance are
    // derived.
    m_brdf->prepare_inputs(arena, shading_point, values);

    return values;
}

void DisneyLayeredBRDF::sample(
    SamplingContext&        sampling_context,
    const void*             data,
    const bool              adjoint,
    const bool              cosine_mult,
    const int               modes,
    BSDFSample&             sample) const
{
    // evaluate_inputs returns a record even when there are no layers, so the count is tested here;
    // the sample then stays as the caller set it up.
    if (m_material->get_layer_count() == 0)
        return;

    m_brdf->sample(sampling_context, data, adjoint, cosine_mult, modes, sample);
}

float DisneyLayeredBRDF::evaluate(
    const void*             data,
    const bool              adjoint,
    const bool              cosine_mult,
    const Vector3f&         geometric_normal,
    const Basis3f&          shading_basis,
    const Vector3f&         outgoing,
    const Vector3f&         incoming,
    const int               modes,
    DirectShadingComponents& value) const
{
    if (m_material->get_layer_count() == 0)
        return 0.0f;

    return
        m_brdf->evaluate(
            data, adjoint, cosine_mult, geometric_normal, shading_basis, outgoing, incoming, modes, value);
}

float DisneyLayeredBRDF::evaluate_pdf(
    const void*             data,
    const bool              adjoint,
    const Vector3f&         geometric_normal,
    const Basis3f&          shading_basis,
    const Vector3f&         outgoing,
    const Vector3f&         incoming,
    const int               modes) const
{
    // Gives zero under the same condition as evaluate, so that density and value agree.
    if (m_material->get_layer_count() == 0)
        return 0.0f;

    return m_brdf->evaluate_pdf(data, adjoint, geometric_normal, shading_basis, outgoing, incoming, modes);
}

}   // namespace renderer
