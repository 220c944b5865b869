/*
 * Declares the factory through which the standard dipole is created by name, keeping the model
 * class itself private to its source file.
 */
#pragma once

#include "renderer/modeling/bssrdf/dipolebssrdf.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSSRDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The classical dipole of Jensen et al. (2001) ("standard_dipole_bssrdf").
//

class StandardDipoleBSSRDFFactory
  : public DipoleBSSRDFFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    // The returned pointer owns the new BSSRDF.
    foundation::auto_release_ptr<BSSRDF> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
