#include "entityactions.h"

namespace lanterrow {
namespace studio {

void run_or_schedule(EntityEditorContext& editor_context, std::unique_ptr<RenderingManager::IScheduledAction> action)
{
    RenderingManager& rendering_manager = editor_context.m_rendering_manager;

    if (rendering_manager.is_rendering())
    {
        rendering_manager.schedule(std::move(action));
        rendering_manager.reinitialize_rendering();
    }
    else (*action)(editor_context.m_project);
}

}   // namespace studio
}   // namespace lanterrow
