#include "renderer/meta/tests/cornellboxtestutils.h"

#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/tostring.h"

#include <algorithm>
#include <cmath>
#include <string>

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
    const std::string resolution = foundation::to_string(size) + " " + foundation::to_string(size);

    foundation::auto_release_ptr<Project> project(CornellBoxProjectFactory::create());
    project->set_frame(
        rendering_test::create_frame(resolution.c_str(), "8 8", ParamArray().insert("camera", "camera")));

    if (edit)
        edit(*project);

    ParamArray params;
    params
        .insert("lighting_engine", "pt")
        .insert("sample_renderer", "generic")
        .insert("rendering_threads", thread_count)
        .insert("spectrum_mode", "rgb")
        .insert("sampling_mode", "qmc")
        .insert_path("pt.max_bounces", "8");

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
            .insert("pixel_renderer", "uniform")
            .insert("tile_renderer", "generic")
            .insert("frame_renderer", "generic")
            .insert_path("uniform_pixel_renderer.samples", samples)
            .insert_path("uniform_pixel_renderer.force_antialiasing", "true");
    }

    params.merge(overrides);

    const foundation::SearchPaths search_paths;
    MasterRenderer master(*project, params, search_paths);
    DefaultRendererController controller;
    m_log = global_log_test::logged([&]() { m_result = master.render(controller); });

    m_pixels = rendering_test::read_image(*project->get_frame());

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

const Region Regions[5] =
{
    { "left wall",  0.02, 0.25, 0.16, 0.70 },
    { "right wall", 0.84, 0.25, 0.98, 0.70 },
    { "back wall",  0.35, 0.20, 0.65, 0.40 },
    { "floor",      0.05, 0.88, 0.40, 0.98 },
    { "ceiling",    0.10, 0.02, 0.35, 0.08 }
};

void mean_difference(
    const CornellBoxRender& a,
    const CornellBoxRender& b,
    const Region&           region,
    const std::size_t       channel,
    double&                 mean,
    double&                 standard_error,
    double&                 reference)
{
    mean_difference(a.m_pixels, b.m_pixels, a.m_size, region, channel, mean, standard_error, reference);
}

void mean_difference(
    const std::vector<foundation::Color4f>& a,
    const std::vector<foundation::Color4f>& b,
    const std::size_t                       width,
    const Region&                           region,
    const std::size_t                       channel,
    double&                                 mean,
    double&                                 standard_error,
    double&                                 reference)
{
    const double w = static_cast<double>(width);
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

    const double n = static_cast<double>(count);
    mean = sum / n;
    standard_error = std::sqrt(std::max(0.0, sum2 / n - mean * mean) / (n - 1.0));
    reference = sum_a / n;
}

}   // namespace cornell_box_test
}   // namespace renderer
