#pragma once

#include "foundation/mesh/imeshfilewriter.h"

#include <memory>

namespace foundation
{

// Writes a mesh file in the format its extension names (".obj", ".binarymesh",
// in any letter case); another extension throws ExceptionUnsupportedFileFormat
// from the constructor. The file is touched by the first write(), or, given the open
// descriptor of a new file that the file name names, written there (the writer takes the
// descriptor).
class GenericMeshFileWriter
  : public IMeshFileWriter
{
  public:
    explicit GenericMeshFileWriter(const char* filename, const int fd = -1);

    ~GenericMeshFileWriter() override;

    void write(const IMeshWalker& walker) override;

    void close() override;

  private:
    std::unique_ptr<IMeshFileWriter> m_writer;
};

}   // namespace foundation
