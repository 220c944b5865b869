#pragma once

#include "foundation/math/cdf.h"
#include "foundation/math/vector.h"
#include "foundation/utility/job/iabortswitch.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace foundation
{

//
// Picks pixels of an image with a probability proportional to their importance:
// a row first, from the distribution of the rows' total importances, then a pixel
// from the distribution of the chosen row. Each pixel carries a payload.
//
// Until a complete rebuild, and whenever the image has no importance at all,
// pixels are picked uniformly.
//

template <typename Payload, typename Importance>
class ImageImportanceSampler
{
  public:
    ImageImportanceSampler(const std::size_t width, const std::size_t height);

    // Recompute the distributions from a sampler offering
    // sample(x, y, Payload&, Importance&). The abort switch (or null) is polled
    // once per row; an aborted rebuild leaves the sampler picking uniformly.
    template <typename Sampler>
    void rebuild(Sampler& sampler, const IAbortSwitch* abort_switch = nullptr);

    // Pick a pixel with s in [0, 1)^2: s[1] chooses the row, s[0] the pixel in it.
    // The payload is not written when picking uniformly.
    void sample(
        const Vector<Importance, 2>&    s,
        std::size_t&                    x,
        std::size_t&                    y,
        Payload&                        payload,
        Importance&                     probability) const;

    // The same, and s rescaled within the intervals of the chosen row and pixel: a
    // uniform point of the pixel when s is uniform.
    void sample(
        const Vector<Importance, 2>&    s,
        std::size_t&                    x,
        std::size_t&                    y,
        Payload&                        payload,
        Importance&                     probability,
        Vector<Importance, 2>&          in_pixel) const;

    // The probability with which sample() picks pixel (x, y).
    Importance get_pdf(const std::size_t x, const std::size_t y) const;

  private:
    const std::size_t                           m_width;
    const std::size_t                           m_height;
    const Importance                            m_rcp_pixel_count;
    std::vector<CDF<Payload, Importance>>       m_rows;
    CDF<std::size_t, Importance>                m_row_choice;
};


//
// Implementation.
//

template <typename Payload, typename Importance>
ImageImportanceSampler<Payload, Importance>::ImageImportanceSampler(const std::size_t width, const std::size_t height)
  : m_width(width)
  , m_height(height)
  , m_rcp_pixel_count(Importance(1.0) / static_cast<Importance>(width * height))
  , m_rows(height)
{
}

template <typename Payload, typename Importance>
template <typename Sampler>
void ImageImportanceSampler<Payload, Importance>::rebuild(Sampler& sampler, const IAbortSwitch* abort_switch)
{
    m_row_choice.clear();
    m_row_choice.reserve(m_height);

    for (std::size_t y = 0; y < m_height; ++y)
    {
        if (abort_switch != nullptr && abort_switch->is_aborted())
        {
            m_row_choice.clear();
            return;
        }

        CDF<Payload, Importance>& row = m_rows[y];
        row.clear();
        row.reserve(m_width);

        for (std::size_t x = 0; x < m_width; ++x)
        {
            Payload payload;
            Importance importance;
            sampler.sample(x, y, payload, importance);
            row.insert(payload, importance);
        }

        row.prepare();
        m_row_choice.insert(y, row.get_total_weight());
    }

    m_row_choice.prepare();
}

template <typename Payload, typename Importance>
void ImageImportanceSampler<Payload, Importance>::sample(
    const Vector<Importance, 2>&    s,
    std::size_t&                    x,
    std::size_t&                    y,
    Payload&                        payload,
    Importance&                     probability) const
{
    if (m_row_choice.valid())
    {
        const typename CDF<std::size_t, Importance>::ItemWeightPair& row_choice = m_row_choice.sample(s[1]);
        y = row_choice.first;

        const CDF<Payload, Importance>& row = m_rows[y];
        x = row.sample_index(s[0]);

        payload = row[x].first;
        probability = row_choice.second * row[x].second;
    }
    else
    {
        // Rounding must not pick a pixel past the border.
        x = std::min(static_cast<std::size_t>(s[0] * static_cast<Importance>(m_width)), m_width - 1);
        y = std::min(static_cast<std::size_t>(s[1] * static_cast<Importance>(m_height)), m_height - 1);
        probability = m_rcp_pixel_count;
    }
}

template <typename Payload, typename Importance>
void ImageImportanceSampler<Payload, Importance>::sample(
    const Vector<Importance, 2>&    s,
    std::size_t&                    x,
    std::size_t&                    y,
    Payload&                        payload,
    Importance&                     probability,
    Vector<Importance, 2>&          in_pixel) const
{
    if (m_row_choice.valid())
    {
        y = m_row_choice.sample_index(s[1], in_pixel[1]);

        const CDF<Payload, Importance>& row = m_rows[y];
        x = row.sample_index(s[0], in_pixel[0]);

        payload = row[x].first;
        probability = m_row_choice[y].second * row[x].second;
    }
    else
    {
        sample(s, x, y, payload, probability);

        const Importance fx = s[0] * static_cast<Importance>(m_width) - static_cast<Importance>(x);
        const Importance fy = s[1] * static_cast<Importance>(m_height) - static_cast<Importance>(y);
        const Importance below_one = Importance(1.0) - std::numeric_limits<Importance>::epsilon() / Importance(2.0);
        in_pixel[0] = std::min(std::max(fx, Importance(0.0)), below_one);
        in_pixel[1] = std::min(std::max(fy, Importance(0.0)), below_one);
    }
}

template <typename Payload, typename Importance>
Importance ImageImportanceSampler<Payload, Importance>::get_pdf(const std::size_t x, const std::size_t y) const
{
    if (!m_row_choice.valid())
        return m_rcp_pixel_count;

    const CDF<Payload, Importance>& row = m_rows[y];

    return row.valid() ? m_row_choice[y].second * row[x].second : Importance(0.0);
}

}   // namespace foundation
