#include "renderer/modeling/bsdf/metalbrdf.h"

#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/ggxreflectionbrdf.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Metal BRDF: a conductor given by its reflectance at normal incidence and its edge
    // tint, turned into a complex index of refraction per band (Gulbrandsen's
    // artist-friendly parameterization). A perfect mirror at roughness 0, otherwise an
    // anisotropic GGX lobe with the conductor Fresnel term. Energy compensation adds
    // the light that the single-scattering lobe loses, as multiple scattering tinted by
    // the average Fresnel reflectance would bring it back (Kulla and Conty), from the
    // built-in glossy GGX albedo table.
    //

    const char* Model = "metal_brdf";

    class MetalBRDFImpl
      : public GGXReflectionBRDF<MetalBRDFImpl, MetalBRDFInputValues>
    {
      public:
        MetalBRDFImpl(const char* name, const ParamArray& params)
          : GGXReflectionBRDF<MetalBRDFImpl, MetalBRDFInputValues>(name, params)
        {
            get_inputs().declare("normal_reflectance", InputFormatReflectance);
            get_inputs().declare("edge_tint", InputFormatReflectance);
            declare_lobe_inputs();
            get_inputs().declare("energy_compensation", InputFormatScalar, "0.0");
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
            if (!BSDF::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            // Uniform inputs give the same conductor at every point: it is derived once.
            const void* uniform_values = get_inputs().get_uniform_values();
            if (uniform_values != nullptr)
            {
                std::memcpy(static_cast<void*>(&m_uniform_values), uniform_values, get_inputs().compute_data_size());
                derive_conductor(m_uniform_values);
            }

            return true;
        }

        void* evaluate_inputs(
            const ShadingContext&       shading_context,
            const ShadingPoint&         shading_point) const override
        {
            // The uniform block is there, in this thread's spectrum mode, exactly when
            // the conductor was derived from it at frame begin.
            if (get_inputs().get_uniform_values() == nullptr)
                return BSDF::evaluate_inputs(shading_context, shading_point);

            MetalBRDFInputValues* values =
                static_cast<MetalBRDFInputValues*>(shading_context.get_arena().allocate(sizeof(MetalBRDFInputValues)));
            *values = m_uniform_values;
            prepare_lobe_inputs(shading_point, *values);

            return values;
        }

        void prepare_inputs(
            Arena&                      arena,
            const ShadingPoint&         shading_point,
            void*                       data) const override
        {
            MetalBRDFInputValues* values = static_cast<MetalBRDFInputValues*>(data);

            prepare_lobe_inputs(shading_point, *values);
            derive_conductor(*values);
        }

        static FresnelConductorFun make_fresnel(const MetalBRDFInputValues& values)
        {
            return FresnelConductorFun(values.m_n, values.m_k, values.m_outside_ior, values.m_reflectance_multiplier);
        }

        // Scales each band by 1 + energy compensation x (1 - E_o) / E_o x F_ms, with E_o
        // the directional albedo of the outgoing direction, E_avg the average albedo
        // and F_ms = F_avg^2 E_avg / (1 - F_avg (1 - E_avg)) the Fresnel tint of the
        // light scattered more than once.
        static void compensate(
            const MetalBRDFInputValues&     values,
            const Vector3f&                 outgoing,
            const Vector3f&                 n,
            DynamicSpectrum31f&             value)
        {
            if (values.m_energy_compensation == 0.0f)
                return;

            const float e_o = get_directional_albedo(std::abs(dot(n, outgoing)), values.m_roughness);
            if (e_o == 0.0f)
                return;

            const float e_avg = get_average_albedo(values.m_roughness);
            const float lost = values.m_energy_compensation * (1.0f - e_o) / e_o;

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                const float f_avg = values.m_fresnel_average[i];
                const float f_ms = f_avg * f_avg * e_avg / (1.0f - f_avg * (1.0f - e_avg));
                value[i] *= 1.0f + lost * f_ms;
            }
        }

      private:
        // The inputs evaluated and the conductor derived at frame begin, when every
        // input is uniform.
        MetalBRDFInputValues m_uniform_values;

        // The complex index of refraction and the average reflectance of the normal
        // reflectance and the edge tint.
        static void derive_conductor(MetalBRDFInputValues& values)
        {
            values.m_n.set(0.0f);
            values.m_k.set(0.0f);
            values.m_fresnel_average.set(0.0f);

            artist_friendly_fresnel_conductor_reparameterization(
                values.m_normal_reflectance,
                values.m_edge_tint,
                values.m_n,
                values.m_k);

            // The fit is taken over reflectances and tints in [0, 1]; beyond, the
            // average can pass 1 far enough for the compensation to turn negative.
            DynamicSpectrum31f r, g;
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                r[i] = saturate(values.m_normal_reflectance[i]);
                g[i] = saturate(values.m_edge_tint[i]);
            }

            average_artist_friendly_fresnel_reflectance_conductor(r, g, values.m_fresnel_average);
        }
    };

    typedef BSDFWrapper<MetalBRDFImpl, true> MetalBRDF;
}

void MetalBRDFFactory::release()
{
    delete this;
}

const char* MetalBRDFFactory::get_model() const
{
    return Model;
}

Dictionary MetalBRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Metal BRDF");
}

DictionaryArray MetalBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        make_colormap_input_metadata("normal_reflectance", "Normal Reflectance", "required", "0.92", colors_and_textures_entity_types()));

    metadata.push_back(
        make_colormap_input_metadata("edge_tint", "Edge Tint", "required", "0.98", colors_and_textures_entity_types()));

    append_lobe_input_metadata(metadata);

    metadata.push_back(energy_compensation_input_metadata());

    return metadata;
}

auto_release_ptr<BSDF> MetalBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new MetalBRDF(name, params));
}

}   // namespace renderer
