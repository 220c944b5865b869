/*
 * Adds the material classes to the Python module through one instantiation of bind_model_kind,
 * which gets the C++ types as template arguments and the Python names as strings.
 */
#include "python/bindentity.h"
#include "python/bindings.h"

#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"

namespace bindmaterial
{
    // A named array, because a string literal cannot be a template argument.
    constexpr char not_found[] = "Material model not found";
}

void bind_material()
{
    bind_model_kind<
        renderer::Material,
        renderer::ConnectableEntity,
        renderer::IMaterialFactory,
        renderer::MaterialFactoryRegistrar,
        bindmaterial::not_found>(
        "Material",
        "A material entity: the BSDF, BSSRDF, EDF, surface shader and volume that shade a surface.",
        "MaterialContainer", "IMaterialFactory", "MaterialFactoryRegistrar");
}
