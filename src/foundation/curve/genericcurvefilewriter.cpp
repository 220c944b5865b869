/*
 * Chooses the concrete writer once, at construction, and forwards every later call to it. An
 * unsupported extension throws there, so m_writer is set whenever write() or close() runs.
 */
#include "foundation/curve/genericcurvefilewriter.h"

#include "foundation/curve/binarycurvefilewriter.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/utility/fileformat.h"

#include <string>

namespace foundation
{

GenericCurveFileWriter::GenericCurveFileWriter(const char* filename, const int fd)
{
    // Holds the descriptor until release() hands it to the chosen writer.
    FileDescriptor descriptor(fd);
    if (get_lowercase_extension(filename) == ".binarycurve")
        m_writer.reset(new BinaryCurveFileWriter(filename, descriptor.release()));
    else throw_unsupported_file_format(filename);
}

GenericCurveFileWriter::~GenericCurveFileWriter() = default;

void GenericCurveFileWriter::write(const ICurveWalker& walker)
{
    m_writer->write(walker);
}

void GenericCurveFileWriter::close()
{
    m_writer->close();
}

}   // namespace foundation
