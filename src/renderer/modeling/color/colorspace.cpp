#include "renderer/modeling/color/colorspace.h"

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"

using namespace foundation;

namespace renderer
{

// The foundation's spectra are constant-initialised, so they are filled already.
const LightingConditions g_std_lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg);

Color3f to_linear_rgb(const DynamicSpectrum31f& value)
{
    if (DynamicSpectrum31f::size() == 3)
        return Color3f(value[0], value[1], value[2]);

    return clamp_low(ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, value.data())), 0.0f);
}

}   // namespace renderer
