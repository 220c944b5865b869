/*
 * Rejects every name without reading it, so null is rejected too.
 */
#pragma once

#include "foundation/utility/filter/ifilter.h"

namespace foundation
{

class RejectAllFilter
  : public IFilter
{
  public:
    bool accepts(const char* name) const override { return false; }
};

}   // namespace foundation
