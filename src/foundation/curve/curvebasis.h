#pragma once

#include <cstdint>

namespace foundation
{

// The basis in which the control vertices of curves are given.
enum class CurveBasis : std::uint32_t
{
    Linear      = 1,
    Bezier      = 2,
    BSpline     = 3,
    CatmullRom  = 4
};

// "linear", "bezier", "b-spline", "catmull-rom", or "unknown" for any other value.
const char* get_curve_basis_name(const CurveBasis basis);

}   // namespace foundation
