/*
 * Passes changes to the rendering manager, which runs, queues or refuses them; the edit variant
 * also tells the item's forms about a refusal. The action is moved along the chain, so a caller
 * can't use it again, whatever the result.
 */
#include "entityactions.h"

#include "studio/mainwindow/project/itembase.h"

namespace lanterrow {
namespace studio {

bool run_or_schedule(
    EntityEditorContext&                                editor_context,
    std::unique_ptr<RenderingManager::IScheduledAction> action,
    const RenderingManager::RefusedChanges              refused_changes)
{
    return editor_context.m_rendering_manager.schedule_or_execute(std::move(action), editor_context.m_project, refused_changes);
}

bool run_or_schedule_edit(
    EntityEditorContext&                                editor_context,
    ItemBase*                                           item,
    std::unique_ptr<RenderingManager::IScheduledAction> action,
    const RenderingManager::RefusedChanges              refused_changes)
{
    if (run_or_schedule(editor_context, std::move(action), refused_changes))
        return true;

    // Covers only a refusal up front; EntityEditAction itself reports a change that fails when it
    // runs. The item must not be null.
    emit item->signal_edit_refused();
    return false;
}

}   // namespace studio
}   // namespace lanterrow
