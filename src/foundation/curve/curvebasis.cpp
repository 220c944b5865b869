/*
 * Maps each curve basis to a fixed string literal, with a fallback for values cast from outside
 * the enumeration.
 */
#include "foundation/curve/curvebasis.h"

namespace foundation
{

const char* get_curve_basis_name(const CurveBasis basis)
{
    switch (basis)
    {
      case CurveBasis::Linear: return "linear";
      case CurveBasis::Bezier: return "bezier";
      case CurveBasis::BSpline: return "b-spline";
      case CurveBasis::CatmullRom: return "catmull-rom";
      default: return "unknown";
    }
}

}   // namespace foundation
