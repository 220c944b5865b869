/*
 * Computes the colour of a sample from its position alone, with no scene access, so the same point
 * gives the same result in any thread or pass.
 */
#include "renderer/kernel/rendering/debug/debugsamplerenderer.h"

#include "renderer/kernel/rendering/debug/diagnosticrenderer.h"
#include "renderer/kernel/shading/shadingresult.h"

#include "foundation/image/color.h"

#include <cmath>

namespace renderer
{

namespace
{
    class DebugSampleRenderer
      : public DiagnosticRenderer<ISampleRenderer>
    {
      public:
        void render_sample(
            SamplingContext&            sampling_context,
            const PixelContext&         pixel_context,
            const foundation::Vector2d& image_point,
            AOVAccumulatorContainer&    aov_accumulators,
            ShadingResult&              shading_result) override
        {
            // Offsets from the image centre in normalised coordinates, where the image spans 0 to
            // 1 both ways; on an oblong image the circle is therefore an ellipse.
            const double ax = 0.5 - image_point[0];
            const double ay = 0.5 - image_point[1];

            // The ring covers radii from 0.4925 to 0.5025: point (0.85, 0.85) lies at about 0.495
            // and is black.
            const bool on_pattern =
                std::abs(ax) < 0.005 ||
                std::abs(ay) < 0.005 ||
                std::abs(0.995 - 2.0 * std::sqrt(ax * ax + ay * ay)) < 0.01;

            shading_result.m_main =
                on_pattern
                    ? foundation::Color4f(0.0f, 0.0f, 0.0f, 1.0f)
                    : foundation::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
    };
}

void DebugSampleRendererFactory::release()
{
    delete this;
}

ISampleRenderer* DebugSampleRendererFactory::create(const std::size_t thread_index)
{
    return new DebugSampleRenderer();
}

}   // namespace renderer
