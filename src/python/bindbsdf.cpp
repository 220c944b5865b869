/*
 * Registers BSDFs, their container and their factories with Python through one shared template.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"

namespace bindbsdf
{
    // A named array, because a string literal cannot be a template argument.
    constexpr char not_found[] = "BSDF model not found";
}

void bind_bsdf()
{
    bind_model_kind<
        renderer::BSDF,
        renderer::ConnectableEntity,
        renderer::IBSDFFactory,
        renderer::BSDFFactoryRegistrar,
        bindbsdf::not_found>(
        "BSDF",
        "A BSDF entity: how light scatters off or through a surface.",
        "BSDFContainer", "IBSDFFactory", "BSDFFactoryRegistrar");
}
