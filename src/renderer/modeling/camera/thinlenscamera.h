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
// The thin lens camera ("thinlens_camera"): a perspective camera with depth of field,
// whose rays start on a disc, polygonal or image-shaped aperture and meet on the plane
// of focus, set by hand or by autofocus.
//

class ThinLensCameraFactory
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
