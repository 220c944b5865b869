/*
 * Shows a base group's textures as a tree node and adds a menu entry that imports image files. The
 * chosen files go through run_or_schedule() to import_textures(), which creates a disk texture and
 * a matching texture instance for each file, adds their items to the tree and inserts both into
 * the base group.
 */
#include "texturecollectionitem.h"

#include "studio/mainwindow/project/basegroupitem.h"
#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/project/textureitem.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Made once at start-up, so every texture collection item shares the same class id.
    const UniqueID g_class_uid = new_guid();
}

TextureCollectionItem::TextureCollectionItem(
    EntityEditorContext&    editor_context,
    BaseGroup&              base_group,
    BaseGroupItem*          base_group_item)
  : MultiModelCollectionItem<Texture, BaseGroup, BaseGroupItem>(
        editor_context, g_class_uid, "Textures", base_group, base_group_item)
{
    add_items(base_group.textures());
}

ItemBase* TextureCollectionItem::create_item(Texture* texture)
{
    return new TextureItem(m_editor_context, texture, m_parent, m_parent_item, this);
}

QMenu* TextureCollectionItem::get_single_item_context_menu() const
{
    QMenu* menu = MultiModelCollectionItem<Texture, BaseGroup, BaseGroupItem>::get_single_item_context_menu();
    menu->addSeparator();
    menu->addAction("Import Textures...", this, SLOT(slot_import_textures()));
    return menu;
}

void TextureCollectionItem::slot_import_textures()
{
    const QStringList filenames =
        get_open_filenames(
            treeWidget(),
            "Import Textures...",
            get_oiio_image_files_filter(),
            m_editor_context.m_settings,
            "ui.file_dialog.projects");

    // Cancelling the dialog gives an empty list, and the project is then left unmodified.
    if (filenames.isEmpty())
        return;

    // The file names travel with the action, as the import may run after this slot has returned.
    run_or_schedule(
        m_editor_context,
        make_item_call_action(this, &TextureCollectionItem::import_textures, filenames));
}

void TextureCollectionItem::import_textures(const QStringList& filenames)
{
    for (const QString& filename : filenames)
        import_texture(QDir::toNativeSeparators(filename).toUtf8().constData());

    // One notification covers the whole batch.
    m_editor_context.m_project_builder.slot_notify_project_modification();
}

void TextureCollectionItem::import_texture(const std::string& path)
{
    const ProjectBuilder& builder = m_editor_context.m_project_builder;
    // Only the last suffix is dropped: "wood.diffuse.png" gives "wood.diffuse" before the name is
    // made free among the textures.
    const std::string name =
        builder.make_free_name(
            m_parent.textures(),
            QFileInfo(QString::fromUtf8(path.c_str())).completeBaseName().toUtf8().constData());

    ParamArray params;
    params.strings().insert("filename", path.c_str());
    params.strings().insert("color_space", "srgb");

    auto_release_ptr<Texture> texture(DiskTexture2dFactory().create(name.c_str(), params, SearchPaths()));

    // Built from the final texture name, then made free among the instances: "wood" gives
    // "wood_inst". The instance finds its texture by name, so it must be given that final name
    // too.
    const std::string instance_name = builder.make_free_name(m_parent.texture_instances(), name + "_inst");
    auto_release_ptr<TextureInstance> texture_instance(
        TextureInstanceFactory::create(instance_name.c_str(), ParamArray(), name.c_str(), Transformf::make_identity()));

    // The items are made while the local pointers still hold the entities; the inserts below are
    // handed the owning pointers themselves.
    m_parent_item->add_item(texture.get());
    m_parent_item->add_item(texture_instance.get());

    m_parent.textures().insert(texture);
    m_parent.texture_instances().insert(texture_instance);
}

}   // namespace studio
}   // namespace lanterrow
