#include "foundation/mesh/genericmeshfilewriter.h"

#include "foundation/mesh/binarymeshfilewriter.h"
#include "foundation/utility/fileformat.h"
#include "foundation/mesh/objmeshfilewriter.h"

#include <string>

namespace foundation
{

GenericMeshFileWriter::GenericMeshFileWriter(const char* filename)
{
    const std::string extension = get_lowercase_extension(filename);

    if (extension == ".obj")
        m_writer.reset(new OBJMeshFileWriter(filename));
    else if (extension == ".binarymesh")
        m_writer.reset(new BinaryMeshFileWriter(filename));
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
