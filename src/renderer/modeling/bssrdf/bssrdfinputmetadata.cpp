/*
 * Keeps the inputs shared by reflectance-driven BSSRDF models in one place: one function declares
 * them on a model's input array, the other describes them for the model's factory. The input names
 * used by the two have to agree.
 */
#include "renderer/modeling/bssrdf/bssrdfinputmetadata.h"

#include "renderer/modeling/bsdf/bsdfinputmetadata.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void declare_bssrdf_inputs(InputArray& inputs)
{
    // A model casts the evaluated block to a struct of its own, so a change of order or format
    // here has to be repeated in that struct.
    inputs.declare("weight", InputFormatScalar, "1.0");
    inputs.declare("reflectance", InputFormatReflectance);
    inputs.declare("reflectance_multiplier", InputFormatScalar, "1.0");
    inputs.declare("mfp", InputFormatReflectance);
    inputs.declare("mfp_multiplier", InputFormatScalar, "1.0");
    inputs.declare("ior", InputFormatScalar);
    inputs.declare("fresnel_weight", InputFormatScalar, "1.0");
}

void add_bssrdf_input_metadata(
    DictionaryArray&    metadata,
    const char*         reflectance_label)
{
    // Entries are appended, so a factory can add its own before or after this call.
    metadata.push_back(make_colormap_input_metadata("weight", "Weight", "optional", "1.0", textures_only()));
    add_color_with_multiplier_metadata(metadata, "reflectance", reflectance_label, "0.5");
    add_color_with_multiplier_metadata(metadata, "mfp", "Mean Free Path", "0.5");
    // Marked "required" because the declaration of "ior" gives no default value.
    metadata.push_back(
        make_numeric_input_metadata("ior", "Index of Refraction", "required", "1.3", "1.0", "hard", "2.5", "hard"));
    metadata.push_back(
        make_numeric_input_metadata("fresnel_weight", "Fresnel Weight", "optional", "1.0", "0.0", "hard", "1.0", "hard"));
}

}   // namespace renderer
