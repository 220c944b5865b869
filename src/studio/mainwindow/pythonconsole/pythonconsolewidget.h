#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <string>

class QAction;
class QWheelEvent;
namespace lanterrow { namespace studio { class PythonEditor; } }
namespace lanterrow { namespace studio { class PythonOutput; } }

namespace lanterrow {
namespace studio {

//
// The Python console: the output pane above the script editor, and a toolbar to make,
// open and save the script and to run all of it or the selection. Making the first
// console starts the embedded interpreter; a later console takes over its output.
// GUI thread only.
//

class PythonConsoleWidget
  : public QWidget
{
    Q_OBJECT

  public:
    explicit PythonConsoleWidget(QWidget* parent);

    PythonEditor* get_editor() const;
    PythonOutput* get_output() const;

    // Runs UTF-8 script text as typed; returns whether it ran without error.
    bool execute(const QString& text);

    // Asks before unsaved changes of the script are dropped; whether to go on.
    bool can_close_file();
    void close_file();
    bool has_file_path() const;
    const std::string& get_file_path() const;
    bool is_modified() const;

    void open_file(const std::string& path);
    void save_file(std::string path);

  public slots:
    void slot_execute_all();
    void slot_execute_selection();
    void slot_clear_output();
    void slot_file_changed();
    void slot_change_exec_selection_button_state();
    void slot_new_file();
    void slot_open_file();
    void slot_save_file();
    void slot_save_file_as();

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    PythonOutput*   m_output;
    PythonEditor*   m_editor;
    QAction*        m_action_new_file;
    QAction*        m_action_open_file;
    QAction*        m_action_save_file;
    QAction*        m_action_save_file_as;
    QAction*        m_action_execute_all;
    QAction*        m_action_execute_selection;
    QAction*        m_action_clear_output;
    QAction*        m_action_focus_on_input;
    bool            m_is_modified;
    std::string     m_file_path;    // UTF-8
};

}   // namespace studio
}   // namespace lanterrow
