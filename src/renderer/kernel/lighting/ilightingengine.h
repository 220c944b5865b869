#pragma once

#include "renderer/global/globaltypes.h"

#include "foundation/core/concepts/iunknown.h"

namespace foundation { class StatisticsVector; }

namespace renderer { class AOVComponents; }
namespace renderer { class PixelContext; }
namespace renderer { class ShadingComponents; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// Computes the light that reaches the camera from a camera-ray hit, over every vertex of
// the paths it traces from there. One engine per rendering thread, made by its factory;
// used by that thread only.
//

class ILightingEngine
  : public foundation::IUnknown
{
  public:
    // Logs the engine's settings.
    virtual void print_settings() const = 0;

    // Adds the radiance that leaves the hit towards the camera into radiance, and what
    // the AOVs need of it into components.
    virtual void compute_lighting(
        SamplingContext&        sampling_context,
        const PixelContext&     pixel_context,
        const ShadingContext&   shading_context,
        const ShadingPoint&     shading_point,
        ShadingComponents&      radiance,
        AOVComponents&          components) = 0;

    virtual foundation::StatisticsVector get_statistics() const = 0;
};

//
// Makes the lighting engines of one render, one per rendering thread, over what the
// render shares between them. Lives as long as the render's components.
//

class ILightingEngineFactory
  : public foundation::IUnknown
{
  public:
    // The caller owns the engine and releases it.
    virtual ILightingEngine* create() = 0;
};

}   // namespace renderer
