/*
 * Shows one texture in the project tree, creates instances that refer to it by name, and deletes
 * it along with the instances that resolve to it. User requests are wrapped as actions for
 * run_or_schedule(), and the do_ methods later make the actual change. Those methods keep the
 * scene containers and the tree items in step, then notify the project builder.
 */
#include "textureitem.h"

#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/itemregistry.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/texturecollectionitem.h"
#include "studio/mainwindow/project/tools.h"

#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"

#include <vector>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Removes, from the group downwards, every texture instance that resolves to the
    // texture, and its item. The ids are collected before any removal.
    void remove_texture_instances(ItemRegistry& item_registry, BaseGroup& base_group, const UniqueID texture_uid)
    {
        // Removing an instance during the walk could invalidate the loop, so only ids are kept and
        // each is looked up again below.
        std::vector<UniqueID> instance_uids;

        for (TextureInstance& instance : base_group.texture_instances())
        {
            // Compares the resolved texture by id, not by name: an instance in a nested assembly
            // that resolves to another texture of the same name stays, as does one that resolves
            // to nothing.
            const Texture* texture = instance.find_texture();
            if (texture != nullptr && texture->get_uid() == texture_uid)
                instance_uids.push_back(instance.get_uid());
        }

        for (const UniqueID instance_uid : instance_uids)
        {
            base_group.texture_instances().remove(base_group.texture_instances().get_by_uid(instance_uid));
            delete item_registry.get_item(instance_uid);
        }

        for (Assembly& assembly : base_group.assemblies())
            remove_texture_instances(item_registry, assembly, texture_uid);
    }
}

TextureItem::TextureItem(
    EntityEditorContext&        editor_context,
    Texture*                    texture,
    BaseGroup&                  base_group,
    BaseGroupItem*              base_group_item,
    TextureCollectionItem*      collection_item)
  : MultiModelEntityItem<Texture, BaseGroup, TextureCollectionItem>(editor_context, texture, base_group, collection_item)
  , m_base_group_item(base_group_item)
{
}

QMenu* TextureItem::get_single_item_context_menu() const
{
    QMenu* menu = ItemBase::get_single_item_context_menu();
    menu->addSeparator();
    menu->addAction("Instantiate...", this, SLOT(slot_instantiate()));
    return menu;
}

void TextureItem::slot_instantiate()
{
    const std::string name =
        get_entity_name_dialog(
            treeWidget(),
            "Instantiate Texture",
            "Texture Instance Name:",
            make_unique_name(
                std::string(m_entity->get_name()) + "_inst",
                m_editor_context.m_project_builder.get_name_space_names(m_parent.texture_instances())));

    // An empty name means that the dialog was cancelled. The suggested name is unique, but the
    // user can replace it, so the accepted text is checked again.
    if (!name.empty() && is_free_entity_name(m_parent.texture_instances(), name, "Texture Instance"))
        instantiate(name);
}

void TextureItem::instantiate(const std::string& name)
{
    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &TextureItem::do_instantiate, name));
}

void TextureItem::do_instantiate(const std::string& name)
{
    auto_release_ptr<TextureInstance> instance(
        TextureInstanceFactory::create(name.c_str(), ParamArray(), m_entity->get_name(), Transformf::make_identity()));

    // The raw pointer is read before insert() is handed the owning pointer.
    m_base_group_item->add_item(instance.get());
    m_parent.texture_instances().insert(instance);

    m_editor_context.m_project_builder.slot_notify_project_modification();
}

void TextureItem::delete_multiple(const QList<ItemBase*>& items)
{
    run_or_schedule(
        m_editor_context,
        std::unique_ptr<RenderingManager::IScheduledAction>(
            new EntityDeletionAction<TextureItem>(qlist_static_cast<TextureItem*>(items))));
}

void TextureItem::do_delete()
{
    if (!allows_deletion())
        return;

    // The instances go first, because they are recognised by resolving to the texture, which has
    // to be in its container for that.
    remove_texture_instances(m_editor_context.m_item_registry, m_parent, m_entity_uid);

    m_parent.textures().remove(m_parent.textures().get_by_uid(m_entity_uid));
    m_editor_context.m_project_builder.slot_notify_project_modification();

    // Has to stay last, since the lines above still use members of this item.
    delete this;
}

}   // namespace studio
}   // namespace lanterrow
