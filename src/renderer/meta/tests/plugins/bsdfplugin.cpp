//
// A BSDF plug-in for the project suite: its only entry point makes a factory of the
// built-in model "lambertian_brdf", labelled as coming from the plug-in, whose BSDFs
// scatter nothing. The factory and its BSDFs count their releases, which run in this
// library. The suite keeps the library open, so the state outlives each load.
//

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

extern "C"
{
    struct BSDFPluginState
    {
        int factory_release_count;
        int bsdf_release_count;
    };
}

namespace
{
    BSDFPluginState g_state = { 0, 0 };

    class PluginBSDF
      : public renderer::scene_test::InertBSDF
    {
      public:
        PluginBSDF(const char* name, const renderer::ParamArray& params)
          : InertBSDF(name, Reflective, renderer::ScatteringMode::Diffuse, params)
        {
            get_inputs().declare("reflectance", renderer::InputFormatReflectance);
        }

        void release() override
        {
            ++g_state.bsdf_release_count;
            delete this;
        }

        const char* get_model() const override
        {
            return "lambertian_brdf";
        }
    };

    class PluginBSDFFactory
      : public renderer::IBSDFFactory
    {
      public:
        void release() override
        {
            ++g_state.factory_release_count;
            delete this;
        }

        const char* get_model() const override
        {
            return "lambertian_brdf";
        }

        foundation::Dictionary get_model_metadata() const override
        {
            return
                foundation::Dictionary()
                    .insert("name", "lambertian_brdf")
                    .insert("label", "Plug-in Lambertian BRDF");
        }

        foundation::DictionaryArray get_input_metadata() const override
        {
            return foundation::DictionaryArray();
        }

        foundation::auto_release_ptr<renderer::BSDF> create(
            const char*                 name,
            const renderer::ParamArray& params) const override
        {
            return foundation::auto_release_ptr<renderer::BSDF>(new PluginBSDF(name, params));
        }
    };
}

extern "C"
{
    BSDFPluginState* bsdf_plugin_state()
    {
        return &g_state;
    }

    renderer::IBSDFFactory* lanterrow_create_bsdf_factory()
    {
        return new PluginBSDFFactory();
    }
}
