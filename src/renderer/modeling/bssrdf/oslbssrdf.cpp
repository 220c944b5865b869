#include "renderer/modeling/bssrdf/oslbssrdf.h"

#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/utility/paramarray.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "osl_bssrdf";

    //
    // The subsurface closures of the tree that the shader group left at the point. The
    // closures are not converted to subsurface models yet, so the BSSRDF scatters no
    // light.
    //

    class OSLBSSRDF
      : public BSSRDF
    {
      public:
        OSLBSSRDF()
          : BSSRDF(Model, ParamArray())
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

        bool sample(
            const ShadingContext&   shading_context,
            SamplingContext&        sampling_context,
            const void*             data,
            const ShadingPoint&     outgoing_point,
            const Vector3f&         outgoing_dir,
            BSSRDFSample&           bssrdf_sample,
            BSDFSample&             bsdf_sample) const override
        {
            return false;
        }

        void evaluate(
            const void*             data,
            const ShadingPoint&     outgoing_point,
            const Vector3f&         outgoing_dir,
            const ShadingPoint&     incoming_point,
            const Vector3f&         incoming_dir,
            const int               modes,
            DynamicSpectrum31f&     value) const override
        {
            value.set(0.0f);
        }
    };
}

auto_release_ptr<BSSRDF> OSLBSSRDFFactory::create()
{
    return auto_release_ptr<BSSRDF>(new OSLBSSRDF());
}

}   // namespace renderer
