#pragma once

#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/collectionitem.h"
#include "studio/mainwindow/project/entityitem.h"

#include "renderer/modeling/texture/texturefactoryregistrar.h"

#include <QList>
#include <QMenu>

#include <string>

namespace lanterrow { namespace studio { class TextureCollectionItem; } }
namespace renderer { class BaseGroup; }
namespace renderer { class Texture; }
namespace renderer { class TextureInstance; }

namespace lanterrow {
namespace studio {

//
// The node of one texture: edited through its form, instantiated, and deleted
// together with the texture instances that resolve to it, in its group and in the
// assemblies inside it.
//

class TextureItem
  : public MultiModelEntityItem<renderer::Texture, renderer::BaseGroup, TextureCollectionItem>
{
  public:
    TextureItem(
        EntityEditorContext&        editor_context,
        renderer::Texture*          texture,
        renderer::BaseGroup&        base_group,
        BaseGroupItem*              base_group_item,
        TextureCollectionItem*      collection_item);

    QMenu* get_single_item_context_menu() const override;

    // Schedules the instantiation under the name as given.
    void instantiate(const std::string& name);
    void do_instantiate(const std::string& name);

    void delete_multiple(const QList<ItemBase*>& items) override;
    void do_delete();

    void slot_instantiate() override;

  private:
    BaseGroupItem*  m_base_group_item;
};

//
// The node of one texture instance: edited through its form (the new instance keeps
// the texture it names and the transform) and deleted; the texture stays.
//

class TextureInstanceItem
  : public SingleModelEntityItem<renderer::TextureInstance, renderer::BaseGroup, TextureInstanceCollectionItem>
{
  public:
    using SingleModelEntityItem<renderer::TextureInstance, renderer::BaseGroup, TextureInstanceCollectionItem>::SingleModelEntityItem;
};

}   // namespace studio
}   // namespace lanterrow
