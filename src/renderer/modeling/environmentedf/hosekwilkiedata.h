#pragma once

namespace renderer
{

//
// The CIE XYZ data sets of the Hosek-Wilkie sky model (version 1.4a of the published
// data, 3-clause BSD licence: see hosekwilkiedata.cpp), one table per channel X, Y, Z.
//
// Distribution coefficients: offset albedo x 540 + turbidity x 54 + control point x 9
// + coefficient, for the ground albedos 0 and 1, the turbidities 1 to 10 (index 0 to 9),
// the six control points of the quintic Bezier curve over the solar elevation, and the
// nine coefficients in the order A, B, C, D, E, F, G, I, H.
//
// Radiances: offset albedo x 60 + turbidity x 6 + control point.
//

extern const float datasetXYZ1[1080];
extern const float datasetXYZ2[1080];
extern const float datasetXYZ3[1080];

extern const float datasetXYZRad1[120];
extern const float datasetXYZRad2[120];
extern const float datasetXYZRad3[120];

extern const float* const datasetsXYZ[3];
extern const float* const datasetsXYZRad[3];

}   // namespace renderer
