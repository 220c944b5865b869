#pragma once

#include "foundation/image/color.h"

namespace renderer { class ShadingPoint; }

namespace renderer
{

// The screen-space motion of the hit point over the shutter interval, projected by the
// scene's active camera, as a colour. With a max displacement above 0, the displacement
// divided by it and clamped to [-1, 1], then mapped to [0, 1], in red and green (blue 0);
// otherwise the unit direction mapped to [0, 1] in red and green and the displacement's
// length in blue. Black when the camera cannot project the motion or there is none.
foundation::Color3f compute_screen_space_velocity_color(
    const ShadingPoint&     shading_point,
    const double            max_displacement);

}   // namespace renderer
