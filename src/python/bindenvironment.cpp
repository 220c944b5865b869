#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"

namespace bindenvironment
{
    constexpr char not_found[] = "EnvironmentEDF model not found";
}

void bind_environment()
{
    bind_model_kind<
        renderer::EnvironmentEDF,
        renderer::ConnectableEntity,
        renderer::IEnvironmentEDFFactory,
        renderer::EnvironmentEDFFactoryRegistrar,
        bindenvironment::not_found>(
        "EnvironmentEDF", "EnvironmentEDFContainer", "IEnvironmentEDFFactory", "EnvironmentEDFFactoryRegistrar");
}
