/*
 * Collects name and version pairs for the libraries in use. Most versions come from header macros
 * and so describe the headers compiled against, while those of the JPEG and TIFF libraries are
 * asked from OpenImageIO at run time. A local helper converts each pair to the API string types
 * before appending it.
 */
#include "foundation/core/thirdparties.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/string.h"

#include <OpenColorIO/OpenColorABI.h>
#include <OpenEXR/OpenEXRConfig.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/oiioversion.h>
#include <OSL/oslversion.h>
#include <Imath/ImathConfig.h>
#include <boost/version.hpp>
#include <embree3/rtcore_config.h>
#include <lz4.h>
#include <xercesc/util/XercesVersion.hpp>
#include <zlib.h>

#include <string>

#ifndef LANTERROW_KSEEXPR_VERSION
// Must be a string literal, because it is joined to "KSeExpr " at compile time below.
#define LANTERROW_KSEEXPR_VERSION "unknown"
#endif

namespace foundation
{

namespace
{
    // The version of an image library as OpenImageIO reports the libraries it was
    // built with ("tiff:LIBTIFF Version 4.5.0;jpeg:jpeg-turbo 2.1.2/jp62;..."):
    // the last word of its entry.
    std::string get_image_library_version(const char* format_name)
    {
        // Stays empty if OpenImageIO does not provide the attribute, and the result is then
        // "unknown".
        std::string library_list;
        OIIO::getattribute("library_list", library_list);

        std::vector<std::string> entries;
        split(library_list, ";", entries);

        // The colon makes the name match whole: "jpeg:" does not match an entry starting with
        // "jpeg2000:".
        const std::string prefix = std::string(format_name) + ":";

        for (const std::string& entry : entries)
        {
            if (starts_with(entry, prefix))
            {
                const std::size_t blank = entry.find_last_of(' ');
                // For the TIFF entry above this gives "4.5.0", and for the JPEG one "2.1.2/jp62".
                // An entry without a blank gives all the text after the colon.
                return blank != std::string::npos ? entry.substr(blank + 1) : entry.substr(prefix.size());
            }
        }

        return "unknown";
    }

    void push_back(LibraryVersionArray& versions, const char* name, const std::string& version)
    {
        versions.push_back(APIStringPair(APIString(name), APIString(version.c_str())));
    }
}

LibraryVersionArray ThirdParties::get_versions()
{
    LibraryVersionArray versions;

    push_back(versions, "BCD", "v1.1");
    // Boost packs its version in one number: 107400 gives 107400 / 100000 = 1, 1074 % 1000 = 74
    // and 107400 % 100 = 0, hence "1.74.0".
    push_back(versions, "Boost",
        format("{0}.{1}.{2}", BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100));
    push_back(versions, "Embree", RTC_VERSION_STRING);
    push_back(versions, "Imath", IMATH_VERSION_STRING);
    push_back(versions, "libjpeg-turbo", get_image_library_version("jpeg"));
    push_back(versions, "LibTIFF", get_image_library_version("tiff"));
    push_back(versions, "LZ4",
        format("{0}.{1}.{2}", LZ4_VERSION_MAJOR, LZ4_VERSION_MINOR, LZ4_VERSION_RELEASE));
    push_back(versions, "OpenColorIO", OCIO_VERSION_STR);
    push_back(versions, "OpenEXR", OPENEXR_VERSION_STRING);
    push_back(versions, "OpenImageIO", OIIO_VERSION_STRING);
    push_back(versions, "OpenShadingLanguage", OSL_LIBRARY_VERSION_STRING);
    push_back(versions, "SeExpr", "KSeExpr " LANTERROW_KSEEXPR_VERSION);
    push_back(versions, "Xerces-C++", XERCES_FULLVERSIONDOT);
    push_back(versions, "zlib", ZLIB_VERSION);

    return versions;
}

}   // namespace foundation
