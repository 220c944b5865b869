#pragma once

#include "foundation/mesh/imeshfilewriter.h"
#include "foundation/platform/filedescriptor.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace foundation
{

// Writer of Wavefront OBJ files. The file is created by the first write(), or, given the
// open descriptor of a new file that the file name names, written there (the writer takes
// the descriptor); each write() appends one mesh as an object, numbered after the earlier
// ones.
// Material slots are not written.
class OBJMeshFileWriter
  : public IMeshFileWriter
{
  public:
    explicit OBJMeshFileWriter(const std::string& filename, const int fd = -1);

    ~OBJMeshFileWriter() override;

    void write(const IMeshWalker& walker) override;

    void close() override;

  private:
    const std::string   m_filename;
    FileDescriptor      m_fd;
    std::FILE*          m_file;
    std::size_t         m_base_vertex_index;
    std::size_t         m_base_vertex_normal_index;
    std::size_t         m_base_tex_coords_index;
};

}   // namespace foundation
