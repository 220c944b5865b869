/*
 * Picks the concrete writer once, in the constructor, from the file name's extension; write() and
 * close() then forward to it, so one object serves one format for its whole life.
 */
#include "foundation/mesh/genericmeshfilewriter.h"

#include "foundation/mesh/binarymeshfilewriter.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/utility/fileformat.h"
#include "foundation/mesh/objmeshfilewriter.h"

#include <string>

namespace foundation
{

GenericMeshFileWriter::GenericMeshFileWriter(const char* filename, const int fd)
{
    // Wrapped before anything below can throw; release() then passes the descriptor on to the
    // writer that is chosen.
    FileDescriptor descriptor(fd);
    const std::string extension = get_lowercase_extension(filename);

    if (extension == ".obj")
        m_writer.reset(new OBJMeshFileWriter(filename, descriptor.release()));
    else if (extension == ".binarymesh")
        m_writer.reset(new BinaryMeshFileWriter(filename, descriptor.release()));
    else throw_unsupported_file_format(filename);
}

GenericMeshFileWriter::~GenericMeshFileWriter() = default;

void GenericMeshFileWriter::write(const IMeshWalker& walker)
{
    m_writer->write(walker);
}

void GenericMeshFileWriter::close()
{
    m_writer->close();
}

}   // namespace foundation
