#include "entityactions.h"

namespace lanterrow {
namespace studio {

bool run_or_schedule(EntityEditorContext& editor_context, std::unique_ptr<RenderingManager::IScheduledAction> action)
{
    return editor_context.m_rendering_manager.schedule_or_execute(std::move(action), editor_context.m_project);
}

}   // namespace studio
}   // namespace lanterrow
