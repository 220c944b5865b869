/*
 * Holds the helper through which factories describe the one input common to all models; it
 * appends, keeping existing entries.
 */
#include "renderer/modeling/aov/iaovfactory.h"

#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void IAOVFactory::add_common_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(make_hidden_input_metadata("output_filename"));
}

}   // namespace renderer
