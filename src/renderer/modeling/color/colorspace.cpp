#include "renderer/modeling/color/colorspace.h"

#include "foundation/image/colorspace.h"

using namespace foundation;

namespace renderer
{

// The foundation's spectra are constant-initialised, so they are filled already.
const LightingConditions g_std_lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg);

}   // namespace renderer
