#pragma once

#include "renderer/global/globaltypes.h"

#include "foundation/core/concepts/iunknown.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation { class StatisticsVector; }
namespace renderer { class AOVAccumulatorContainer; }
namespace renderer { class PixelContext; }
namespace renderer { class ShadingResult; }

namespace renderer
{

//
// Computes the colour of one image sample. Each rendering thread has its own sample
// renderer, used by that thread only.
//

class ISampleRenderer
  : public foundation::IUnknown
{
  public:
    virtual void print_settings() const = 0;

    // The image point is in normalised device coordinates. The result comes in with
    // its AOV count set and every colour zero, and leaves premultiplied.
    virtual void render_sample(
        SamplingContext&            sampling_context,
        const PixelContext&         pixel_context,
        const foundation::Vector2d& image_point,
        AOVAccumulatorContainer&    aov_accumulators,
        ShadingResult&              shading_result) = 0;

    virtual foundation::StatisticsVector get_statistics() const = 0;
};


// Makes the sample renderer of one rendering thread; outlives every renderer it made.
class ISampleRendererFactory
  : public foundation::IUnknown
{
  public:
    // A new sample renderer, owned by the caller.
    virtual ISampleRenderer* create(const std::size_t thread_index) = 0;
};

}   // namespace renderer
