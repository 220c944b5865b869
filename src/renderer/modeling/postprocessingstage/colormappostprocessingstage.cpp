/*
 * Recolours a rendered frame by mapping the relative luminance of its pixels through a palette,
 * and can draw isolines and a labelled legend bar on top. At the beginning of a frame the
 * parameters are read and checked into member fields, and the palette is loaded from a built-in
 * array or an image file. Execution then reads those fields to settle the luminance range, trace
 * isolines, remap the pixels in place and draw the overlays. Tracing has to come before remapping,
 * because it needs the luminances that remapping overwrites. A factory creates the stage and
 * describes its parameters to a user interface.
 */
#include "renderer/modeling/postprocessingstage/colormappostprocessingstage.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colormap.h"
#include "foundation/image/colormapdata.h"
#include "foundation/image/conversion.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/image/textrenderer.h"
#include "foundation/math/aabb.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/makevector.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Shared by the stage and its factory, so the two report the same model identifier.
    const char* Model = "color_map_post_processing_stage";

    // These defaults serve twice: when a parameter is absent, and in place of a value that
    // on_frame_begin rejects.
    const std::size_t DefaultLegendBarTicks = 8;
    const float DefaultLineThickness = 1.0f;

    // The relative luminance of every pixel, rows from the top.
    std::vector<float> compute_relative_luminances(const Image& image)
    {
        // The result is row-major: pixel (x, y) is at index y * width + x, the layout
        // add_cell_segments relies on to reach the row below.
        const CanvasProperties& props = image.properties();
        std::vector<float> luminances(props.m_pixel_count);

        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                Color3f color;
                image.get_pixel(x, y, color);
                luminances[y * props.m_canvas_width + x] = luminance(color);
            }
        }

        return luminances;
    }

    // The fraction k / (count - 1) of a sequence of count values from 0 to 1.
    float fraction(const std::size_t k, const std::size_t count)
    {
        // Needs a count of at least 2, since a count of 1 divides by zero; on_frame_begin ensures
        // this for the tick count. With count 8, k = 0 gives 0 and k = 7 gives 1.
        return static_cast<float>(k) / static_cast<float>(count - 1);
    }

    // The edges of a marching-squares cell and the segments between them: per case
    // (8 for the top-left corner above the isoline value, 4 top-right, 2 bottom-right,
    // 1 bottom-left), up to two segments given by their end edges.
    enum Edge { TopEdge, RightEdge, BottomEdge, LeftEdge, NoEdge };

    // The edges are read in pairs, and the first NoEdge at the start of a pair ends the list.
    struct CellSegments
    {
        Edge m_edges[4];
    };

    // Indexed directly by the case number, so the order of the rows matters. Case 8, with only the
    // top-left corner above the value, gives one segment from the top edge to the left edge,
    // cutting that corner off. The saddle rows 5 and 10 here are for a mean that is not below the
    // value: they cut off the two low corners and leave the high ones connected.
    const CellSegments CaseSegments[16] =
    {
        { { NoEdge, NoEdge, NoEdge, NoEdge } },
        { { LeftEdge, BottomEdge, NoEdge, NoEdge } },
        { { BottomEdge, RightEdge, NoEdge, NoEdge } },
        { { LeftEdge, RightEdge, NoEdge, NoEdge } },
        { { RightEdge, TopEdge, NoEdge, NoEdge } },
        { { LeftEdge, TopEdge, RightEdge, BottomEdge } },
        { { BottomEdge, TopEdge, NoEdge, NoEdge } },
        { { LeftEdge, TopEdge, NoEdge, NoEdge } },
        { { TopEdge, LeftEdge, NoEdge, NoEdge } },
        { { TopEdge, BottomEdge, NoEdge, NoEdge } },
        { { TopEdge, RightEdge, BottomEdge, LeftEdge } },
        { { TopEdge, RightEdge, NoEdge, NoEdge } },
        { { RightEdge, LeftEdge, NoEdge, NoEdge } },
        { { RightEdge, BottomEdge, NoEdge, NoEdge } },
        { { BottomEdge, LeftEdge, NoEdge, NoEdge } },
        { { NoEdge, NoEdge, NoEdge, NoEdge } }
    };

    // Cases 5 and 10 when the mean of the cell's corners is below the value.
    const CellSegments SaddleSegmentsMeanBelow[2] =
    {
        { { RightEdge, TopEdge, LeftEdge, BottomEdge } },
        { { TopEdge, LeftEdge, BottomEdge, RightEdge } }
    };

    // Only on_frame_begin, with its palette helpers, and update_asset_paths change the stage;
    // execute and the drawing helpers are const and work from the cached fields.
    class ColorMapPostProcessingStage
      : public PostProcessingStage
    {
      public:
        // The constructor itself checks nothing: bad values come to light in on_frame_begin.
        ColorMapPostProcessingStage(const char* name, const ParamArray& params)
          : PostProcessingStage(name, params)
        {
        }

        // The object must have been allocated with new, as the factory does, and must not be
        // touched after this call.
        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        // The path is reported whenever it is set, even if a built-in palette is selected.
        void collect_asset_paths(StringArray& paths) const override
        {
            const std::string file_path = get_parameters().get_optional<std::string>("color_map_file_path", "");
            if (!file_path.empty())
                paths.push_back(file_path.c_str());
        }

        // A path without an entry in the mappings is left as it is. The new path takes effect when
        // the next on_frame_begin loads the palette.
        void update_asset_paths(const StringDictionary& mappings) override
        {
            const std::string file_path = get_parameters().get_optional<std::string>("color_map_file_path", "");
            if (!file_path.empty() && mappings.exist(file_path.c_str()))
                get_parameters().insert("color_map_file_path", mappings.get(file_path.c_str()));
        }

        // Caches everything execute needs. Returns false if the base class fails or the palette
        // cannot be set; a bad tick count or line thickness is only reported and replaced by its
        // default.
        bool on_frame_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnFrameBeginRecorder&   recorder,
            IAbortSwitch*           abort_switch) override
        {
            if (!PostProcessingStage::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const OnFrameBeginMessageContext context("post-processing stage", this);
            const ParamArray& params = get_parameters();

            if (!set_palette(project, params, context))
                return false;

            // With an automatic range the two bounds are not looked up; the zeros are placeholders
            // that execute replaces with measured values.
            m_auto_range = params.get_optional<bool>("auto_range", true, context);
            m_range_min = m_auto_range ? 0.0f : params.get_optional<float>("range_min", 0.0f, context);
            m_range_max = m_auto_range ? 0.0f : params.get_optional<float>("range_max", 1.0f, context);

            m_add_legend_bar = params.get_optional<bool>("add_legend_bar", true, context);

            // Fewer than two ticks would divide the legend and the isolines by zero.
            m_legend_bar_ticks = params.get_optional<std::size_t>("legend_bar_ticks", DefaultLegendBarTicks, context);
            // The check applies even when the legend bar is off, because the isolines use the same
            // count. Two is the smallest usable value and marks just the two ends of the range.
            if (m_legend_bar_ticks < 2)
            {
                ParamArray::report_invalid_value(
                    to_string(m_legend_bar_ticks).c_str(), "legend_bar_ticks", to_string(DefaultLegendBarTicks), context);
                m_legend_bar_ticks = DefaultLegendBarTicks;
            }

            m_render_isolines = params.get_optional<bool>("render_isolines", false, context);

            // A thickness that is not positive draws nothing sensible.
            m_line_thickness = params.get_optional<float>("line_thickness", DefaultLineThickness, context);
            // The condition is written as a negation so that NaN, for which every comparison is
            // false, is rejected too. Infinity has to be excluded because render_isolines converts
            // bounds derived from the thickness to int.
            if (!(m_line_thickness > 0.0f && std::isfinite(m_line_thickness)))
            {
                // The parameter is fetched again as a string so that the message can quote its
                // text rather than the parsed number.
                ParamArray::report_invalid_value(
                    params.get_optional<std::string>("line_thickness", "").c_str(),
                    "line_thickness",
                    to_string(DefaultLineThickness),
                    context);
                m_line_thickness = DefaultLineThickness;
            }

            return true;
        }

        // Modifies the frame's image in place, although the frame is passed as const. The steps
        // build on one another, so their order must be kept.
        void execute(const Frame& frame) const override
        {
            Image& image = frame.image();
            const CanvasProperties& props = image.properties();
            const AABB2u& crop_window = frame.get_crop_window();

            // Local copies, because this method is const and an automatic range must not alter the
            // cached bounds.
            float min_luminance = m_range_min;
            float max_luminance = m_range_max;

            if (m_auto_range)
                ColorMap::find_min_max_relative_luminance(image, crop_window, min_luminance, max_luminance);

            LOG_INFO(
                global_logger(),
                "post-processing stage \"%s\":\n"
                "  min luminance                 %f\n"
                "  max luminance                 %f",
                get_path().c_str(),
                min_luminance,
                max_luminance);

            // Must stay ahead of the remapping below, which replaces the luminances being traced
            // with palette colours. A cell needs two pixels in each direction, so a smaller image
            // keeps an empty list and nothing is drawn for it.
            std::vector<Segment> segments;

            if (m_render_isolines && props.m_canvas_width >= 2 && props.m_canvas_height >= 2)
                segments = find_isolines(image, min_luminance, max_luminance);

            // The isolines and legend are drawn after this step; drawn earlier, their white pixels
            // would be remapped as well.
            m_color_map.remap_relative_luminance(image, crop_window, min_luminance, max_luminance);

            if (m_render_isolines)
                render_isolines(image, segments);

            if (m_add_legend_bar)
                add_legend_bar(image, min_luminance, max_luminance);
        }

      private:
        // Coordinates are in pixels with y growing downwards; the pixel at column x and row y
        // contributes its luminance at the point (x, y).
        struct Segment
        {
            Vector2f m_a;
            Vector2f m_b;
        };

        // Refilled by set_palette at each frame begin; the legend bar samples it too, so the bar
        // shows the same colours as the image.
        ColorMap        m_color_map;
        bool            m_auto_range = true;
        float           m_range_min = 0.0f;
        float           m_range_max = 0.0f;
        bool            m_add_legend_bar = true;
        std::size_t     m_legend_bar_ticks = DefaultLegendBarTicks;
        bool            m_render_isolines = false;
        float           m_line_thickness = DefaultLineThickness;

        // The five built-in names are matched here, and whatever else comes back from the lookup,
        // normally "custom", goes to the file-based palette.
        bool set_palette(const Project& project, const ParamArray& params, const MessageContext& context)
        {
            const std::string color_map =
                params.get_optional<std::string>(
                    "color_map",
                    "inferno",
                    make_vector("inferno", "jet", "magma", "plasma", "viridis", "custom"),
                    context);

            if (color_map == "inferno")
                m_color_map.set_palette_from_array(InfernoColorMapLinearRGB, 256);
            else if (color_map == "jet")
                m_color_map.set_palette_from_array(JetColorMapLinearRGB, 9);
            else if (color_map == "magma")
                m_color_map.set_palette_from_array(MagmaColorMapLinearRGB, 256);
            else if (color_map == "plasma")
                m_color_map.set_palette_from_array(PlasmaColorMapLinearRGB, 256);
            else if (color_map == "viridis")
                m_color_map.set_palette_from_array(ViridisColorMapLinearRGB, 256);
            else return set_custom_palette(project, params, context);

            return true;
        }

        // Returns false after logging an error when no path is given or when loading fails, which
        // makes on_frame_begin fail as well.
        bool set_custom_palette(const Project& project, const ParamArray& params, const MessageContext& context)
        {
            const std::string file_path = params.get_optional<std::string>("color_map_file_path", "", context);

            if (file_path.empty())
            {
                LOG_ERROR(global_logger(), "%sno file specified for custom color map.", context.get());
                return false;
            }

            // Covers reading, conversion and palette setup alike, so a standard exception from any
            // of them becomes a logged failure instead of leaving this method.
            try
            {
                // Resolves the path against the project's search paths. The text is copied into a
                // std::string within this statement, before the temporary it points into is
                // destroyed.
                const std::string qualified_path = project.search_paths().qualify(file_path.c_str()).c_str();

                const std::unique_ptr<Image> image(GenericImageFileReader().read(qualified_path.c_str()));

                // The built-in palettes are linear RGB, so an image in a format that is not linear
                // is converted to match. The decision rests on the path alone, and the conversion
                // must precede the palette setup.
                if (!is_linear_image_file_format(qualified_path))
                    convert_srgb_to_linear_rgb(*image);

                m_color_map.set_palette_from_image_file(*image);
            }
            catch (const std::exception& e)
            {
                LOG_ERROR(global_logger(), "%s%s", context.get(), e.what());
                return false;
            }

            return true;
        }

        // Marching squares over the cells between the pixel centres, for each isoline
        // value.
        std::vector<Segment> find_isolines(const Image& image, const float min_luminance, const float max_luminance) const
        {
            Stopwatch<DefaultWallclockTimer> stopwatch;
            stopwatch.start();

            const CanvasProperties& props = image.properties();
            // Computed once and shared by the passes below, one full pass over the cells per
            // isoline value.
            const std::vector<float> luminances = compute_relative_luminances(image);
            std::vector<Segment> segments;

            for (std::size_t k = 0; k < m_legend_bar_ticks; ++k)
            {
                // The values are evenly spaced and include both ends: 8 ticks over a range of 0 to
                // 7 give isolines at about 0, 1, 2 and so on up to 7. These are the values that
                // the legend bar labels.
                const float t = fraction(k, m_legend_bar_ticks);
                const float v = t * max_luminance + (1.0f - t) * min_luminance;

                // Writing y + 1 < height rather than y < height - 1 avoids unsigned wrap-around
                // for a height of 0, and keeps the lower corners of the last cell inside the
                // image.
                for (std::size_t y = 0; y + 1 < props.m_canvas_height; ++y)
                {
                    for (std::size_t x = 0; x + 1 < props.m_canvas_width; ++x)
                        add_cell_segments(luminances.data(), props.m_canvas_width, x, y, v, segments);
                }
            }

            stopwatch.measure();

            LOG_DEBUG(
                global_logger(),
                "post-processing stage \"%s\": isolines detection (%zu %s) executed in %s.",
                get_path().c_str(),
                segments.size(),
                plural(segments.size(), "segment", "segments"),
                pretty_time(stopwatch.get_seconds(), 1).c_str());

            return segments;
        }

        // Appends no segment, one, or two for a saddle. The caller must ensure that x + 1 and y +
        // 1 are still inside the image, since all four corners are read.
        static void add_cell_segments(
            const float*            luminances,
            const std::size_t       width,
            const std::size_t       x,
            const std::size_t       y,
            const float             v,
            std::vector<Segment>&   segments)
        {
            const float* row = luminances + y * width + x;
            const float tl = row[0];
            const float tr = row[1];
            const float br = row[width + 1];
            const float bl = row[width];

            const int cell_case =
                (tl > v ? 8 : 0) + (tr > v ? 4 : 0) + (br > v ? 2 : 0) + (bl > v ? 1 : 0);

            // With all corners on the same side the isoline does not cross the cell. A corner
            // equal to the value counts as not above it, so a flat region lying exactly on the
            // value yields nothing.
            if (cell_case == 0 || cell_case == 15)
                return;

            // All four crossings are computed below, even for edges the isoline misses, where
            // equal corners divide by zero; those results are never picked. On a crossed edge
            // exactly one corner is above the value, so the corners differ and the fraction lies
            // between 0 and 1. With tl = 1, tr = 3 and v = 1.5, the top crossing is at fx + 0.25.
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);

            // Where the isoline crosses each edge, in the order of Edge.
            const Vector2f points[4] =
            {
                Vector2f(fx + (v - tl) / (tr - tl), fy),
                Vector2f(fx + 1.0f, fy + (v - tr) / (br - tr)),
                Vector2f(fx + (v - bl) / (br - bl), fy + 1.0f),
                Vector2f(fx, fy + (v - tl) / (bl - tl))
            };

            // The saddles 5 and 10 join the other pairs of edges when the cell's mean
            // is below the isoline value.
            const bool saddle_mean_below = 4.0f * v > tl + tr + br + bl;
            // Take case 5 with tl = br = 0 and tr = bl = 2. For v = 1.5, 4 * v = 6 exceeds the sum
            // 4, so the high corners are cut off separately. For v = 0.5, 2 does not exceed 4, and
            // the low corners are cut off instead.
            const CellSegments& cell =
                saddle_mean_below && (cell_case == 5 || cell_case == 10)
                    ? SaddleSegmentsMeanBelow[cell_case == 5 ? 0 : 1]
                    : CaseSegments[cell_case];

            for (std::size_t i = 0; i < 4 && cell.m_edges[i] != NoEdge; i += 2)
                segments.push_back({ points[cell.m_edges[i]], points[cell.m_edges[i + 1]] });
        }

        // Each segment whitens the pixels that 16 sub-samples find within half the line
        // thickness of it, at most 80 % opaque.
        void render_isolines(Image& image, const std::vector<Segment>& segments) const
        {
            Stopwatch<DefaultWallclockTimer> stopwatch;
            stopwatch.start();

            const CanvasProperties& props = image.properties();
            // Distances are compared squared, which saves a square root per sample. The small
            // addition to the margin keeps rounding from excluding a pixel that the line just
            // reaches.
            const float half_thickness = m_line_thickness * 0.5f;
            const float max_distance2 = half_thickness * half_thickness;
            const float margin = half_thickness + 1.0e-6f;

            for (const Segment& segment : segments)
            {
                const Vector2f& p = segment.m_a;
                const Vector2f& q = segment.m_b;

                // The segment's bounding box, widened by the margin and clipped to the canvas,
                // with inclusive bounds. Ends at x = 2.25 and x = 3 with a thickness of 1 give
                // columns 1 to 3.
                const int min_x = std::max(0, static_cast<int>(std::floor(std::min(p[0], q[0]) - margin)));
                const int max_x = std::min(static_cast<int>(std::floor(std::max(p[0], q[0]) + margin)), static_cast<int>(props.m_canvas_width) - 1);
                const int min_y = std::max(0, static_cast<int>(std::floor(std::min(p[1], q[1]) - margin)));
                const int max_y = std::min(static_cast<int>(std::floor(std::max(p[1], q[1]) + margin)), static_cast<int>(props.m_canvas_height) - 1);

                for (int py = min_y; py <= max_y; ++py)
                {
                    for (int px = min_x; px <= max_x; ++px)
                    {
                        std::size_t covered = 0;

                        for (int j = 0; j < 4; ++j)
                        {
                            for (int i = 0; i < 4; ++i)
                            {
                                // The samples form a regular 4 by 4 grid, at offsets 0.125, 0.375,
                                // 0.625 and 0.875 along each axis of the pixel.
                                const Vector2f s(
                                    px + lerp(0.125f, 0.875f, i / 3.0f),
                                    py + lerp(0.125f, 0.875f, j / 3.0f));

                                if (square_distance_to_segment(s, p, q) <= max_distance2)
                                    ++covered;
                            }
                        }

                        if (covered == 0)
                            continue;

                        // The factor 0.0625 is 1/16, turning the count into a coverage: 16 samples
                        // give an alpha of 0.8, and 8 give 0.4.
                        const float alpha = covered * 0.0625f * 0.8f;

                        Color4f pixel;
                        image.get_pixel(px, py, pixel);
                        // Blends white over the pixel, Color4f(alpha) being white already
                        // multiplied by alpha. Segments are blended one after another, so a pixel
                        // fully covered by two of them keeps only 0.2 * 0.2 = 0.04 of its colour.
                        image.set_pixel(px, py, Color4f(alpha) + (1.0f - alpha) * pixel);
                    }
                }
            }

            stopwatch.measure();

            LOG_DEBUG(
                global_logger(),
                "post-processing stage \"%s\": isolines rendering (%zu %s) executed in %s.",
                get_path().c_str(),
                segments.size(),
                plural(segments.size(), "segment", "segments"),
                pretty_time(stopwatch.get_seconds(), 1).c_str());
        }

        static float lerp(const float a, const float b, const float t)
        {
            return a * (1.0f - t) + b * t;
        }

        static float square_distance_to_segment(const Vector2f& s, const Vector2f& p, const Vector2f& q)
        {
            // Projects s onto the line through p and q and clamps the projection to the segment,
            // so beyond an end the distance is measured to that end. A segment can have zero
            // length, for example when a corner equals the isoline value and both crossings fall
            // on it; t = 0 then avoids the division and gives the distance to p.
            const Vector2f pq = q - p;
            const Vector2f ps = s - p;
            const float length2 = square_norm(pq);
            const float t = length2 > 0.0f ? clamp(dot(ps, pq) / length2, 0.0f, 1.0f) : 0.0f;
            return square_norm(ps - t * pq);
        }

        // A bar of the palette at the right edge, the top of the range at the top, with
        // a labelled tick per legend bar tick.
        void add_legend_bar(Image& image, const float min_luminance, const float max_luminance) const
        {
            const CanvasProperties& props = image.properties();
            const std::size_t width = props.m_canvas_width;
            const std::size_t height = props.m_canvas_height;

            // Five percent of the image width, kept between 1 and 30 pixels: 20 for a width of
            // 400, and 30 from a width of 600 up.
            const std::size_t bar_width = static_cast<std::size_t>(clamp(width * 5.0f / 100.0f, 1.0f, 30.0f));

            // The bar leaves 22 rows free above and below, so 45 is the smallest height with a row
            // to draw. This also keeps the unsigned subtractions of 23 and 45 below from wrapping
            // around.
            if (width <= bar_width || height < 45)
                return;

            const std::size_t bar_left = width - bar_width;

            for (std::size_t y = 22; y <= height - 23; ++y)
            {
                // Runs from 1 on the first row to 0 on the last: at height 145, row 22 gives 1 and
                // row 122 gives 0. A height of 45 has a single row and would divide zero by zero,
                // so it takes the low end of the palette.
                const float x = height == 45 ? 0.0f : 1.0f - static_cast<float>(y - 22) / static_cast<float>(height - 45);
                const Color4f color(m_color_map.evaluate_palette(x), 1.0f);

                for (std::size_t bx = bar_left; bx < width; ++bx)
                    image.set_pixel(bx, y, color);
            }

            // The tick marks start 6 pixels left of the bar, and bar_left - 6 would wrap around on
            // a narrower image. The bar itself stays, without ticks or labels.
            if (bar_left < 6)
                return;

            const float FontHeight = 14.0f;
            const Color4f White(1.0f);

            for (std::size_t k = 0; k < m_legend_bar_ticks; ++k)
            {
                // Multiplying before dividing keeps the precision that integer division would
                // lose, and puts the last tick exactly on the bar's last row. At height 145 with 8
                // ticks, k = 1 gives 100 / 7 + 22 = 36 and k = 7 gives 122.
                const std::size_t row = k * (height - 45) / (m_legend_bar_ticks - 1) + 22;

                for (std::size_t tx = bar_left - 6; tx < bar_left; ++tx)
                    image.set_pixel(tx, row, White);

                // The weights are swapped compared with find_isolines because k counts from the
                // top here, so the first label is the maximum.
                const float t = fraction(k, m_legend_bar_ticks);
                char label[64];
                // Even the largest float needs fewer than 50 characters in this format, so the
                // buffer is big enough.
                std::snprintf(label, sizeof(label), "%f", t * min_luminance + (1.0f - t) * max_luminance);

                // The measured width lets the labels line up on the right, ending 10 pixels from
                // the bar and so 4 pixels clear of the tick marks.
                const float label_width = TextRenderer::compute_string_width(TextRenderer::Light, FontHeight, label);
                const float label_height = TextRenderer::compute_string_height(FontHeight, label);

                TextRenderer::draw_string(
                    image,
                    TextRenderer::Light,
                    FontHeight,
                    White,
                    static_cast<float>(bar_left) - label_width - 10.0f,
                    static_cast<float>(row) - 0.5f * label_height + 1.0f,
                    label);
            }
        }
    };
}


//
// ColorMapPostProcessingStageFactory class implementation.
//

void ColorMapPostProcessingStageFactory::release()
{
    delete this;
}

const char* ColorMapPostProcessingStageFactory::get_model() const
{
    return Model;
}

Dictionary ColorMapPostProcessingStageFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Color Map");
}

// The defaults given here as text repeat those used in on_frame_begin, so a change to one has to
// be made in the other.
DictionaryArray ColorMapPostProcessingStageFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_common_input_metadata(metadata);

    // Each item maps a displayed label to a parameter value; the values must match the names that
    // set_palette accepts. A change rebuilds the form because the file path field is shown only
    // for "custom".
    metadata.push_back(
        make_input_metadata("color_map", "Color Map", "enumeration", "required", "inferno")
            .insert("items",
                Dictionary()
                    .insert("Inferno", "inferno")
                    .insert("Jet", "jet")
                    .insert("Magma", "magma")
                    .insert("Plasma", "plasma")
                    .insert("Viridis", "viridis")
                    .insert("Custom", "custom"))
            .insert("on_change", "rebuild_form"));

    metadata.push_back(
        make_input_metadata("color_map_file_path", "Colormap File Path", "file", "optional")
            .insert("file_picker_mode", "open")
            .insert("file_picker_type", "image")
            .insert("visible_if", Dictionary().insert("color_map", "custom")));

    metadata.push_back(
        make_input_metadata("auto_range", "Auto Range", "boolean", "optional", "true")
            .insert("on_change", "rebuild_form"));

    // Each row holds the parameter name, its label and its default. Both fields are shown only
    // while the automatic range is off, the one case in which on_frame_begin reads them.
    const char* ranges[][3] = { { "range_min", "Range Min", "0.0" }, { "range_max", "Range Max", "1.0" } };

    for (const auto& range : ranges)
    {
        metadata.push_back(
            make_numeric_input_metadata(range[0], range[1], "optional", range[2], "0.0", "soft", "1.0", "soft")
                .insert("visible_if", Dictionary().insert("auto_range", "false")));
    }

    metadata.push_back(make_input_metadata("add_legend_bar", "Add Legend Bar", "boolean", "optional", "true"));

    // The hard minimum of 2 mirrors the check in on_frame_begin, which has no upper limit matching
    // the soft maximum.
    metadata.push_back(
        make_bounded_input_metadata("legend_bar_ticks", "Legend Bar Ticks", "integer", "optional", "8", "2", "hard", "64", "soft")
            .insert("visible_if", Dictionary().insert("add_legend_bar", "true")));

    metadata.push_back(
        make_input_metadata("render_isolines", "Render Isolines", "boolean", "optional", "false")
            .insert("on_change", "rebuild_form"));

    // The hard minimum here is stricter than on_frame_begin, which accepts any finite thickness
    // above zero.
    metadata.push_back(
        make_numeric_input_metadata("line_thickness", "Line Thickness", "optional", "1.0", "0.5", "hard", "5.0", "soft")
            .insert("visible_if", Dictionary().insert("render_isolines", "true")));

    return metadata;
}

auto_release_ptr<PostProcessingStage> ColorMapPostProcessingStageFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The returned pointer owns the stage and disposes of it through release().
    return auto_release_ptr<PostProcessingStage>(new ColorMapPostProcessingStage(name, params));
}

}   // namespace renderer
