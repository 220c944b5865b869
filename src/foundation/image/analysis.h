#pragma once

#include "foundation/core/exceptions/exception.h"

namespace foundation { class Image; }

namespace foundation
{

// Two images that must have the same canvas size do not.
class ExceptionIncompatibleImages
  : public Exception
{
};

// Mean relative luminance of the pixels without NaN in R, G or B, negative
// components counted as 0; 0 when no pixel qualifies.
double compute_average_luminance(const Image& image);

// Same canvas width and height; tiling, channels and format do not matter.
bool are_images_compatible(const Image& image1, const Image& image2);

// Root-mean-square difference of the RGB values; throws ExceptionIncompatibleImages.
double compute_rms_deviation(const Image& image1, const Image& image2);

}   // namespace foundation
