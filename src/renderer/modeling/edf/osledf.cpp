#include "renderer/modeling/edf/osledf.h"

#include "renderer/modeling/edf/edf.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

#include <cfloat>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "osl_edf";

    //
    // The sum of the emission closures of the tree that the shader group left at the
    // point. The closures are not converted to emission models yet: it emits nothing,
    // and sample() leaves its outputs as they are.
    //

    class OSLEDF
      : public EDF
    {
      public:
        OSLEDF()
          : EDF(Model, ParamArray())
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

        float get_uncached_max_contribution() const override
        {
            return FLT_MAX;
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector2f&             s,
            Vector3f&                   outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value) const override
        {
            value.set(0.0f);
        }

        void evaluate(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            DynamicSpectrum31f&         value,
            float&                      probability) const override
        {
            value.set(0.0f);
            probability = 0.0f;
        }

        float evaluate_pdf(
            const void*                 data,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing) const override
        {
            return 0.0f;
        }
    };
}

auto_release_ptr<EDF> OSLEDFFactory::create()
{
    return auto_release_ptr<EDF>(new OSLEDF());
}

}   // namespace renderer
