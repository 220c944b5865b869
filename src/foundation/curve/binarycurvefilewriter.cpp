/*
 * Stores curve objects as a versioned header followed by one LZ4 block stream. Each write() first
 * checks the walker's basis and counts, creates the file if it is not open, then appends the
 * object through the shared m_writer. Field order and widths mirror what BinaryCurveFileReader
 * reads back, so the two must change together. Calling close() explicitly is the way to learn of a
 * failure while finishing the file.
 */
#include "foundation/curve/binarycurvefilewriter.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/curve/icurvewalker.h"
#include "foundation/utility/binaryfileheader.h"
#include "foundation/utility/checkedio.h"
#include "foundation/utility/streamadapters.h"

#include <cstdint>
#include <limits>

namespace foundation
{

namespace
{
    // The reader chooses the body's encoding by this number: 2 selects LZ4 blocks, 1 a plain body.
    const std::uint16_t FormatVersion = 2;

    // One write per value, so that no value straddles two blocks.
    void write_triple(WriterAdapter& writer, const float x, const float y, const float z)
    {
        const float values[3] = { x, y, z };
        static_assert(sizeof(values) <= BinaryCurveFileWriter::MaxWriteSize, "the largest write");
        checked_write(writer, values, sizeof(values));
    }

    // Refuses, before anything is written, a curve object that the format cannot
    // hold or that its reader would refuse.
    void check_writable(const ICurveWalker& walker)
    {
        // The basis is later stored in one byte, and the reader rejects values outside 1 to 4.
        const std::uint32_t basis = static_cast<std::uint32_t>(walker.get_basis());
        if (basis < 1 || basis > 4)
            throw ExceptionIOError("invalid curve basis for the binarycurve format");

        const std::size_t curve_count = walker.get_curve_count();
        if (curve_count > std::numeric_limits<std::uint32_t>::max())
            throw ExceptionIOError("too many curves for the binarycurve format");

        for (std::size_t k = 0; k < curve_count; ++k)
        {
            if (walker.get_vertex_count(k) > std::numeric_limits<std::uint32_t>::max())
                throw ExceptionIOError("too many vertices in a curve for the binarycurve format");
        }
    }
}

BinaryCurveFileWriter::BinaryCurveFileWriter(const std::string& filename, const int fd)
  : m_filename(filename)
  , m_fd(fd)
{
}

BinaryCurveFileWriter::~BinaryCurveFileWriter()
{
    try
    {
        close();
    }
    catch (...)
    {
        // A destructor cannot report; callers that must know close first.
    }
}

void BinaryCurveFileWriter::write(const ICurveWalker& walker)
{
    // Checking comes before creation, so a refused first object does not create the file. The
    // counts are queried again below, so the walker must keep returning the same ones.
    check_writable(walker);

    if (!m_file.is_open())
        create_compressed_binary_file(m_file, m_filename, m_fd.release(), "BINARYCURVE", FormatVersion, BlockSize, m_writer);

    WriterAdapter& writer = *m_writer;

    // The reader takes the absence of this byte as the end of the body, so it has to come first in
    // each object.
    checked_write(writer, static_cast<std::uint8_t>(walker.get_basis()));

    const std::size_t curve_count = walker.get_curve_count();
    checked_write(writer, static_cast<std::uint32_t>(curve_count));

    // Index of the current curve's first vertex in the walker's single sequence. With curves of 3
    // and 5 vertices, the second starts at 3 and covers 3 to 7.
    std::size_t first_vertex = 0;

    for (std::size_t k = 0; k < curve_count; ++k)
    {
        const std::uint32_t n = static_cast<std::uint32_t>(walker.get_vertex_count(k));
        checked_write(writer, n);

        // Attributes are stored as four runs: positions, widths, opacities, colors. A curve of 2
        // vertices takes 4 + 24 + 8 + 8 + 24 = 68 bytes before compression.
        for (std::uint32_t j = 0; j < n; ++j)
        {
            const Vector3f v = walker.get_vertex(first_vertex + j);
            write_triple(writer, v[0], v[1], v[2]);
        }

        for (std::uint32_t j = 0; j < n; ++j)
            checked_write(writer, walker.get_vertex_width(first_vertex + j));

        for (std::uint32_t j = 0; j < n; ++j)
            checked_write(writer, walker.get_vertex_opacity(first_vertex + j));

        for (std::uint32_t j = 0; j < n; ++j)
        {
            const Color3f c = walker.get_vertex_color(first_vertex + j);
            write_triple(writer, c[0], c[1], c[2]);
        }

        first_vertex += n;
    }
}

void BinaryCurveFileWriter::close()
{
    close_compressed_binary_file(m_file, m_writer);
}

}   // namespace foundation
