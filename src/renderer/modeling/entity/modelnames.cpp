#include "renderer/modeling/entity/modelnames.h"

#include "foundation/utility/string.h"

using namespace foundation;

namespace renderer
{

std::string describe_invalid_model(const std::string& model, const char* label, const std::vector<std::string>& models)
{
    return
        "invalid model \"" + model + "\"" + did_you_mean(find_closest(model, models)) +
        "; the " + label + " models are \"" + join(models, "\", \"") + "\".";
}

}   // namespace renderer
