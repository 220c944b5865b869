/*
 * Builds a new attribute set on each call and returns it by value, the resolution stored as text.
 */
#include "foundation/image/imageattributes.h"

#include "foundation/core/lanterrow.h"

namespace foundation
{

ImageAttributes ImageAttributes::create_default_attributes()
{
    ImageAttributes attributes;
    attributes.insert("software", Lanterrow::get_synthetic_version_string());
    attributes.insert("dpi", "72");
    return attributes;
}

}   // namespace foundation
