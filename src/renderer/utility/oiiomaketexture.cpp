/*
 * Sets up OpenImageIO's texture conversion and turns its outcome into a flag and an error text.
 * The requested data type and the conversion options travel in one image specification, completed
 * with a colour configuration unless the environment names one.
 */
#include "renderer/utility/oiiomaketexture.h"

#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/api/apistring.h"

#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/typedesc.h>

#include <boost/filesystem/path.hpp>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace renderer
{

namespace
{
    // Compares names exactly, letter case included. A name outside the table gives UNKNOWN, the
    // same type the specification starts with.
    OIIO::TypeDesc texel_type(const char* depth)
    {
        struct NamedType
        {
            const char*     m_name;
            OIIO::TypeDesc  m_type;
        };

        const NamedType types[] =
        {
            { "sint8",  OIIO::TypeDesc::INT8 },
            { "uint8",  OIIO::TypeDesc::UINT8 },
            { "uint16", OIIO::TypeDesc::UINT16 },
            { "sint16", OIIO::TypeDesc::INT16 },
            { "half",   OIIO::TypeDesc::HALF },
            { "float",  OIIO::TypeDesc::FLOAT }
        };

        for (const NamedType& t : types)
        {
            if (std::strcmp(depth, t.m_name) == 0)
                return t.m_type;
        }

        return OIIO::TypeDesc::UNKNOWN;
    }

    // The colour configuration shipped with the library, in its installation root's
    // "ocio" directory; empty when the library's own path is unknown.
    std::string shipped_color_config()
    {
        // The function passes its own address as the symbol, because that address lies inside the
        // binary whose installation root is wanted.
        const foundation::APIString root =
            foundation::SharedLibrary::get_installation_root_from_symbol(reinterpret_cast<const void*>(&shipped_color_config));

        return root.empty() ? std::string() : (boost::filesystem::path(root.c_str()) / "ocio" / "config.ocio").string();
    }
}

bool oiio_make_texture(
    const char*             in_filepath,
    const char*             out_filepath,
    const char*             in_colorspace,
    const char*             out_depth,
    foundation::APIString&  error_msg)
{
    // An unknown data type keeps the input's.
    OIIO::ImageSpec spec(OIIO::TypeDesc::UNKNOWN);

    // "default" is not in the table either, so the test only saves a lookup that would return
    // UNKNOWN.
    if (std::strcmp(out_depth, "default") != 0)
        spec.set_format(texel_type(out_depth));

    // Update mode lets OpenImageIO skip the work when the existing output already matches the
    // input; that counts as success too.
    spec.attribute("maketx:updatemode", 1);
    // The three detections let the output shrink: a constant image to a small one, a grey image to
    // one channel, an opaque image to no alpha channel.
    spec.attribute("maketx:constant_color_detect", 1);
    spec.attribute("maketx:monochrome_detect", 1);
    spec.attribute("maketx:opaque_detect", 1);
    // Colour is divided by alpha before the colour conversion and multiplied again afterwards,
    // since a nonlinear conversion of premultiplied values would give wrong colours at partly
    // transparent texels.
    spec.attribute("maketx:unpremult", 1);
    spec.attribute("maketx:incolorspace", in_colorspace);
    spec.attribute("maketx:outcolorspace", "linear");
    // Non-finite texels are replaced from their 3x3 neighbourhood; left in place, one NaN would
    // spread through the averaged mip levels.
    spec.attribute("maketx:fixnan", "box3");

    // A configuration named by the OCIO environment variable wins over ours.
    const char* user_config = std::getenv("OCIO");
    // An OCIO variable that is set but empty counts as not set.
    if (user_config == nullptr || user_config[0] == '\0')
        spec.attribute("maketx:colorconfig", shipped_color_config());

    std::stringstream messages;

    if (!OIIO::ImageBufAlgo::make_texture(OIIO::ImageBufAlgo::MakeTxTexture, in_filepath, out_filepath, spec, &messages))
    {
        // OpenImageIO reports some failures only through its global error text.
        std::string text = messages.str();
        // Reading the global error also clears it, so it is fetched once and kept.
        const std::string global_error = OIIO::geterror();
        if (!global_error.empty())
            text += text.empty() ? global_error : "\n" + global_error;

        error_msg = foundation::APIString(text.c_str());
        return false;
    }

    return true;
}

}   // namespace renderer
