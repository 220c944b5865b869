/*
 * Keeps the list widget as a working copy of the project's search paths: rows are loaded from the
 * project, edited in place, and written back only when accept() gathers the explicit ones into an
 * action for the rendering manager. Each row carries its type under TypeRole, and environment rows
 * are loaded first, so environment_path_count() is also the row of the first explicit path.
 * Buttons and shortcuts reach the same slots, and slot_path_selection_changed() recomputes which
 * buttons are usable. m_commit_flag carries state from the delegate's commitData signal to its
 * closeEditor signal, which decides whether the edited row survives.
 */
#include "searchpathswindow.h"

#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/project/project.h"

#include "foundation/utility/searchpaths.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMetaType>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lanterrow {
namespace studio {

namespace
{
    const int TypeRole = Qt::UserRole;

    // The item is made without a list; the caller hands it over with addItem(), and the list then
    // owns it.
    QListWidgetItem* create_item(const QString& text, const SearchPathsWindow::SearchPathType type)
    {
        QListWidgetItem* item = new QListWidgetItem(text);
        item->setData(TypeRole, QVariant::fromValue(type));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // Without these flags an environment row can be neither selected nor edited, which keeps
        // it out of slot_remove(), since that deletes the selected items.
        if (type == SearchPathsWindow::EnvironmentPath)
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
        return item;
    }

    QPushButton* create_button(const char* object_name, const QString& text)
    {
        QPushButton* button = new QPushButton(text);
        button->setObjectName(object_name);
        return button;
    }

    // Replaces the project's explicit search paths, which a render reads, when it runs.
    class SetExplicitPathsAction
      : public RenderingManager::IScheduledAction
    {
      public:
        explicit SetExplicitPathsAction(std::vector<std::string> paths)
          : m_paths(std::move(paths))
        {
        }

        // Clearing first makes the new paths replace the old ones instead of extending them; an
        // empty list leaves the project with no explicit path. The order of m_paths is kept.
        void operator()(renderer::Project& project) override
        {
            foundation::SearchPaths& search_paths = project.search_paths();
            search_paths.clear_explicit_paths();
            for (const std::string& path : m_paths)
                search_paths.push_back_explicit_path(path.c_str());
        }

      private:
        // The action holds its own copy of the strings, so it needs neither the list nor the
        // window when it runs.
        const std::vector<std::string> m_paths;
    };
}

SearchPathsWindow::SearchPathsWindow(
    renderer::Project&          project,
    ProjectManager&             project_manager,
    RenderingManager&           rendering_manager,
    QWidget*                    parent)
  : WindowBase(parent, "search_paths_window")
  , m_project(project)
  , m_rendering_manager(rendering_manager)
  , m_commit_flag(false)
{
    qRegisterMetaType<SearchPathType>("SearchPathType");

    setObjectName("SearchPathsWindow");
    setWindowTitle("Search Paths");
    setWindowFlags(Qt::Window);
    resize(600, 400);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout_2");

    QFormLayout* root_path_layout = new QFormLayout();
    root_path_layout->setObjectName("layout_root_path");
    layout->addLayout(root_path_layout);
    QLabel* label_root_path = new QLabel("Project Root Path:");
    label_root_path->setObjectName("label_root_path");
    m_lineedit_root_path = new QLineEdit();
    m_lineedit_root_path->setObjectName("lineedit_root_path");
    m_lineedit_root_path->setReadOnly(true);
    root_path_layout->addRow(label_root_path, m_lineedit_root_path);

    QHBoxLayout* paths_layout = new QHBoxLayout();
    paths_layout->setObjectName("horizontallayout");
    layout->addLayout(paths_layout);
    m_listwidget_paths = new QListWidget();
    m_listwidget_paths->setObjectName("listwidget_paths");
    paths_layout->addWidget(m_listwidget_paths);

    QVBoxLayout* buttons_layout = new QVBoxLayout();
    buttons_layout->setObjectName("verticallayout");
    paths_layout->addLayout(buttons_layout);
    m_pushbutton_add = create_button("pushbutton_add", "&Add");
    m_pushbutton_remove = create_button("pushbutton_remove", "&Remove");
    m_pushbutton_moveup = create_button("pushbutton_moveup", "Move &Up");
    m_pushbutton_movedown = create_button("pushbutton_movedown", "Move &Down");
    for (QPushButton* button : { m_pushbutton_add, m_pushbutton_remove, m_pushbutton_moveup, m_pushbutton_movedown })
        buttons_layout->addWidget(button);
    // The fixed spacer also keeps the button column at least 100 pixels wide; the expanding one
    // below it takes the spare height, so the buttons stay packed at the top.
    buttons_layout->addItem(new QSpacerItem(100, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    buttons_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QLabel* label_priorities = new QLabel("(Search paths are ordered by ascending priority: the topmost path has lowest priority.)");
    label_priorities->setObjectName("label_priorities");
    layout->addWidget(label_priorities);

    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    buttonbox->setObjectName("buttonbox");
    layout->addWidget(buttonbox);
    connect(buttonbox, &QDialogButtonBox::accepted, this, &SearchPathsWindow::accept);
    connect(buttonbox, &QDialogButtonBox::rejected, this, &SearchPathsWindow::reject);

    connect(&project_manager, &ProjectManager::signal_project_path_changed, this, &SearchPathsWindow::slot_update_root_path);

    connect(m_pushbutton_add, &QPushButton::clicked, this, &SearchPathsWindow::slot_add);
    connect(m_pushbutton_remove, &QPushButton::clicked, this, &SearchPathsWindow::slot_remove);
    connect(m_pushbutton_moveup, &QPushButton::clicked, this, &SearchPathsWindow::slot_move_up);
    connect(m_pushbutton_movedown, &QPushButton::clicked, this, &SearchPathsWindow::slot_move_down);
    connect(m_listwidget_paths, &QListWidget::itemSelectionChanged, this, &SearchPathsWindow::slot_path_selection_changed);
    // When an edit is confirmed the delegate emits commitData before closeEditor; when it is
    // cancelled only closeEditor comes. The two slots rely on that order.
    connect(m_listwidget_paths->itemDelegate(), &QAbstractItemDelegate::commitData, this, &SearchPathsWindow::slot_path_editor_committed);
    connect(m_listwidget_paths->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor)
    {
        slot_path_editor_closed(editor);
    });

    connect(create_window_local_shortcut(this, QKeySequence(Qt::Key_Escape)), &QShortcut::activated, this, [this]()
    {
        // Escape in the in-place editor cancels the edit, not the window.
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && m_listwidget_paths->viewport()->isAncestorOf(focus))
        {
            // The shortcut has already consumed the key press, so the editor would not see it.
            // Sending a new one straight to the focus widget lets the delegate close the editor
            // without committing. sendEvent() returns after delivery, so the event can live on the
            // stack.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &escape);
        }
        else reject();
    });
    // These bypass the buttons and their enabled state, so the slots check the current row
    // themselves. Return and Enter are separate keys in Qt, the second being the one on the
    // keypad, hence two entries for accept().
    const struct { QKeySequence m_key; void (SearchPathsWindow::*m_slot)(); } shortcuts[] =
    {
        { QKeySequence(Qt::Key_Delete), &SearchPathsWindow::slot_remove },
        { QKeySequence("Ctrl+Up"), &SearchPathsWindow::slot_move_up },
        { QKeySequence("Ctrl+Down"), &SearchPathsWindow::slot_move_down },
        { QKeySequence("Ctrl+Return"), &SearchPathsWindow::accept },
        { QKeySequence("Ctrl+Enter"), &SearchPathsWindow::accept }
    };
    for (const auto& shortcut : shortcuts)
        connect(new QShortcut(shortcut.m_key, this), &QShortcut::activated, this, shortcut.m_slot);

    load_settings();

    slot_update_root_path();
    load_search_paths();
    // Filling the list selects nothing, so no selection signal sets the buttons; this call gives
    // them their first state.
    slot_path_selection_changed();
}

SearchPathsWindow::~SearchPathsWindow()
{
    // An editor still open closes with the children, possibly after the project went.
    m_listwidget_paths->itemDelegate()->disconnect(this);
}

// Collects the explicit rows from top to bottom and skips the environment ones. With rows E, A, B,
// where E comes from the environment, the action receives A, B.
void SearchPathsWindow::accept()
{
    std::vector<std::string> paths;
    for (int i = 0; i < m_listwidget_paths->count(); ++i)
    {
        const QListWidgetItem* item = m_listwidget_paths->item(i);
        if (item->data(TypeRole).value<SearchPathType>() == ExplicitPath)
            paths.emplace_back(item->text().toUtf8().constData());
    }

    // A refused change keeps the window open with its edits.
    if (!m_rendering_manager.schedule_or_execute(
            std::unique_ptr<RenderingManager::IScheduledAction>(new SetExplicitPathsAction(std::move(paths))),
            m_project,
            RenderingManager::ChangesKeptInWindow))
        return;

    // Reached only once the manager has taken the action, so a refused change is not reported.
    emit signal_paths_modified();
    close();
}

// Reloading throws the edits away, so a window shown again starts from the project's paths and not
// from the discarded ones.
void SearchPathsWindow::reject()
{
    load_search_paths();
    close();
}

void SearchPathsWindow::slot_update_root_path()
{
    const foundation::SearchPaths& search_paths = m_project.search_paths();
    const bool is_set = search_paths.has_root_path();
    m_lineedit_root_path->setText(is_set ? QString::fromUtf8(search_paths.get_root_path().c_str()) : QString("Not Set"));
    m_lineedit_root_path->setProperty("isSet", is_set);
}

// Appends an empty explicit row, which is the place of highest priority, and opens its editor. The
// row is provisional until slot_path_editor_closed() keeps or deletes it. It has to be the current
// item, because that slot acts on the current item.
void SearchPathsWindow::slot_add()
{
    QListWidgetItem* item = create_item(QString(), ExplicitPath);
    m_listwidget_paths->addItem(item);
    m_listwidget_paths->setCurrentItem(item);

    // Selecting the new row can run slot_path_selection_changed(), which enables buttons, so they
    // are disabled after it. They stay off until the editor closes and that slot runs again.
    for (QPushButton* button : { m_pushbutton_add, m_pushbutton_remove, m_pushbutton_moveup, m_pushbutton_movedown })
        button->setEnabled(false);

    // False marks the row as an uncommitted addition; cancelling its editor then removes it.
    m_commit_flag = false;
    m_listwidget_paths->editItem(item);
}

void SearchPathsWindow::slot_remove()
{
    // Deleting a QListWidgetItem also takes it out of its list. With nothing selected this does
    // nothing.
    qDeleteAll(m_listwidget_paths->selectedItems());
    slot_path_selection_changed();
}

void SearchPathsWindow::slot_move_up()
{
    // The first explicit row must not rise above the environment rows. With two of those, row 2
    // stays where it is and row 3 may move to 2; a current row of -1, meaning none, fails the test
    // as well.
    if (m_listwidget_paths->currentRow() > environment_path_count())
        move_current_row(-1);
}

void SearchPathsWindow::slot_move_down()
{
    const int row = m_listwidget_paths->currentRow();
    if (row != -1 && row < m_listwidget_paths->count() - 1)
        move_current_row(+1);
}

void SearchPathsWindow::slot_path_selection_changed()
{
    const int row = m_listwidget_paths->currentRow();
    const int selected = m_listwidget_paths->selectedItems().size();

    m_pushbutton_add->setEnabled(true);
    // A current row can exist without being selected, and removal works on the selection, so both
    // are required.
    m_pushbutton_remove->setEnabled(row != -1 && selected > 0);
    m_pushbutton_moveup->setEnabled(row > environment_path_count());
    m_pushbutton_movedown->setEnabled(row != -1 && row < m_listwidget_paths->count() - 1);
}

void SearchPathsWindow::slot_path_editor_committed(QWidget* widget)
{
    m_commit_flag = true;
}

// Deletes the current row if its editor closes empty or if it is an addition that was never
// committed. Add, type "a", Return: the commit sets the flag and the row stays. Add, Escape: the
// flag is still false and the row goes. Escape on an existing row with text in its editor finds
// the flag true and keeps the row.
void SearchPathsWindow::slot_path_editor_closed(QWidget* widget)
{
    const QLineEdit* editor = qobject_cast<QLineEdit*>(widget);
    QListWidgetItem* item = m_listwidget_paths->currentItem();

    if (item != nullptr && ((editor != nullptr && editor->text().isEmpty()) || !m_commit_flag))
        delete item;

    // Edits of existing rows keep their row; only an addition waits for its commit.
    m_commit_flag = true;

    slot_path_selection_changed();
}

// Rebuilds the list from the project, dropping any unsaved edits. Two environment and three
// explicit paths give rows 0 to 1 and 2 to 4.
void SearchPathsWindow::load_search_paths()
{
    m_listwidget_paths->clear();

    const foundation::SearchPaths& search_paths = m_project.search_paths();

    for (std::size_t i = 0; i < search_paths.get_environment_path_count(); ++i)
        m_listwidget_paths->addItem(create_item(QString::fromUtf8(search_paths.get_environment_path(i)), EnvironmentPath));

    for (std::size_t i = 0; i < search_paths.get_explicit_path_count(); ++i)
        m_listwidget_paths->addItem(create_item(QString::fromUtf8(search_paths.get_explicit_path(i)), ExplicitPath));

    // Loaded rows count as committed, so cancelling an edit of one does not delete it.
    m_commit_flag = true;
}

int SearchPathsWindow::environment_path_count() const
{
    // The cast keeps comparisons with currentRow() signed; against an unsigned count, -1 would
    // become a huge row number.
    return static_cast<int>(m_project.search_paths().get_environment_path_count());
}

// The caller must ensure that there is a current row and that the target row lies in the list. The
// offset applies after the item is taken out: moving row 2 down takes it, the old row 3 becomes 2,
// and inserting at 3 puts the item just below it.
void SearchPathsWindow::move_current_row(const int offset)
{
    const int row = m_listwidget_paths->currentRow();
    QListWidgetItem* item = m_listwidget_paths->takeItem(row);
    m_listwidget_paths->insertItem(row + offset, item);
    // Taking the item out lost its current state; restoring it lets repeated moves act on the same
    // path.
    m_listwidget_paths->setCurrentItem(item);
}

}   // namespace studio
}   // namespace lanterrow
