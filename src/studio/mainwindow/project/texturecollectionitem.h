#pragma once

#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/collectionitem.h"

#include "renderer/modeling/texture/texturefactoryregistrar.h"

#include <QMenu>
#include <QObject>
#include <QStringList>

#include <string>

namespace renderer { class BaseGroup; }
namespace renderer { class Texture; }

namespace lanterrow {
namespace studio {

//
// The "Textures" node of a base group. Creates textures of any model through a form
// and imports image files: each file becomes a disk texture of the group with one
// instance of it. A name already in use in the group is made unique, so an import
// never replaces or shares an existing texture or instance. The images are not read
// here; a render that uses one reports what is wrong with it.
//

class TextureCollectionItem
  : public MultiModelCollectionItem<renderer::Texture, renderer::BaseGroup, BaseGroupItem>
{
    Q_OBJECT

  public:
    TextureCollectionItem(
        EntityEditorContext&    editor_context,
        renderer::BaseGroup&    base_group,
        BaseGroupItem*          base_group_item);

    QMenu* get_single_item_context_menu() const override;

    void import_textures(const QStringList& filenames);

  public slots:
    void slot_import_textures();

  protected:
    ItemBase* create_item(renderer::Texture* texture) override;

  private:
    void import_texture(const std::string& path);
};

}   // namespace studio
}   // namespace lanterrow
