#include "entityactions.h"

namespace lanterrow {
namespace studio {

void run_or_schedule(EntityEditorContext& editor_context, std::unique_ptr<RenderingManager::IScheduledAction> action)
{
    editor_context.m_rendering_manager.schedule_or_execute(std::move(action), editor_context.m_project);
}

}   // namespace studio
}   // namespace lanterrow
