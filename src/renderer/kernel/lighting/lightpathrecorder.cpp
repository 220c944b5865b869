/*
 * Merges the light paths that the per-engine streams recorded into one list sorted by pixel,
 * answers rectangle queries on it, and writes it to a binary file. Data goes from the streams
 * through finalize(), which takes, filters, sorts, indexes and names, to query(),
 * get_light_path_vertex() and write(). One mutex guards the shared state, and a flag raised by
 * clear() and lowered by finalize() makes readers turn away while streams are being filled. The
 * pixel index and the file's pixel table both rely on the sort, which puts the paths of a pixel
 * next to each other.
 */
#include "renderer/kernel/lighting/lightpathrecorder.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightpathstream.h"
#include "renderer/modeling/project/project.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

using namespace foundation;

namespace foundation
{
    // Explicit instantiation: the member definitions come from apiarrayimpl.h, so the array's code
    // is emitted here for units that include only the declaration.
    template class APIArray<renderer::LightPath>;
}

namespace renderer
{

// Vertex ranges are compared as plain indices, so the same geometric path taken from two
// recordings can compare unequal. A NaN in a sample position makes a path unequal even to itself.
bool operator==(const LightPath& lhs, const LightPath& rhs)
{
    return
        lhs.m_pixel_coords[0] == rhs.m_pixel_coords[0] &&
        lhs.m_pixel_coords[1] == rhs.m_pixel_coords[1] &&
        lhs.m_sample_position[0] == rhs.m_sample_position[0] &&
        lhs.m_sample_position[1] == rhs.m_sample_position[1] &&
        lhs.m_vertex_begin_index == rhs.m_vertex_begin_index &&
        lhs.m_vertex_end_index == rhs.m_vertex_end_index;
}

namespace
{
    // Marks a pixel without paths. Zero could not serve, since it is the valid index of the first
    // path.
    const std::uint64_t NoIndex = std::numeric_limits<std::uint64_t>::max();

    // The paths of one pixel as a half-open range into the sorted path list: begin 1 and end 3
    // stand for paths 1 and 2.
    struct IndexEntry
    {
        std::uint64_t   m_begin_path;
        std::uint64_t   m_end_path;
    };

    typedef LightPathStream::StoredPath StoredPath;
    typedef LightPathStream::StoredPathVertex StoredPathVertex;

    // The vertex range is passed in rather than read from the stored path, because the two query()
    // overloads number vertices differently: one by the recorder's list, the other by the
    // snapshot's own.
    LightPath make_light_path(const StoredPath& stored, const std::uint64_t vertex_begin, const std::uint64_t vertex_end)
    {
        LightPath path;
        path.m_pixel_coords[0] = stored.m_pixel_coords[0];
        path.m_pixel_coords[1] = stored.m_pixel_coords[1];
        path.m_sample_position[0] = stored.m_sample_position[0];
        path.m_sample_position[1] = stored.m_sample_position[1];
        path.m_vertex_begin_index = vertex_begin;
        path.m_vertex_end_index = vertex_end;
        return path;
    }

    // Copies the entity as a bare pointer without following it, so this works even when the entity
    // no longer exists.
    void copy_vertex(const StoredPathVertex& stored, LightPathVertex& vertex)
    {
        vertex.m_entity = stored.m_entity;
        for (std::size_t i = 0; i < 3; ++i)
        {
            vertex.m_position[i] = stored.m_position[i];
            vertex.m_radiance[i] = stored.m_radiance[i];
        }
    }
}

// The state behind the recorder. stream_path_count(), take_streams() and name_entities() expect
// the caller to hold m_mutex, whereas for_each_path() locks it itself and so must not be called
// with the lock held.
struct LightPathRecorder::Impl
{
    const Project&                                  m_project;
    // Mutable because the const readers must lock it too.
    mutable std::mutex                              m_mutex;
    // Held by pointer so that the addresses given out by create_stream() stay valid when the
    // vector grows or when another stream is erased.
    std::vector<std::unique_ptr<LightPathStream>>   m_streams;
    bool                                            m_recording;    // from clear() to finalize()

    // The recording, finalized for a frame of that size.
    std::uint64_t                                   m_width;
    std::uint64_t                                   m_height;
    // Sorted by row, then by column, once finalize() has run. Each path's vertex range indexes
    // m_vertices.
    std::vector<StoredPath>                         m_paths;
    // Keeps the vertices of paths that finalize() dropped as well, so that the ranges of the
    // remaining paths need no renumbering.
    std::vector<StoredPathVertex>                   m_vertices;
    // Added up over the streams. Anything above zero makes write() refuse the recording, while
    // queries still answer.
    std::uint64_t                                   m_truncated_path_count;
    // One entry per pixel in row-major order: in a frame 4 pixels wide, pixel (2, 1) is entry 1 *
    // 4 + 2 = 6.
    std::vector<IndexEntry>                         m_index;
    // Filled by name_entities(), the one place here that follows the entity pointers. Afterwards
    // the pointers serve only as keys.
    std::unordered_map<const Entity*, std::string>  m_entity_paths;

    // Starts out as not recording, so a query made before the first clear() succeeds and finds
    // nothing.
    explicit Impl(const Project& project)
      : m_project(project)
      , m_recording(false)
      , m_width(0)
      , m_height(0)
      , m_truncated_path_count(0)
    {
    }

    std::size_t stream_path_count() const
    {
        std::size_t count = 0;
        for (const std::unique_ptr<LightPathStream>& stream : m_streams)
            count += stream->m_paths.size();
        return count;
    }

    // Moves what the streams recorded into the recording, emptying them.
    void take_streams()
    {
        // The totals are taken before anything moves, so that the reserve() calls below ask for
        // the final size at once and the vectors do not regrow stream after stream.
        std::size_t path_count = m_paths.size(), vertex_count = m_vertices.size();
        for (const std::unique_ptr<LightPathStream>& stream : m_streams)
        {
            path_count += stream->m_paths.size();
            vertex_count += stream->m_vertices.size();
        }

        for (const std::unique_ptr<LightPathStream>& stream : m_streams)
        {
            // The first stream to arrive in an empty recording hands over its buffers by swap,
            // without a copy. Its vertex ranges already start at zero, so they need no offset.
            if (m_paths.empty() && m_vertices.empty())
            {
                m_paths.swap(stream->m_paths);
                m_vertices.swap(stream->m_vertices);
            }
            else
            {
                m_paths.reserve(path_count);
                m_vertices.reserve(vertex_count);

                // Ranges are relative to the stream that recorded them and must be shifted by the
                // vertices already present: after 10 vertices, a range of 0 to 3 becomes 10 to 13.
                // The offset has to be read before this stream's vertices are inserted.
                const std::uint32_t offset = static_cast<std::uint32_t>(m_vertices.size());
                for (StoredPath path : stream->m_paths)
                {
                    path.m_vertex_begin_index += offset;
                    path.m_vertex_end_index += offset;
                    m_paths.push_back(path);
                }
                m_vertices.insert(m_vertices.end(), stream->m_vertices.begin(), stream->m_vertices.end());
            }

            // Must precede the clear(), which resets the stream's count to zero.
            m_truncated_path_count += stream->m_truncated_path_count;
            stream->clear();
        }
    }

    // The entities are named now, while the scene that the frame rendered holds them.
    void name_entities()
    {
        for (const StoredPathVertex& vertex : m_vertices)
        {
            // Many vertices share an entity, so the path is built only on first sight. A null
            // entity, such as the camera of a path begun without one, gets an empty name, which
            // lets later lookups with at() succeed for every vertex.
            const Entity* entity = vertex.m_entity;
            if (m_entity_paths.find(entity) == m_entity_paths.end())
                m_entity_paths.emplace(entity, entity != nullptr ? std::string(entity->get_path().c_str()) : std::string());
        }
    }

    // Calls the function on every path of the rectangle, row by row; the pixels outside
    // the finalized frame hold none. False while a frame is being recorded.
    template <typename Function>
    bool for_each_path(
        const std::size_t   x0,
        const std::size_t   y0,
        const std::size_t   x1,
        const std::size_t   y1,
        Function            function) const
    {
        // Held while the function runs on each path, so the function must not call back into a
        // locking method of the recorder.
        std::lock_guard<std::mutex> lock(m_mutex);

        if (m_recording)
            return false;

        // Also covers a frame with a zero side: any x0 or y0 is then outside, and the subtractions
        // below cannot wrap around.
        if (m_index.empty() || x0 >= m_width || y0 >= m_height)
            return true;

        // The upper bounds are inclusive and clamped to the frame: on a 640 pixel wide frame, 630
        // to 700 visits columns 630 to 639. If x1 is below x0 the loop does not run and the result
        // is still true.
        const std::size_t x_end = std::min<std::size_t>(x1, m_width - 1);
        const std::size_t y_end = std::min<std::size_t>(y1, m_height - 1);

        for (std::size_t y = y0; y <= y_end; ++y)
        {
            for (std::size_t x = x0; x <= x_end; ++x)
            {
                const IndexEntry& entry = m_index[y * m_width + x];
                if (entry.m_begin_path == NoIndex)
                    continue;

                for (std::uint64_t i = entry.m_begin_path; i < entry.m_end_path; ++i)
                    function(m_paths[i]);
            }
        }

        return true;
    }
};

LightPathRecorder::LightPathRecorder(const Project& project)
  : impl(new Impl(project))
{
}

LightPathRecorder::~LightPathRecorder()
{
    delete impl;
}

// Dereferences the project's scene, so the project must have one by the time an engine asks for
// its stream.
LightPathStream* LightPathRecorder::create_stream()
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);
    impl->m_streams.emplace_back(new LightPathStream(*impl->m_project.get_scene()));
    return impl->m_streams.back().get();
}

// Destroys the stream along with any paths not yet taken by finalize(), and leaves the caller's
// pointer dangling. A pointer that matches no stream changes nothing.
void LightPathRecorder::release_stream(LightPathStream* stream)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);
    impl->m_streams.erase(
        std::remove_if(
            impl->m_streams.begin(),
            impl->m_streams.end(),
            [stream](const std::unique_ptr<LightPathStream>& s) { return s.get() == stream; }),
        impl->m_streams.end());
}

// Streams are emptied without any lock of their own, so no thread may be writing to one during
// this call.
void LightPathRecorder::clear()
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    for (const std::unique_ptr<LightPathStream>& stream : impl->m_streams)
        stream->clear();

    impl->m_recording = true;
    // Swapping with a temporary gives the memory back, which vector::clear() would not do. The old
    // recording is thus freed before the next one grows.
    std::vector<StoredPath>().swap(impl->m_paths);
    std::vector<StoredPathVertex>().swap(impl->m_vertices);
    impl->m_truncated_path_count = 0;
    std::vector<IndexEntry>().swap(impl->m_index);
    impl->m_entity_paths.clear();
}

// To be called once the rendering threads have stopped writing, as the streams are read and
// emptied here. Without a clear() in between, a second call adds the new paths to those of the
// first and sorts and indexes them all again.
void LightPathRecorder::finalize(const std::size_t width, const std::size_t height)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    // Set before the early return below, so that readers get an empty answer instead of being
    // refused when nothing was recorded.
    impl->m_recording = false;
    impl->m_width = width;
    impl->m_height = height;

    // A render that records no light paths has no stream.
    if (impl->m_streams.empty())
        return;

    if (impl->m_streams.size() > 1)
    {
        const std::size_t path_count = impl->stream_path_count();
        LOG_INFO(
            global_logger(),
            "merging %s light path streams (%s light path%s)...",
            pretty_uint(impl->m_streams.size()).c_str(),
            pretty_uint(path_count).c_str(),
            plural(path_count, "", "s"));
    }

    impl->take_streams();

    std::vector<StoredPath>& paths = impl->m_paths;

    LOG_INFO(global_logger(), "filtering light path%s...", plural(paths.size(), "", "s"));
    // Has to come before the indexing: a pixel outside the frame would give an entry in the wrong
    // row or past the end of the index.
    paths.erase(
        std::remove_if(
            paths.begin(),
            paths.end(),
            [width, height](const StoredPath& p)
            {
                return p.m_pixel_coords[0] >= width || p.m_pixel_coords[1] >= height;
            }),
        paths.end());

    LOG_INFO(global_logger(), "sorting light path%s...", plural(paths.size(), "", "s"));
    // Rows first, then columns, matching the row-major index. std::sort is not stable, so the
    // order of paths within one pixel is unspecified.
    std::sort(
        paths.begin(),
        paths.end(),
        [](const StoredPath& lhs, const StoredPath& rhs)
        {
            return
                lhs.m_pixel_coords[1] != rhs.m_pixel_coords[1]
                    ? lhs.m_pixel_coords[1] < rhs.m_pixel_coords[1]
                    : lhs.m_pixel_coords[0] < rhs.m_pixel_coords[0];
        });

    LOG_INFO(global_logger(), "indexing light path%s...", plural(paths.size(), "", "s"));
    impl->m_index.assign(width * height, IndexEntry{ NoIndex, NoIndex });
    // The first path of a pixel sets the beginning, and each further one pushes the end. With
    // sorted pixels (0, 0), (2, 1), (2, 1), the entry of (2, 1) goes from none to 1..2 and then to
    // 1..3.
    for (std::size_t i = 0, e = paths.size(); i < e; ++i)
    {
        IndexEntry& entry = impl->m_index[paths[i].m_pixel_coords[1] * width + paths[i].m_pixel_coords[0]];
        if (entry.m_begin_path == NoIndex)
            entry.m_begin_path = i;
        entry.m_end_path = i + 1;
    }

    impl->name_entities();
}

std::size_t LightPathRecorder::get_light_path_count() const
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);
    // The flag is tested first because the stream sizes may be changing in other threads during a
    // recording. Right after finalize() the streams are empty and add nothing.
    return impl->m_recording ? 0 : impl->m_paths.size() + impl->stream_path_count();
}

std::size_t LightPathRecorder::get_vertex_count() const
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);
    return impl->m_recording ? 0 : impl->m_vertices.size();
}

// The ranges in the returned paths index the recorder's own vertices, to be read one at a time
// with get_light_path_vertex(), and they lose their meaning at the next clear().
bool LightPathRecorder::query(
    const std::size_t       x0,
    const std::size_t       y0,
    const std::size_t       x1,
    const std::size_t       y1,
    LightPathArray&         paths) const
{
    return
        impl->for_each_path(
            x0, y0, x1, y1,
            [&paths](const StoredPath& s)
            {
                paths.push_back(make_light_path(s, s.m_vertex_begin_index, s.m_vertex_end_index));
            });
}

bool LightPathRecorder::query(
    const std::size_t       x0,
    const std::size_t       y0,
    const std::size_t       x1,
    const std::size_t       y1,
    LightPathSnapshot&      paths) const
{
    return
        impl->for_each_path(
            x0, y0, x1, y1,
            [this, &paths](const StoredPath& s)
            {
                // The snapshot may already hold paths from an earlier query, so the new range
                // starts at its current vertex count. Its ranges never refer to the recorder's
                // numbering.
                const std::size_t begin = paths.m_vertices.size();

                for (std::uint32_t i = s.m_vertex_begin_index; i < s.m_vertex_end_index; ++i)
                {
                    const StoredPathVertex& stored = impl->m_vertices[i];
                    LightPathVertex vertex;
                    copy_vertex(stored, vertex);
                    paths.m_vertices.push_back(vertex);
                    // The at() finds its key because finalize() named the entities of all the
                    // vertices. An entity already in the snapshot keeps its entry.
                    paths.m_entity_paths.try_emplace(stored.m_entity, impl->m_entity_paths.at(stored.m_entity));
                }

                paths.m_paths.push_back(make_light_path(s, begin, paths.m_vertices.size()));
            });
}

bool LightPathRecorder::get_light_path_vertex(const std::size_t index, LightPathVertex& vertex) const
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    if (impl->m_recording || index >= impl->m_vertices.size())
        return false;

    copy_vertex(impl->m_vertices[index], vertex);
    return true;
}

namespace
{
    // A list of characters rather than a string literal, so sizeof gives the 7 characters with no
    // terminating zero.
    const char Signature[] = { 'L', 'W', 'P', 'A', 'T', 'H', 'S' };
    const std::uint16_t FormatVersion = 1;

    // Every field is little-endian, as this machine stores it.
    template <typename T>
    void write_field(BufferedFile& file, const T& value)
    {
        if (file.write(value) != sizeof(T))
            throw ExceptionIOError("i/o error");
    }

    // A short write is turned into an exception, as in write_field(), so that write_paths() needs
    // no check after each field and write() handles failure in one place.
    void write_bytes(BufferedFile& file, const void* bytes, const std::size_t size)
    {
        if (file.write(bytes, size) != size)
            throw ExceptionIOError("i/o error");
    }

    // Where the paths of one pixel start in the file, counted from its beginning, and how many
    // follow. An offset of -1 with a count of 0 means none.
    struct PixelEntry
    {
        std::int64_t    m_offset;
        std::uint16_t   m_count;
    };

    const std::size_t PixelEntrySize = 10;

    // Written field by field, since dumping the struct whole would include its padding: an entry
    // takes 8 + 2 = 10 bytes in the file.
    void write_pixel_table(BufferedFile& file, const std::vector<PixelEntry>& table)
    {
        for (const PixelEntry& entry : table)
        {
            write_field(file, entry.m_offset);
            write_field(file, entry.m_count);
        }
    }

    // The first field of the recording that does not fit the format, or an empty
    // string.
    std::string find_exceeded_limit(
        const std::vector<StoredPath>&                          paths,
        const std::unordered_map<const Entity*, std::string>&   entity_paths,
        const std::uint64_t                                     truncated_paths,
        const std::uint64_t                                     width,
        const std::uint64_t                                     height)
    {
        // Checked up front so that the narrowing casts in write_paths() cannot lose bits.
        const std::uint64_t Max16 = std::numeric_limits<std::uint16_t>::max();

        if (truncated_paths > 0)
        {
            return
                pretty_uint(truncated_paths) + " path" + plural(truncated_paths, "", "s") +
                " held more than 256 records of one kind and could not be recorded in full";
        }

        if (width > Max16 || height > Max16)
            return "the frame is larger than 65535 pixels on one side";

        if (paths.size() > std::numeric_limits<std::uint32_t>::max())
            return "there are more than 4294967295 paths";

        if (entity_paths.size() > Max16)
            return "the paths name more than 65535 entities";

        std::uint64_t run = 0;
        for (std::size_t i = 0, e = paths.size(); i < e; ++i)
        {
            if (paths[i].m_vertex_end_index - paths[i].m_vertex_begin_index > Max16)
                return "a path has more than 65535 vertices";

            const bool same_pixel =
                i > 0 &&
                paths[i].m_pixel_coords[0] == paths[i - 1].m_pixel_coords[0] &&
                paths[i].m_pixel_coords[1] == paths[i - 1].m_pixel_coords[1];
            // Counts consecutive paths of the same pixel, which gives the count per pixel only
            // because the list is sorted: pixels A, A, B give 1, 2, 1.
            run = same_pixel ? run + 1 : 1;
            if (run > Max16)
                return "a pixel has more than 65535 paths";
        }

        return std::string();
    }

    // Lays out the header, the pixel table, the entity names, then the paths in pixel order.
    // Expects a recording that passed find_exceeded_limit(), and throws on a failed write.
    void write_paths(
        BufferedFile&                                           file,
        const std::vector<StoredPath>&                          paths,
        const std::vector<StoredPathVertex>&                    vertices,
        const std::unordered_map<const Entity*, std::string>&   entity_paths,
        const std::uint16_t                                     width,
        const std::uint16_t                                     height)
    {
        write_bytes(file, Signature, sizeof(Signature));
        write_field(file, FormatVersion);
        write_field(file, static_cast<std::uint32_t>(paths.size()));
        write_field(file, width);
        write_field(file, height);

        // The table is written once as a placeholder and again once the offsets are known.
        const std::int64_t table_position = file.tell();
        // Sized from the frame, so the second writing covers exactly the same bytes and leaves
        // what follows in place.
        std::vector<PixelEntry> table(static_cast<std::size_t>(width) * height, PixelEntry{ -1, 0 });
        write_pixel_table(file, table);

        std::unordered_map<const Entity*, std::uint16_t> indices;
        std::vector<std::string> names;
        for (const StoredPathVertex& vertex : vertices)
        {
            // emplace() succeeds only for an entity not seen before, which then receives the next
            // free number: entities A, B, A give A number 0 and B number 1. Vertices store this
            // number in place of the name.
            if (indices.emplace(vertex.m_entity, static_cast<std::uint16_t>(names.size())).second)
                names.push_back(entity_paths.at(vertex.m_entity));
        }

        write_field(file, static_cast<std::uint16_t>(names.size()));
        for (const std::string& name : names)
        {
            // Name lengths are checked here and not in find_exceeded_limit(), so this failure
            // shows up with the file partly written and reaches write() as an exception.
            if (name.size() > std::numeric_limits<std::uint16_t>::max())
                throw ExceptionIOError(("the entity path \"" + name + "\" is longer than 65535 bytes").c_str());
            write_field(file, static_cast<std::uint16_t>(name.size()));
            write_bytes(file, name.data(), name.size());
        }

        for (const StoredPath& path : paths)
        {
            // Only the first path of a pixel sets the offset. The sort places the others directly
            // behind it, so the offset and the count are enough to find them all.
            PixelEntry& entry = table[static_cast<std::size_t>(path.m_pixel_coords[1]) * width + path.m_pixel_coords[0]];
            if (entry.m_offset == -1)
                entry.m_offset = file.tell();
            ++entry.m_count;

            write_field(file, path.m_sample_position[0]);
            write_field(file, path.m_sample_position[1]);
            write_field(file, static_cast<std::uint16_t>(path.m_vertex_end_index - path.m_vertex_begin_index));

            for (std::uint32_t i = path.m_vertex_begin_index; i < path.m_vertex_end_index; ++i)
            {
                const StoredPathVertex& vertex = vertices[i];
                write_field(file, indices[vertex.m_entity]);
                for (std::size_t c = 0; c < 3; ++c)
                    write_field(file, vertex.m_position[c]);
                for (std::size_t c = 0; c < 3; ++c)
                    write_field(file, vertex.m_radiance[c]);
            }
        }

        if (!file.seek(table_position, BufferedFile::SeekFromBeginning))
            throw ExceptionIOError("i/o error");
        write_pixel_table(file, table);
    }
}

// Holds the lock throughout, so queries, clear() and finalize() wait until the file is done. The
// stopwatch starts before the lock is taken, and the logged time therefore includes any wait for
// it.
bool LightPathRecorder::write(const char* filename) const
{
    Stopwatch<DefaultWallclockTimer> stopwatch(0);
    stopwatch.start();

    std::lock_guard<std::mutex> lock(impl->m_mutex);

    if (impl->m_recording)
    {
        LOG_ERROR(global_logger(), "cannot write paths to %s: a frame is being recorded.", filename);
        return false;
    }

    const std::vector<StoredPath>& paths = impl->m_paths;

    LOG_INFO(global_logger(), "writing path%s to %s...", plural(paths.size(), "", "s"), filename);

    // Tested before any file is opened, so a recording that does not fit the format costs no disk
    // work.
    const std::string limit =
        find_exceeded_limit(paths, impl->m_entity_paths, impl->m_truncated_path_count, impl->m_width, impl->m_height);
    if (!limit.empty())
    {
        LOG_ERROR(global_logger(), "cannot write paths to %s: %s.", filename, limit.c_str());
        return false;
    }

    try
    {
        FileReplacement replacement(filename);

        {
            // The inner scope ends the file object's life before the commit, so the temporary file
            // is no longer open when it takes its final name.
            BufferedFile file;
            if (!file.open(replacement.get_temporary_path(), BufferedFile::Binary, BufferedFile::Write, 32 * 1024))
            {
                LOG_ERROR(global_logger(), "failed to open %s for writing.", filename);
                return false;
            }

            write_paths(
                file,
                paths,
                impl->m_vertices,
                impl->m_entity_paths,
                static_cast<std::uint16_t>(impl->m_width),
                static_cast<std::uint16_t>(impl->m_height));

            // Buffered data may reach the disk only on closing, so a failure here counts as a
            // failed write and prevents the commit.
            if (!file.close())
                throw ExceptionIOError("i/o error");
        }

        replacement.commit();
    }
    catch (const ExceptionIOError& e)
    {
        LOG_ERROR(global_logger(), "failed to write paths to %s: %s", filename, e.what());
        return false;
    }
    catch (const boost::filesystem::filesystem_error& e)
    {
        LOG_ERROR(global_logger(), "failed to write paths to %s: %s", filename, e.what());
        return false;
    }

    stopwatch.measure();

    LOG_INFO(
        global_logger(),
        "wrote %s path%s to %s in %s.",
        pretty_uint(paths.size()).c_str(),
        plural(paths.size(), "", "s"),
        filename,
        pretty_time(stopwatch.get_seconds(), 1).c_str());

    return true;
}

}   // namespace renderer
