/*
 * Implements what the texture models have in common: one class id generated when the program
 * loads, a constructor that hands the parameters to the entity base, and the color space setting.
 * get_color_space_input_metadata() and read_color_space() share three strings, so a color space
 * added to one has to be added to the other.
 */
#include "renderer/modeling/texture/texture.h"

#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID Texture::get_class_uid()
{
    return g_class_uid;
}

Texture::Texture(const char* name, const ParamArray& params)
  : Entity(g_class_uid, params)
{
    set_name(name);
}

Texture::~Texture() = default;

Dictionary Texture::get_color_space_input_metadata()
{
    return
        Dictionary()
            .insert("name", "color_space")
            .insert("label", "Color Space")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Linear RGB", "linear_rgb")
                    .insert("sRGB", "srgb")
                    .insert("CIE XYZ", "ciexyz"))
            .insert("use", "required")
            .insert("default", "srgb");
}

ColorSpace Texture::read_color_space() const
{
    // A texture without the parameter reads as linear_rgb, whereas the metadata above proposes
    // srgb as its default.
    const std::string color_space =
        get_parameters().get_optional<std::string>(
            "color_space",
            "linear_rgb",
            std::vector<std::string>{ "linear_rgb", "srgb", "ciexyz" },
            EntityDefMessageContext("texture", this));

    // The list of accepted values leaves only linear_rgb for the last branch.
    return
        color_space == "srgb" ? ColorSpaceSRGB :
        color_space == "ciexyz" ? ColorSpaceCIEXYZ :
        ColorSpaceLinearRGB;
}

}   // namespace renderer
