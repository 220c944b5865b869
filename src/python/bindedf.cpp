/*
 * Registers the entities that describe light-emitting surfaces with Python, through the shared
 * bind_model_kind.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"

namespace bindedf
{
    // A named array, because its address is a template argument below and a string literal cannot
    // be one.
    constexpr char not_found[] = "EDF model not found";
}

void bind_edf()
{
    bind_model_kind<
        renderer::EDF,
        renderer::ConnectableEntity,
        renderer::IEDFFactory,
        renderer::EDFFactoryRegistrar,
        bindedf::not_found>(
        "EDF",
        "An EDF entity: how a surface emits light.",
        "EDFContainer", "IEDFFactory", "EDFFactoryRegistrar");
}
