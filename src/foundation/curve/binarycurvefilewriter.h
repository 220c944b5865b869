#pragma once

#include "foundation/curve/icurvefilewriter.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/utility/bufferedfile.h"

#include <cstddef>
#include <memory>
#include <string>

namespace foundation { class LZ4CompressedWriterAdapter; }

namespace foundation
{

// Writer of binary curve files, format version 2. The file is created by the
// first write(), or, given the open descriptor of a new file that the file name names,
// written there (the writer takes the descriptor); each write() appends one curve object.
class BinaryCurveFileWriter
  : public ICurveFileWriter
{
  public:
    // The body's LZ4 block size, and the largest single write made to the block
    // stream (a triple of floats): together they bound the blocks that readers accept.
    static constexpr std::size_t BlockSize = 256 * 1024;
    static constexpr std::size_t MaxWriteSize = 3 * sizeof(float);

    explicit BinaryCurveFileWriter(const std::string& filename, const int fd = -1);

    ~BinaryCurveFileWriter() override;

    void write(const ICurveWalker& walker) override;

    void close() override;

  private:
    const std::string                           m_filename;
    FileDescriptor                              m_fd;
    BufferedFile                                m_file;
    std::unique_ptr<LZ4CompressedWriterAdapter> m_writer;
};

}   // namespace foundation
