#pragma once

#include "foundation/curve/icurvefilereader.h"

#include <cstddef>
#include <string>

namespace foundation
{

//
// Reader of hair files (.mitshair): the signature "BINARY_HAIR", a 32-bit
// entry count, then entries that are either a point (three floats) or, as an
// infinite first float, the end of a strand. The strands become the curves of
// one curve object in the given basis; every vertex gets the given width,
// opacity 1 and the colour (0.2, 0, 0.7), since the file holds positions only.
//
// Linear strands need 2 points, cubic ones 4; shorter strands, strands in an
// unknown basis and points after the last strand end are dropped. A cubic
// strand is given as whole cubic segments: the Bezier basis gets the strand's
// first three points, then a midpoint and two points per further segment with
// the strand's last point closing the last segment; the B-spline and
// Catmull-Rom bases get the strand's points.
//
// The whole file is checked before the builder hears of it: a corrupted or
// truncated file throws ExceptionIOError and hands nothing on.
//

class MitsHairFileReader
  : public ICurveFileReader
{
  public:
    MitsHairFileReader(
        const std::string&  filename,
        const float         width,
        const std::size_t   basis);

    void read(ICurveBuilder& builder) override;

  private:
    const std::string   m_filename;
    const float         m_width;
    const std::size_t   m_basis;
};

}   // namespace foundation
