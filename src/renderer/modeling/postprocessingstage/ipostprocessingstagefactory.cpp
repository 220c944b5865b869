#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"

#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void IPostProcessingStageFactory::add_common_input_metadata(DictionaryArray& metadata)
{
    // The bounds only guide editors; a stage takes any integer.
    metadata.push_back(make_bounded_input_metadata("order", "Order", "integer", "required", "0", "0", "soft", "10", "soft"));
}

}   // namespace renderer
