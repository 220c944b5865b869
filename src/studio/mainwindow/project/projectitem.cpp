/*
 * Builds the top levels of the project tree: a root item that creates a scene item and an output
 * item, the latter holding one item for the project's frame. The children are made in the
 * constructors from the project in the editor context, and Qt's parent items own them. The root's
 * menu opens the search paths window, whose change signal is passed on through the explorer.
 */
#include "projectitem.h"

#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/project/frameitem.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/project/sceneitem.h"
#include "studio/mainwindow/project/searchpathswindow.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"

#include <QFont>
#include <QMenu>
#include <QTreeWidget>

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    const UniqueID g_project_item_class_uid = new_guid();
    const UniqueID g_output_item_class_uid = new_guid();
}

OutputItem::OutputItem(EntityEditorContext& editor_context, renderer::Frame* frame)
  : ItemBase(editor_context, g_output_item_class_uid, "Output")
{
    set_allow_edition(false);
    set_allow_deletion(false);

    QFont font;
    font.setWeight(75);
    setFont(0, font);

    insertChild(0, new FrameItem(editor_context, frame));
}

ProjectItem::ProjectItem(EntityEditorContext& editor_context)
  : ItemBase(editor_context, g_project_item_class_uid, "Project")
{
    set_allow_edition(false);
    set_allow_deletion(false);

    // The scene is dereferenced here, so the project must have one before the tree is built.
    m_scene_item = new SceneItem(editor_context, *editor_context.m_project.get_scene());
    addChild(m_scene_item);

    m_output_item = new OutputItem(editor_context, editor_context.m_project.get_frame());
    addChild(m_output_item);
}

// Call this once the item is in a tree widget, as the explorer does after addTopLevelItem(): Qt
// ignores setExpanded() on an item that has no view.
void ProjectItem::expand()
{
    setExpanded(true);
    m_scene_item->expand();
    m_output_item->setExpanded(true);
}

SceneItem* ProjectItem::get_scene_item() const
{
    return m_scene_item;
}

OutputItem* ProjectItem::get_output_item() const
{
    return m_output_item;
}

QMenu* ProjectItem::get_single_item_context_menu() const
{
    // The caller deletes the menu; the explorer does so as soon as exec() returns.
    QMenu* menu = new QMenu(treeWidget());

    EntityEditorContext& context = m_editor_context;
    QTreeWidget* tree = treeWidget();
    menu->addAction("Edit Search Paths...", [&context, tree]()
    {
        SearchPathsWindow* window = new SearchPathsWindow(context.m_project, context.m_project_manager, context.m_rendering_manager, tree);
        // Each trigger creates another window. Without this attribute a closed one would linger,
        // hidden, until the tree or the explorer goes.
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(
            window, &SearchPathsWindow::signal_paths_modified,
            &context.m_project_explorer, &ProjectExplorer::signal_project_modified);
        window->showNormal();
        window->activateWindow();
    });

    return menu;
}

}   // namespace studio
}   // namespace lanterrow
