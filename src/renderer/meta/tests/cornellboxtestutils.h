#pragma once

#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace renderer {
namespace cornell_box_test {

//
// The built-in Cornell box on a square frame, path traced with 8 bounces, tiled in tiles
// of 8 x 8 pixels (enough tiles to keep every thread busy on small frames) or
// progressively; the pixels are read back after the render. The project may be edited
// before it renders and read after; the given render parameters are written over the
// defaults.
//

struct CornellBoxRender
{
    // Tiled renders take the samples per pixel uniformly (anti-aliased also at one
    // sample, as progressive samples are); progressive ones spend them as their budget
    // per pixel.
    enum Mode { Tiled, Progressive };

    std::size_t                         m_size;
    std::vector<foundation::Color4f>    m_pixels;
    MasterRenderer::RenderingResult     m_result;
    std::string                         m_log;      // what the render logged

    CornellBoxRender(
        const std::size_t                   size,
        const std::size_t                   samples,
        const char*                         thread_count,
        const std::function<void(Project&)>& edit = nullptr,
        const std::function<void(const Project&)>& read = nullptr,
        const ParamArray&                   params = ParamArray(),
        const Mode                          mode = Tiled);

    // The mean colour of a rectangle given in fractions of the frame.
    foundation::Color3f mean(const double x0, const double y0, const double x1, const double y1) const;
};

// The regions of the box that engines are compared on, in fractions of the frame.
struct Region
{
    const char* m_name;
    double      m_x0, m_y0, m_x1, m_y1;
};

extern const std::vector<Region> Regions;

// The mean over the region of the per-pixel difference a - b of two images of the same
// frame, of that width and their pixels row by row, in one channel, its standard error
// and the mean of a: the spatial variation is common to both and cancels, so what
// spreads the differences is the noise of both.
struct Difference
{
    double  m_mean;
    double  m_standard_error;
    double  m_reference;
};

Difference mean_difference(
    const std::vector<foundation::Color4f>& a, const std::vector<foundation::Color4f>& b,
    const std::size_t width, const Region& region, const std::size_t channel);

// Where two renders of the box disagree, as "<region> channel <c> ...; " for each of
// the regions and each channel: a mean difference beyond four standard errors plus the
// bias times the mean of a, or, in a region that lit (when given) says must be lit, a
// mean of a that is not positive.
std::string disagreements(
    const CornellBoxRender&                     a,
    const CornellBoxRender&                     b,
    const std::vector<Region>&                  regions,
    const double                                bias = 0.0,
    const std::function<bool (const Region&)>&  lit = nullptr);

}   // namespace cornell_box_test
}   // namespace renderer
