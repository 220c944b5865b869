/*
 * Turns a material name dropped on the render into material assignments on the object instance
 * under the drop point. The drop slot stores the position and name, checks that picking is
 * possible and that the name belongs to a material, then opens a menu of sides. The chosen entry
 * leads to the shared assignment step, which picks the instance, checks that the material is
 * within its reach and lists the slots to change. The change itself is an action handed to the
 * rendering manager, which finds the instance again by unique id when it runs.
 */
#include "materialdrophandler.h"

#include "studio/mainwindow/rendering/renderingmanager.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/scenepicker.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/uid.h"

#include <QCursor>
#include <QMenu>

#include <memory>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // One assignment to make: a slot name paired with a single side. A slot mapped on both sides
    // takes two entries.
    struct MaterialSlot
    {
        std::string             m_slot_name;
        ObjectInstance::Side    m_side;
    };

    // The instance of that unique id in the assemblies, at any depth, or null.
    ObjectInstance* find_object_instance(AssemblyContainer& assemblies, const UniqueID uid)
    {
        for (Assembly& assembly : assemblies)
        {
            if (ObjectInstance* instance = assembly.object_instances().get_by_uid(uid))
                return instance;

            // The search is depth first: an assembly's own instances come before those of its
            // nested assemblies, and the first match ends it.
            if (ObjectInstance* instance = find_object_instance(assembly.assemblies(), uid))
                return instance;
        }

        return nullptr;
    }

    // Looks at every depth and ignores where the material sits, so it only tells a material name
    // from other text. Whether a given instance can use it is settled after picking, by
    // can_use_material().
    bool has_material(const AssemblyContainer& assemblies, const char* name)
    {
        for (const Assembly& assembly : assemblies)
        {
            if (assembly.materials().get_by_name(name) != nullptr || has_material(assembly.assemblies(), name))
                return true;
        }

        return false;
    }

    // True when the instance's assembly or one of its ancestors holds the material, where
    // a render looks its name up.
    bool can_use_material(const ObjectInstance& object_instance, const char* name)
    {
        // Walks up from the instance's parent, so a material held by a sibling or nested assembly
        // is not found.
        for (const Entity* scope = object_instance.get_parent(); scope != nullptr; scope = scope->get_parent())
        {
            const Assembly* assembly = dynamic_cast<const Assembly*>(scope);

            // The first ancestor that is not an assembly ends the walk.
            if (assembly == nullptr)
                break;

            if (assembly->materials().get_by_name(name) != nullptr)
                return true;
        }

        return false;
    }

    // Finds the instance when it runs: an edit scheduled before may have replaced or
    // deleted it, and then the drop changes nothing.
    class ApplyDroppedMaterial
      : public RenderingManager::IScheduledAction
    {
      public:
        ApplyDroppedMaterial(
            const UniqueID                      object_instance_uid,
            const std::vector<MaterialSlot>&    material_slots,
            const std::string&                  material_name)
          : m_object_instance_uid(object_instance_uid)
          , m_material_slots(material_slots)
          , m_material_name(material_name)
        {
        }

        void operator()(Project& project) override
        {
            ObjectInstance* object_instance =
                find_object_instance(project.get_scene()->assemblies(), m_object_instance_uid);

            if (object_instance == nullptr)
                return;

            for (const MaterialSlot& slot : m_material_slots)
                object_instance->assign_material(slot.m_slot_name.c_str(), slot.m_side, m_material_name.c_str());
        }

      private:
        const UniqueID                  m_object_instance_uid;
        // The slots and the name are copies because the action can outlive the call that created
        // it, and a later drop overwrites the handler's own material name.
        const std::vector<MaterialSlot> m_material_slots;
        const std::string               m_material_name;
    };
}

MaterialDropHandler::MaterialDropHandler(Project& project, RenderingManager& rendering_manager)
  : m_project(project)
  , m_rendering_manager(rendering_manager)
{
}

void MaterialDropHandler::slot_material_dropped(const Vector2d& drop_pos, const QString& material_name)
{
    // The menu's slots take no arguments, so the position and the name wait in members until a
    // side is chosen.
    m_drop_pos = drop_pos;
    m_material_name = material_name.toUtf8().constData();

    if (!ScenePicker::can_pick(m_project))
    {
        LOG_INFO(
            global_logger(),
            "the scene must be rendering or must have been rendered at least once for drag and drop to be available.");
        return;
    }

    // Any text may be dropped (a file dragged from elsewhere comes as its URL): only the
    // name of a material becomes one.
    if (!has_material(m_project.get_scene()->assemblies(), m_material_name.c_str()))
    {
        LOG_WARNING(
            global_logger(),
            "the text dropped on the render, \"%s\", is not the name of a material of the project: nothing was assigned.",
            m_material_name.c_str());
        return;
    }

    QMenu* menu = new QMenu();
    menu->addAction("Front Side", this, SLOT(slot_apply_to_front()));
    menu->addAction("Back Side", this, SLOT(slot_apply_to_back()));
    menu->addAction("Both Sides", this, SLOT(slot_apply_to_both()));
    // The menu has no parent to delete it, so hiding it schedules its deletion. Deletion is
    // deferred because the menu is still emitting its signal at that moment.
    connect(menu, SIGNAL(aboutToHide()), menu, SLOT(deleteLater()));
    // Blocks in a nested event loop until the menu closes. Dismissing it without a choice triggers
    // no slot, so nothing is assigned.
    menu->exec(QCursor::pos());
}

void MaterialDropHandler::slot_apply_to_front()
{
    assign_material(ObjectInstance::FrontSide);
}

void MaterialDropHandler::slot_apply_to_back()
{
    assign_material(ObjectInstance::BackSide);
}

void MaterialDropHandler::slot_apply_to_both()
{
    assign_material(ObjectInstance::FrontSide | ObjectInstance::BackSide);
}

// The sides argument is a bit mask of ObjectInstance sides. The scene state is tested here, not
// just at the drop, because it can change while the menu is open.
void MaterialDropHandler::assign_material(const int sides)
{
    // The render thread is rebuilding what the picker reads.
    if (m_rendering_manager.is_preparing_scene())
    {
        LOG_INFO(global_logger(), "the material cannot be dropped while the render prepares the scene; try again once it renders.");
        return;
    }

    const ScenePicker picker(m_project);
    const ScenePicker::PickingResult result = picker.pick(m_drop_pos);

    // No object instance lies under the drop point, so there is nothing to assign to.
    if (result.m_object_instance == nullptr)
        return;

    if (!can_use_material(*result.m_object_instance, m_material_name.c_str()))
    {
        LOG_WARNING(
            global_logger(),
            "material \"%s\" is not in the assembly of object instance \"%s\" nor in one around it: nothing was assigned.",
            m_material_name.c_str(),
            result.m_object_instance->get_path().c_str());
        return;
    }

    // Slots are taken from the instance's current mappings. With front slots "a" and "b" and back
    // slot "a", choosing both sides gives three entries, while choosing the back gives one.
    std::vector<MaterialSlot> material_slots;

    if (sides & ObjectInstance::FrontSide)
    {
        for (const auto& mapping : result.m_object_instance->get_front_material_mappings())
            material_slots.push_back(MaterialSlot{ mapping.key(), ObjectInstance::FrontSide });
    }

    if (sides & ObjectInstance::BackSide)
    {
        for (const auto& mapping : result.m_object_instance->get_back_material_mappings())
            material_slots.push_back(MaterialSlot{ mapping.key(), ObjectInstance::BackSide });
    }

    // The action gets the instance's unique id, not the picked pointer. The project is reported as
    // modified only if this call returns true.
    if (m_rendering_manager.schedule_or_execute(
            std::unique_ptr<RenderingManager::IScheduledAction>(
                new ApplyDroppedMaterial(result.m_object_instance->get_uid(), material_slots, m_material_name)),
            m_project))
        emit signal_project_modified();
}

}   // namespace studio
}   // namespace lanterrow
