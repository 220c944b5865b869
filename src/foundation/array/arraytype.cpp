/*
 * Converts array types to names and back through one table, so both directions agree.
 */
#include "foundation/array/arraytype.h"

#include <cstring>

namespace foundation
{

namespace
{
    // Indexed by ArrayType value, so the order must match the enumeration.
    const char* const ArrayTypeNames[ArrayTypeCount] =
    {
        "uint8",
        "uint16",
        "uint32",
        "float",
        "vector2f",
        "vector3f",
        "unit_vector",
        "color3f"
    };
}

const char* array_type_to_string(const ArrayType type)
{
    // The unsigned cast also sends negative values to null.
    return static_cast<unsigned int>(type) < ArrayTypeCount ? ArrayTypeNames[type] : nullptr;
}

ArrayType string_to_array_type(const char* name)
{
    for (int i = 0; i < ArrayTypeCount; ++i)
    {
        if (std::strcmp(name, ArrayTypeNames[i]) == 0)
            return static_cast<ArrayType>(i);
    }

    return ArrayTypeCount;
}

}   // namespace foundation
