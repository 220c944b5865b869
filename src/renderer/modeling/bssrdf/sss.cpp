#include "renderer/modeling/bssrdf/sss.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace renderer
{

namespace
{
    // The cdf for d = 1 at r_i = 35 i / 31; the last entry is replaced by exactly 1 so
    // that every u in [0, 1) has an entry above it.
    const std::size_t NDCdfTableSize = 32;

    struct NDCdfTable
    {
        float m_cdf[NDCdfTableSize];
        float m_rmax;

        NDCdfTable()
        {
            for (std::size_t i = 0; i < NDCdfTableSize; ++i)
            {
                const float r = 35.0f * static_cast<float>(i) / static_cast<float>(NDCdfTableSize - 1);
                m_cdf[i] = normalized_diffusion_cdf(r, 1.0f);
            }

            m_rmax = m_cdf[NDCdfTableSize - 1];
            m_cdf[NDCdfTableSize - 1] = 1.0f;
        }
    };

    const NDCdfTable g_nd_cdf_table;
}

float normalized_diffusion_cdf_rmax()
{
    return g_nd_cdf_table.m_rmax;
}

float normalized_diffusion_sample(
    const float         u,
    const float         l,
    const float         s,
    const float         eps,
    const std::size_t   max_iterations)
{
    const float d = l / s;

    if (u >= g_nd_cdf_table.m_rmax)
        return normalized_diffusion_max_radius(d);

    const float* table = g_nd_cdf_table.m_cdf;
    const std::size_t i =
        static_cast<std::size_t>(std::upper_bound(table, table + NDCdfTableSize, u) - table);

    const float step = 35.0f * d / static_cast<float>(NDCdfTableSize - 1);
    float r_lo = step * static_cast<float>(i - 1);
    float r_hi = step * static_cast<float>(i);

    if (normalized_diffusion_cdf(r_lo, d) >= u)
        return r_lo;
    if (u >= normalized_diffusion_cdf(r_hi, d))
        return r_hi;

    float r = (r_lo + r_hi) * 0.5f;

    for (std::size_t j = 0; j < max_iterations; ++j)
    {
        if (r < r_lo || r > r_hi)
            r = (r_lo + r_hi) * 0.5f;

        const float f = normalized_diffusion_cdf(r, d) - u;
        if (std::abs(f) <= eps)
            return r;

        if (f < 0.0f)
            r_lo = r;
        else r_hi = r;

        // Newton step on the cdf, whose derivative is 2 pi r times the pdf.
        r -= f / (6.2831855f * r * normalized_diffusion_pdf(r, d));
    }

    // The last step may have left the bracket.
    return r < r_lo || r > r_hi ? (r_lo + r_hi) * 0.5f : r;
}

}   // namespace renderer
