#pragma once

#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/project/itemregistry.h"
#include "studio/mainwindow/project/projectbuilder.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/uid.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QShortcut;
class QTreeWidget;
class QTreeWidgetItem;
namespace lanterrow { namespace studio { class AttributeEditor; } }
namespace lanterrow { namespace studio { class ItemBase; } }
namespace lanterrow { namespace studio { class ProjectItem; } }
namespace lanterrow { namespace studio { class ProjectManager; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Shows the open project as a tree in the main window's tree widget and routes what
// the user does there to the items: context menus, the selected item's form in the
// attribute editor, editor windows on activation, deletion on the Delete key. Owns
// the project builder, the item registry and the context every item receives. One
// explorer per open project; its destruction deletes the windows opened from the tree
// and clears the tree first. GUI thread only.
//

class ProjectExplorer
  : public QObject
  , public foundation::NonCopyable
{
    Q_OBJECT

  public:
    ProjectExplorer(
        QTreeWidget*            tree_widget,
        AttributeEditor*        attribute_editor,
        renderer::Project&      project,
        ProjectManager&         project_manager,
        RenderingManager&       rendering_manager,
        renderer::ParamArray&   settings);

    ~ProjectExplorer() override;

    // Hides the items whose text and descendants do not match (case-insensitive regex).
    void filter_items(const QString& pattern) const;

    void clear_selection() const;

    // Selects the item of the entity; null when none is registered.
    ItemBase* select_entity(const foundation::UniqueID uid) const;

    ProjectItem* get_project_item() const;

  signals:
    void signal_project_modified();
    void signal_frame_modified();

  public slots:
    // Deletes the selected items, as their menu's Delete does; nothing when they are of
    // different kinds. The Delete key of the tree, which has the focus then, and of the
    // render widget after a pick.
    void slot_delete_items();

  protected:
    // Starts the drag of a draggable item (a material) once the mouse pressed on it has
    // moved far enough: plain text, the item's title.
    bool eventFilter(QObject* object, QEvent* event) override;

  private slots:
    void slot_context_menu(const QPoint& point);
    void slot_item_selection_changed();
    void slot_edit_item(QTreeWidgetItem* item, int column);

  private:
    QTreeWidget*                m_tree_widget;
    QPoint                      m_drag_start_pos;
    QTreeWidgetItem*            m_drag_item;
    AttributeEditor*            m_attribute_editor;
    ProjectBuilder              m_project_builder;
    ItemRegistry                m_item_registry;
    EntityEditorContext         m_editor_context;
    ProjectItem*                m_project_item;
    std::unique_ptr<QShortcut>  m_delete_shortcut;
};

}   // namespace studio
}   // namespace lanterrow
