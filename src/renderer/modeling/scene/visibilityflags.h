#pragma once

#include <cstddef>
#include <cstdint>

namespace foundation { class Dictionary; }
namespace renderer { class MessageContext; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The ray types for which an instance is visible, one bit per type, all set by
// default. The same bits are the ray types of shading rays.
//

class VisibilityFlags
{
  public:
    typedef std::uint32_t Type;

    enum : Type
    {
        CameraRay       = 1u << 0,
        LightRay        = 1u << 1,
        ShadowRay       = 1u << 2,
        TransparencyRay = 1u << 3,
        ProbeRay        = 1u << 4,
        DiffuseRay      = 1u << 5,
        GlossyRay       = 1u << 6,
        SpecularRay     = 1u << 7,
        SubsurfaceRay   = 1u << 8,
        NPRRay          = 1u << 9,
        AllRays         = (1u << 10) - 1
    };

    static constexpr std::size_t Count = 10;

    // The parameter name of each bit, in bit order.
    static const char* Names[Count];

    // One optional boolean per name, true when missing; a value that is not a boolean
    // is logged with the context and counts as true.
    static Type parse(const ParamArray& params, const MessageContext& context);

    // One value "true" or "false" per name; bits above the ten are ignored.
    static ParamArray to_dictionary(const Type flags);

    // The input metadata of the "visibility" parameter set of instances.
    static foundation::Dictionary make_input_metadata();
};

}   // namespace renderer
