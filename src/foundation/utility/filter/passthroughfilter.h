/*
 * Accepts every name without reading it, so null is accepted too.
 */
#pragma once

#include "foundation/utility/filter/ifilter.h"

namespace foundation
{

class PassThroughFilter
  : public IFilter
{
  public:
    bool accepts(const char* name) const override { return true; }
};

}   // namespace foundation
