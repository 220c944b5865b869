/*
 * Supplies a renderer that does no sampling or shading: the factory's create hands out a new
 * instance on each call, and rendering a sample writes only the main colour.
 */
#include "renderer/kernel/rendering/debug/blanksamplerenderer.h"

#include "renderer/kernel/rendering/debug/diagnosticrenderer.h"
#include "renderer/kernel/shading/shadingresult.h"

#include "foundation/image/color.h"

namespace renderer
{

namespace
{
    class BlankSampleRenderer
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
            shading_result.m_main = foundation::Color4f(0.0f);
        }
    };
}

void BlankSampleRendererFactory::release()
{
    // The factory must have been allocated with new and must not be used after this call.
    delete this;
}

ISampleRenderer* BlankSampleRendererFactory::create(const std::size_t thread_index)
{
    // The thread index has no effect, as the renderer holds no state of its own.
    return new BlankSampleRenderer();
}

}   // namespace renderer
