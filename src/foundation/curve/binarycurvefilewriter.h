#pragma once

#include "foundation/curve/icurvefilewriter.h"
#include "foundation/utility/bufferedfile.h"

#include <memory>
#include <string>

namespace foundation { class LZ4CompressedWriterAdapter; }

namespace foundation
{

// Writer of binary curve files, format version 2. The file is created by the
// first write(); each write() appends one curve object.
class BinaryCurveFileWriter
  : public ICurveFileWriter
{
  public:
    explicit BinaryCurveFileWriter(const std::string& filename);

    ~BinaryCurveFileWriter() override;

    void write(const ICurveWalker& walker) override;

    void close() override;

  private:
    const std::string                           m_filename;
    BufferedFile                                m_file;
    std::unique_ptr<LZ4CompressedWriterAdapter> m_writer;
};

}   // namespace foundation
