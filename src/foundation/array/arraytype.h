#pragma once

namespace foundation
{

// Element types of type-erased arrays; the values are part of the interface.
enum ArrayType
{
    UInt8Type = 0,
    UInt16Type,
    UInt32Type,
    FloatType,
    Vector2fType,
    Vector3fType,
    CompressedUnitVectorType,
    Color3fType,
    ArrayTypeCount
};

// "uint8", "uint16", "uint32", "float", "vector2f", "vector3f", "unit_vector",
// "color3f"; null for a value above 7.
const char* array_type_to_string(const ArrayType type);

// The type of one of those names (compared exactly); ArrayTypeCount (8) otherwise.
ArrayType string_to_array_type(const char* name);

}   // namespace foundation
