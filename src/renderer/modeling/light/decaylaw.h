#pragma once

#include "foundation/math/vector.h"

namespace foundation { class DictionaryArray; }
namespace renderer { class Entity; }
namespace renderer { class MessageContext; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The distance decay of the lights compatible with Autodesk 3ds Max, from the
// parameters "decay_start" (default 0) and "decay_exponent" (default 2): no
// attenuation up to the decay start, (start / distance)^exponent beyond it, and no
// other falloff. With the defaults the light reaches nothing: the start must be set.
//

class DecayLaw
{
  public:
    // At frame begin, from the light's parameters; an unconvertible value is reported
    // in the context, and a law that reaches nothing is warned about.
    void read(const Entity& light, const MessageContext& context);

    float compute_attenuation(
        const foundation::Vector3d&     target,
        const foundation::Vector3d&     position) const;

    // Appends the metadata of the two parameters.
    static void add_input_metadata(foundation::DictionaryArray& metadata);

  private:
    float m_start = 0.0f;
    float m_exponent = 2.0f;
};

}   // namespace renderer
