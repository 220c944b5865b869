#pragma once

#include "foundation/curve/icurvefilewriter.h"

#include <memory>

namespace foundation
{

// Writes a curve file in the format its extension names (".binarycurve", in
// any letter case); another extension throws ExceptionUnsupportedFileFormat
// from the constructor. The file is touched by the first write().
class GenericCurveFileWriter
  : public ICurveFileWriter
{
  public:
    explicit GenericCurveFileWriter(const char* filename);

    ~GenericCurveFileWriter() override;

    void write(const ICurveWalker& walker) override;

    void close() override;

  private:
    std::unique_ptr<ICurveFileWriter> m_writer;
};

}   // namespace foundation
