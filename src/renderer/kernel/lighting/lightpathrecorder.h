#pragma once

#include "renderer/kernel/lighting/lightpatharray.h"

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>

namespace renderer { class LightPathStream; }
namespace renderer { class LightPathVertex; }
namespace renderer { class Project; }

namespace renderer
{

//
// The light paths that path tracing records for one project, bound to that project
// and owned by it. It hands out one recording stream per path tracing engine; after a
// frame it merges them into one, drops the paths outside the frame, sorts them by
// pixel and indexes them. create_stream() may be called from several threads; every
// other operation runs while no rendering is in progress.
//

class LightPathRecorder
  : public foundation::NonCopyable
{
  public:
    // The project must outlive the recorder.
    explicit LightPathRecorder(const Project& project);

    ~LightPathRecorder();

    // The recorder owns the stream.
    LightPathStream* create_stream();

    // Empties every stream and drops the index; the streams stay.
    void clear();

    // Merges, filters, sorts and indexes the recording of a frame of that size.
    void finalize(const std::size_t width, const std::size_t height);

    std::size_t get_light_path_count() const;

    // The following read a finalized recording, with coordinates and indices inside
    // the recorded ranges.
    std::size_t get_vertex_count() const;

    // Appends the paths of the pixels of the inclusive rectangle, row by row.
    void query(
        const std::size_t       x0,
        const std::size_t       y0,
        const std::size_t       x1,
        const std::size_t       y1,
        LightPathArray&         paths) const;

    void get_light_path_vertex(const std::size_t index, LightPathVertex& vertex) const;

    // Saves the finalized recording as a light path file. The file is written under a
    // temporary name and takes the given name only once complete. False, after logging
    // why, when it could not be written or when the recording does not fit the
    // format's fields (frame sides, names, vertices per path, paths per pixel and in
    // all) or lost records of a path; no file of that name is then left behind.
    bool write(const char* filename) const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
