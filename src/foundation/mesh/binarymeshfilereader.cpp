#include "foundation/mesh/binarymeshfilereader.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/mesh/binarymeshfilewriter.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/utility/binaryfileheader.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/streamadapters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // The index of a face corner that has no normal or no texture coordinates.
    const std::uint32_t NoIndex = ~std::uint32_t(0);

    // The fields of the body; a field past its end is a truncated file.
    class Cursor
    {
      public:
        explicit Cursor(const StreamContents& body)
          : m_position(body.m_bytes.get())
          , m_end(body.m_bytes.get() + body.m_size)
        {
        }

        // True at the end of the body, which is where a mesh may begin.
        bool at_end() const
        {
            return m_position == m_end;
        }

        template <typename T>
        T read()
        {
            T value;
            std::memcpy(&value, take(sizeof(T)), sizeof(T));
            return value;
        }

        // The next size bytes, which the cursor then moves past.
        const std::uint8_t* take(const std::uint64_t size)
        {
            if (static_cast<std::uint64_t>(m_end - m_position) < size)
                throw ExceptionIOError();

            const std::uint8_t* bytes = m_position;
            m_position += size;
            return bytes;
        }

        // Refuses a count of records of at least the given size that the rest of the
        // body cannot hold, naming it.
        void check_count(
            const std::uint32_t     count,
            const std::size_t       min_record_size,
            const char*             kind,
            const std::string&      mesh_name) const
        {
            const std::uint64_t left = static_cast<std::uint64_t>(m_end - m_position);

            if (left / min_record_size < count)
            {
                throw ExceptionIOError(
                    ("mesh \"" + mesh_name + "\" declares " + std::to_string(count) + " " + kind +
                     ", more than the " + std::to_string(left) + " bytes left in the file hold").c_str());
            }
        }

      private:
        const std::uint8_t*         m_position;
        const std::uint8_t* const   m_end;
    };

    struct Scratch
    {
        std::string                 m_name;
        std::string                 m_slot_name;
        std::vector<std::size_t>    m_vertices;
        std::vector<std::size_t>    m_normals;
        std::vector<std::size_t>    m_tex_coords;
    };

    void read_string(Cursor& cursor, std::string& s)
    {
        const std::uint16_t length = cursor.read<std::uint16_t>();
        s.assign(reinterpret_cast<const char*>(cursor.take(length)), length);
    }

    // Reads a count of vectors of N reals and hands each to the builder's push function.
    template <typename Real, bool Deliver, std::size_t N, typename Vector, typename Push>
    std::uint32_t push_vectors(
        Cursor&             cursor,
        IMeshBuilder*       builder,
        const char*         kind,
        const std::string&  mesh_name,
        Push                push)
    {
        const std::uint32_t count = cursor.read<std::uint32_t>();
        cursor.check_count(count, N * sizeof(Real), kind, mesh_name);

        const std::uint8_t* bytes = cursor.take(std::uint64_t(count) * N * sizeof(Real));

        if (!Deliver)
            return count;

        for (std::uint32_t i = 0; i < count; ++i, bytes += N * sizeof(Real))
        {
            Real r[N];
            std::memcpy(r, bytes, sizeof(r));

            Vector v;
            for (std::size_t j = 0; j < N; ++j)
                v[j] = r[j];

            (builder->*push)(v);
        }

        return count;
    }

    // Walks one mesh. The checking walk makes sure that the body holds everything
    // its counts announce and that every index points into its list; the walk
    // that delivers to the builder comes after it, over the same body.
    template <typename Real, bool Deliver>
    void read_mesh(Cursor& cursor, IMeshBuilder* builder, Scratch& scratch)
    {
        read_string(cursor, scratch.m_name);

        if (Deliver)
            builder->begin_mesh(scratch.m_name.c_str());

        const std::string& name = scratch.m_name;

        const std::uint32_t vertex_count =
            push_vectors<Real, Deliver, 3, Vector3d>(
                cursor, builder, "vertices", name, &IMeshBuilder::push_vertex);

        const std::uint32_t normal_count =
            push_vectors<Real, Deliver, 3, Vector3d>(
                cursor, builder, "vertex normals", name, &IMeshBuilder::push_vertex_normal);

        const std::uint32_t tex_coords_count =
            push_vectors<Real, Deliver, 2, Vector2d>(
                cursor, builder, "texture coordinates", name, &IMeshBuilder::push_tex_coords);

        // Each slot holds at least its name's length, each face its corner count and material.
        const std::uint16_t material_slot_count = cursor.read<std::uint16_t>();
        cursor.check_count(material_slot_count, sizeof(std::uint16_t), "material slots", name);
        for (std::uint16_t i = 0; i < material_slot_count; ++i)
        {
            read_string(cursor, scratch.m_slot_name);
            if (Deliver)
                builder->push_material_slot(scratch.m_slot_name.c_str());
        }

        const std::uint32_t face_count = cursor.read<std::uint32_t>();
        cursor.check_count(face_count, 2 * sizeof(std::uint16_t), "faces", name);
        for (std::uint32_t i = 0; i < face_count; ++i)
        {
            const std::uint16_t corner_count = cursor.read<std::uint16_t>();

            if (Deliver && scratch.m_vertices.size() < corner_count)
            {
                scratch.m_vertices.resize(corner_count);
                scratch.m_normals.resize(corner_count);
                scratch.m_tex_coords.resize(corner_count);
            }

            const std::uint8_t* corners = cursor.take(std::uint64_t(corner_count) * 3 * sizeof(std::uint32_t));

            for (std::uint16_t j = 0; j < corner_count; ++j, corners += 3 * sizeof(std::uint32_t))
            {
                std::uint32_t indices[3];
                std::memcpy(indices, corners, sizeof(indices));

                if (Deliver)
                {
                    scratch.m_vertices[j] = indices[0];
                    scratch.m_normals[j] = indices[1];
                    scratch.m_tex_coords[j] = indices[2];
                }

                // Normal and texture coordinate indices mean nothing in a mesh without them;
                // in a mesh with them, all bits set marks a corner without one.
                else if (
                    indices[0] >= vertex_count ||
                    (normal_count > 0 && indices[1] >= normal_count && indices[1] != NoIndex) ||
                    (tex_coords_count > 0 && indices[2] >= tex_coords_count && indices[2] != NoIndex))
                    throw ExceptionIOError("invalid index in binarymesh face");
            }

            const std::uint16_t material = cursor.read<std::uint16_t>();

            if (Deliver)
            {
                builder->begin_face(corner_count);
                builder->set_face_vertices(scratch.m_vertices.data());
                builder->set_face_vertex_normals(scratch.m_normals.data());
                builder->set_face_vertex_tex_coords(scratch.m_tex_coords.data());
                builder->set_face_material(material);
                builder->end_face();
            }
        }

        if (Deliver)
            builder->end_mesh();
    }

    template <typename Real, bool Deliver>
    void read_meshes(const StreamContents& body, IMeshBuilder* builder)
    {
        Scratch scratch;
        Cursor cursor(body);

        while (!cursor.at_end())
            read_mesh<Real, Deliver>(cursor, builder, scratch);
    }

    // A compressed block holds at most what the writer puts in one.
    const std::size_t MaxBlockSize =
        LZ4CompressedReaderAdapter::max_block_size_of_writer(
            BinaryMeshFileWriter::BlockSize,
            BinaryMeshFileWriter::MaxWriteSize);

    // The rest of the file, as it is.
    StreamContents read_plain_body(BufferedFile& file)
    {
        const std::int64_t size = file.get_file_size() - file.tell();

        StreamContents body;
        body.m_size = size > 0 ? static_cast<std::size_t>(size) : 0;
        body.m_bytes.reset(new std::uint8_t[body.m_size]);

        if (file.read_unbuf(body.m_bytes.get(), body.m_size) < body.m_size)
            throw ExceptionIOError();

        return body;
    }

    // The body, checked whole before the builder hears of it.
    template <typename Real>
    void read_body(const StreamContents& body, IMeshBuilder& builder)
    {
        read_meshes<Real, false>(body, nullptr);
        read_meshes<Real, true>(body, &builder);
    }
}

BinaryMeshFileReader::BinaryMeshFileReader(const std::string& filename)
  : m_filename(filename)
{
}

void BinaryMeshFileReader::read(IMeshBuilder& builder)
{
    BufferedFile file;
    const std::uint16_t version =
        open_versioned_binary_file(file, m_filename, "BINARYMESH", "binarymesh");

    switch (version)
    {
      case 1:
        read_body<double>(read_plain_body(file), builder);
        break;

      case 2:
        throw ExceptionIOError(
            "binarymesh format version 2 is no longer supported; "
            "please use the geomrecast tool that ships with lanterrow 1.1.0 alpha-21 or earlier");

      case 3:
        read_body<double>(read_lz4_block_stream(file, MaxBlockSize), builder);
        break;

      case 4:
        read_body<float>(read_lz4_block_stream(file, MaxBlockSize), builder);
        break;

      default:
        throw ExceptionIOError("unknown binarymesh format version");
    }
}

}   // namespace foundation
