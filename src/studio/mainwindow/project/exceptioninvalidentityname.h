#pragma once

#include "foundation/core/exceptions/exception.h"

namespace lanterrow {
namespace studio {

// A form without a usable entity name.
class ExceptionInvalidEntityName
  : public foundation::Exception
{
};

}   // namespace studio
}   // namespace lanterrow
