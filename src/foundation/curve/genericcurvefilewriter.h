#pragma once

#include "foundation/curve/icurvefilewriter.h"

#include <memory>

namespace foundation
{

// Writes a curve file in the format its extension names (".binarycurve", in
// any letter case); another extension throws ExceptionUnsupportedFileFormat
// from the constructor. The file is touched by the first write(), or, given the open
// descriptor of a new file that the file name names, written there (the writer takes the
// descriptor).
class GenericCurveFileWriter
  : public ICurveFileWriter
{
  public:
    explicit GenericCurveFileWriter(const char* filename, const int fd = -1);

    ~GenericCurveFileWriter() override;

    void write(const ICurveWalker& walker) override;

    void close() override;

  private:
    std::unique_ptr<ICurveFileWriter> m_writer;
};

}   // namespace foundation
