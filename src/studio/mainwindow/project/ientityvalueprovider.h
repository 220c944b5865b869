#pragma once

#include "foundation/utility/dictionary.h"

namespace lanterrow {
namespace studio {

// What a form shows for an entity: its tree item, which outlives the form or clears it.
class IEntityValueProvider
{
  public:
    virtual ~IEntityValueProvider() = default;
    virtual foundation::Dictionary get_values() const = 0;
};

}   // namespace studio
}   // namespace lanterrow
