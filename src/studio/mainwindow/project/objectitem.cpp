/*
 * Instantiates an object in its assembly and deletes it with its instances. Requests from the menu
 * or a selection are passed to run_or_schedule, and the matching do_ method then changes the
 * project, keeps the tree items in step and notifies the project builder. Instances refer to their
 * object by name, so deletion must find them while the object still exists.
 */
#include "objectitem.h"

#include "studio/mainwindow/project/assemblyitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/itemregistry.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/tools.h"

#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <vector>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Removes, from the assembly downwards, every instance that resolves to the object,
    // and its item.
    void remove_object_instances(ItemRegistry& item_registry, Assembly& assembly, const UniqueID object_uid)
    {
        // Ids are gathered first, so the container is not changed while it is being iterated.
        std::vector<UniqueID> instance_uids;

        for (ObjectInstance& instance : assembly.object_instances())
        {
            // An instance whose object cannot be found is left alone. Ids are compared because
            // another assembly may hold an object of the same name.
            const Object* object = instance.find_object();
            if (object != nullptr && object->get_uid() == object_uid)
                instance_uids.push_back(instance.get_uid());
        }

        for (const UniqueID instance_uid : instance_uids)
        {
            assembly.object_instances().remove(assembly.object_instances().get_by_uid(instance_uid));
            delete item_registry.get_item(instance_uid);
        }

        if (!instance_uids.empty())
            assembly.bump_version_id();

        for (Assembly& child : assembly.assemblies())
            remove_object_instances(item_registry, child, object_uid);
    }
}

ObjectItem::ObjectItem(
    EntityEditorContext&    editor_context,
    Object*                 object,
    Assembly&               assembly,
    AssemblyItem*           assembly_item)
  : EntityItemBase<Object>(editor_context, object)
  , m_parent(assembly)
  , m_parent_item(assembly_item)
{
    set_allow_edition(false);
}

QMenu* ObjectItem::get_single_item_context_menu() const
{
    QMenu* menu = ItemBase::get_single_item_context_menu();
    menu->addSeparator();
    // This class has no Q_OBJECT of its own: the slot must be declared in a base class, whose
    // virtual call leads here.
    menu->addAction("Instantiate...", this, SLOT(slot_instantiate()));
    return menu;
}

void ObjectItem::slot_instantiate()
{
    // An object "cube" suggests "cube_inst", made unique among the names of the assembly's whole
    // name space, not just its instances.
    const std::string name =
        get_entity_name_dialog(
            treeWidget(),
            "Instantiate Object",
            "Object Instance Name:",
            make_unique_name(
                std::string(m_entity->get_name()) + "_inst",
                m_editor_context.m_project_builder.get_name_space_names(m_parent.object_instances())));

    if (!name.empty() && is_free_entity_name(m_parent.object_instances(), name, "Object Instance"))
        instantiate(name);
}

void ObjectItem::instantiate(const std::string& name)
{
    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &ObjectItem::do_instantiate, name));
}

void ObjectItem::do_instantiate(const std::string& name)
{
    auto_release_ptr<ObjectInstance> instance(
        ObjectInstanceFactory::create(
            name.c_str(),
            ParamArray(),
            m_entity->get_name(),
            Transformd::make_identity(),
            StringDictionary(),
            StringDictionary()));

    // The item is made before insert takes the instance over from the pointer.
    m_parent_item->add_item(instance.get());
    m_parent.object_instances().insert(instance);

    m_parent.bump_version_id();
    m_editor_context.m_project_builder.slot_notify_project_modification();
}

void ObjectItem::delete_multiple(const QList<ItemBase*>& items)
{
    // The cast is unchecked, so the list must hold only ObjectItem pointers.
    run_or_schedule(
        m_editor_context,
        std::unique_ptr<RenderingManager::IScheduledAction>(
            new EntityDeletionAction<ObjectItem>(qlist_static_cast<ObjectItem*>(items))));
}

void ObjectItem::do_delete()
{
    if (!allows_deletion())
        return;

    // This must precede the removal of the object, or find_object could no longer match the
    // instances to it.
    remove_object_instances(m_editor_context.m_item_registry, m_parent, m_entity_uid);

    m_parent.objects().remove(m_parent.objects().get_by_uid(m_entity_uid));
    m_editor_context.m_project_builder.slot_notify_project_modification();

    // No member may be touched after this.
    delete this;
}

}   // namespace studio
}   // namespace lanterrow
