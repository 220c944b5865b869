#pragma once

#include "renderer/modeling/object/curveobject.h"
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

// The model names of the objects that triangle trees and Embree scenes hold, and of
// those that curve trees hold.
constexpr const char* MeshObjectModel = "mesh_object";
constexpr const char* CurveObjectModel = "curve_object";

// Whether the instance's object is of the model.
inline bool is_object_of_model(const ObjectInstance& object_instance, const char* model)
{
    const Object* object = object_instance.get_object();
    return object != nullptr && std::strcmp(object->get_model(), model) == 0;
}

// The object of the instance when it is a mesh; null otherwise.
inline const MeshObject* get_mesh_object(const ObjectInstance& object_instance)
{
    return is_object_of_model(object_instance, MeshObjectModel)
        ? static_cast<const MeshObject*>(object_instance.get_object())
        : nullptr;
}

// The object of the instance when it is a curve object; null otherwise, also for an
// object that only takes the model's name.
inline const CurveObject* get_curve_object(const ObjectInstance& object_instance)
{
    return is_object_of_model(object_instance, CurveObjectModel)
        ? dynamic_cast<const CurveObject*>(object_instance.get_object())
        : nullptr;
}

}   // namespace renderer
