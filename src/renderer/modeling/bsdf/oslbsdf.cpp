#include "renderer/modeling/bsdf/oslbsdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "osl_bsdf";

    //
    // The mixture of the BSDF closures of the tree that the shader group left at the
    // point. The closures are not converted to scattering models yet: it scatters
    // nothing, in every mode and on both sides.
    //

    class OSLBSDFImpl
      : public BSDF
    {
      public:
        OSLBSDFImpl()
          : BSDF(Model, BSDF::Type(Reflective | Transmissive), ScatteringMode::All, ParamArray())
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

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
        }

        float evaluate(
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes,
            DirectShadingComponents&    value) const override
        {
            return 0.0f;
        }

        float evaluate_pdf(
            const void*                 data,
            const bool                  adjoint,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes) const override
        {
            return 0.0f;
        }
    };

    typedef BSDFWrapper<OSLBSDFImpl, false> OSLBSDF;
}

auto_release_ptr<BSDF> OSLBSDFFactory::create()
{
    return auto_release_ptr<BSDF>(new OSLBSDF());
}

}   // namespace renderer
