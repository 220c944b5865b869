#pragma once

#include "foundation/image/color.h"

namespace renderer
{

//
// The two analytic models of the clear daytime sky, as functions of the effective
// turbidity T, the sun's zenith angle theta_s (radians) and, for a direction of the
// sky, the cosine of its zenith angle and its angle gamma to the sun. Both give CIE XYZ
// with Y in candelas per square metre.
//

//
// Hosek-Wilkie (L. Hosek, A. Wilkie, An Analytic Model for Full Spectral Sky-Dome
// Radiance, 2012), over the published CIE XYZ data sets (hosekwilkiedata.h).
//

struct HosekWilkieCoefficients
{
    float   m_coefficients[3][9];   // per channel X, Y, Z: A, B, C, D, E, F, G, I, H
    float   m_radiances[3];         // per channel, times 1000
};

// The quintic Bezier blend over the solar elevation of the six control points of the
// tables, interpolated linearly between the two nearest turbidities (T clamped to
// [1, 10], a T that is not a number taken as 1) and between the ground albedos 0 and 1.
void compute_coefficients(
    const float                 turbidity,
    const float                 albedo,
    const float                 sun_theta,
    HosekWilkieCoefficients&    coefficients);

foundation::Color3f compute_sky_ciexyz(
    const HosekWilkieCoefficients& coefficients,
    const float                 cos_theta,
    const float                 cos_gamma);

//
// Preetham (A. J. Preetham, P. Shirley, B. Smits, A Practical Analytic Model for
// Daylight, 1999): the Perez distribution of the chromaticities x, y and the luminance
// Y, scaled to the model's zenith values.
//

struct PreethamCoefficients
{
    float   m_perez[3][5];          // per variable x, y, Y: A, B, C, D, E
    float   m_zenith[3];            // x_z, y_z and Y_z (candelas per square metre)
    float   m_scale[3];             // the zenith value divided by F(0, theta_s)
};

void compute_coefficients(
    const float                 turbidity,
    const float                 sun_theta,
    PreethamCoefficients&       coefficients);

foundation::Color3f compute_sky_ciexyz(
    const PreethamCoefficients& coefficients,
    const float                 cos_theta,
    const float                 cos_gamma);

}   // namespace renderer
