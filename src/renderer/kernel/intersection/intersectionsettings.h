#pragma once

#include <cstddef>
#include <cstring>

namespace renderer
{

// Defaults of the triangle tree settings of an assembly's "acceleration_structure".
constexpr std::size_t TriangleTreeDefaultMaxLeafSize = 2;
constexpr float TriangleTreeDefaultInteriorNodeTraversalCost = 1.0f;
constexpr float TriangleTreeDefaultTriangleIntersectionCost = 1.0f;
constexpr std::size_t TriangleTreeDefaultBinCount = 256;

// The model name of the objects that triangle trees and Embree scenes hold.
constexpr const char* MeshObjectModel = "mesh_object";

// Whether an object of that model name is of the given model.
inline bool is_model(const char* object_model, const char* model)
{
    return std::strcmp(object_model, model) == 0;
}

}   // namespace renderer
