#include "objectinstanceitem.h"

#include "studio/mainwindow/project/projectbuilder.h"

#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"

#include <QBrush>
#include <QColor>

#include <memory>

using namespace renderer;

namespace lanterrow {
namespace studio {

ObjectInstanceItem::ObjectInstanceItem(
    EntityEditorContext&            editor_context,
    ObjectInstance*                 object_instance,
    Assembly&                       assembly,
    ObjectInstanceCollectionItem*   collection_item)
  : SingleModelEntityItem<ObjectInstance, Assembly, ObjectInstanceCollectionItem>(
        editor_context, object_instance, assembly, collection_item)
{
    update_style();
}

void ObjectInstanceItem::update_style()
{
    if (m_entity->get_front_material_mappings().empty() && m_entity->get_back_material_mappings().empty())
        setForeground(0, QBrush(QColor(255, 0, 255)));
    else setData(0, Qt::ForegroundRole, QVariant());
}

void ObjectInstanceItem::delete_multiple(const QList<ItemBase*>& items)
{
    run_or_schedule(
        m_editor_context,
        std::unique_ptr<RenderingManager::IScheduledAction>(
            new EntityDeletionAction<ObjectInstanceItem>(qlist_static_cast<ObjectInstanceItem*>(items))));
}

void ObjectInstanceItem::do_delete()
{
    if (!allows_deletion())
        return;

    m_parent.object_instances().remove(m_parent.object_instances().get_by_uid(m_entity_uid));
    m_parent.bump_version_id();
    m_editor_context.m_project_builder.slot_notify_project_modification();

    delete this;
}

}   // namespace studio
}   // namespace lanterrow
