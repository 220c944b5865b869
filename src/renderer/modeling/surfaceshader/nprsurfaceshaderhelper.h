#pragma once

#include "renderer/global/globaltypes.h"

#include "foundation/image/color.h"

#include <cstddef>

namespace renderer { class AOVComponents; }
namespace renderer { class CompositeNPRClosure; }
namespace renderer { class ShadingComponents; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// Non-photorealistic shading of a hit whose material's shader group has NPR closures:
// the lighting that was computed is handed to the group, whose NPR pass gives a flat
// shading colour with contour lines drawn over it. Contours are found by probe rays
// cast from the ray origin through rings of points around the hit. Only in RGB
// spectrum mode; in spectral mode nothing changes.
//

class NPRSurfaceShaderHelper
{
  public:
    // The whole NPR step for one hit: runs the group's NPR pass and applies its
    // closures.
    static void evaluate(
        SamplingContext&            sampling_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        ShadingComponents&          radiance,
        AOVComponents&              components);

    // The second half of evaluate(): the beauty becomes the sum of the shading closures'
    // weights, with one contour closure, chosen at random, blended over it.
    static void apply_closures(
        SamplingContext&            sampling_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        const CompositeNPRClosure&  closures,
        ShadingComponents&          radiance,
        AOVComponents&              components);

    // The colour of one contour closure and its coverage at the point, in alpha.
    static foundation::Color4f evaluate_npr_contour(
        SamplingContext&            sampling_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        const CompositeNPRClosure&  closures,
        const std::size_t           closure_index);

    // Whether hit b belongs to the same object (and material) as hit a for the features
    // (bits of NPRContourInputValues::Features).
    static bool is_same_object(
        const unsigned              features,
        const ShadingPoint&         a,
        const ShadingPoint&         b);
};

}   // namespace renderer
