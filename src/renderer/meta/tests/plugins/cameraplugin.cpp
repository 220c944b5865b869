//
// A camera plug-in for the project file reader suite: its only entry point makes a
// factory of the model "pinhole_camera", whose cameras are the test pinhole camera of
// the scene test helpers, so that the suite's projects have a camera to define.
//

#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

namespace
{
    const char* const Model = "pinhole_camera";

    class PluginCameraFactory
      : public renderer::ICameraFactory
    {
      public:
        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        foundation::Dictionary get_model_metadata() const override
        {
            return
                foundation::Dictionary()
                    .insert("name", Model)
                    .insert("label", "Plug-in Pinhole Camera");
        }

        foundation::DictionaryArray get_input_metadata() const override
        {
            return foundation::DictionaryArray();
        }

        foundation::auto_release_ptr<renderer::Camera> create(
            const char*                 name,
            const renderer::ParamArray& params) const override
        {
            return
                foundation::auto_release_ptr<renderer::Camera>(
                    new renderer::scene_test::Modeled<renderer::scene_test::PinholeCamera>(Model, name, params));
        }
    };
}

extern "C"
{
    renderer::ICameraFactory* lanterrow_create_camera_factory()
    {
        return new PluginCameraFactory();
    }
}
