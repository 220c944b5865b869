/*
 * Renders a tile in blocks of pixels, giving each block batches of samples until its estimated
 * noise falls to a threshold or its sample budget runs out. Blocks wait in a queue: they are
 * divided to a limited size, given the uniform samples, then sampled, measured and split or
 * finished from the front. The noise estimate compares two framebuffers, one with all valid
 * samples and one that gets every second sample, so both must be fed together. Statistics,
 * diagnostic AOVs and the tile are written once the queue is empty.
 */
#include "renderer/kernel/rendering/final/adaptivetilerenderer.h"

#include "renderer/global/globallogger.h"
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/diagnosticaovs.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/fastmath.h"
#include "foundation/math/filtersamplingtable.h"
#include "foundation/math/hash.h"
#include "foundation/math/population.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Blocks of the initial division are at most this wide and tall.
    const int MaxInitialBlockSize = 40;

    // Blocks are split during the adaptive phase only while their main axis is at
    // least this long.
    const int MinSplittingBlockSize = 16;

    // The first two bad pixels a renderer meets are reported one by one, the third brings a
    // closing notice and later ones are only counted. The limit spans all tiles of that renderer.
    const std::size_t MaxReportedInvalidPixels = 2;

    // Samples between two polls of the abort switch inside a pixel.
    const std::size_t AbortPollPeriod = 16;

    // The largest size_t value, which no index below the AOV count can equal.
    const std::size_t NoAOV = ~std::size_t(0);

    // A rectangle of pixels that is sampled, measured and split as a unit. Its pixels have all
    // been given the same number of samples, which is why one m_spp serves them all.
    struct PixelBlock
    {
        AABB2i      m_bbox;             // tile coordinates, inclusive
        // Samples given to each pixel in this render_tile() call, without earlier passes. Halves
        // inherit it, as their pixels have already had them.
        std::size_t m_spp;
        float       m_block_error;
        // Set only when a full batch brings the error down to the noise threshold; a block that
        // ends for lack of budget leaves it false.
        bool        m_converged;
        int         m_main_axis;        // 0: split into left and right, 1: into top and bottom

        // The main axis is the longer side: 40 x 20 pixels give 0, 20 x 40 give 1, and a square
        // takes 0.
        PixelBlock(const AABB2i& bbox, const std::size_t spp)
          : m_bbox(bbox)
          , m_spp(spp)
          , m_block_error(0.0f)
          , m_converged(false)
          , m_main_axis(bbox.max[0] - bbox.min[0] < bbox.max[1] - bbox.min[1] ? 1 : 0)
        {
        }
    };

    // Intersects two inclusive boxes. If they do not overlap, a max ends up below its min and
    // extent() is zero or negative on that axis.
    AABB2i clip(const AABB2i& bbox, const AABB2i& window)
    {
        return
            AABB2i(
                Vector2i(std::max(bbox.min[0], window.min[0]), std::max(bbox.min[1], window.min[1])),
                Vector2i(std::min(bbox.max[0], window.max[0]), std::min(bbox.max[1], window.max[1])));
    }

    // Both ends belong to the box, hence the added 1: from 0 to 39 is 40 pixels.
    int extent(const AABB2i& bbox, const int axis)
    {
        return bbox.max[axis] - bbox.min[axis] + 1;
    }

    // Splits the block at the middle of its main axis, measured inside the window;
    // the halves go to the front of the queue, the first half first.
    void push_halves_to_front(std::deque<PixelBlock>& queue, const PixelBlock& block, const AABB2i& window)
    {
        const AABB2i b = clip(block.m_bbox, window);
        const int axis = block.m_main_axis;
        // From 0 to 39 the middle is 19, so the halves are 0 to 19 and 20 to 39, without gap or
        // overlap. The axis must be at least two pixels long: from 5 to 5, the first half would be
        // the whole block again and the second empty. Both uses in render_tile() test for longer
        // sides first.
        const int mid = (b.min[axis] + b.max[axis]) / 2;

        AABB2i first = block.m_bbox;
        AABB2i second = block.m_bbox;
        first.max[axis] = mid;
        second.min[axis] = mid + 1;

        // The second half is pushed first, since each push goes in front of the one before. The
        // new blocks keep the sample count but choose their own main axis: a 40 x 40 block gives
        // two of 20 x 40, which would next split into top and bottom.
        queue.emplace_front(second, block.m_spp);
        queue.emplace_front(first, block.m_spp);
    }

    // The mean main colour of a pixel of a framebuffer, 0 without samples.
    Color3f mean_main_color(const ShadingResultFrameBuffer& framebuffer, const int x, const int y)
    {
        // The floats of a pixel start with the accumulated weight, followed by the sums of red,
        // green and blue.
        const float* p = reinterpret_cast<const float*>(framebuffer.pixel(x, y));
        const float weight = p[0];

        // A sum of 3 with a weight of 4 gives 0.75. The test keeps a pixel without samples from
        // dividing by zero.
        return
            weight > 0.0f
                ? Color3f(p[1] / weight, p[2] / weight, p[3] / weight)
                : Color3f(0.0f);
    }

    // The largest difference, over the block's pixels, between the mean of all samples
    // and the mean of the odd samples, relative to the square root of the pixel's
    // brightness.
    float compute_block_error(
        const AABB2i&                       bbox,
        const ShadingResultFrameBuffer&     framebuffer,
        const ShadingResultFrameBuffer&     half_framebuffer)
    {
        // The maximum decides, not an average, so a single noisy pixel keeps its whole block from
        // converging. A block that is black throughout gives 0.
        float block_error = 0.0f;

        for (int y = bbox.min[1]; y <= bbox.max[1]; ++y)
        {
            for (int x = bbox.min[0]; x <= bbox.max[0]; ++x)
            {
                // The samples of the half framebuffer are also in the full one. The two means tend
                // to draw together as samples add up, so their distance can serve as a noise
                // estimate without a reference image.
                const Color3f i = mean_main_color(framebuffer, x, y);
                const Color3f a = mean_main_color(half_framebuffer, x, y);
                const float s = std::abs(i.r) + std::abs(i.g) + std::abs(i.b);

                // Skips black pixels, for which the reciprocal square root has no finite value.
                if (s == 0.0f)
                    continue;

                // Example: a mean of (1, 1, 2) against (1, 1, 1.8) differs by 0.2 and s is 4, so
                // the error is about 0.2 / 2 = 0.1. At s = 1 the same difference would give 0.2:
                // bright pixels may differ by more than dark ones.
                const float error =
                    (std::abs(i.r - a.r) + std::abs(i.g - a.g) + std::abs(i.b - a.b)) * fast_rcp_sqrt(s);

                block_error = std::max(block_error, error);
            }
        }

        return block_error;
    }

    // Returns the default when the parameter is missing, without a report, and when it is 0, with
    // one.
    float read_noise_threshold(const ParamArray& params)
    {
        const float DefaultNoiseThreshold = 1.0f;
        const float threshold = params.get_optional<float>("noise_threshold", DefaultNoiseThreshold);

        // The variation of a pixel is its block's error divided by the threshold.
        if (threshold == 0.0f)
        {
            ParamArray::report_invalid_value(
                params.strings().get("noise_threshold"),
                "noise_threshold",
                foundation::to_string(DefaultNoiseThreshold),
                MessageContext());
            return DefaultNoiseThreshold;
        }

        return threshold;
    }

    // Counters and tile pointers live in members while render_tile() runs, so one instance must
    // not render two tiles at the same time.
    class AdaptiveTileRenderer
      : public ITileRenderer
    {
      public:
        // The framebuffer factory is borrowed and must outlive the renderer; the sample renderer
        // is created here and owned.
        AdaptiveTileRenderer(
            const Frame&                        frame,
            ISampleRendererFactory*             sample_renderer_factory,
            IShadingResultFrameBufferFactory*   framebuffer_factory,
            const ParamArray&                   params,
            const std::size_t                   thread_index)
          : m_aov_accumulators(frame)
          , m_framebuffer_factory(framebuffer_factory)
          , m_sampling_mode(static_cast<SamplingContext::Mode>(get_sampling_context_mode(params)))
          , m_batch_size(params.get_optional<std::size_t>("batch_size", 16))
          , m_min_samples(params.get_optional<std::size_t>("min_samples", 0))
          , m_max_samples(params.get_optional<std::size_t>("max_samples", 256))
          , m_noise_threshold(read_noise_threshold(params))
          , m_splitting_threshold(m_noise_threshold * 256.0f)
          , m_passes(params.get_optional<std::size_t>("passes", 1))
          , m_sample_count_aov_index(find_aov(frame, "pixel_sample_count"))
          , m_variation_aov_index(find_aov(frame, "pixel_variation"))
          , m_invalid_sample_count(0)
          , m_invalid_pixel_count(0)
          , m_sample_count_tile(nullptr)
          , m_variation_tile(nullptr)
          , m_sample_renderer(sample_renderer_factory->create(thread_index))
          , m_total_pixels(0)
          , m_total_converged_pixels(0)
        {
            // The sample count AOV adds up over the passes, so its upper limit does too: 4 passes
            // of 256 samples give 1024.
            set_pixel_sample_count_range(frame, m_min_samples, m_passes * m_max_samples);
        }

        void release() override
        {
            delete this;
        }

        void print_settings() const override
        {
            const std::string max_samples = m_max_samples == 0 ? "unlimited" : pretty_uint(m_max_samples);

            LOG_INFO(
                global_logger(),
                "adaptive tile renderer settings:\n"
                "  batch size                    %s\n"
                "  min samples                   %s\n"
                "  max samples                   %s\n"
                "  noise threshold               %f",
                pretty_uint(m_batch_size).c_str(),
                pretty_uint(m_min_samples).c_str(),
                max_samples.c_str(),
                m_noise_threshold);

            LOG_DEBUG(global_logger(), "adaptive tile renderer splitting threshold: %f", m_splitting_threshold);

            m_sample_renderer->print_settings();
        }

        // Takes one queue of blocks through division, uniform samples and adaptive batches, then
        // writes the output. If an abort leaves blocks in the queue, it returns before the tile or
        // the totals are written.
        void render_tile(
            const Frame&                frame,
            const std::size_t           tile_x,
            const std::size_t           tile_y,
            const std::uint32_t         pass_hash,
            IAbortSwitch&               abort_switch) override
        {
            const CanvasProperties& props = frame.image().properties();
            const std::size_t aov_count = frame.aov_images().size();
            Tile& tile = frame.image().tile(tile_x, tile_y);
            TileStack aov_tiles = frame.aov_images().tiles(tile_x, tile_y);

            const AABB2u framebuffer_crop_box = frame.get_tile_crop_box(tile_x, tile_y);

            // The box is inclusive, so it is empty only when a max is below its min. Leaving here,
            // before the framebuffer is created, leaves nothing to hand back.
            if (framebuffer_crop_box.min[0] > framebuffer_crop_box.max[0] ||
                framebuffer_crop_box.min[1] > framebuffer_crop_box.max[1])
                return;

            // The tile's first pixel on the canvas: tile 2 with a tile width of 64 starts at 128.
            // Blocks use tile coordinates, and sample_pixel_block() adds this origin.
            const std::int64_t x0 = static_cast<std::int64_t>(tile_x * props.m_tile_width);
            const std::int64_t y0 = static_cast<std::int64_t>(tile_y * props.m_tile_height);
            const AABB2i crop_box(framebuffer_crop_box);

            // The two tile pointers hold for this call only and go back to null on the way out.
            // They stay null for an AOV that the frame does not have, which add_to_first_channel()
            // then skips.
            if (m_sample_count_aov_index != NoAOV)
                m_sample_count_tile = &frame.aovs().get_by_index(m_sample_count_aov_index)->get_image().tile(tile_x, tile_y);

            if (m_variation_aov_index != NoAOV)
                m_variation_tile = &frame.aovs().get_by_index(m_variation_aov_index)->get_image().tile(tile_x, tile_y);

            m_aov_accumulators.on_tile_begin(frame, tile_x, tile_y, m_max_samples);

            // Every way out below this point has to hand the framebuffer back through destroy()
            // and not delete it directly, since a permanent framebuffer must survive for the next
            // pass.
            ShadingResultFrameBuffer* framebuffer =
                m_framebuffer_factory->create(frame, tile_x, tile_y, framebuffer_crop_box);

            // Receives the odd samples of each batch.
            ShadingResultFrameBuffer half_framebuffer(
                tile.get_width(),
                tile.get_height(),
                aov_count,
                framebuffer_crop_box);

            // A permanent framebuffer holds the earlier passes already.
            if (m_passes > 1)
                half_framebuffer.copy_from(*framebuffer);
            else half_framebuffer.clear();

            const std::uint64_t tile_pixel_count =
                static_cast<std::uint64_t>(framebuffer->get_width()) * framebuffer->get_height();

            // The values are matched to the fields of SampleContext by position. Swapping the two
            // framebuffers would still compile but would upset the noise estimate.
            const SampleContext context =
            {
                frame,
                *framebuffer,
                half_framebuffer,
                static_cast<int>(x0),
                static_cast<int>(y0),
                props.m_canvas_width,
                props.m_canvas_height,
                pass_hash,
                aov_count,
                abort_switch
            };

            // Initial division into blocks of at most 40 x 40 pixels; the block made last
            // ends up first.
            std::deque<PixelBlock> pending;
            std::deque<PixelBlock> work;
            work.emplace_back(crop_box, 0);

            while (!work.empty())
            {
                // A copy, because pop_front() destroys the element in the queue.
                const PixelBlock block = work.front();
                work.pop_front();

                const AABB2i b = clip(block.m_bbox, crop_box);

                // Example: 64 x 64 pixels become two blocks of 32 x 64, then four of 32 x 32,
                // which fit. Splitting the longer side each time brings both sides under the
                // limit.
                if (extent(b, 0) <= MaxInitialBlockSize && extent(b, 1) <= MaxInitialBlockSize)
                    pending.push_front(block);
                else push_halves_to_front(work, block, crop_box);
            }

            // Uniform phase.
            if (m_min_samples > 0)
            {
                // The uniform samples count against the budget: a minimum of 300 with a maximum of
                // 256 gives 256.
                const std::size_t uniform_samples =
                    m_max_samples != 0 ? std::min(m_min_samples, m_max_samples) : m_min_samples;

                // The count is fixed before the loop, as the queue is refilled while it is
                // emptied. Each block moves from front to back once, which restores the order. A
                // block cut short by an abort is put back too, so the queue still shows unfinished
                // work.
                for (std::size_t i = 0, e = pending.size(); i < e; ++i)
                {
                    PixelBlock block = pending.front();
                    pending.pop_front();
                    sample_pixel_block(block, uniform_samples, context);
                    pending.push_back(block);
                }
            }

            // Adaptive phase: the front block and its halves finish before the next.
            std::vector<PixelBlock> finished;

            while (!abort_switch.is_aborted() && !pending.empty())
            {
                PixelBlock block = pending.front();
                pending.pop_front();

                // What is left of the budget, at most one batch: with a maximum of 256 and batches
                // of 16, a block at 250 gets 6 and one at 256 gets 0. The inner min keeps the
                // unsigned subtraction from wrapping below zero.
                const std::size_t batch =
                    m_max_samples != 0
                        ? std::min(m_max_samples - std::min(block.m_spp, m_max_samples), m_batch_size)
                        : m_batch_size;

                // The uniform samples alone finish no block within the threshold; a
                // block that they leave no budget keeps their noise for its statistics.
                if (batch == 0)
                {
                    block.m_block_error = compute_block_error(clip(block.m_bbox, crop_box), *framebuffer, half_framebuffer);
                    finished.push_back(block);
                    continue;
                }

                sample_pixel_block(block, batch, context);
                // The error covers all samples so far, not just the new batch. After a full batch
                // it decides what follows: up to the noise threshold the block is finished, up to
                // the splitting threshold it is halved if long enough, and otherwise it returns to
                // the front whole for another batch.
                block.m_block_error = compute_block_error(clip(block.m_bbox, crop_box), *framebuffer, half_framebuffer);

                // A shortened batch has used up the budget, so the block is done whatever its
                // error. As this test comes before the threshold test, such a block is not marked
                // as converged.
                if (batch < m_batch_size)
                    finished.push_back(block);
                else if (block.m_block_error <= m_noise_threshold)
                {
                    block.m_converged = true;
                    finished.push_back(block);
                }
                else if (block.m_block_error <= m_splitting_threshold &&
                         extent(clip(block.m_bbox, crop_box), block.m_main_axis) >= MinSplittingBlockSize)
                    push_halves_to_front(pending, block, crop_box);
                else pending.push_front(block);
            }

            // Nothing has been added yet to the totals or the two diagnostic tiles, so there is
            // nothing to take back from them.
            if (!pending.empty())
            {
                // Aborted: the tile keeps what it had.
                m_framebuffer_factory->destroy(framebuffer);
                m_sample_count_tile = nullptr;
                m_variation_tile = nullptr;
                return;
            }

            // The finished blocks' statistics and diagnostic values.
            const float rcp_noise_threshold = 1.0f / m_noise_threshold;
            // Each error is weighted by its block's pixel count, so that large blocks count for
            // more: 100 pixels at 0.1 and 300 at 0.2 sum to 70, an average of 0.175 over 400
            // pixels.
            float noise_sum = 0.0f;
            std::uint64_t converged_pixel_count = 0;

            for (const PixelBlock& block : finished)
            {
                const AABB2i b = clip(block.m_bbox, crop_box);
                const std::uint64_t pixel_count =
                    static_cast<std::uint64_t>(extent(b, 0)) * static_cast<std::uint64_t>(extent(b, 1));

                noise_sum += static_cast<float>(pixel_count) * block.m_block_error;
                // Passing the pixel count makes this a population of pixels and not of blocks.
                m_spp_population.insert(block.m_spp, pixel_count);

                if (block.m_converged)
                    converged_pixel_count += pixel_count;

                for (int y = b.min[1]; y <= b.max[1]; ++y)
                {
                    for (int x = b.min[0]; x <= b.max[0]; ++x)
                    {
                        // Both values are added to what the tiles hold, so passes accumulate. The
                        // variation is the error in units of the threshold: 0.05 against 0.1 adds
                        // 0.5, and a converged block adds at most about 1.
                        add_to_first_channel(m_sample_count_tile, x, y, static_cast<float>(block.m_spp));
                        add_to_first_channel(m_variation_tile, x, y, block.m_block_error * rcp_noise_threshold);
                    }
                }
            }

            m_total_pixels += tile_pixel_count;
            m_total_converged_pixels += converged_pixel_count;

            log_tile_statistics(tile_x, tile_y, tile_pixel_count, converged_pixel_count, noise_sum);

            // Has to come before destroy(), after which the framebuffer may no longer exist.
            framebuffer->develop_to_tile(tile, aov_tiles);
            m_framebuffer_factory->destroy(framebuffer);

            m_aov_accumulators.on_tile_end(frame, tile_x, tile_y);

            m_sample_count_tile = nullptr;
            m_variation_tile = nullptr;
        }

        // Covers the tiles this renderer has completed; a tile given up on abort returns before
        // the totals grow. The sample renderer's own statistics are appended.
        StatisticsVector get_statistics() const override
        {
            Statistics stats;
            stats.insert("samples/pixel", m_spp_population, 1);
            stats.insert_percent("convergence rate", m_total_converged_pixels, m_total_pixels, 1);

            StatisticsVector result = StatisticsVector::make("adaptive tile renderer statistics", stats);
            result.merge(m_sample_renderer->get_statistics());

            return result;
        }

      private:
        // What sampling the blocks of one tile shares.
        struct SampleContext
        {
            // The references lead to arguments and locals of render_tile(), so a context must not
            // outlive that call.
            const Frame&                    m_frame;
            ShadingResultFrameBuffer&       m_framebuffer;
            ShadingResultFrameBuffer&       m_half_framebuffer;
            const int                       m_tile_origin_x;
            const int                       m_tile_origin_y;
            const std::size_t               m_canvas_width;
            const std::size_t               m_canvas_height;
            const std::uint32_t             m_pass_hash;
            const std::size_t               m_aov_count;
            IAbortSwitch&                   m_abort_switch;
        };

        AOVAccumulatorContainer             m_aov_accumulators;
        IShadingResultFrameBufferFactory*   m_framebuffer_factory;
        const SamplingContext::Mode         m_sampling_mode;
        // Lent by address to the sampling context of each pixel, so it has to outlive them all.
        RadicalInverseCache                 m_radical_inverse_cache;
        const std::size_t                   m_batch_size;
        const std::size_t                   m_min_samples;
        const std::size_t                   m_max_samples;      // 0 for unlimited
        const float                         m_noise_threshold;
        // 256 times the noise threshold, so 25.6 for 0.1. Its initialiser reads m_noise_threshold,
        // which must stay declared before it, because members are initialised in order of
        // declaration.
        const float                         m_splitting_threshold;
        // Above 1, the half framebuffer starts as a copy of the full one, so that both means build
        // on the same samples of earlier passes.
        const std::size_t                   m_passes;
        const std::size_t                   m_sample_count_aov_index;
        const std::size_t                   m_variation_aov_index;
        // For the current pixel and batch only.
        std::uint64_t                       m_invalid_sample_count;
        // Runs through the renderer's whole life and is not reset between tiles.
        std::uint64_t                       m_invalid_pixel_count;
        Tile*                               m_sample_count_tile;
        Tile*                               m_variation_tile;
        auto_release_ptr<ISampleRenderer>   m_sample_renderer;
        Population<std::uint64_t>           m_spp_population;
        std::uint64_t                       m_total_pixels;
        std::uint64_t                       m_total_converged_pixels;

        // An index at or past the number of AOVs means that the frame has none of that name; it
        // becomes NoAOV, the one value that render_tile() compares with.
        static std::size_t find_aov(const Frame& frame, const char* name)
        {
            const std::size_t index = frame.aovs().get_index(name);
            return index < frame.aovs().size() ? index : NoAOV;
        }

        static void add_to_first_channel(Tile* tile, const int x, const int y, const float value)
        {
            if (tile == nullptr)
                return;

            // Three channels are read and written back so that the second and third keep their
            // values.
            float c[3];
            tile->get_pixel(x, y, c, 3);
            c[0] += value;
            tile->set_pixel(x, y, c, 3);
        }

        // Renders sample_count samples into every pixel of the block, unless aborted.
        void sample_pixel_block(PixelBlock& block, const std::size_t sample_count, const SampleContext& c)
        {
            const CanvasProperties& props = c.m_frame.image().properties();
            const FilterSamplingTable& filter_table = c.m_frame.get_filter_sampling_table();

            // The box is not clipped here: every block is cut from the crop box and so lies within
            // it.
            for (int y = block.m_bbox.min[1]; y <= block.m_bbox.max[1]; ++y)
            {
                for (int x = block.m_bbox.min[0]; x <= block.m_bbox.max[0]; ++x)
                {
                    if (c.m_abort_switch.is_aborted())
                        return;

                    // Canvas coordinates, for the seed, the sample position and the AOV
                    // accumulators; x and y remain the pixel's place in the framebuffers.
                    const Vector2i pi(c.m_tile_origin_x + x, c.m_tile_origin_y + y);

                    // Unsigned 32-bit arithmetic that wraps; for spp 0 the instance of
                    // the uniform pixel renderer.
                    const std::uint32_t instance =
                        hash_uint32(
                            c.m_pass_hash +
                            static_cast<std::uint32_t>(pi[0]) +
                            static_cast<std::uint32_t>(c.m_canvas_width) *
                                (static_cast<std::uint32_t>(pi[1]) +
                                 static_cast<std::uint32_t>(c.m_canvas_height) * static_cast<std::uint32_t>(block.m_spp)));

                    m_invalid_sample_count = 0;
                    m_aov_accumulators.on_pixel_begin(pi);

                    // Each batch starts its sequences afresh from instance, so it is the spp in
                    // the hash that makes a later batch differ from the one before. On a 100 x 50
                    // canvas with a pass hash of 0, pixel (3, 2) enters the hash as 203 at spp 0
                    // and as 80203 at spp 16, as if further canvases were stacked below the first.
                    Xoroshiro128plus rng(c.m_pass_hash, instance);
                    SamplingContext sampling_context(rng, m_sampling_mode, 2, 0, instance, &m_radical_inverse_cache);

                    const Vector2u framebuffer_pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
                    bool cut_short = false;

                    for (std::size_t j = 0; j < sample_count; ++j)
                    {
                        const Vector2f s = sampling_context.next2<float, 2>();

                        // Pixel 10 with a filter offset of 0 on a canvas 100 wide gives 10.5 / 100
                        // = 0.105, the pixel's centre. The filter shapes where samples fall, not
                        // how much they count: add() is given no filter weight.
                        const Vector2d sample_position(
                            (pi[0] + static_cast<double>(filter_table.sample(s[0]) + 0.5f)) * props.m_rcp_canvas_width,
                            (pi[1] + static_cast<double>(filter_table.sample(s[1]) + 0.5f)) * props.m_rcp_canvas_height);

                        ShadingResult shading_result;
                        shading_result.clear(c.m_aov_count);

                        const PixelContext pixel_context(pi, sample_position);

                        // The sample renderer gets a context of its own, while sampling_context
                        // goes on to supply the next sample's position.
                        SamplingContext child_context(sampling_context);
                        m_sample_renderer->render_sample(
                            child_context,
                            pixel_context,
                            sample_position,
                            m_aov_accumulators,
                            shading_result);

                        // An invalid sample goes into neither framebuffer, so that one nan cannot
                        // spoil a mean. The means therefore divide by the stored weight and not by
                        // the block's spp.
                        if (shading_result.is_valid())
                        {
                            c.m_framebuffer.add(framebuffer_pixel, shading_result);

                            // j counts from 0, so the second, fourth and each further second
                            // sample go here too: 8 of a batch of 16, none of a batch of 1.
                            if (j & 1)
                                c.m_half_framebuffer.add(framebuffer_pixel, shading_result);
                        }
                        else ++m_invalid_sample_count;

                        // With 40 samples the switch is polled after 16 and after 32. After the
                        // last sample there is nothing left to cut short, so a batch of 16 runs
                        // through without a poll.
                        if ((j + 1) % AbortPollPeriod == 0 && j + 1 < sample_count && c.m_abort_switch.is_aborted())
                        {
                            cut_short = true;
                            break;
                        }
                    }

                    // Also reached after a cut, so that each on_pixel_begin() gets its
                    // on_pixel_end().
                    m_aov_accumulators.on_pixel_end(pi);

                    if (m_invalid_sample_count > 0)
                        report_invalid_pixel(pi);

                    // As after an abort between pixels, the block's spp stays.
                    if (cut_short)
                        return;
                }
            }

            // Raised only after the last pixel has its samples. The new count sets both the next
            // batch's seed and the budget that remains.
            block.m_spp += sample_count;
        }

        // Called after a pixel's last sample, so one message covers all its bad samples of the
        // batch. A pixel that has bad samples again in a later batch counts again towards the
        // limit.
        void report_invalid_pixel(const Vector2i& pi)
        {
            ++m_invalid_pixel_count;

            if (m_invalid_pixel_count <= MaxReportedInvalidPixels)
            {
                const bool plural = m_invalid_sample_count > 1;

                LOG_WARNING(
                    global_logger(),
                    "%s sample%s at pixel (%d, %d) had nan, negative or infinite components and %s ignored.",
                    pretty_uint(m_invalid_sample_count).c_str(),
                    plural ? "s" : "",
                    pi[0],
                    pi[1],
                    plural ? "were" : "was");
            }
            else if (m_invalid_pixel_count == MaxReportedInvalidPixels + 1)
                LOG_WARNING(global_logger(), "more invalid samples found, omitting warning messages for brevity.");
        }

        void log_tile_statistics(
            const std::size_t       tile_x,
            const std::size_t       tile_y,
            const std::uint64_t     tile_pixel_count,
            const std::uint64_t     converged_pixel_count,
            const float             noise_sum) const
        {
            // 3072 converged pixels of 4096 give 75%. Without pixels there is no percentage, and a
            // word takes its place.
            const std::string convergence =
                tile_pixel_count > 0
                    ? pretty_scalar(100.0 * static_cast<double>(converged_pixel_count) / static_cast<double>(tile_pixel_count), 0) + "%"
                    : converged_pixel_count > 0 ? "infinite" : "n/a";

            Statistics stats;
            stats.insert(
                "pixels",
                format(
                    "total {0}  converged {1} ({2})",
                    pretty_uint(tile_pixel_count),
                    pretty_uint(converged_pixel_count),
                    convergence));
            stats.insert("samples/pixel", m_spp_population, 1);
            stats.insert("average noise level", pretty_scalar(noise_sum / static_cast<float>(tile_pixel_count), 3));

            LOG_DEBUG(
                global_logger(),
                "tile (%zu, %zu) final statistics:\n%s",
                tile_x,
                tile_y,
                stats.to_string(30).c_str());

            // Warns below one half: of 4096 pixels, 2047 converged bring the message and 2048 do
            // not.
            if (static_cast<float>(converged_pixel_count) < 0.5f * static_cast<float>(tile_pixel_count))
            {
                LOG_WARNING(
                    global_logger(),
                    "convergence rate for tile (%zu, %zu) is %s.",
                    tile_x,
                    tile_y,
                    convergence.c_str());
            }
        }
    };
}


//
// AdaptiveTileRendererFactory class implementation.
//

AdaptiveTileRendererFactory::AdaptiveTileRendererFactory(
    const Frame&                        frame,
    ISampleRendererFactory*             sample_renderer_factory,
    IShadingResultFrameBufferFactory*   framebuffer_factory,
    const ParamArray&                   params)
  : m_frame(frame)
  , m_sample_renderer_factory(sample_renderer_factory)
  , m_framebuffer_factory(framebuffer_factory)
  , m_params(params)
{
}

// The factory has to be allocated with new and must not be used after this call.
void AdaptiveTileRendererFactory::release()
{
    delete this;
}

// The renderers share the framebuffer factory, while each constructor obtains its own sample
// renderer for thread_index.
ITileRenderer* AdaptiveTileRendererFactory::create(const std::size_t thread_index)
{
    return
        new AdaptiveTileRenderer(
            m_frame,
            m_sample_renderer_factory,
            m_framebuffer_factory,
            m_params,
            thread_index);
}

// Builds one dictionary per parameter, stored under the name by which the renderer's constructor
// reads it. All values are strings, numbers included.
Dictionary AdaptiveTileRendererFactory::get_params_metadata()
{
    struct Param
    {
        const char* m_name;
        const char* m_type;
        const char* m_default;
        const char* m_min;
        const char* m_max;
        const char* m_label;
        const char* m_help;
    };

    // The rows fill the fields of Param by position. The lower bound of noise_threshold lies above
    // 0, the value that read_noise_threshold() refuses.
    const Param params[] =
    {
        { "batch_size",         "int",      "16",   "1",        "1000000",  "Batch Size",       "How many samples to render before each convergence estimation" },
        { "min_samples",        "int",      "16",   "0",        "1000000",  "Min Samples",      "Number of uniform samples to render before adaptive sampling" },
        { "max_samples",        "int",      "256",  "0",        "1000000",  "Max Samples",      "Maximum number of anti-aliasing samples (0 for unlimited)" },
        { "noise_threshold",    "float",    "0.1",  "0.0001",   "10000.0",  "Noise Threshold",  "Maximum amount of noise allowed in the image" }
    };

    Dictionary metadata;

    for (const Param& param : params)
    {
        metadata.insert(
            param.m_name,
            Dictionary()
                .insert("type", param.m_type)
                .insert("default", param.m_default)
                .insert("min", param.m_min)
                .insert("max", param.m_max)
                .insert("label", param.m_label)
                .insert("help", param.m_help));
    }

    return metadata;
}

}   // namespace renderer
