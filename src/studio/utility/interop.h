#pragma once

#include "foundation/image/color.h"

#include <QColor>

#include <algorithm>

namespace lanterrow {
namespace studio {

// Colour conversions between the renderer's colours and Qt's.

// A component in [0, 1] (clamped) to 0..255; 1.0 lands on 255, not 256.
inline int unit_color_component_to_int(const double x)
{
    const int i = static_cast<int>(std::min(std::max(x, 0.0), 1.0) * 256.0);
    return std::min(i, 255);
}

inline QColor color_to_qcolor(const foundation::Color4d& color)
{
    return QColor(
        unit_color_component_to_int(color[0]),
        unit_color_component_to_int(color[1]),
        unit_color_component_to_int(color[2]),
        unit_color_component_to_int(color[3]));
}

inline foundation::Color4d qcolor_to_color(const QColor& color)
{
    return foundation::Color4d(
        color.red() * (1.0 / 255),
        color.green() * (1.0 / 255),
        color.blue() * (1.0 / 255),
        color.alpha() * (1.0 / 255));
}

}   // namespace studio
}   // namespace lanterrow
