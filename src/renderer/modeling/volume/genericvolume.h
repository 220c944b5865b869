/*
 * Declares the factory through which generic volumes are created and described, keeping the volume
 * class itself out of sight in the implementation.
 */
#pragma once

#include "renderer/modeling/volume/ivolumefactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class ParamArray; }
namespace renderer { class Volume; }

namespace renderer
{

//
// The homogeneous medium with an isotropic or Henyey-Greenstein phase function
// ("generic_volume").
//

class GenericVolumeFactory
  : public IVolumeFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    // The caller owns the returned volume, whose phase function exists only from its frame begin
    // on.
    foundation::auto_release_ptr<Volume> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
