#pragma once

#include "renderer/modeling/bssrdf/dipolebssrdf.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSSRDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The dipole with the improved boundary condition of d'Eon and Irving (2011) ("better_dipole_bssrdf").
//

class BetterDipoleBSSRDFFactory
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
