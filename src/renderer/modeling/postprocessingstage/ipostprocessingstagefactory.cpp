#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void IPostProcessingStageFactory::add_common_input_metadata(DictionaryArray& metadata)
{
    // The bounds only guide editors; a stage takes any integer.
    metadata.push_back(
        Dictionary()
            .insert("name", "order")
            .insert("label", "Order")
            .insert("type", "integer")
            .insert("min", Dictionary().insert("value", "0").insert("type", "soft"))
            .insert("max", Dictionary().insert("value", "10").insert("type", "soft"))
            .insert("use", "required")
            .insert("default", "0"));
}

}   // namespace renderer
