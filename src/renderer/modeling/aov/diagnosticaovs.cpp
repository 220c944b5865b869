/*
 * Builds the diagnostic AOV models from constant records of names and function pointers. A factory
 * hands its record to m_create; the resulting DiagnosticAOV keeps a reference to it and takes its
 * accumulator and false-colour pass from there. PixelSampleCountAOV is a class of its own because
 * it carries a colour range, which set_pixel_sample_count_range() must set before
 * post_process_image() runs. The post-processing functions overwrite the image they work on with
 * colours, so they expect raw measurements and not an image already painted.
 */
#include "renderer/modeling/aov/diagnosticaovs.h"

#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/image/color.h"
#include "foundation/image/colormap.h"
#include "foundation/image/colormapdata.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/stopwatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Builds the map anew on each call, which happens once per post-processed image and not per
    // pixel.
    ColorMap make_inferno_color_map()
    {
        ColorMap color_map;
        color_map.set_palette_from_array(InfernoColorMapLinearRGB, 256);
        return color_map;
    }

    // The frame's crop window, or nothing when it is empty.
    bool get_crop_window(const Frame& frame, AABB2u& crop_window)
    {
        // Both bounds are inclusive: min equal to max is a window one pixel wide, and only min
        // above max is empty. The window is written even when the result is false.
        crop_window = frame.get_crop_window();
        return crop_window.min[0] <= crop_window.max[0] && crop_window.min[1] <= crop_window.max[1];
    }

    // Calls f(x, y) for every pixel of the crop window, row by row.
    template <typename F>
    void for_each_pixel(const AABB2u& crop_window, const F& f)
    {
        for (std::size_t y = crop_window.min[1]; y <= crop_window.max[1]; ++y)
        {
            for (std::size_t x = crop_window.min[0]; x <= crop_window.max[0]; ++x)
                f(x, y);
        }
    }

    //
    // Invalid samples.
    //

    class InvalidSamplesAOVAccumulator
      : public UnfilteredAOVAccumulator
    {
      public:
        explicit InvalidSamplesAOVAccumulator(Image& image)
          : UnfilteredAOVAccumulator(image)
          , m_invalid_sample_count(0)
        {
        }

        void on_pixel_begin(const Vector2i& pi) override
        {
            m_invalid_sample_count = 0;
        }

        void write(
            const PixelContext&         pixel_context,
            const ShadingPoint&         shading_point,
            const ShadingComponents&    shading_components,
            const AOVComponents&        aov_components,
            ShadingResult&              shading_result) override
        {
            // Counts write() calls with an invalid result rather than distinct samples, which is
            // enough because on_pixel_end() only tests for zero.
            if (!is_outside_tile(pixel_context.get_pixel_coords()) && !shading_result.is_valid())
                ++m_invalid_sample_count;
        }

        void on_pixel_end(const Vector2i& pi) override
        {
            if (is_outside_tile(pi))
                return;

            // The codes 1 and 2 leave 0 free to mean a pixel that was not written, which
            // post-processing paints cyan.
            m_tile->set_pixel(
                pixel_index(pi),
                Color3f(m_invalid_sample_count == 0 ? 2.0f : 1.0f, 0.0f, 0.0f));
        }

      private:
        std::uint64_t m_invalid_sample_count;
    };

    void post_process_invalid_samples(Image& image, const Frame& frame)
    {
        AABB2u crop_window;
        if (!get_crop_window(frame, crop_window))
            return;

        const Image& main_image = frame.image();

        for_each_pixel(crop_window, [&](const std::size_t x, const std::size_t y)
        {
            Color3f c;
            image.get_pixel(x, y, c);

            // The codes are compared exactly, and other values are left alone. The colours replace
            // the codes, so a second run would misread them: a black pixel's grey of 0 would turn
            // cyan.
            if (c[0] == 0.0f)
                image.set_pixel(x, y, Color3f(0.0f, 1.0f, 1.0f));
            else if (c[0] == 1.0f)
                image.set_pixel(x, y, Color3f(1.0f, 0.0f, 1.0f));
            else if (c[0] == 2.0f)
            {
                Color4f m;
                main_image.get_pixel(x, y, m);
                // The luminance weights add up to 1, so a white pixel of 1 gives a grey of 0.2,
                // well below the magenta and cyan of the marked pixels.
                const float g = 0.2f * (0.212671f * m[0] + 0.715160f * m[1] + 0.072169f * m[2]);
                image.set_pixel(x, y, Color3f(g));
            }
        });
    }

    //
    // Pixel error.
    //

    void post_process_pixel_error(Image& image, const Frame& frame)
    {
        AABB2u crop_window;
        // Without a valid reference image this leaves the AOV image as it is. The test must
        // precede the dereference of ref_image() below.
        if (!frame.has_valid_ref_image() || !get_crop_window(frame, crop_window))
            return;

        const Image& main_image = frame.image();
        const Image& ref_image = *frame.ref_image();
        float max_error = 0.0f;

        for_each_pixel(crop_window, [&](const std::size_t x, const std::size_t y)
        {
            Color3f main_color, ref_color, c;
            main_image.get_pixel(x, y, main_color);
            ref_image.get_pixel(x, y, ref_color);
            image.get_pixel(x, y, c);

            const Color3f d = main_color - ref_color;
            // The distance is Euclidean in RGB: a difference of (0.3, -0.4, 0) gives 0.5. It waits
            // in the red channel because the largest error, which sets the colour range, is known
            // only after the last pixel.
            c[0] = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            image.set_pixel(x, y, c);

            max_error = std::max(max_error, c[0]);
        });

        // When the crop window matches the reference exactly, the range would have no width, so
        // the remapping is skipped and the zeros stay.
        if (max_error != 0.0f)
            make_inferno_color_map().remap_red_channel(image, crop_window, 0.0f, max_error);
    }

    //
    // Pixel time.
    //

    // Times the samples of a pixel on the thread that renders it: the processor time of
    // other threads does not count.
    class PixelTimeAOVAccumulator
      : public UnfilteredAOVAccumulator
    {
      public:
        explicit PixelTimeAOVAccumulator(Image& image)
          : UnfilteredAOVAccumulator(image)
        {
        }

        void on_tile_begin(
            const Frame&                frame,
            const std::size_t           tile_x,
            const std::size_t           tile_y,
            const std::size_t           max_spp) override
        {
            UnfilteredAOVAccumulator::on_tile_begin(frame, tile_x, tile_y, max_spp);
            // clear() keeps the capacity, so the pixels of a tile share one allocation as long as
            // none takes more than max_spp samples.
            m_samples.reserve(max_spp);
        }

        void on_pixel_begin(const Vector2i& pi) override
        {
            m_samples.clear();
        }

        void on_sample_begin(const PixelContext& pixel_context) override
        {
            // Also starts for samples outside the tile, because the test comes in on_sample_end(),
            // which then drops the measurement.
            m_stopwatch.start();
        }

        void on_sample_end(const PixelContext& pixel_context) override
        {
            if (is_outside_tile(pixel_context.get_pixel_coords()))
                return;

            m_samples.push_back(m_stopwatch.measure().get_seconds());
        }

        void on_pixel_end(const Vector2i& pi) override
        {
            if (is_outside_tile(pi) || m_samples.empty())
                return;

            // For an even count, the upper of the two middle values.
            const std::size_t n = m_samples.size();
            // The early return for an empty list makes n / 2 a valid index. This reorders the
            // times, which is harmless as their order is not used and on_pixel_begin() clears
            // them.
            std::nth_element(m_samples.begin(), m_samples.begin() + n / 2, m_samples.end());
            const float median = static_cast<float>(m_samples[n / 2]);

            const std::size_t index = pixel_index(pi);
            Color3f c;
            m_tile->get_pixel(index, c);
            // Uses median times count instead of the plain sum, so that one interrupted sample
            // does not dominate: 1, 1 and 10 ms count as 3 ms, not 12. Adding to the stored value
            // keeps the time of earlier passes.
            c[0] += median * static_cast<float>(n);
            m_tile->set_pixel(index, c);
        }

      private:
        Stopwatch<ThreadProcessorTimer>     m_stopwatch;
        std::vector<double>                 m_samples;
    };

    void post_process_pixel_time(Image& image, const Frame& frame)
    {
        AABB2u crop_window;
        if (!get_crop_window(frame, crop_window))
            return;

        float min_val, max_val;
        // The range comes from the image itself, so the same colour can stand for different times
        // in two renders.
        ColorMap::find_min_max_red_channel(image, crop_window, min_val, max_val);
        make_inferno_color_map().remap_red_channel(image, crop_window, min_val, max_val);
    }

    //
    // Pixel variation.
    //

    void post_process_pixel_variation(Image& image, const Frame& frame)
    {
        AABB2u crop_window;
        if (!get_crop_window(frame, crop_window))
            return;

        // The range is fixed, unlike that of pixel time, so a colour stands for the same variation
        // in every image.
        make_inferno_color_map().remap_red_channel(image, crop_window, 0.0f, 1.0f);
    }
}

// Factories and DiagnosticAOVs keep references to these records, so a record must outlive them;
// the constants below have static lifetime.
struct DiagnosticAOVFactory::Model
{
    const char*     m_model;
    const char*     m_label;
    // The name given to the AOV itself, as opposed to its model; set_pixel_sample_count_range()
    // looks the AOV up by it.
    const char*     m_entity_name;
    AOVAccumulator* (*m_create_accumulator)(Image& image);     // null for the base accumulator
    void (*m_post_process)(Image& image, const Frame& frame);   // null for the pixel sample count
    // Receives the record it is called through, which lets create_diagnostic_aov() serve several
    // models.
    AOV* (*m_create)(const Model& model, const ParamArray& params);
};

namespace
{
    using Model = DiagnosticAOVFactory::Model;

    // Wraps a constructor in a plain function, since a record cannot store a pointer to a
    // constructor. The caller owns the result.
    template <typename Accumulator>
    AOVAccumulator* make_accumulator(Image& image)
    {
        return new Accumulator(image);
    }

    // Declared ahead because the records below take its address, while the class it instantiates
    // is defined after them.
    AOV* create_diagnostic_aov(const Model& model, const ParamArray& params);

    AOV* create_pixel_sample_count_aov(const Model& model, const ParamArray& params)
    {
        // The record is not passed on: PixelSampleCountAOV refers to PixelSampleCountModel
        // directly.
        return new PixelSampleCountAOV(params);
    }

    const Model InvalidSamplesModel = { "invalid_samples_aov", "Invalid Samples", "invalid_samples", &make_accumulator<InvalidSamplesAOVAccumulator>, &post_process_invalid_samples, &create_diagnostic_aov };
    const Model PixelErrorModel = { "pixel_error_aov", "Pixel Error", "pixel_error", nullptr, &post_process_pixel_error, &create_diagnostic_aov };
    // The two function pointers can be null because this record creates a PixelSampleCountAOV,
    // which overrides both methods that would use them.
    const Model PixelSampleCountModel = { "pixel_sample_count_aov", "Pixel Sample Count", "pixel_sample_count", nullptr, nullptr, &create_pixel_sample_count_aov };
    const Model PixelTimeModel = { "pixel_time_aov", "Pixel Time", "pixel_time", &make_accumulator<PixelTimeAOVAccumulator>, &post_process_pixel_time, &create_diagnostic_aov };
    const Model PixelVariationModel = { "pixel_variation_aov", "Pixel Variation", "pixel_variation", nullptr, &post_process_pixel_variation, &create_diagnostic_aov };

    class DiagnosticAOV
      : public UnfilteredAOV
    {
      public:
        DiagnosticAOV(const Model& model, const ParamArray& params)
          : UnfilteredAOV(model.m_entity_name, params)
          , m_model(model)
        {
        }

        const char* get_model() const override
        {
            return m_model.m_model;
        }

        void post_process_image(const Frame& frame) override
        {
            // There is no null test, so a record that uses create_diagnostic_aov() must supply a
            // post-processing function.
            m_model.m_post_process(get_image(), frame);
        }

        auto_release_ptr<AOVAccumulator> create_accumulator() const override
        {
            // A record without an accumulator function gets the base accumulator; its raw values,
            // if it needs any, have to reach the image another way.
            return
                auto_release_ptr<AOVAccumulator>(
                    m_model.m_create_accumulator != nullptr
                        ? m_model.m_create_accumulator(get_image())
                        : new AOVAccumulator());
        }

      private:
        const Model& m_model;
    };

    AOV* create_diagnostic_aov(const Model& model, const ParamArray& params)
    {
        return new DiagnosticAOV(model, params);
    }
}


//
// DiagnosticAOVFactory class implementation.
//

DiagnosticAOVFactory::DiagnosticAOVFactory(const Model& model)
  : m_model(model)
{
}

void DiagnosticAOVFactory::release()
{
    // The factory must have been allocated with new, and must not be used after this call.
    delete this;
}

const char* DiagnosticAOVFactory::get_model() const
{
    return m_model.m_model;
}

Dictionary DiagnosticAOVFactory::get_model_metadata() const
{
    Dictionary metadata;
    metadata.insert("name", m_model.m_model);
    metadata.insert("label", m_model.m_label);
    return metadata;
}

DictionaryArray DiagnosticAOVFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<AOV> DiagnosticAOVFactory::create(const ParamArray& params) const
{
    return auto_release_ptr<AOV>(m_model.m_create(m_model, params));
}

// These subclasses differ only in the record they pass on; a new model needs a record above and a
// constructor here.
InvalidSamplesAOVFactory::InvalidSamplesAOVFactory() : DiagnosticAOVFactory(InvalidSamplesModel) {}
PixelErrorAOVFactory::PixelErrorAOVFactory() : DiagnosticAOVFactory(PixelErrorModel) {}
PixelSampleCountAOVFactory::PixelSampleCountAOVFactory() : DiagnosticAOVFactory(PixelSampleCountModel) {}
PixelTimeAOVFactory::PixelTimeAOVFactory() : DiagnosticAOVFactory(PixelTimeModel) {}
PixelVariationAOVFactory::PixelVariationAOVFactory() : DiagnosticAOVFactory(PixelVariationModel) {}


//
// PixelSampleCountAOV class implementation.
//

PixelSampleCountAOV::PixelSampleCountAOV(const ParamArray& params)
  : UnfilteredAOV(PixelSampleCountModel.m_entity_name, params)
  , m_min_spp(0)
  , m_max_spp(0)
{
}

const char* PixelSampleCountAOV::get_model() const
{
    return PixelSampleCountModel.m_model;
}

void PixelSampleCountAOV::set_normalization_range(const std::uint64_t min_spp, const std::uint64_t max_spp)
{
    m_min_spp = min_spp;
    m_max_spp = max_spp;
}

void PixelSampleCountAOV::post_process_image(const Frame& frame)
{
    AABB2u crop_window;
    if (!get_crop_window(frame, crop_window))
        return;

    Image& image = get_image();

    float max_val = static_cast<float>(m_max_spp);

    // The scan replaces max_val, but the minimum it finds is dropped, so the low end stays
    // m_min_spp. With the initial range of 0 to 0 and a largest count of 64, the colours span 0 to
    // 64; with 16 to 256 set, the image is not scanned.
    if (m_max_spp == 0)
    {
        float min_found;
        ColorMap::find_min_max_red_channel(image, crop_window, min_found, max_val);
    }

    make_inferno_color_map().remap_red_channel(image, crop_window, static_cast<float>(m_min_spp), max_val);
}

auto_release_ptr<AOVAccumulator> PixelSampleCountAOV::create_accumulator() const
{
    return auto_release_ptr<AOVAccumulator>(new AOVAccumulator());
}

void set_pixel_sample_count_range(const Frame& frame, const std::uint64_t min_spp, const std::uint64_t max_spp)
{
    AOV* aov = frame.aovs().get_by_name(PixelSampleCountModel.m_entity_name);

    // The cast needs more than a matching name, since an AOV of another class could carry it and
    // the cast would then be undefined behaviour. The model string identifies the class, and
    // strcmp() compares its text rather than its address. Without such an AOV the call does
    // nothing.
    if (aov != nullptr && std::strcmp(aov->get_model(), PixelSampleCountModel.m_model) == 0)
        static_cast<PixelSampleCountAOV*>(aov)->set_normalization_range(min_spp, max_spp);
}

}   // namespace renderer
