#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace foundation { class DictionaryArray; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// Checks the parameters of every entity of the project's scene and frame against the
// input metadata of its model (or of its kind, for kinds without models) and the
// inputs it declares, which together name everything the entity reads:
//
//   - the values and parameter sets that nothing names are listed in one warning per
//     entity, each with the closest known name when one is close enough to be what was
//     meant; inside a parameter set whose metadata lists the names it may hold, the
//     values it holds are checked the same way;
//   - a number given to a "numeric" or "colormap" input beyond the hard "min" or "max"
//     of its metadata gets a warning naming the entity, the input, the value and the
//     limit (integer settings are checked by the models that read them).
//
// Nothing is changed: the models read their parameters as they always do. Entities of
// a model that no registrar knows are skipped. Runs on the thread that prepares the
// render, once per render, and only reads the project. Returns the number of warnings.
//

std::size_t check_entity_parameters(const Project& project);

// The parameters of the set that no entry of the metadata names, each described as the
// warnings above describe it: "roughnes" (did you mean "roughness"?).
std::vector<std::string> find_unknown_parameters(const ParamArray& params, const foundation::DictionaryArray& metadata);

}   // namespace renderer
