#pragma once

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cstddef>
#include <string>
#include <vector>

namespace renderer {
namespace metadata_test {

// The "name" of every entry of a metadata array, in order.
inline std::vector<std::string> names_of(const foundation::DictionaryArray& metadata)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < metadata.size(); ++i)
        names.emplace_back(metadata[i].strings().get("name"));
    return names;
}

}   // namespace metadata_test
}   // namespace renderer
