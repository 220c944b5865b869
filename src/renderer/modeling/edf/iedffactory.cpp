/*
 * Describes the parameters common to the EDF models, for the factories to add to the metadata of
 * their own inputs.
 */
#include "renderer/modeling/edf/iedffactory.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

// Appends to the array and leaves what is already there, so the place of the call in a factory's
// get_input_metadata() sets the order of the entries. The defaults repeat, as strings, the
// fallbacks with which EDF reads these parameters and have to change together with them.
void IEDFFactory::add_common_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        Dictionary()
            .insert("name", "cast_indirect_light")
            .insert("label", "Cast Indirect Light")
            .insert("type", "boolean")
            .insert("use", "optional")
            .insert("default", "true")
            .insert("help", "If enabled, area lights using this material contribute to indirect lighting"));

    // The upper limit is soft, the lower one hard. A value of 0.0 lies within the range, and
    // EDF::on_frame_begin() answers it with a warning, not a failure.
    metadata.push_back(
        Dictionary()
            .insert("name", "importance_multiplier")
            .insert("label", "Importance Multiplier")
            .insert("type", "numeric")
            .insert("min",
                Dictionary()
                    .insert("value", "0.0")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "10.0")
                    .insert("type", "soft"))
            .insert("use", "optional")
            .insert("default", "1.0")
            .insert("help", "Adjust the sampling effort for area lights using this material with respect to the other area lights"));

    metadata.push_back(
        Dictionary()
            .insert("name", "light_near_start")
            .insert("label", "Light Near Start")
            .insert("type", "numeric")
            .insert("min",
                Dictionary()
                    .insert("value", "0.0")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "10.0")
                    .insert("type", "soft"))
            .insert("use", "optional")
            .insert("default", "0.0"));
}

}   // namespace renderer
