#pragma once

#include "foundation/curve/icurvefilereader.h"

#include <cstddef>
#include <memory>

namespace foundation
{

// Reads a curve file in the format its extension names (".binarycurve",
// ".mitshair", in any letter case); another extension throws
// ExceptionUnsupportedFileFormat. Width and basis serve hair files, which
// carry neither.
class GenericCurveFileReader
  : public ICurveFileReader
{
  public:
    GenericCurveFileReader(
        const char*         filename,
        const float         width,
        const std::size_t   basis);

    ~GenericCurveFileReader() override;

    void read(ICurveBuilder& builder) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
