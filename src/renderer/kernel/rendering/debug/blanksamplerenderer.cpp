#include "renderer/kernel/rendering/debug/blanksamplerenderer.h"

#include "renderer/kernel/shading/shadingresult.h"

#include "foundation/image/color.h"
#include "foundation/utility/statistics.h"

namespace renderer
{

namespace
{
    class BlankSampleRenderer
      : public ISampleRenderer
    {
      public:
        void release() override
        {
            delete this;
        }

        void print_settings() const override
        {
        }

        void render_sample(
            SamplingContext&            sampling_context,
            const PixelContext&         pixel_context,
            const foundation::Vector2d& image_point,
            AOVAccumulatorContainer&    aov_accumulators,
            ShadingResult&              shading_result) override
        {
            shading_result.m_main = foundation::Color4f(0.0f);
        }

        foundation::StatisticsVector get_statistics() const override
        {
            return foundation::StatisticsVector();
        }
    };
}

void BlankSampleRendererFactory::release()
{
    delete this;
}

ISampleRenderer* BlankSampleRendererFactory::create(const std::size_t thread_index)
{
    return new BlankSampleRenderer();
}

}   // namespace renderer
