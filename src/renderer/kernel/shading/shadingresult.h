#pragma once

#include "foundation/image/color.h"

#include <cstddef>

namespace renderer
{

//
// What one sample delivers to the framebuffer: an RGBA main colour and the values of
// up to MaxAOVCount AOVs, of which the first m_aov_count are in use. Colours are
// premultiplied by their own alpha once shading of a hit or a miss is complete. A
// plain value; nothing is initialized by construction.
//

class ShadingResult
{
  public:
    static constexpr std::size_t MaxAOVCount = 16;

    foundation::Color4f     m_main;
    foundation::Color4f     m_aovs[MaxAOVCount];
    std::size_t             m_aov_count;

    // Sets the count of AOVs in use and zeroes the main colour and those AOVs.
    void clear(const std::size_t aov_count);

    // True when the four channels of the main colour are finite and not negative
    // (negative zero passes).
    bool is_main_valid() const;

    // The same test on the main colour and on the AOVs in use.
    bool is_valid() const;

    // Puts this result in front of the background: every colour in use becomes
    // front + background * (1 - front alpha), premultiplied colours both.
    void composite_over(const ShadingResult& background);
};

// True when the four channels are finite and not negative (negative zero passes): the
// colours that samples may bring to the framebuffers.
bool is_valid_sample_color(const foundation::Color4f& c);

}   // namespace renderer
