/*
 * Implements a mirror by handing the reflection itself to SpecularBRDFHelper and supplying only
 * the tint, through a functor without any Fresnel term. The class adds its input declarations and
 * the final copy into the beauty component. Evaluation and density queries are not overridden
 * here, so they come from DiracBSDF. The factory creates the wrapped class.
 */
#include "renderer/modeling/bsdf/specularbrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputmetadata.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/diracbsdf.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Specular BRDF: a perfect mirror about the shading normal with a constant tint.
    // A Dirac distribution: only sample scatters, and a white mirror returns all the
    // light it receives.
    //

    const char* Model = "specular_brdf";

    class SpecularBRDFImpl
      : public DiracBSDF
    {
      public:
        SpecularBRDFImpl(const char* name, const ParamArray& params)
          : DiracBSDF(name, Reflective, ScatteringMode::Specular, params)
        {
            // Same order as the fields of SpecularBRDFInputValues, to which sample casts the
            // evaluated block.
            get_inputs().declare("reflectance", InputFormatReflectance);
            get_inputs().declare("reflectance_multiplier", InputFormatScalar, "1.0");
            offer_uniform_inputs();
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        std::size_t compute_input_data_size() const override
        {
            return sizeof(SpecularBRDFInputValues);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            // Leaves the sample untouched when specular scattering is not requested.
            if ((modes & ScatteringMode::Specular) == 0)
                return;

            const SpecularBRDFInputValues* values = static_cast<const SpecularBRDFInputValues*>(data);
            // The functor carries reflectance and multiplier, so the tint does not vary with the
            // angle. A reflectance of 0.5 with a multiplier of 1 stays 0.5 at grazing incidence,
            // where a Fresnel term would raise it.
            SpecularBRDFHelper::sample(NoFresnelFun(values->m_reflectance, values->m_reflectance_multiplier), sample);

            // The mode tells whether the helper produced a direction. If it is None there is no
            // valid glossy value to copy, and the beauty component is left alone.
            if (sample.m_mode != ScatteringMode::None)
                sample.m_value.m_beauty = sample.m_value.m_glossy;
        }
    };

    typedef BSDFWrapper<SpecularBRDFImpl, true> SpecularBRDF;
}

void SpecularBRDFFactory::release()
{
    // Matches an allocation with new; the factory must not be touched afterwards.
    delete this;
}

const char* SpecularBRDFFactory::get_model() const
{
    return Model;
}

Dictionary SpecularBRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Specular BRDF");
}

DictionaryArray SpecularBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    // The input name repeats the one declared in the SpecularBRDFImpl constructor, and the two
    // have to stay in step.
    add_color_with_multiplier_metadata(metadata, "reflectance", "Reflectance", "0.5");
    return metadata;
}

auto_release_ptr<BSDF> SpecularBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The caller receives ownership through the auto_release_ptr.
    return auto_release_ptr<BSDF>(new SpecularBRDF(name, params));
}

}   // namespace renderer
