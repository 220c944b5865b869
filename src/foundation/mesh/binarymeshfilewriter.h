#pragma once

#include "foundation/mesh/imeshfilewriter.h"
#include "foundation/utility/bufferedfile.h"

#include <memory>
#include <string>

namespace foundation { class LZ4CompressedWriterAdapter; }

namespace foundation
{

// Writer of binary mesh files, format version 4. The file is created by the
// first write(); each write() appends one mesh.
class BinaryMeshFileWriter
  : public IMeshFileWriter
{
  public:
    explicit BinaryMeshFileWriter(const std::string& filename);

    ~BinaryMeshFileWriter() override;

    void write(const IMeshWalker& walker) override;

    void close() override;

  private:
    const std::string                           m_filename;
    BufferedFile                                m_file;
    std::unique_ptr<LZ4CompressedWriterAdapter> m_writer;
};

}   // namespace foundation
