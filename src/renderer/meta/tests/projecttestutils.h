#pragma once

#include "renderer/modeling/entity/onframebeginrecorder.h"

namespace renderer { class Project; }

namespace renderer {
namespace project_test {

// A project without scene or frame, for the hooks of entities prepared outside any
// scene. Built once and kept until the process ends, so that its destruction logs
// nothing into what a test captures.
const Project& empty_project();

// Runs the entity's on_frame_begin outside any scene, with a recorder of its own; the
// recorder is dropped, so nothing ends the entity.
template <typename EntityType>
bool begin_frame(EntityType& entity)
{
    OnFrameBeginRecorder recorder;
    return entity.on_frame_begin(empty_project(), nullptr, recorder);
}

template <typename EntityType>
void end_frame(EntityType& entity)
{
    entity.on_frame_end(empty_project(), nullptr);
}

}   // namespace project_test
}   // namespace renderer
