#include "renderer/kernel/lighting/lightsamplerbase.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

Dictionary LightSamplerBase::get_params_metadata()
{
    return
        Dictionary()
            .insert(
                "enable_importance_sampling",
                Dictionary()
                    .insert("type", "bool")
                    .insert("default", "false")
                    .insert("label", "Enable Importance Sampling")
                    .insert("help", "Enable Importance Sampling"));
}

}   // namespace renderer
