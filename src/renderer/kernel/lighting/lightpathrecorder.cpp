#include "renderer/kernel/lighting/lightpathrecorder.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightpathstream.h"
#include "renderer/modeling/project/project.h"

#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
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

}   // namespace renderer
