/*
 * Clears, checks and composites the colours of one sample. The AOV count bounds each loop over the
 * AOVs, so it must be set, as clear() does, before results are checked or composited.
 */
#include "renderer/kernel/shading/shadingresult.h"

#include <xmmintrin.h>

#include <limits>

using namespace foundation;

namespace renderer
{

namespace
{
    void composite_color_over(Color4f& front, const Color4f& background)
    {
        // Read once, before the loop changes front.a itself: a front alpha of 0.25 over a
        // background alpha of 1 gives 0.75 here and a resulting alpha of 1.
        const float transmission = 1.0f - front.a;

        for (std::size_t i = 0; i < 4; ++i)
            front[i] += background[i] * transmission;
    }
}

// The four channels compared at once: NaNs fail both comparisons; -0 compares equal
// to 0.
bool is_valid_sample_color(const Color4f& c)
{
    const __m128 v = _mm_loadu_ps(&c.r);
    const __m128 valid =
        _mm_and_ps(
            _mm_cmpge_ps(v, _mm_setzero_ps()),
            _mm_cmplt_ps(v, _mm_set1_ps(std::numeric_limits<float>::infinity())));
    return _mm_movemask_ps(valid) == 0xf;
}

void ShadingResult::clear(const std::size_t aov_count)
{
    m_aov_count = aov_count;
    m_main = Color4f(0.0f);

    for (std::size_t i = 0; i < aov_count; ++i)
        m_aovs[i] = Color4f(0.0f);
}

bool ShadingResult::is_main_valid() const
{
    return is_valid_sample_color(m_main);
}

bool ShadingResult::is_valid() const
{
    if (!is_main_valid())
        return false;

    for (std::size_t i = 0; i < m_aov_count; ++i)
    {
        if (!is_valid_sample_color(m_aovs[i]))
            return false;
    }

    return true;
}

void ShadingResult::composite_over(const ShadingResult& background)
{
    composite_color_over(m_main, background.m_main);

    // The count is this result's own, so the background must hold values for at least as many
    // AOVs. Each AOV is weighted by its own alpha, not by that of the main colour.
    for (std::size_t i = 0; i < m_aov_count; ++i)
        composite_color_over(m_aovs[i], background.m_aovs[i]);
}

}   // namespace renderer
