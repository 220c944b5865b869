#pragma once

#include "studio/utility/windowbase.h"

#include <QObject>

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
namespace lanterrow { namespace studio { class ProjectManager; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Edits the open project's explicit search paths and shows its root path. The paths
// from the environment are listed first, greyed out and fixed, since they take part in
// the search order; rows further down win. OK writes the explicit paths back in the
// order shown and reports the change; Cancel discards the edits. An OK that is refused
// (a script renders or writes the project) keeps the edits in the window, and its message
// says that they were not applied.
//
// The project must outlive the window. GUI thread only.
//

class SearchPathsWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    enum SearchPathType
    {
        EnvironmentPath = 0,
        ExplicitPath = 1
    };

    SearchPathsWindow(
        renderer::Project&          project,
        ProjectManager&             project_manager,
        RenderingManager&           rendering_manager,
        QWidget*                    parent = nullptr);
    ~SearchPathsWindow() override;

  signals:
    void signal_paths_modified() const;

  public slots:
    void accept();
    void reject();

  private slots:
    void slot_update_root_path();
    void slot_add();
    void slot_remove();
    void slot_move_up();
    void slot_move_down();
    void slot_path_selection_changed();
    void slot_path_editor_committed(QWidget* widget);
    void slot_path_editor_closed(QWidget* widget);

  private:
    renderer::Project&          m_project;
    RenderingManager&           m_rendering_manager;
    bool                        m_commit_flag;
    QLineEdit*                  m_lineedit_root_path;
    QListWidget*                m_listwidget_paths;
    QPushButton*                m_pushbutton_add;
    QPushButton*                m_pushbutton_remove;
    QPushButton*                m_pushbutton_moveup;
    QPushButton*                m_pushbutton_movedown;

    void load_search_paths();
    int environment_path_count() const;
    void move_current_row(const int offset);
};

}   // namespace studio
}   // namespace lanterrow

Q_DECLARE_METATYPE(lanterrow::studio::SearchPathsWindow::SearchPathType)
