#pragma once

#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/scene/objectinstance.h"

#include <cstddef>
#include <cstring>

namespace renderer
{

// Defaults of the triangle tree settings of an assembly's "acceleration_structure".
constexpr std::size_t TriangleTreeDefaultMaxLeafSize = 2;
constexpr float TriangleTreeDefaultInteriorNodeTraversalCost = 1.0f;
constexpr float TriangleTreeDefaultTriangleIntersectionCost = 1.0f;
constexpr std::size_t TriangleTreeDefaultBinCount = 256;

// The object of the instance when it is a mesh, the kind that triangle trees and
// Embree scenes hold; null otherwise.
inline const MeshObject* get_mesh_object(const ObjectInstance& object_instance)
{
    const Object* object = object_instance.get_object();
    return object != nullptr && std::strcmp(object->get_model(), "mesh_object") == 0
        ? static_cast<const MeshObject*>(object)
        : nullptr;
}

}   // namespace renderer
