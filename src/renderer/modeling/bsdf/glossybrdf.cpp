#include "renderer/modeling/bsdf/glossybrdf.h"

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/ggxreflectionbrdf.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Glossy BRDF: a dielectric-coated reflection, one anisotropic GGX lobe tinted by
    // the reflectance and weighted by the dielectric Fresnel term of the coating's index
    // of refraction against the medium outside; a perfect mirror at roughness 0. The
    // single-scattering lobe loses energy as the roughness grows; energy compensation
    // scales it by the inverse of its directional albedo, from the built-in glossy GGX
    // table, so that a white lobe without Fresnel reflects all it receives.
    //

    const char* Model = "glossy_brdf";

    class GlossyBRDFImpl
      : public GGXReflectionBRDF<GlossyBRDFImpl, GlossyBRDFInputValues>
    {
      public:
        GlossyBRDFImpl(const char* name, const ParamArray& params)
          : GGXReflectionBRDF<GlossyBRDFImpl, GlossyBRDFInputValues>(name, params)
        {
            get_inputs().declare("reflectance", InputFormatReflectance);
            declare_lobe_inputs();
            get_inputs().declare("ior", InputFormatScalar, "1.5");
            get_inputs().declare("fresnel_weight", InputFormatScalar, "1.0");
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

        void prepare_inputs(
            Arena&                      arena,
            const ShadingPoint&         shading_point,
            void*                       data) const override
        {
            GlossyBRDFInputValues* values = static_cast<GlossyBRDFInputValues*>(data);
            prepare_lobe_inputs(shading_point, *values);

            const float x = values->m_ior / values->m_outside_ior;
            values->m_F0 = ((1.0f - x) / (1.0f + x)) * ((1.0f - x) / (1.0f + x));
        }

        static FresnelDielectricFun make_fresnel(const GlossyBRDFInputValues& values)
        {
            return
                FresnelDielectricFun(
                    values.m_reflectance,
                    values.m_reflectance_multiplier,
                    values.m_outside_ior / values.m_ior,
                    values.m_fresnel_weight);
        }

        // Scales the value by 1 + energy compensation x (1 - E) / E x (fw F0 + 1 - fw):
        // the energy that the lobe of directional albedo E loses for the outgoing
        // direction, as much of it as the Fresnel weight fw lets through.
        static void compensate(
            const GlossyBRDFInputValues&    values,
            const Vector3f&                 outgoing,
            const Vector3f&                 n,
            DynamicSpectrum31f&             value)
        {
            if (values.m_energy_compensation == 0.0f)
                return;

            const float e = get_directional_albedo(std::abs(dot(outgoing, n)), values.m_roughness);
            if (e == 0.0f)
                return;

            const float fw = values.m_fresnel_weight;
            const float k = (1.0f - e) / e * (fw * values.m_F0 + 1.0f - fw);

            value *= 1.0f + values.m_energy_compensation * k;
        }
    };

    typedef BSDFWrapper<GlossyBRDFImpl, true> GlossyBRDF;
}

void GlossyBRDFFactory::release()
{
    delete this;
}

const char* GlossyBRDFFactory::get_model() const
{
    return Model;
}

Dictionary GlossyBRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Glossy BRDF");
}

DictionaryArray GlossyBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        make_colormap_input_metadata("reflectance", "Reflectance", "required", "0.75", colors_and_textures_entity_types()));

    append_lobe_input_metadata(metadata);

    metadata.push_back(
        make_numeric_input_metadata("ior", "Index of Refraction", "required", "1.5", "1.0", "hard", "2.5", "hard"));

    metadata.push_back(
        make_bounded_input_metadata("fresnel_weight", "Fresnel Weight", "colormap", "optional", "1.0", "0.0", "hard", "1.0", "hard")
            .insert("entity_types", colors_and_textures_entity_types()));

    metadata.push_back(energy_compensation_input_metadata());

    return metadata;
}

auto_release_ptr<BSDF> GlossyBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new GlossyBRDF(name, params));
}

}   // namespace renderer
