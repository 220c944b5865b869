#pragma once

#include "foundation/mesh/imeshfilewriter.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/utility/bufferedfile.h"

#include <cstddef>
#include <memory>
#include <string>

namespace foundation { class LZ4CompressedWriterAdapter; }

namespace foundation
{

// Writer of binary mesh files, format version 4. The file is created by the
// first write(), or, given the open descriptor of a new file that the file name names,
// written there (the writer takes the descriptor); each write() appends one mesh.
class BinaryMeshFileWriter
  : public IMeshFileWriter
{
  public:
    // The body's LZ4 block size, and the largest single write made to the block
    // stream (64 KiB of gathered fields): together they bound the blocks that readers accept.
    static constexpr std::size_t BlockSize = 256 * 1024;
    static constexpr std::size_t MaxWriteSize = 64 * 1024;

    explicit BinaryMeshFileWriter(const std::string& filename, const int fd = -1);

    ~BinaryMeshFileWriter() override;

    void write(const IMeshWalker& walker) override;

    void close() override;

  private:
    const std::string                           m_filename;
    FileDescriptor                              m_fd;
    BufferedFile                                m_file;
    std::unique_ptr<LZ4CompressedWriterAdapter> m_writer;
};

}   // namespace foundation
