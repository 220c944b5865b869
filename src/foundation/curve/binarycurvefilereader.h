#pragma once

#include "foundation/curve/icurvefilereader.h"

#include <string>

namespace foundation
{

//
// Reader of binary curve files (.binarycurve): the signature "BINARYCURVE", a
// 16-bit version, then curve objects one after another until the body ends.
// Version 1 has a plain body, version 2 a body of LZ4 blocks.
//
// The whole file is checked before the builder hears of it: a corrupted or
// truncated file throws ExceptionIOError and hands nothing on.
//

class BinaryCurveFileReader
  : public ICurveFileReader
{
  public:
    explicit BinaryCurveFileReader(const std::string& filename);

    void read(ICurveBuilder& builder) override;

  private:
    const std::string m_filename;
};

}   // namespace foundation
