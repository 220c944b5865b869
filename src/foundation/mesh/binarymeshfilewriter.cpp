#include "foundation/mesh/binarymeshfilewriter.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/imeshwalker.h"
#include "foundation/utility/checkedio.h"
#include "foundation/utility/streamadapters.h"

#include <cstdint>
#include <cstring>

namespace foundation
{

namespace
{
    const std::uint16_t FormatVersion = 4;
    const std::size_t BlockSize = 256 * 1024;

    void write_string(WriterAdapter& writer, const char* s)
    {
        const std::size_t length = std::strlen(s);
        checked_write(writer, static_cast<std::uint16_t>(length));
        checked_write(writer, s, length);
    }

    void write_vector3(WriterAdapter& writer, const Vector3d& v)
    {
        checked_write(writer, static_cast<float>(v[0]));
        checked_write(writer, static_cast<float>(v[1]));
        checked_write(writer, static_cast<float>(v[2]));
    }

    void write_vector2(WriterAdapter& writer, const Vector2d& v)
    {
        checked_write(writer, static_cast<float>(v[0]));
        checked_write(writer, static_cast<float>(v[1]));
    }
}

BinaryMeshFileWriter::BinaryMeshFileWriter(const std::string& filename)
  : m_filename(filename)
{
}

BinaryMeshFileWriter::~BinaryMeshFileWriter()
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

void BinaryMeshFileWriter::write(const IMeshWalker& walker)
{
    if (!m_file.is_open())
    {
        if (!m_file.open(m_filename.c_str(), BufferedFile::Binary, BufferedFile::Write))
            throw ExceptionIOError();

        checked_write(m_file, "BINARYMESH", 10);
        checked_write(m_file, FormatVersion);

        m_writer.reset(new LZ4CompressedWriterAdapter(m_file, BlockSize));
    }

    WriterAdapter& writer = *m_writer;

    write_string(writer, walker.get_name());

    const std::size_t vertex_count = walker.get_vertex_count();
    checked_write(writer, static_cast<std::uint32_t>(vertex_count));
    for (std::size_t i = 0; i < vertex_count; ++i)
        write_vector3(writer, walker.get_vertex(i));

    const std::size_t normal_count = walker.get_vertex_normal_count();
    checked_write(writer, static_cast<std::uint32_t>(normal_count));
    for (std::size_t i = 0; i < normal_count; ++i)
        write_vector3(writer, walker.get_vertex_normal(i));

    const std::size_t tex_coords_count = walker.get_tex_coords_count();
    checked_write(writer, static_cast<std::uint32_t>(tex_coords_count));
    for (std::size_t i = 0; i < tex_coords_count; ++i)
        write_vector2(writer, walker.get_tex_coords(i));

    const std::size_t material_slot_count = walker.get_material_slot_count();
    checked_write(writer, static_cast<std::uint16_t>(material_slot_count));
    for (std::size_t i = 0; i < material_slot_count; ++i)
        write_string(writer, walker.get_material_slot(i));

    const std::size_t face_count = walker.get_face_count();
    checked_write(writer, static_cast<std::uint32_t>(face_count));
    for (std::size_t i = 0; i < face_count; ++i)
    {
        const std::size_t corner_count = walker.get_face_vertex_count(i);
        checked_write(writer, static_cast<std::uint16_t>(corner_count));

        for (std::size_t j = 0; j < corner_count; ++j)
        {
            checked_write(writer, static_cast<std::uint32_t>(walker.get_face_vertex(i, j)));
            checked_write(writer, static_cast<std::uint32_t>(walker.get_face_vertex_normal(i, j)));
            checked_write(writer, static_cast<std::uint32_t>(walker.get_face_tex_coords(i, j)));
        }

        checked_write(writer, static_cast<std::uint16_t>(walker.get_face_material(i)));
    }
}

void BinaryMeshFileWriter::close()
{
    if (!m_file.is_open())
        return;

    // The last block goes out before the file closes.
    try
    {
        m_writer->flush_buffer();
    }
    catch (...)
    {
        m_writer.reset();
        m_file.close();
        throw;
    }

    m_writer.reset();

    if (!m_file.close())
        throw ExceptionIOError();
}

}   // namespace foundation
