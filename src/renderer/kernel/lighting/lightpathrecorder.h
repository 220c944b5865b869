#pragma once

#include "renderer/kernel/lighting/lightpatharray.h"

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace renderer { class Entity; }
namespace renderer { class LightPathStream; }
namespace renderer { class Project; }

namespace renderer
{

//
// Recorded paths copied out of the recorder, which outlive its next clear(): the paths'
// vertex ranges index m_vertices, and m_entity_paths holds the path of every entity the
// vertices name, as it was when the recording was finalized. The entities may be gone
// since, so the vertices' entity pointers are only compared.
//

struct LightPathSnapshot
{
    std::vector<LightPath>                              m_paths;
    std::vector<LightPathVertex>                        m_vertices;
    std::unordered_map<const Entity*, std::string>      m_entity_paths;
};

//
// The light paths that path tracing records for one project, bound to that project
// and owned by it. It hands out one recording stream per path tracing engine; after a
// frame it merges what they recorded into its own recording, drops the paths outside
// the frame, sorts them by pixel, indexes them and takes the paths of the entities they
// name.
//
// Rendering threads write their streams without locks from clear() to finalize(); every
// other operation locks the recorder, and those that read the recording find none in
// that time, so that another thread may query while a frame is recorded.
//

class LightPathRecorder
  : public foundation::NonCopyable
{
  public:
    // The project must outlive the recorder.
    explicit LightPathRecorder(const Project& project);

    ~LightPathRecorder();

    // The recorder owns the stream until the engine that asked for it releases it.
    LightPathStream* create_stream();
    void release_stream(LightPathStream* stream);

    // Empties every stream and the recording; a frame is then being recorded.
    void clear();

    // Merges, filters, sorts and indexes the recording of a frame of that size.
    void finalize(const std::size_t width, const std::size_t height);

    // The paths of the recording and those that the streams hold since; none while a
    // frame is being recorded.
    std::size_t get_light_path_count() const;

    // The following read the recording; none is there while a frame is being recorded.
    std::size_t get_vertex_count() const;

    // Appends the paths of the pixels of the inclusive rectangle, row by row; the pixels
    // outside the finalized frame hold none. False, appending nothing, while a frame is
    // being recorded.
    bool query(
        const std::size_t       x0,
        const std::size_t       y0,
        const std::size_t       x1,
        const std::size_t       y1,
        LightPathArray&         paths) const;

    // The same, copying the paths with their vertices and entity paths.
    bool query(
        const std::size_t       x0,
        const std::size_t       y0,
        const std::size_t       x1,
        const std::size_t       y1,
        LightPathSnapshot&      paths) const;

    // False when there is no such vertex.
    bool get_light_path_vertex(const std::size_t index, LightPathVertex& vertex) const;

    // Saves the finalized recording as a light path file. The file is written under a
    // temporary name and takes the given name only once complete. False, after logging
    // why, when it could not be written, while a frame is being recorded, or when the
    // recording does not fit the format's fields (frame sides, names, vertices per
    // path, paths per pixel and in all) or lost records of a path; no file of that name
    // is then left behind.
    bool write(const char* filename) const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
