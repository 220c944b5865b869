/*
 * Turns indices of a low-discrepancy sequence into camera samples, at most one per index. An index
 * first picks a pixel of a grid that covers the crop window; if the pixel lies inside the window,
 * the generator jitters a position around it, has its own sample renderer shade that position and
 * appends the colour to the caller's vector. Sequence bookkeeping and invalid-sample signalling
 * belong to the base class. The factory builds the generators and also the accumulation buffer,
 * whose size and crop window come from the same frame, so that the pixel coordinates of the
 * samples fit it.
 */
#include "renderer/kernel/rendering/generic/genericsamplegenerator.h"

#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/localsampleaccumulationbuffer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/rendering/samplegeneratorbase.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/filtersamplingtable.h"
#include "foundation/math/population.h"
#include "foundation/math/qmc.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/statistics.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The smallest power of the base that is at least n (1 for n = 1).
    double smallest_power_at_least(const std::size_t base, const std::size_t n)
    {
        // Multiplies up from 1: base 3 and n = 5 go 1, 3, 9 and give 9. The result is a double
        // because it scales radical inverses.
        std::size_t power = 1;
        while (power < n)
            power *= base;
        return static_cast<double>(power);
    }

    // Holds its own random generator, radical inverse cache and sample renderer, so two generators
    // share none of this state.
    class GenericSampleGenerator
      : public SampleGeneratorBase
    {
      public:
        // The crop window's bounds are inclusive, hence the + 1: columns 10 to 19 have an extent
        // of 9 and a width of 10. The grid sizes read m_crop_width and m_crop_height, so those two
        // must stay declared before them. The generator index also serves as the thread index of
        // the sample renderer.
        GenericSampleGenerator(
            const Frame&                frame,
            ISampleRendererFactory*     sample_renderer_factory,
            const ParamArray&           params,
            const std::size_t           generator_index,
            const std::size_t           generator_count)
          : SampleGeneratorBase(generator_index, generator_count)
          , m_sampling_mode(static_cast<SamplingContext::Mode>(get_sampling_context_mode(params)))
          , m_canvas_width(frame.image().properties().m_canvas_width)
          , m_canvas_height(frame.image().properties().m_canvas_height)
          , m_crop_origin_x(static_cast<std::int32_t>(frame.get_crop_window().min[0]))
          , m_crop_origin_y(static_cast<std::int32_t>(frame.get_crop_window().min[1]))
          , m_crop_width(static_cast<std::int32_t>(frame.get_crop_window().extent()[0] + 1))
          , m_crop_height(static_cast<std::int32_t>(frame.get_crop_window().extent()[1] + 1))
          , m_sample_renderer(sample_renderer_factory->create(generator_index))
          , m_window_width_power_of_2(smallest_power_at_least(2, m_crop_width))
          , m_window_height_power_of_3(smallest_power_at_least(3, m_crop_height))
          , m_filter_table(frame.get_filter_sampling_table())
        {
        }

        void release() override
        {
            delete this;
        }

        void print_settings() const override
        {
            m_sample_renderer->print_settings();
        }

        // Puts the random generator back in its default state, the one it had after construction,
        // so that the sequence restarts with the same random numbers. The sampling dimension
        // statistics are not cleared here.
        void reset() override
        {
            SampleGeneratorBase::reset();
            m_rng = Xoroshiro128plus();
        }

        StatisticsVector get_statistics() const override
        {
            Statistics stats;
            stats.insert("max sampling dimension", m_total_sampling_dim);

            StatisticsVector result = StatisticsVector::make("generic sample generator statistics", stats);
            result.merge(m_sample_renderer->get_statistics());

            return result;
        }

      private:
        // The renderer comes from a factory and is given back through release(), not through a
        // plain delete.
        struct ReleaseDeleter
        {
            void operator()(ISampleRenderer* renderer) const { renderer->release(); }
        };

        const SamplingContext::Mode                         m_sampling_mode;
        // Handed by pointer to the sampling context of each sample, so it must outlive those
        // contexts; as a member it also carries over from one sample to the next.
        RadicalInverseCache                                 m_radical_inverse_cache;
        // Size of the whole canvas, which normalizes sample positions even when the crop window is
        // smaller.
        const std::size_t                                   m_canvas_width;
        const std::size_t                                   m_canvas_height;
        const std::int32_t                                  m_crop_origin_x;
        const std::int32_t                                  m_crop_origin_y;
        const std::int32_t                                  m_crop_width;
        const std::int32_t                                  m_crop_height;
        std::unique_ptr<ISampleRenderer, ReleaseDeleter>    m_sample_renderer;
        Xoroshiro128plus                                    m_rng;
        const double                                        m_window_width_power_of_2;
        const double                                        m_window_height_power_of_3;
        const FilterSamplingTable&                          m_filter_table;
        Population<std::uint64_t>                           m_total_sampling_dim;
        // Passed along because render_sample() requires a container; nothing is added to it here.
        AOVAccumulatorContainer                             m_aov_accumulators;

        // Returns how many samples were appended, 0 or 1. A return of 0 means that the index fell
        // outside the crop window or that its shading result was invalid.
        std::size_t generate_samples(
            const std::size_t           sequence_index,
            std::vector<Sample>&        samples) override
        {
            // The pixel is the Halton point of the index on a grid of powers of 2 and 3
            // that covers the crop window; points outside the window are rejected.
            const double hx = radical_inverse_base2<double>(sequence_index);
            // Bases 2 and 3 are coprime, so a run of as many indices as the grid has cells visits
            // each cell once. A 5 by 5 window gets an 8 by 9 grid: index 10 gives 0.3125 * 8 = 2.5
            // and about 0.370 * 9 = 3.33, hence pixel (2, 3). Of 72 such indices, 25 are accepted.
            const double hy = radical_inverse<double>(3, sequence_index);

            const std::int32_t x = static_cast<std::int32_t>(hx * m_window_width_power_of_2);
            if (x >= m_crop_width)
                return 0;

            const std::int32_t y = static_cast<std::int32_t>(hy * m_window_height_power_of_3);
            if (y >= m_crop_height)
                return 0;

            // Dimensions 0 and 1 chose the pixel.
            SamplingContext sampling_context(m_rng, m_sampling_mode, 2, sequence_index, 2, 1, 0, &m_radical_inverse_cache);

            // The filter acts through where samples fall: offsets are drawn from its sampling
            // table, and the stored sample carries a colour but no weight.
            const Vector2f s = sampling_context.next2<float, 2>();
            const double dx = static_cast<double>(m_filter_table.sample(s[0]));
            const double dy = static_cast<double>(m_filter_table.sample(s[1]));

            // From here on coordinates are relative to the canvas, not to the crop window.
            const std::int32_t px = x + m_crop_origin_x;
            const std::int32_t py = y + m_crop_origin_y;

            // The 0.5 moves the origin of the offset to the pixel centre. With px = 14, dx = 0.25
            // and a canvas 100 wide, x is 14.75 / 100 = 0.1475.
            const Vector2d sample_position(
                ((dx + 0.5) + px) / static_cast<double>(m_canvas_width),
                ((dy + 0.5) + py) / static_cast<double>(m_canvas_height));

            ShadingResult shading_result;
            // Zero AOVs, in keeping with the accumulators above. The sample renderer expects an
            // already cleared result, since it may return without writing to it.
            shading_result.clear(0);

            const PixelContext pixel_context(Vector2i(px, py), sample_position);

            m_sample_renderer->render_sample(
                sampling_context,
                pixel_context,
                sample_position,
                m_aov_accumulators,
                shading_result);

            // Recorded before the validity test, so invalid samples count in this statistic while
            // rejected indices do not.
            m_total_sampling_dim.insert(sampling_context.m_base_dimension + sampling_context.m_dimension);

            // An invalid result is signalled and dropped before it can reach the accumulation
            // buffer, where it would spoil its pixel.
            if (!shading_result.is_valid())
            {
                signal_invalid_sample();
                return 0;
            }

            samples.push_back(Sample{ px, py, shading_result.m_main });
            return 1;
        }
    };
}

// The parameters are copied; the frame and the sample renderer factory are kept by reference and
// by pointer.
GenericSampleGeneratorFactory::GenericSampleGeneratorFactory(
    const Frame&                frame,
    ISampleRendererFactory*     sample_renderer_factory,
    const ParamArray&           params)
  : m_frame(frame)
  , m_sample_renderer_factory(sample_renderer_factory)
  , m_params(params)
{
}

void GenericSampleGeneratorFactory::release()
{
    delete this;
}

// Each call also makes a new sample renderer, inside the generator's constructor. The caller ends
// the generator's life with release().
ISampleGenerator* GenericSampleGeneratorFactory::create(
    const std::size_t           generator_index,
    const std::size_t           generator_count)
{
    return
        new GenericSampleGenerator(
            m_frame,
            m_sample_renderer_factory,
            m_params,
            generator_index,
            generator_count);
}

// Covers the full canvas, because samples carry canvas coordinates; the crop window is passed
// separately.
SampleAccumulationBuffer* GenericSampleGeneratorFactory::create_sample_accumulation_buffer()
{
    const CanvasProperties& props = m_frame.image().properties();

    return
        new LocalSampleAccumulationBuffer(
            props.m_canvas_width,
            props.m_canvas_height,
            m_frame.get_crop_window());
}

}   // namespace renderer
