/*
 * Writes meshes one after another into a single block-compressed file, which the first write
 * creates and later writes extend. Each mesh passes through its own RecordWriter, which packs the
 * fields into a buffer and hands full buffers to the compressing adapter. The order and widths of
 * the fields mirror what the reader's read_mesh consumes, so both sides have to change together.
 */
#include "foundation/mesh/binarymeshfilewriter.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/imeshwalker.h"
#include "foundation/utility/binaryfileheader.h"
#include "foundation/utility/checkedio.h"
#include "foundation/utility/streamadapters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace foundation
{

namespace
{
    // The reader takes version 4 to mean float vectors, so this number is tied to the casts in
    // put_vector3 and put_vector2.
    const std::uint16_t FormatVersion = 4;

    // Gathers the fields of a mesh and hands them to the adapter in writes of
    // at most Capacity bytes, so that blocks stay within what readers expect.
    class RecordWriter
      : public NonCopyable
    {
      public:
        // The reader derives its largest acceptable block from this same constant and BlockSize.
        static constexpr std::size_t Capacity = BinaryMeshFileWriter::MaxWriteSize;

        explicit RecordWriter(WriterAdapter& writer)
          : m_writer(writer)
          , m_buffer(Capacity)
          , m_size(0)
        {
        }

        // Never splits a value across two writes: with 3 bytes free, a 4-byte float flushes first
        // and then starts at offset 0.
        template <typename T>
        void put(const T value)
        {
            if (Capacity - m_size < sizeof(T))
                flush();

            // Copied bytewise because a float may land on an unaligned offset, for instance after
            // a 16-bit length.
            std::memcpy(m_buffer.data() + m_size, &value, sizeof(T));
            m_size += sizeof(T);
        }

        void put_bytes(const char* bytes, std::size_t size)
        {
            // Unlike put, this splits its input: with 10 bytes free, a 25-byte string fills those
            // 10, flushes, and continues with the other 15.
            while (size > 0)
            {
                if (m_size == Capacity)
                    flush();

                const std::size_t count = std::min(Capacity - m_size, size);
                std::memcpy(m_buffer.data() + m_size, bytes, count);
                m_size += count;
                bytes += count;
                size -= count;
            }
        }

        void put_string(const char* s)
        {
            const std::size_t length = std::strlen(s);
            // The length goes first and no terminator is stored, so an empty string takes just two
            // bytes.
            put(static_cast<std::uint16_t>(length));
            put_bytes(s, length);
        }

        void put_vector3(const Vector3d& v)
        {
            put(static_cast<float>(v[0]));
            put(static_cast<float>(v[1]));
            put(static_cast<float>(v[2]));
        }

        void put_vector2(const Vector2d& v)
        {
            put(static_cast<float>(v[0]));
            put(static_cast<float>(v[1]));
        }

        // The size is reset after the write, so an exception leaves the buffered bytes counted. No
        // destructor calls this; the owner must.
        void flush()
        {
            checked_write(m_writer, m_buffer.data(), m_size);
            m_size = 0;
        }

      private:
        WriterAdapter&              m_writer;
        std::vector<std::uint8_t>   m_buffer;
        std::size_t                 m_size;
    };
}

BinaryMeshFileWriter::BinaryMeshFileWriter(const std::string& filename, const int fd)
  : m_filename(filename)
  , m_fd(fd)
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
    // Creation waits for the first mesh, and release gives up the descriptor, so this branch can
    // use it just once.
    if (!m_file.is_open())
        create_compressed_binary_file(m_file, m_filename, m_fd.release(), "BINARYMESH", FormatVersion, BlockSize, m_writer);

    RecordWriter records(*m_writer);

    records.put_string(walker.get_name());

    const std::size_t vertex_count = walker.get_vertex_count();
    // Counts precede their elements because the reader checks them against the bytes left.
    records.put(static_cast<std::uint32_t>(vertex_count));
    for (std::size_t i = 0; i < vertex_count; ++i)
        records.put_vector3(walker.get_vertex(i));

    const std::size_t normal_count = walker.get_vertex_normal_count();
    records.put(static_cast<std::uint32_t>(normal_count));
    for (std::size_t i = 0; i < normal_count; ++i)
        records.put_vector3(walker.get_vertex_normal(i));

    const std::size_t tex_coords_count = walker.get_tex_coords_count();
    records.put(static_cast<std::uint32_t>(tex_coords_count));
    for (std::size_t i = 0; i < tex_coords_count; ++i)
        records.put_vector2(walker.get_tex_coords(i));

    const std::size_t material_slot_count = walker.get_material_slot_count();
    records.put(static_cast<std::uint16_t>(material_slot_count));
    for (std::size_t i = 0; i < material_slot_count; ++i)
        records.put_string(walker.get_material_slot(i));

    const std::size_t face_count = walker.get_face_count();
    records.put(static_cast<std::uint32_t>(face_count));
    for (std::size_t i = 0; i < face_count; ++i)
    {
        const std::size_t corner_count = walker.get_face_vertex_count(i);
        // A triangle takes 40 bytes: 2 for this count, 3 × 12 for its corners and 2 for the
        // material.
        records.put(static_cast<std::uint16_t>(corner_count));

        for (std::size_t j = 0; j < corner_count; ++j)
        {
            records.put(static_cast<std::uint32_t>(walker.get_face_vertex(i, j)));
            // An index with all bits set narrows to 0xffffffff, which the reader accepts as a
            // corner without a normal.
            records.put(static_cast<std::uint32_t>(walker.get_face_vertex_normal(i, j)));
            records.put(static_cast<std::uint32_t>(walker.get_face_tex_coords(i, j)));
        }

        records.put(static_cast<std::uint16_t>(walker.get_face_material(i)));
    }

    // Hands over the partly filled last buffer, which would otherwise vanish with the local
    // RecordWriter.
    records.flush();
}

// Exceptions reach the caller here, whereas the destructor swallows them.
void BinaryMeshFileWriter::close()
{
    close_compressed_binary_file(m_file, m_writer);
}

}   // namespace foundation
