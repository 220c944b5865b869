/*
 * Defines the constant tables from which matrices for BezierCurve3::transform_basis are built.
 */
#include "foundation/math/beziercurve.h"

namespace foundation
{

// The five-digit constants are part of the conversions' results.

const float BezierInverseBasisArray[16] =
{
    1.0f, 0.0f,     0.0f,     0.0f,
    1.0f, 0.33333f, 0.0f,     0.0f,
    1.0f, 0.66666f, 0.33333f, 0.0f,
    1.0f, 1.0f,     1.0f,     1.0f
};

// At t = 0 the first row applies: 0.16666, 0.66666 and 0.16666 sum to 0.99998.
const float BSplineBasisArray[16] =
{
     0.16666f, 0.66666f,  0.16666f, 0.0f,
    -0.5f,     0.0f,      0.5f,     0.0f,
     0.5f,    -1.0f,      0.5f,     0.0f,
    -0.16666f, 0.5f,     -0.5f,     0.16666f
};

// The curve runs from control value 1 at t = 0 to value 2 at t = 1.
const float CatmullRomBasisArray[16] =
{
     0.0f,  1.0f,  0.0f,  0.0f,
    -0.5f,  0.0f,  0.5f,  0.0f,
     1.0f, -2.5f,  2.0f, -0.5f,
    -0.5f,  1.5f, -1.5f,  0.5f
};

}   // namespace foundation
