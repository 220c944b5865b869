#pragma once

#include <cstddef>
#include <cstdint>

namespace foundation
{

// Numeric component types of attribute channels.
enum NumericTypeID : std::uint32_t
{
    NumericTypeInt8 = 0,
    NumericTypeInt16,
    NumericTypeInt32,
    NumericTypeInt64,
    NumericTypeUInt8,
    NumericTypeUInt16,
    NumericTypeUInt32,
    NumericTypeUInt64,
    NumericTypeFloat,
    NumericTypeDouble
};

// The size of one component in bytes; 0 for an unknown type.
inline std::size_t numeric_type_size(const NumericTypeID type)
{
    static const std::size_t Sizes[] = { 1, 2, 4, 8, 1, 2, 4, 8, 4, 8 };
    return type <= NumericTypeDouble ? Sizes[type] : 0;
}

}   // namespace foundation
