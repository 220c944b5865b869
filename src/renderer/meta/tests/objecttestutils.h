#pragma once

#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/object/object.h"

#include <cstdint>

namespace renderer { class Project; }

namespace renderer {
namespace object_test {

// The object hooks never touch the project.
inline const Project& unused_project()
{
    static const std::uint64_t storage = 0;
    return *reinterpret_cast<const Project*>(&storage);
}

// Runs the object's on_frame_begin outside any scene.
inline bool begin_frame(Object& object)
{
    OnFrameBeginRecorder recorder;
    return object.on_frame_begin(unused_project(), nullptr, recorder);
}

inline void end_frame(Object& object)
{
    object.on_frame_end(unused_project(), nullptr);
}

}   // namespace object_test
}   // namespace renderer
