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
    // closures are not converted to subsurface models yet.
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
    };
}

auto_release_ptr<BSSRDF> OSLBSSRDFFactory::create()
{
    return auto_release_ptr<BSSRDF>(new OSLBSSRDF());
}

}   // namespace renderer
