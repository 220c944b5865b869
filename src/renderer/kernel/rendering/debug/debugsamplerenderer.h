#pragma once

#include "renderer/kernel/rendering/isamplerenderer.h"

#include <cstddef>

namespace renderer
{

//
// A diagnostic sample renderer that paints a sample black on a thin cross through the
// image centre and on a circle of diameter 0.995 of the image, white elsewhere. The
// AOV values stay as they came in.
//

class DebugSampleRendererFactory
  : public ISampleRendererFactory
{
  public:
    void release() override;

    ISampleRenderer* create(const std::size_t thread_index) override;
};

}   // namespace renderer
