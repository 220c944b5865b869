#include "projectexplorer.h"

#include "studio/mainwindow/project/attributeeditor.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/projectitem.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPoint>
#include <QRegExp>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    // Every item visits all its children; it stays visible through a visible child or,
    // without one, through its own text.
    bool do_filter_items(QTreeWidgetItem* item, const QRegExp& regexp)
    {
        bool any_child_visible = false;

        for (int i = 0; i < item->childCount(); ++i)
        {
            if (do_filter_items(item->child(i), regexp))
                any_child_visible = true;
        }

        const bool visible = any_child_visible || (regexp.isValid() && regexp.indexIn(item->text(0)) >= 0);
        item->setHidden(!visible);

        return visible;
    }

    QList<ItemBase*> get_selected_items(QTreeWidget* tree_widget)
    {
        QList<ItemBase*> items;
        for (QTreeWidgetItem* item : tree_widget->selectedItems())
            items.append(static_cast<ItemBase*>(item));
        return items;
    }

    bool share_class_uid(const QList<ItemBase*>& items)
    {
        for (const ItemBase* item : items)
        {
            if (item->get_class_uid() != items.first()->get_class_uid())
                return false;
        }
        return true;
    }
}

ProjectExplorer::ProjectExplorer(
    QTreeWidget*            tree_widget,
    AttributeEditor*        attribute_editor,
    renderer::Project&      project,
    ProjectManager&         project_manager,
    RenderingManager&       rendering_manager,
    renderer::ParamArray&   settings)
  : m_tree_widget(tree_widget)
  , m_drag_item(nullptr)
  , m_attribute_editor(attribute_editor)
  , m_project_builder(project)
  , m_editor_context{ project, project_manager, *this, m_project_builder, m_item_registry, rendering_manager, settings }
{
    m_tree_widget->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree_widget->viewport()->installEventFilter(this);

    m_project_item = new ProjectItem(m_editor_context);
    m_tree_widget->addTopLevelItem(m_project_item);
    m_project_item->expand();

    connect(m_tree_widget, &QTreeWidget::customContextMenuRequested, this, &ProjectExplorer::slot_context_menu);
    connect(m_tree_widget, &QTreeWidget::itemSelectionChanged, this, &ProjectExplorer::slot_item_selection_changed);
    connect(m_tree_widget, &QTreeWidget::itemActivated, this, &ProjectExplorer::slot_edit_item);

    // Bound to the tree alone: the render widget has a Delete of its own.
    m_delete_shortcut.reset(new QShortcut(QKeySequence(Qt::Key_Delete), m_tree_widget, nullptr, nullptr, Qt::WidgetShortcut));
    connect(m_delete_shortcut.get(), &QShortcut::activated, this, &ProjectExplorer::slot_delete_items);

    connect(&m_project_builder, &ProjectBuilder::signal_project_modified, this, &ProjectExplorer::signal_project_modified);
    connect(&m_project_builder, &ProjectBuilder::signal_frame_modified, this, &ProjectExplorer::signal_frame_modified);
}

ProjectExplorer::~ProjectExplorer()
{
    // The windows opened from the tree (search paths, material assignments, browsers,
    // entity forms) work on this project through its items: they go before them, so
    // that none is left to write into a project closed or replaced.
    // Context menus are their callers' to delete.
    for (QWidget* child : m_tree_widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        if (child->windowType() == Qt::Window || child->windowType() == Qt::Dialog)
            delete child;
    }

    // The items unregister themselves and point into the context: they go first.
    m_tree_widget->viewport()->removeEventFilter(this);
    disconnect(m_tree_widget, nullptr, this, nullptr);
    m_attribute_editor->clear();
    m_tree_widget->clear();
}

void ProjectExplorer::filter_items(const QString& pattern) const
{
    const QRegExp regexp(pattern, Qt::CaseInsensitive, QRegExp::RegExp);

    for (int i = 0; i < m_tree_widget->topLevelItemCount(); ++i)
        do_filter_items(m_tree_widget->topLevelItem(i), regexp);
}

void ProjectExplorer::clear_selection() const
{
    m_tree_widget->clearSelection();
}

ItemBase* ProjectExplorer::select_entity(const UniqueID uid) const
{
    m_tree_widget->clearSelection();

    ItemBase* item = m_item_registry.get_item(uid);
    if (item == nullptr)
        return nullptr;

    m_tree_widget->scrollToItem(item, QAbstractItemView::EnsureVisible);
    m_tree_widget->horizontalScrollBar()->setValue(m_tree_widget->visualItemRect(item).left());
    item->setSelected(true);

    for (QTreeWidgetItem* parent = item->QTreeWidgetItem::parent(); parent != nullptr; parent = parent->parent())
        parent->setExpanded(true);

    return item;
}

ProjectItem* ProjectExplorer::get_project_item() const
{
    return m_project_item;
}

void ProjectExplorer::slot_context_menu(const QPoint& point)
{
    const QList<ItemBase*> items = get_selected_items(m_tree_widget);
    if (items.isEmpty())
        return;

    std::unique_ptr<QMenu> menu;

    if (items.size() == 1)
        menu.reset(items.first()->get_single_item_context_menu());
    else if (share_class_uid(items))
        menu.reset(items.first()->get_multiple_items_context_menu(items));

    if (menu)
        menu->exec(m_tree_widget->mapToGlobal(point));
}

void ProjectExplorer::slot_item_selection_changed()
{
    m_attribute_editor->clear();

    const QList<ItemBase*> items = get_selected_items(m_tree_widget);
    if (items.size() == 1)
    {
        items.first()->slot_edit(m_attribute_editor);

        // The form gives the focus to its first field, which Qt hands over only when the
        // field is shown, at the next pass of the event loop. A tree that has the focus
        // already (it was clicked) would ignore setFocus() and let the field take it: it
        // lets go first, which cancels the field's pending request.
        m_tree_widget->clearFocus();
        m_tree_widget->setFocus(Qt::OtherFocusReason);
    }
}

bool ProjectExplorer::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
    {
        const QMouseEvent* mouse_event = static_cast<const QMouseEvent*>(event);
        QTreeWidgetItem* item = m_tree_widget->itemAt(mouse_event->pos());
        m_drag_item =
            mouse_event->button() == Qt::LeftButton && item != nullptr && (item->flags() & Qt::ItemIsDragEnabled)
                ? item
                : nullptr;
        m_drag_start_pos = mouse_event->pos();
    }
    else if (event->type() == QEvent::MouseMove && m_drag_item != nullptr)
    {
        const QMouseEvent* mouse_event = static_cast<const QMouseEvent*>(event);
        if ((mouse_event->buttons() & Qt::LeftButton) &&
            (mouse_event->pos() - m_drag_start_pos).manhattanLength() >= QApplication::startDragDistance())
        {
            QMimeData* mime_data = new QMimeData();
            mime_data->setText(m_drag_item->text(0));
            m_drag_item = nullptr;

            QDrag* drag = new QDrag(m_tree_widget);
            drag->setMimeData(mime_data);
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    else if (event->type() == QEvent::MouseButtonRelease)
        m_drag_item = nullptr;

    return QObject::eventFilter(object, event);
}

void ProjectExplorer::slot_edit_item(QTreeWidgetItem* item, int)
{
    static_cast<ItemBase*>(item)->slot_edit(nullptr);
}

void ProjectExplorer::slot_delete_items()
{
    const QList<ItemBase*> items = get_selected_items(m_tree_widget);
    if (items.isEmpty() || !share_class_uid(items))
        return;

    items.first()->delete_multiple(items);
}

}   // namespace studio
}   // namespace lanterrow
