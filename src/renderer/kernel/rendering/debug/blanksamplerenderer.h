#pragma once

#include "renderer/kernel/rendering/isamplerenderer.h"

#include <cstddef>

namespace renderer
{

//
// A diagnostic sample renderer that gives every sample the main colour (0, 0, 0, 0).
// The AOV values stay as they came in.
//

class BlankSampleRendererFactory
  : public ISampleRendererFactory
{
  public:
    void release() override;

    ISampleRenderer* create(const std::size_t thread_index) override;
};

}   // namespace renderer
