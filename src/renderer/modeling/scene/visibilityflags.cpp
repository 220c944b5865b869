#include "renderer/modeling/scene/visibilityflags.h"

#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

namespace renderer
{

const char* VisibilityFlags::Names[Count] =
{
    "camera",
    "light",
    "shadow",
    "transparency",
    "probe",
    "diffuse",
    "glossy",
    "specular",
    "subsurface",
    "npr"
};

VisibilityFlags::Type VisibilityFlags::parse(const ParamArray& params, const MessageContext& context)
{
    Type flags = 0;

    for (std::size_t i = 0; i < Count; ++i)
    {
        if (params.get_optional<bool>(Names[i], true, context))
            flags |= Type(1) << i;
    }

    return flags;
}

ParamArray VisibilityFlags::to_dictionary(const Type flags)
{
    ParamArray params;

    for (std::size_t i = 0; i < Count; ++i)
        params.insert(Names[i], (flags & (Type(1) << i)) != 0);

    return params;
}

foundation::Dictionary VisibilityFlags::make_input_metadata()
{
    return make_parameter_set_metadata("visibility", Names, Count);
}

}   // namespace renderer
