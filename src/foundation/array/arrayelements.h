/*
 * Maps at compile time between the run-time type values and the C++ element types, in both
 * directions. The array factory uses the first map to choose which storage template to create, and
 * that storage uses the second to report its type value, so the two tables must stay inverse to
 * each other.
 */
#pragma once

#include "foundation/array/arraytype.h"
#include "foundation/image/color.h"
#include "foundation/math/compressedunitvector.h"
#include "foundation/math/vector.h"

#include <cstdint>

namespace foundation
{

// The element type of each ArrayType value.
template <int Type> struct ArrayElement;

// The literal numbers must follow the ArrayType enumerators, as in 3 for FloatType. Other numbers
// have no definition and fail to compile.
template <> struct ArrayElement<0> { using Type = std::uint8_t; };
template <> struct ArrayElement<1> { using Type = std::uint16_t; };
template <> struct ArrayElement<2> { using Type = std::uint32_t; };
template <> struct ArrayElement<3> { using Type = float; };
template <> struct ArrayElement<4> { using Type = Vector2f; };
template <> struct ArrayElement<5> { using Type = Vector3f; };
template <> struct ArrayElement<6> { using Type = CompressedUnitVector; };
template <> struct ArrayElement<7> { using Type = Color3f; };

// The ArrayType value of each element type.
template <typename T> struct ArrayElementType;

// One C++ type can stand for only one ArrayType value, since a second specialization would be a
// redefinition.
template <> struct ArrayElementType<std::uint8_t> { static constexpr ArrayType Value = UInt8Type; };
template <> struct ArrayElementType<std::uint16_t> { static constexpr ArrayType Value = UInt16Type; };
template <> struct ArrayElementType<std::uint32_t> { static constexpr ArrayType Value = UInt32Type; };
template <> struct ArrayElementType<float> { static constexpr ArrayType Value = FloatType; };
template <> struct ArrayElementType<Vector2f> { static constexpr ArrayType Value = Vector2fType; };
template <> struct ArrayElementType<Vector3f> { static constexpr ArrayType Value = Vector3fType; };
template <> struct ArrayElementType<CompressedUnitVector> { static constexpr ArrayType Value = CompressedUnitVectorType; };
template <> struct ArrayElementType<Color3f> { static constexpr ArrayType Value = Color3fType; };

}   // namespace foundation
