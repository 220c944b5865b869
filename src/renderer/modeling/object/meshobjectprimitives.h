#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class MeshObject; }
namespace renderer { class ParamArray; }

namespace renderer
{

// Generates the mesh that the parameter "primitive" names ("grid", "disk", "sphere",
// "torus" or "cube") with its parameters, or returns nothing after logging an error
// when they are invalid. The mesh keeps all the parameters. "primitive" must be
// present: a missing one throws foundation::ExceptionDictionaryKeyNotFound.
foundation::auto_release_ptr<MeshObject> create_primitive_mesh(
    const char*         name,
    const ParamArray&   params);

// False, after logging the error that create_primitive_mesh() would, when the parameters
// describe no mesh; reads them only.
bool check_primitive_mesh_parameters(
    const char*         name,
    const ParamArray&   params);

}   // namespace renderer
