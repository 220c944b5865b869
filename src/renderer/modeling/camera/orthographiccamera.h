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
// The orthographic camera ("orthographic_camera"): parallel rays along the view axis
// through the points of a rectangle of the film's size, starting behind the scene.
//

class OrthographicCameraFactory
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
