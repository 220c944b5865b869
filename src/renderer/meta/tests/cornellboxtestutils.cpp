/*
 * Renders the Cornell box at construction time and compares the resulting images statistically,
 * region by region. A render object copies out pixels, result and log, so it no longer needs the
 * project once built. Comparison goes from named regions in frame fractions, through per-pixel
 * differences in one channel, to a text that is empty when two renders agree within their noise.
 * Both images must have the same size and store their pixels row by row.
 */
#include "renderer/meta/tests/cornellboxtestutils.h"

#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/tostring.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace renderer {
namespace cornell_box_test {

CornellBoxRender::CornellBoxRender(
    const std::size_t                   size,
    const std::size_t                   samples,
    const char*                         thread_count,
    const std::function<void(Project&)>& edit,
    const std::function<void(const Project&)>& read,
    const ParamArray&                   overrides,
    const Mode                          mode)
  : m_size(size)
{
    // A size of 64 gives the string "64 64".
    const std::string resolution = foundation::to_string(size) + " " + foundation::to_string(size);

    foundation::auto_release_ptr<Project> project(CornellBoxProjectFactory::create());
    project->set_frame(
        rendering_test::create_frame(resolution.c_str(), "8 8", ParamArray().insert("camera", "camera")));

    // The edit callback runs after the frame is set, so it can change the frame too.
    if (edit)
        edit(*project);

    ParamArray params;
    params
        .insert("rendering_threads", thread_count)
        .insert_path("pt.max_bounces", "8");

    // The progressive frame renderer leaves the tile and pixel renderers unused.
    if (mode == Progressive)
    {
        params
            .insert("sample_generator", "generic")
            .insert("frame_renderer", "progressive")
            .insert_path("progressive_frame_renderer.max_average_spp", samples);
    }
    else
    {
        params
            .insert_path("uniform_pixel_renderer.samples", samples)
            .insert_path("uniform_pixel_renderer.force_antialiasing", "true");
    }

    // Merged last, so that a caller's value wins over any default above, including those chosen by
    // mode.
    params.merge(overrides);

    rendering_test::Render render = rendering_test::render(*project, params);
    m_pixels = std::move(render.m_pixels);
    m_result = render.m_result;
    m_log = std::move(render.m_log);

    // The project is released when the constructor returns, so this is the only chance to inspect
    // it after the render.
    if (read)
        read(*project);
}

foundation::Color3f CornellBoxRender::mean(const double x0, const double y0, const double x1, const double y1) const
{
    const double size = static_cast<double>(m_size);
    foundation::Color3f sum(0.0f);
    std::size_t count = 0;

    for (std::size_t y = static_cast<std::size_t>(y0 * size); y < static_cast<std::size_t>(y1 * size); ++y)
    {
        for (std::size_t x = static_cast<std::size_t>(x0 * size); x < static_cast<std::size_t>(x1 * size); ++x)
        {
            const foundation::Color4f& p = m_pixels[y * m_size + x];
            sum += foundation::Color3f(p[0], p[1], p[2]);
            ++count;
        }
    }

    return sum / static_cast<float>(count);
}

// Coordinates are in the order x0, y0, x1, y1, with y growing downwards, which is why the ceiling
// has the small y values.
const std::vector<Region> Regions =
{
    { "left wall",  0.02, 0.25, 0.16, 0.70 },
    { "right wall", 0.84, 0.25, 0.98, 0.70 },
    { "back wall",  0.35, 0.20, 0.65, 0.40 },
    { "floor",      0.05, 0.88, 0.40, 0.98 },
    { "ceiling",    0.10, 0.02, 0.35, 0.08 }
};

Difference mean_difference(
    const std::vector<foundation::Color4f>& a, const std::vector<foundation::Color4f>& b,
    const std::size_t width, const Region& region, const std::size_t channel)
{
    const double w = static_cast<double>(width);
    // The height follows from the pixel count: 4096 pixels at width 64 make 64 rows.
    const double h = static_cast<double>(a.size() / width);
    double sum = 0.0, sum2 = 0.0, sum_a = 0.0;
    std::size_t count = 0;

    for (std::size_t y = static_cast<std::size_t>(region.m_y0 * h); y < static_cast<std::size_t>(region.m_y1 * h); ++y)
    {
        for (std::size_t x = static_cast<std::size_t>(region.m_x0 * w); x < static_cast<std::size_t>(region.m_x1 * w); ++x)
        {
            const double d = a[y * width + x][channel] - b[y * width + x][channel];
            sum += d;
            sum2 += d * d;
            sum_a += a[y * width + x][channel];
            ++count;
        }
    }

    // The unbiased variance of the differences (over n - 1): a region may span a few
    // pixels only.
    const double n = static_cast<double>(count);
    const double mean = sum / n;
    // Dividing the population variance by n - 1 gives the squared standard error of the mean
    // directly. Differences of 1 and 3 have mean 2 and variance 5 - 4 = 1, hence a standard error
    // of sqrt(1 / 1) = 1. The max stops rounding from putting a negative number under the root.
    return Difference{ mean, std::sqrt(std::max(0.0, sum2 / n - mean * mean) / (n - 1.0)), sum_a / n };
}

std::string disagreements(
    const CornellBoxRender&                     a,
    const CornellBoxRender&                     b,
    const std::vector<Region>&                  regions,
    const double                                bias,
    const std::function<bool (const Region&)>&  lit)
{
    std::string result;

    for (const Region& region : regions)
    {
        for (std::size_t c = 0; c < 3; ++c)
        {
            const Difference d = mean_difference(a.m_pixels, b.m_pixels, a.m_size, region, c);
            const std::string name = std::string(region.m_name) + " channel " + foundation::to_string(c);

            // Written as a negation so that a NaN mean also counts as dark.
            if (lit && lit(region) && !(d.m_reference > 0.0))
                result += name + " is dark; ";

            // With a standard error of 0.01, a bias of 0.02 and a reference of 0.5, the tolerance
            // is 0.04 + 0.01 = 0.05. The negated comparison also reports a NaN, such as the mean
            // of a region that covers no pixel.
            if (!(std::abs(d.m_mean) <= 4.0 * d.m_standard_error + bias * d.m_reference))
            {
                result +=
                    name + " differs by " + std::to_string(d.m_mean) + " (se " + std::to_string(d.m_standard_error) +
                    ", mean " + std::to_string(d.m_reference) + "); ";
            }
        }
    }

    return result;
}

}   // namespace cornell_box_test
}   // namespace renderer
