#pragma once

#include "renderer/modeling/camera/icamerafactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace renderer { class Camera; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// A perspective camera whose film point is remapped radially by a fisheye projection
// ("fisheyelens_camera"): equisolid angle, equidistant, stereographic or Thoby.
//

class FisheyeLensCameraFactory
  : public ICameraFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<Camera> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
