#include "foundation/mesh/binarymeshfilereader.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/checkedio.h"
#include "foundation/utility/streamadapters.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // Reads the fields of the body through a chunk buffer; the end of the data
    // inside a field is a truncated file.
    class Cursor
      : public NonCopyable
    {
      public:
        explicit Cursor(ReaderAdapter& reader)
          : m_reader(reader)
          , m_index(0)
          , m_end(0)
        {
        }

        // True at the end of the data, which is where a mesh may begin.
        bool at_end()
        {
            return m_index == m_end && refill(1) == 0;
        }

        template <typename T>
        T read()
        {
            T value;

            if (m_end - m_index >= sizeof(T))
            {
                std::memcpy(&value, m_buffer + m_index, sizeof(T));
                m_index += sizeof(T);
            }
            else read_slow(&value, sizeof(T));

            return value;
        }

        void read_bytes(void* destination, const std::size_t size)
        {
            if (m_end - m_index < size)
            {
                read_slow(destination, size);
                return;
            }

            std::memcpy(destination, m_buffer + m_index, size);
            m_index += size;
        }

        void skip(std::uint64_t size)
        {
            while (size > 0)
            {
                if (m_index == m_end && refill(1) == 0)
                    throw ExceptionIOError();

                const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(m_end - m_index, size));
                m_index += count;
                size -= count;
            }
        }

      private:
        static constexpr std::size_t Capacity = 64 * 1024;

        ReaderAdapter&  m_reader;
        std::size_t     m_index;
        std::size_t     m_end;
        std::uint8_t    m_buffer[Capacity];

        // Keeps the unread bytes and reads more after them; returns the bytes available.
        std::size_t refill(const std::size_t wanted)
        {
            const std::size_t left = m_end - m_index;
            std::memmove(m_buffer, m_buffer + m_index, left);
            m_index = 0;
            m_end = left;

            while (m_end < wanted)
            {
                const std::size_t count = m_reader.read(m_buffer + m_end, Capacity - m_end);
                if (count == 0)
                    break;
                m_end += count;
            }

            return m_end;
        }

        void read_slow(void* destination, std::size_t size)
        {
            std::uint8_t* out = static_cast<std::uint8_t*>(destination);

            while (size > 0)
            {
                if (m_index == m_end && refill(std::min(size, Capacity)) == 0)
                    throw ExceptionIOError();

                const std::size_t count = std::min(m_end - m_index, size);
                std::memcpy(out, m_buffer + m_index, count);
                m_index += count;
                out += count;
                size -= count;
            }
        }
    };

    struct Scratch
    {
        std::string                 m_name;
        std::vector<std::size_t>    m_vertices;
        std::vector<std::size_t>    m_normals;
        std::vector<std::size_t>    m_tex_coords;
    };

    void read_string(Cursor& cursor, std::string& s)
    {
        const std::uint16_t length = cursor.read<std::uint16_t>();
        s.resize(length);
        cursor.read_bytes(&s[0], length);
    }

    template <typename Real>
    Vector3d read_vector3(Cursor& cursor)
    {
        const Real x = cursor.read<Real>();
        const Real y = cursor.read<Real>();
        const Real z = cursor.read<Real>();
        return Vector3d(x, y, z);
    }

    template <typename Real>
    Vector2d read_vector2(Cursor& cursor)
    {
        const Real u = cursor.read<Real>();
        const Real v = cursor.read<Real>();
        return Vector2d(u, v);
    }

    // Walks one mesh. Without a builder it only checks the mesh: the body holds
    // everything its counts announce and every index points into its list.
    template <typename Real>
    void read_mesh(Cursor& cursor, IMeshBuilder* builder, Scratch& scratch)
    {
        read_string(cursor, scratch.m_name);

        if (builder)
            builder->begin_mesh(scratch.m_name.c_str());

        const std::uint32_t vertex_count = cursor.read<std::uint32_t>();
        if (builder)
        {
            for (std::uint32_t i = 0; i < vertex_count; ++i)
                builder->push_vertex(read_vector3<Real>(cursor));
        }
        else cursor.skip(std::uint64_t(vertex_count) * 3 * sizeof(Real));

        const std::uint32_t normal_count = cursor.read<std::uint32_t>();
        if (builder)
        {
            for (std::uint32_t i = 0; i < normal_count; ++i)
                builder->push_vertex_normal(read_vector3<Real>(cursor));
        }
        else cursor.skip(std::uint64_t(normal_count) * 3 * sizeof(Real));

        const std::uint32_t tex_coords_count = cursor.read<std::uint32_t>();
        if (builder)
        {
            for (std::uint32_t i = 0; i < tex_coords_count; ++i)
                builder->push_tex_coords(read_vector2<Real>(cursor));
        }
        else cursor.skip(std::uint64_t(tex_coords_count) * 2 * sizeof(Real));

        const std::uint16_t material_slot_count = cursor.read<std::uint16_t>();
        for (std::uint16_t i = 0; i < material_slot_count; ++i)
        {
            read_string(cursor, scratch.m_name);
            if (builder)
                builder->push_material_slot(scratch.m_name.c_str());
        }

        const std::uint32_t face_count = cursor.read<std::uint32_t>();
        for (std::uint32_t i = 0; i < face_count; ++i)
        {
            const std::uint16_t corner_count = cursor.read<std::uint16_t>();

            if (scratch.m_vertices.size() < corner_count)
            {
                scratch.m_vertices.resize(corner_count);
                scratch.m_normals.resize(corner_count);
                scratch.m_tex_coords.resize(corner_count);
            }

            for (std::uint16_t j = 0; j < corner_count; ++j)
            {
                const std::uint32_t v = cursor.read<std::uint32_t>();
                const std::uint32_t n = cursor.read<std::uint32_t>();
                const std::uint32_t t = cursor.read<std::uint32_t>();

                // Normal and texture coordinate indices mean nothing in a mesh without them.
                if (v >= vertex_count ||
                    (normal_count > 0 && n >= normal_count) ||
                    (tex_coords_count > 0 && t >= tex_coords_count))
                    throw ExceptionIOError("invalid index in binarymesh face");

                scratch.m_vertices[j] = v;
                scratch.m_normals[j] = n;
                scratch.m_tex_coords[j] = t;
            }

            const std::uint16_t material = cursor.read<std::uint16_t>();

            if (builder)
            {
                builder->begin_face(corner_count);
                builder->set_face_vertices(scratch.m_vertices.data());
                builder->set_face_vertex_normals(scratch.m_normals.data());
                builder->set_face_vertex_tex_coords(scratch.m_tex_coords.data());
                builder->set_face_material(material);
                builder->end_face();
            }
        }

        if (builder)
            builder->end_mesh();
    }

    template <typename Real>
    void read_meshes(ReaderAdapter& reader, IMeshBuilder* builder)
    {
        Scratch scratch;
        std::unique_ptr<Cursor> cursor(new Cursor(reader));

        while (!cursor->at_end())
            read_mesh<Real>(*cursor, builder, scratch);
    }

    // The largest block the writer makes: its block size, less one byte, plus its
    // largest single write (a name of 65535 bytes).
    const std::size_t MaxBlockSize = 256 * 1024 - 1 + 65535;

    std::unique_ptr<ReaderAdapter> open_body(BufferedFile& file, const bool compressed)
    {
        if (compressed)
            return std::unique_ptr<ReaderAdapter>(new LZ4CompressedReaderAdapter(file, MaxBlockSize));
        else return std::unique_ptr<ReaderAdapter>(new PassthroughReaderAdapter(file));
    }

    // The body from the file's position: checked whole first, then handed to the builder.
    template <typename Real>
    void read_body(BufferedFile& file, const bool compressed, IMeshBuilder& builder)
    {
        const std::int64_t body_begin = file.tell();

        read_meshes<Real>(*open_body(file, compressed), nullptr);

        if (!file.seek(body_begin, BufferedFile::SeekFromBeginning))
            throw ExceptionIOError();

        read_meshes<Real>(*open_body(file, compressed), &builder);
    }
}

BinaryMeshFileReader::BinaryMeshFileReader(const std::string& filename)
  : m_filename(filename)
{
}

void BinaryMeshFileReader::read(IMeshBuilder& builder)
{
    BufferedFile file(
        m_filename.c_str(),
        BufferedFile::Binary,
        BufferedFile::Read);

    if (!file.is_open())
        throw ExceptionIOError();

    char signature[10];
    checked_read(file, signature, sizeof(signature));
    if (std::memcmp(signature, "BINARYMESH", sizeof(signature)) != 0)
        throw ExceptionIOError("invalid binarymesh format signature");

    std::uint16_t version;
    checked_read(file, version);

    switch (version)
    {
      case 1:
        read_body<double>(file, false, builder);
        break;

      case 2:
        throw ExceptionIOError(
            "binarymesh format version 2 is no longer supported; "
            "please use the geomrecast tool that ships with lanterrow 1.1.0 alpha-21 or earlier");

      case 3:
        read_body<double>(file, true, builder);
        break;

      case 4:
        read_body<float>(file, true, builder);
        break;

      default:
        throw ExceptionIOError("unknown binarymesh format version");
    }
}

}   // namespace foundation
