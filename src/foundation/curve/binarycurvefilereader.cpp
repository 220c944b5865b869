#include "foundation/curve/binarycurvefilereader.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/curve/binarycurvefilewriter.h"
#include "foundation/curve/icurvebuilder.h"
#include "foundation/utility/binaryfileheader.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/streamadapters.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace foundation
{

namespace
{
    // Reads exactly the asked bytes: inside a curve object any shortfall is a truncated file.
    void read_field(ReaderAdapter& reader, void* outbuf, const std::size_t size)
    {
        if (reader.read(outbuf, size) < size)
            throw ExceptionIOError();
    }

    template <typename T>
    T read_field(ReaderAdapter& reader)
    {
        T value;
        read_field(reader, &value, sizeof(T));
        return value;
    }

    // Vertex data goes through a chunk of fixed size, so that no count read from
    // the file sizes an allocation.
    constexpr std::size_t ChunkVertexCount = 4096;

    struct Chunk
    {
        float m_values[ChunkVertexCount * 3];
    };

    // Reads n records of the given number of floats; hands each to the visitor
    // when there is a builder.
    template <std::size_t FloatCount, typename Visitor>
    void read_records(
        ReaderAdapter&          reader,
        Chunk&                  chunk,
        const std::uint32_t     n,
        const bool              deliver,
        Visitor                 visitor)
    {
        for (std::uint32_t begin = 0; begin < n; begin += ChunkVertexCount)
        {
            const std::size_t count = std::min<std::size_t>(n - begin, ChunkVertexCount);
            read_field(reader, chunk.m_values, count * FloatCount * sizeof(float));

            if (deliver)
            {
                for (std::size_t i = 0; i < count; ++i)
                    visitor(&chunk.m_values[i * FloatCount]);
            }
        }
    }

    void read_curve(ReaderAdapter& reader, Chunk& chunk, ICurveBuilder* builder)
    {
        const std::uint32_t n = read_field<std::uint32_t>(reader);
        const bool deliver = builder != nullptr;

        read_records<3>(reader, chunk, n, deliver,
            [builder](const float* p) { builder->push_vertex(Vector3f(p[0], p[1], p[2])); });

        read_records<1>(reader, chunk, n, deliver,
            [builder](const float* p) { builder->push_vertex_width(p[0]); });

        read_records<1>(reader, chunk, n, deliver,
            [builder](const float* p) { builder->push_vertex_opacity(p[0]); });

        read_records<3>(reader, chunk, n, deliver,
            [builder](const float* p) { builder->push_vertex_color(Color3f(p[0], p[1], p[2])); });
    }

    // Walks the curve objects of the body. Without a builder it only checks them:
    // every basis is known and the body holds everything its counts announce.
    void read_curve_objects(ReaderAdapter& reader, ICurveBuilder* builder)
    {
        std::unique_ptr<Chunk> chunk(new Chunk());

        while (true)
        {
            std::uint8_t basis;
            if (reader.read(&basis, 1) == 0)
                break;

            // The body may end only between two curve objects.
            const std::uint32_t curve_count = read_field<std::uint32_t>(reader);

            if (basis < 1 || basis > 4)
                throw ExceptionIOError();

            if (builder)
                builder->begin_curve_object(static_cast<CurveBasis>(basis), curve_count);

            for (std::uint32_t i = 0; i < curve_count; ++i)
            {
                if (builder)
                    builder->begin_curve();

                read_curve(reader, *chunk, builder);

                if (builder)
                    builder->end_curve();
            }

            if (builder)
                builder->end_curve_object();
        }
    }

    // A compressed block holds at most what the writer puts in one.
    std::unique_ptr<ReaderAdapter> open_body(BufferedFile& file, const bool compressed)
    {
        if (compressed)
        {
            return std::unique_ptr<ReaderAdapter>(
                new LZ4CompressedReaderAdapter(
                    file,
                    LZ4CompressedReaderAdapter::max_block_size_of_writer(
                        BinaryCurveFileWriter::BlockSize,
                        BinaryCurveFileWriter::MaxWriteSize)));
        }
        else return std::unique_ptr<ReaderAdapter>(new PassthroughReaderAdapter(file));
    }

    // The body from the file's position: checked whole first, then handed to the builder.
    void read_body(BufferedFile& file, const bool compressed, ICurveBuilder& builder)
    {
        const std::int64_t body_begin = file.tell();

        read_curve_objects(*open_body(file, compressed), nullptr);

        if (!file.seek(body_begin, BufferedFile::SeekFromBeginning))
            throw ExceptionIOError();

        read_curve_objects(*open_body(file, compressed), &builder);
    }
}

BinaryCurveFileReader::BinaryCurveFileReader(const std::string& filename)
  : m_filename(filename)
{
}

void BinaryCurveFileReader::read(ICurveBuilder& builder)
{
    BufferedFile file;
    const std::uint16_t version =
        open_versioned_binary_file(file, m_filename, "BINARYCURVE", "binarycurve");

    switch (version)
    {
      case 1:
        read_body(file, false, builder);
        break;

      case 2:
        read_body(file, true, builder);
        break;

      default:
        throw ExceptionIOError("unknown binarycurve format version");
    }
}

}   // namespace foundation
