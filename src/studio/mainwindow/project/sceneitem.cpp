/*
 * Builds the scene's node in the project tree and fills it from the scene: cameras, the
 * environment, environment EDFs and environment shaders, placed ahead of the children the base
 * group has already added. Its menu entries are connected straight to the collection items, which
 * do the creating and importing. The add_item() overloads hand a new entity to the collection of
 * its type.
 */
#include "sceneitem.h"

#include "studio/mainwindow/project/assemblycollectionitem.h"
#include "studio/mainwindow/project/texturecollectionitem.h"
#include "studio/mainwindow/project/textureitem.h"

#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/scene/scene.h"

#include <QFont>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    const UniqueID g_class_uid = new_guid();
}

SceneItem::SceneItem(EntityEditorContext& editor_context, Scene& scene)
  : BaseGroupItem(editor_context, g_class_uid, "Scene", scene)
{
    set_allow_deletion(false);
    set_allow_edition(false);

    QFont font;
    font.setWeight(75);
    setFont(0, font);

    // The fixed indices 0 to 3 give the display order. They must be filled in ascending order,
    // because Qt ignores an insertChild() whose index is beyond the current child count.
    m_camera_collection_item = new CameraCollectionItem(editor_context, new_guid(), "Cameras", scene, this);
    insertChild(0, m_camera_collection_item);
    m_camera_collection_item->add_items(scene.cameras());

    m_environment_item = new EnvironmentItem(editor_context, scene.get_environment(), scene, this);
    insertChild(1, m_environment_item);
    // The environment is a single item, not a collection, and cannot be deleted from the tree.
    m_environment_item->set_allow_deletion(false);
    m_environment_item->set_fixed_position(true);

    m_environment_edf_collection_item =
        new EnvironmentEDFCollectionItem(editor_context, new_guid(), "Environment EDFs", scene, this);
    insertChild(2, m_environment_edf_collection_item);
    m_environment_edf_collection_item->add_items(scene.environment_edfs());

    m_environment_shader_collection_item =
        new EnvironmentShaderCollectionItem(editor_context, new_guid(), "Environment Shaders", scene, this);
    insertChild(3, m_environment_shader_collection_item);
    m_environment_shader_collection_item->add_items(scene.environment_shaders());
}

QMenu* SceneItem::get_single_item_context_menu() const
{
    // Starts from the ItemBase menu by a qualified call, which bypasses any override in
    // BaseGroupItem, and appends to it. The caller deletes the result.
    QMenu* menu = ItemBase::get_single_item_context_menu();

    menu->addSeparator();
    // SLOT() connections are resolved by name at run time: renaming a slot on a collection item
    // still compiles, but leaves the entry without effect.
    menu->addAction("Import Textures...", get_texture_collection_item(), SLOT(slot_import_textures()));

    menu->addSeparator();
    menu->addAction("Create Assembly...", get_assembly_collection_item(), SLOT(slot_create()));
    menu->addAction("Create Camera...", m_camera_collection_item, SLOT(slot_create()));
    menu->addAction("Create Color...", get_color_collection_item(), SLOT(slot_create()));
    menu->addAction("Create Environment EDF...", m_environment_edf_collection_item, SLOT(slot_create()));
    menu->addAction("Create Environment Shader...", m_environment_shader_collection_item, SLOT(slot_create()));

    return menu;
}

void SceneItem::expand()
{
    setExpanded(true);

    AssemblyCollectionItem* assemblies = get_assembly_collection_item();
    assemblies->setExpanded(true);
    get_assembly_instance_collection_item()->setExpanded(true);

    // A lone assembly is opened as well. With none there is no child(0) to open, and with two or
    // more they stay as they are, which keeps the tree short.
    if (assemblies->childCount() == 1)
        assemblies->child(0)->setExpanded(true);
}

// Returns the item the collection made for the entity, as the two overloads below do.
ItemBase* SceneItem::add_item(Camera* camera)
{
    return m_camera_collection_item->add_item(camera);
}

ItemBase* SceneItem::add_item(EnvironmentEDF* environment_edf)
{
    return m_environment_edf_collection_item->add_item(environment_edf);
}

ItemBase* SceneItem::add_item(EnvironmentShader* environment_shader)
{
    return m_environment_shader_collection_item->add_item(environment_shader);
}

}   // namespace studio
}   // namespace lanterrow
