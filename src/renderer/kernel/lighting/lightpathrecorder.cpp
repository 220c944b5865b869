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
    template class APIArray<renderer::LightPath>;
}

namespace renderer
{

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
    const std::uint64_t NoIndex = std::numeric_limits<std::uint64_t>::max();

    struct IndexEntry
    {
        std::uint64_t   m_begin_path;
        std::uint64_t   m_end_path;
    };
}

struct LightPathRecorder::Impl
{
    const Project&                                  m_project;
    std::mutex                                      m_mutex;
    std::vector<std::unique_ptr<LightPathStream>>   m_streams;
    std::uint64_t                                   m_width;
    std::uint64_t                                   m_height;
    std::vector<IndexEntry>                         m_index;

    explicit Impl(const Project& project)
      : m_project(project)
      , m_width(0)
      , m_height(0)
    {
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

LightPathStream* LightPathRecorder::create_stream()
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);
    impl->m_streams.emplace_back(new LightPathStream(*impl->m_project.get_scene()));
    return impl->m_streams.back().get();
}

void LightPathRecorder::clear()
{
    for (const std::unique_ptr<LightPathStream>& stream : impl->m_streams)
        stream->clear();

    std::vector<IndexEntry>().swap(impl->m_index);
}

void LightPathRecorder::finalize(const std::size_t width, const std::size_t height)
{
    impl->m_width = width;
    impl->m_height = height;

    if (impl->m_streams.empty())
        return;

    if (impl->m_streams.size() > 1)
    {
        const std::size_t path_count = get_light_path_count();
        LOG_INFO(
            global_logger(),
            "merging %s light path streams (%s light path%s)...",
            pretty_uint(impl->m_streams.size()).c_str(),
            pretty_uint(path_count).c_str(),
            plural(path_count, "", "s"));

        LightPathStream& first = *impl->m_streams.front();
        for (std::size_t i = 1, e = impl->m_streams.size(); i < e; ++i)
            first.merge(*impl->m_streams[i]);

        impl->m_streams.resize(1);
    }

    std::vector<LightPathStream::StoredPath>& paths = impl->m_streams.front()->m_paths;

    LOG_INFO(global_logger(), "filtering light path%s...", plural(paths.size(), "", "s"));
    paths.erase(
        std::remove_if(
            paths.begin(),
            paths.end(),
            [width, height](const LightPathStream::StoredPath& p)
            {
                return p.m_pixel_coords[0] >= width || p.m_pixel_coords[1] >= height;
            }),
        paths.end());

    LOG_INFO(global_logger(), "sorting light path%s...", plural(paths.size(), "", "s"));
    std::sort(
        paths.begin(),
        paths.end(),
        [](const LightPathStream::StoredPath& lhs, const LightPathStream::StoredPath& rhs)
        {
            return
                lhs.m_pixel_coords[1] != rhs.m_pixel_coords[1]
                    ? lhs.m_pixel_coords[1] < rhs.m_pixel_coords[1]
                    : lhs.m_pixel_coords[0] < rhs.m_pixel_coords[0];
        });

    LOG_INFO(global_logger(), "indexing light path%s...", plural(paths.size(), "", "s"));
    impl->m_index.assign(width * height, IndexEntry{ NoIndex, NoIndex });
    for (std::size_t i = 0, e = paths.size(); i < e; ++i)
    {
        IndexEntry& entry = impl->m_index[paths[i].m_pixel_coords[1] * width + paths[i].m_pixel_coords[0]];
        if (entry.m_begin_path == NoIndex)
            entry.m_begin_path = i;
        entry.m_end_path = i + 1;
    }
}

std::size_t LightPathRecorder::get_light_path_count() const
{
    std::size_t count = 0;

    for (const std::unique_ptr<LightPathStream>& stream : impl->m_streams)
        count += stream->m_paths.size();

    return count;
}

std::size_t LightPathRecorder::get_vertex_count() const
{
    return impl->m_streams.front()->m_vertices.size();
}

void LightPathRecorder::query(
    const std::size_t       x0,
    const std::size_t       y0,
    const std::size_t       x1,
    const std::size_t       y1,
    LightPathArray&         paths) const
{
    if (x1 < x0 || y1 < y0)
        return;

    const std::vector<LightPathStream::StoredPath>& stored = impl->m_streams.front()->m_paths;

    for (std::size_t y = y0; y <= y1; ++y)
    {
        for (std::size_t x = x0; x <= x1; ++x)
        {
            const IndexEntry& entry = impl->m_index[y * impl->m_width + x];
            if (entry.m_begin_path == NoIndex)
                continue;

            for (std::uint64_t i = entry.m_begin_path; i < entry.m_end_path; ++i)
            {
                const LightPathStream::StoredPath& s = stored[i];
                LightPath path;
                path.m_pixel_coords[0] = s.m_pixel_coords[0];
                path.m_pixel_coords[1] = s.m_pixel_coords[1];
                path.m_sample_position[0] = s.m_sample_position[0];
                path.m_sample_position[1] = s.m_sample_position[1];
                path.m_vertex_begin_index = s.m_vertex_begin_index;
                path.m_vertex_end_index = s.m_vertex_end_index;
                paths.push_back(path);
            }
        }
    }
}

void LightPathRecorder::get_light_path_vertex(const std::size_t index, LightPathVertex& vertex) const
{
    const LightPathStream::StoredPathVertex& stored = impl->m_streams.front()->m_vertices[index];
    vertex.m_entity = stored.m_entity;
    for (std::size_t i = 0; i < 3; ++i)
    {
        vertex.m_position[i] = stored.m_position[i];
        vertex.m_radiance[i] = stored.m_radiance[i];
    }
}

namespace
{
    const char Signature[] = { 'L', 'W', 'P', 'A', 'T', 'H', 'S' };
    const std::uint16_t FormatVersion = 1;

    // Every field is little-endian, as this machine stores it.
    template <typename T>
    void write_field(BufferedFile& file, const T& value)
    {
        if (file.write(value) != sizeof(T))
            throw ExceptionIOError("i/o error");
    }

    void write_bytes(BufferedFile& file, const void* bytes, const std::size_t size)
    {
        if (file.write(bytes, size) != size)
            throw ExceptionIOError("i/o error");
    }

    struct PixelEntry
    {
        std::int64_t    m_offset;
        std::uint16_t   m_count;
    };

    const std::size_t PixelEntrySize = 10;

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
        const std::vector<LightPathStream::StoredPath>&         paths,
        const std::vector<LightPathStream::StoredPathVertex>&   vertices,
        const std::uint64_t                                     truncated_paths,
        const std::uint64_t                                     width,
        const std::uint64_t                                     height)
    {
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

        std::unordered_map<const Entity*, int> entities;
        for (const LightPathStream::StoredPathVertex& vertex : vertices)
        {
            entities.emplace(vertex.m_entity, 0);
            if (entities.size() > Max16)
                return "the paths name more than 65535 entities";
        }

        std::uint64_t run = 0;
        for (std::size_t i = 0, e = paths.size(); i < e; ++i)
        {
            if (paths[i].m_vertex_end_index - paths[i].m_vertex_begin_index > Max16)
                return "a path has more than 65535 vertices";

            const bool same_pixel =
                i > 0 &&
                paths[i].m_pixel_coords[0] == paths[i - 1].m_pixel_coords[0] &&
                paths[i].m_pixel_coords[1] == paths[i - 1].m_pixel_coords[1];
            run = same_pixel ? run + 1 : 1;
            if (run > Max16)
                return "a pixel has more than 65535 paths";
        }

        return std::string();
    }

    void write_paths(
        BufferedFile&                                           file,
        const std::vector<LightPathStream::StoredPath>&         paths,
        const std::vector<LightPathStream::StoredPathVertex>&   vertices,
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
        std::vector<PixelEntry> table(static_cast<std::size_t>(width) * height, PixelEntry{ -1, 0 });
        write_pixel_table(file, table);

        std::unordered_map<const Entity*, std::uint16_t> indices;
        std::vector<std::string> names;
        for (const LightPathStream::StoredPathVertex& vertex : vertices)
        {
            if (indices.emplace(vertex.m_entity, static_cast<std::uint16_t>(names.size())).second)
                names.push_back(vertex.m_entity->get_path().c_str());
        }

        write_field(file, static_cast<std::uint16_t>(names.size()));
        for (const std::string& name : names)
        {
            if (name.size() > std::numeric_limits<std::uint16_t>::max())
                throw ExceptionIOError(("the entity path \"" + name + "\" is longer than 65535 bytes").c_str());
            write_field(file, static_cast<std::uint16_t>(name.size()));
            write_bytes(file, name.data(), name.size());
        }

        for (const LightPathStream::StoredPath& path : paths)
        {
            PixelEntry& entry = table[static_cast<std::size_t>(path.m_pixel_coords[1]) * width + path.m_pixel_coords[0]];
            if (entry.m_offset == -1)
                entry.m_offset = file.tell();
            ++entry.m_count;

            write_field(file, path.m_sample_position[0]);
            write_field(file, path.m_sample_position[1]);
            write_field(file, static_cast<std::uint16_t>(path.m_vertex_end_index - path.m_vertex_begin_index));

            for (std::uint32_t i = path.m_vertex_begin_index; i < path.m_vertex_end_index; ++i)
            {
                const LightPathStream::StoredPathVertex& vertex = vertices[i];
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

bool LightPathRecorder::write(const char* filename) const
{
    Stopwatch<DefaultWallclockTimer> stopwatch(0);
    stopwatch.start();

    static const std::vector<LightPathStream::StoredPath> NoPaths;
    static const std::vector<LightPathStream::StoredPathVertex> NoVertices;
    const bool has_stream = !impl->m_streams.empty();
    const std::vector<LightPathStream::StoredPath>& paths = has_stream ? impl->m_streams.front()->m_paths : NoPaths;
    const std::vector<LightPathStream::StoredPathVertex>& vertices = has_stream ? impl->m_streams.front()->m_vertices : NoVertices;
    const std::uint64_t truncated_paths = has_stream ? impl->m_streams.front()->get_truncated_path_count() : 0;

    LOG_INFO(global_logger(), "writing path%s to %s...", plural(paths.size(), "", "s"), filename);

    const std::string limit = find_exceeded_limit(paths, vertices, truncated_paths, impl->m_width, impl->m_height);
    if (!limit.empty())
    {
        LOG_ERROR(global_logger(), "cannot write paths to %s: %s.", filename, limit.c_str());
        return false;
    }

    try
    {
        FileReplacement replacement(filename);

        {
            BufferedFile file;
            if (!file.open(replacement.get_temporary_path(), BufferedFile::Binary, BufferedFile::Write, 32 * 1024))
            {
                LOG_ERROR(global_logger(), "failed to open %s for writing.", filename);
                return false;
            }

            write_paths(
                file,
                paths,
                vertices,
                static_cast<std::uint16_t>(impl->m_width),
                static_cast<std::uint16_t>(impl->m_height));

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
