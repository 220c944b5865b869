/*
 * Registers BSSRDFs, their container and their factories with Python through the binding shared by
 * the kinds of model.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"

namespace bindbssrdf
{
    // Needs static storage, which a constant at namespace scope has, to be a template argument.
    constexpr char not_found[] = "BSSRDF model not found";
}

void bind_bssrdf()
{
    bind_model_kind<
        renderer::BSSRDF,
        renderer::ConnectableEntity,
        renderer::IBSSRDFFactory,
        renderer::BSSRDFFactoryRegistrar,
        bindbssrdf::not_found>(
        "BSSRDF",
        "A BSSRDF entity: how light scatters beneath a surface, to leave it elsewhere.",
        "BSSRDFContainer", "IBSSRDFFactory", "BSSRDFFactoryRegistrar");
}
