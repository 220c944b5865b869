#pragma once

#include "foundation/utility/dictionary.h"

#include <cstddef>

namespace renderer
{

// One setting in a table of settings metadata; null where the setting has no such entry.
struct ParamMetadata
{
    const char* m_name;
    const char* m_type;
    const char* m_default;
    const char* m_unlimited;
    const char* m_unit;
    const char* m_min;
    const char* m_max;
    const char* m_label;
    const char* m_help;
};

// The metadata dictionary of a table of settings: one entry per setting, under its name, with
// its type, default, and the other entries it has, in the order of the struct.
foundation::Dictionary make_params_metadata(const ParamMetadata* params, std::size_t count);

template <std::size_t N>
foundation::Dictionary make_params_metadata(const ParamMetadata (&params)[N])
{
    return make_params_metadata(params, N);
}

}   // namespace renderer
