#pragma once

#include "foundation/utility/statistics.h"

namespace renderer
{

// What the diagnostic tile and sample renderers share: they print no settings and keep
// no statistics.
template <typename Interface>
class DiagnosticRenderer
  : public Interface
{
  public:
    void release() override
    {
        delete this;
    }

    void print_settings() const override
    {
    }

    foundation::StatisticsVector get_statistics() const override
    {
        return foundation::StatisticsVector();
    }
};

}   // namespace renderer
