#pragma once

#include "renderer/modeling/bssrdf/dipolebssrdf.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSSRDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The dipole that depends on the direction of the entering light, after Frisvad et al. (2014) ("directional_dipole_bssrdf").
//

class DirectionalDipoleBSSRDFFactory
  : public DipoleBSSRDFFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::auto_release_ptr<BSSRDF> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
