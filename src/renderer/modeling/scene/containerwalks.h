#pragma once

#include "foundation/utility/job/iabortswitch.h"

namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class Project; }

namespace renderer
{

//
// The walks that the scene and the assemblies run over each of their containers, in
// container order. The begin walks stop at the first entity whose hook fails and,
// before each entity, as soon as the abort switch reports abort; the entities begun
// up to then are in the recorder, which ends them.
//

template <typename Container>
void invoke_collect_asset_paths(const Container& entities, foundation::StringArray& paths)
{
    for (const auto& entity : entities)
        entity.collect_asset_paths(paths);
}

template <typename Container>
void invoke_update_asset_paths(Container& entities, const foundation::StringDictionary& mappings)
{
    for (auto& entity : entities)
        entity.update_asset_paths(mappings);
}

template <typename Container>
bool invoke_on_render_begin(
    Container&                  entities,
    const Project&              project,
    const BaseGroup*            parent,
    OnRenderBeginRecorder&      recorder,
    foundation::IAbortSwitch*   abort_switch)
{
    for (auto& entity : entities)
    {
        if (abort_switch != nullptr && abort_switch->is_aborted())
            return false;

        if (!entity.on_render_begin(project, parent, recorder, abort_switch))
            return false;
    }

    return true;
}

template <typename Container>
bool invoke_on_frame_begin(
    Container&                  entities,
    const Project&              project,
    const BaseGroup*            parent,
    OnFrameBeginRecorder&       recorder,
    foundation::IAbortSwitch*   abort_switch)
{
    for (auto& entity : entities)
    {
        if (abort_switch != nullptr && abort_switch->is_aborted())
            return false;

        if (!entity.on_frame_begin(project, parent, recorder, abort_switch))
            return false;
    }

    return true;
}

// The box enclosing the parent-space boxes of the instances of the range; the invalid
// box for an empty range.
template <typename AABBType, typename Iterator>
AABBType compute_parent_bbox(Iterator begin, const Iterator end)
{
    AABBType bbox = AABBType::invalid();

    for (; begin != end; ++begin)
        bbox.insert(begin->compute_parent_bbox());

    return bbox;
}

}   // namespace renderer
