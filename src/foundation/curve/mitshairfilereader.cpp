#include "foundation/curve/mitshairfilereader.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/curve/icurvebuilder.h"
#include "foundation/utility/binaryfileheader.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/streamadapters.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace foundation
{

namespace
{
    const std::int64_t HeaderSize = 11 + 4;

    // Inside the announced entries any shortfall is a truncated file.
    void read_field(ReaderAdapter& reader, void* outbuf, const std::size_t size)
    {
        if (reader.read(outbuf, size) < size)
            throw ExceptionIOError();
    }

    // An infinite first float, of either sign, ends a strand.
    bool is_strand_end(const float x)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        return (bits & 0x7FFFFFFFu) == 0x7F800000u;
    }

    // Turns finished strands into curves of the builder.
    class StrandEmitter
    {
      public:
        StrandEmitter(ICurveBuilder& builder, const float width, const std::size_t basis)
          : m_builder(builder)
          , m_width(width)
          , m_basis(basis)
        {
        }

        void push_point(const Vector3f& p)
        {
            m_strand.push_back(p);
        }

        void end_strand()
        {
            if (m_basis == static_cast<std::size_t>(CurveBasis::Linear))
            {
                if (m_strand.size() >= 2)
                    emit(m_strand);
            }
            else if (m_basis == static_cast<std::size_t>(CurveBasis::Bezier))
            {
                if (m_strand.size() >= 4)
                    emit(make_bezier_control_points());
            }
            else if (m_basis == static_cast<std::size_t>(CurveBasis::BSpline) ||
                     m_basis == static_cast<std::size_t>(CurveBasis::CatmullRom))
            {
                if (m_strand.size() >= 4)
                    emit(m_strand);
            }

            m_strand.clear();
        }

      private:
        ICurveBuilder&          m_builder;
        const float             m_width;
        const std::size_t       m_basis;
        std::vector<Vector3f>   m_strand;
        std::vector<Vector3f>   m_control_points;

        // The strand P0, P1, ... Pm-1 expanded to P0, P1, P2, mid(P2, P3), P3, P4,
        // mid(P4, P5), P5, ...: segments of four sharing their end vertex, joined
        // smoothly at the midpoints. Cut to whole segments, the last of which
        // ends at Pm-1.
        const std::vector<Vector3f>& make_bezier_control_points()
        {
            const std::size_t m = m_strand.size();
            m_control_points.clear();

            for (std::size_t i = 0; i < m; ++i)
            {
                m_control_points.push_back(m_strand[i]);

                if (i >= 2 && i % 2 == 0 && i + 1 < m)
                    m_control_points.push_back((m_strand[i] + m_strand[i + 1]) * 0.5f);
            }

            const std::size_t segment_count = (m_control_points.size() - 1) / 3;
            m_control_points.resize(3 * segment_count + 1);
            m_control_points.back() = m_strand.back();

            return m_control_points;
        }

        void emit(const std::vector<Vector3f>& vertices)
        {
            for (const Vector3f& v : vertices)
            {
                m_builder.push_vertex(v);
                m_builder.push_vertex_width(m_width);
                m_builder.push_vertex_opacity(1.0f);
                m_builder.push_vertex_color(Color3f(0.2f, 0.0f, 0.7f));
            }

            m_builder.end_curve();
            m_builder.begin_curve();
        }
    };

    // Walks the entries; without an emitter it only checks that they are all there.
    void read_entries(ReaderAdapter& reader, const std::uint32_t entry_count, StrandEmitter* emitter)
    {
        for (std::uint32_t i = 0; i < entry_count; ++i)
        {
            float p[3];
            read_field(reader, &p[0], sizeof(float));

            if (is_strand_end(p[0]))
            {
                if (emitter)
                    emitter->end_strand();
            }
            else
            {
                read_field(reader, &p[1], 2 * sizeof(float));

                if (emitter)
                    emitter->push_point(Vector3f(p[0], p[1], p[2]));
            }
        }
    }
}

MitsHairFileReader::MitsHairFileReader(
    const std::string&  filename,
    const float         width,
    const std::size_t   basis)
  : m_filename(filename)
  , m_width(width)
  , m_basis(basis)
{
}

void MitsHairFileReader::read(ICurveBuilder& builder)
{
    BufferedFile file;
    open_binary_file(file, m_filename, "BINARY_HAIR", "mitshair");

    std::uint32_t entry_count;
    {
        PassthroughReaderAdapter reader(file);
        const std::size_t count = reader.read(&entry_count, sizeof(entry_count));

        // A file that ends right after its signature holds no curves.
        if (count == 0)
            return;

        if (count < sizeof(entry_count))
            throw ExceptionIOError();
    }

    // Every entry takes at least one float.
    const std::int64_t file_size = file.get_file_size();
    const std::uint64_t entry_bytes = file_size > HeaderSize ? static_cast<std::uint64_t>(file_size - HeaderSize) : 0;
    if (std::uint64_t(entry_count) * sizeof(float) > entry_bytes)
        throw ExceptionIOError();

    {
        PassthroughReaderAdapter reader(file);
        read_entries(reader, entry_count, nullptr);
    }

    if (!file.seek(HeaderSize, BufferedFile::SeekFromBeginning))
        throw ExceptionIOError();

    StrandEmitter emitter(builder, m_width, m_basis);
    builder.begin_curve_object(static_cast<CurveBasis>(m_basis), 0);
    builder.begin_curve();

    PassthroughReaderAdapter reader(file);
    read_entries(reader, entry_count, &emitter);

    // The curve begun last stays open: points after the last strand end are dropped.
    builder.end_curve_object();
}

}   // namespace foundation
