#include "renderer/modeling/light/ilightfactory.h"

#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void ILightFactory::add_common_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        make_input_metadata("cast_indirect_light", "Cast Indirect Light", "boolean", "optional", "true")
            .insert("help", "If enabled, this light contributes to indirect lighting"));

    metadata.push_back(
        make_numeric_input_metadata("importance_multiplier", "Importance Multiplier", "optional", "1.0", "0.0", "hard", "10.0", "soft")
            .insert("help", "Adjust the sampling effort for this light with respect to the other lights"));
}

}   // namespace renderer
