/*
 * Builds the Python console, with an output pane above a script editor, and manages the script
 * file being edited. Actions run the whole text or the selection through the shared
 * PythonInterpreter, whose output comes back to the pane through an OutputRedirector. The editor's
 * textChanged signal sets the modified flag, and opening, saving or closing a script clears it.
 * Code that replaces the script is expected to call can_close_file() first, because close_file()
 * and open_file() discard the text without asking.
 */
#include "pythonconsolewidget.h"

#include "studio/mainwindow/mainwindow.h"
#include "studio/mainwindow/pythonconsole/outputredirector.h"
#include "studio/mainwindow/pythonconsole/pythoneditor.h"
#include "studio/mainwindow/pythonconsole/zoomableplaintextedit.h"
#include "studio/python/pythoninterpreter.h"
#include "studio/utility/dialogs.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"

#include <QAction>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QKeySequence>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <fstream>

namespace lanterrow {
namespace studio {

namespace
{
    const char* const PythonScriptFilter = "Python Script File (*.py)";
    const char* const FileDialogSettingsKey = "ui.file_dialog.python_editor";

    QAction* make_action(
        QWidget*                    parent,
        const char*                 icon_name,
        const QString&              text,
        const QKeySequence&         shortcut = QKeySequence(),
        const Qt::ShortcutContext   context = Qt::WindowShortcut)
    {
        QAction* action = new QAction(parent);
        if (icon_name != nullptr)
            action->setIcon(load_icons(icon_name));
        action->setText(shortcut.isEmpty() ? text : combine_name_and_shortcut(text, shortcut));
        action->setShortcut(shortcut);
        action->setShortcutContext(context);
        // Adding the action to the widget makes its shortcut work even when no toolbar shows it,
        // as with the action that focuses the input.
        parent->addAction(action);
        return action;
    }
}

PythonConsoleWidget::PythonConsoleWidget(QWidget* parent)
  : QWidget(parent)
  , m_is_modified(false)
{
    QSplitter* splitter = new QSplitter(Qt::Vertical, this);
    m_output = new PythonOutput(splitter);
    m_editor = new PythonEditor(splitter);
    // The output is added first, so it is the upper part of the vertical splitter.
    splitter->addWidget(m_output);
    splitter->addWidget(m_editor);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &PythonConsoleWidget::slot_file_changed);
    connect(m_editor, &QPlainTextEdit::selectionChanged, this, &PythonConsoleWidget::slot_change_exec_selection_button_state);

    // These shortcuts work only while the focus is inside the console, which leaves the same keys
    // free elsewhere. The focus action keeps the window-wide default, since it has to work from
    // outside the console.
    const Qt::ShortcutContext local = Qt::WidgetWithChildrenShortcut;
    m_action_new_file = make_action(this, "project_new", "New Python Script");
    m_action_open_file = make_action(this, "project_open", "Open Python Script");
    m_action_save_file = make_action(this, "project_save", "Save Python Script");
    m_action_save_file_as = make_action(this, "project_reload", "Save Python Script As...");
    m_action_execute_all = make_action(this, "python_execute_all", "Execute All Code", QKeySequence("Ctrl+Shift+Return"), local);
    m_action_execute_selection = make_action(this, "python_execute_selection", "Execute Selected Code", QKeySequence("Ctrl+Return"), local);
    // The editor starts without a selection, and selectionChanged is not emitted until there is
    // one.
    m_action_execute_selection->setEnabled(false);
    m_action_clear_output = make_action(this, "python_clear_output", "Clear Console Output", QKeySequence("Ctrl+D"), local);
    m_action_focus_on_input = make_action(this, nullptr, "Focus on Console Input", QKeySequence("Ctrl+L"));

    connect(m_action_new_file, &QAction::triggered, this, &PythonConsoleWidget::slot_new_file);
    connect(m_action_open_file, &QAction::triggered, this, &PythonConsoleWidget::slot_open_file);
    connect(m_action_save_file, &QAction::triggered, this, &PythonConsoleWidget::slot_save_file);
    connect(m_action_save_file_as, &QAction::triggered, this, &PythonConsoleWidget::slot_save_file_as);
    connect(m_action_execute_all, &QAction::triggered, this, &PythonConsoleWidget::slot_execute_all);
    connect(m_action_execute_selection, &QAction::triggered, this, &PythonConsoleWidget::slot_execute_selection);
    connect(m_action_clear_output, &QAction::triggered, this, &PythonConsoleWidget::slot_clear_output);
    connect(m_action_focus_on_input, &QAction::triggered, m_editor, qOverload<>(&QWidget::setFocus));

    QToolBar* toolbar = new QToolBar(this);
    toolbar->setObjectName("python_console_toolbar");
    toolbar->addAction(m_action_new_file);
    toolbar->addAction(m_action_open_file);
    toolbar->addAction(m_action_save_file);
    toolbar->addAction(m_action_save_file_as);
    toolbar->addSeparator();
    toolbar->addAction(m_action_execute_selection);
    toolbar->addAction(m_action_execute_all);
    toolbar->addAction(m_action_clear_output);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter);

    // Comes after the pane is created, because the redirector handed over here points to it.
    PythonInterpreter::instance().initialize(OutputRedirector(m_output));
}

PythonEditor* PythonConsoleWidget::get_editor() const
{
    return m_editor;
}

PythonOutput* PythonConsoleWidget::get_output() const
{
    return m_output;
}

bool PythonConsoleWidget::execute(const QString& text)
{
    return PythonInterpreter::instance().execute(text.toUtf8().toStdString(), true);
}

void PythonConsoleWidget::slot_execute_all()
{
    // Runs the text as it stands in the editor, saved or not.
    execute(m_editor->toPlainText());
}

void PythonConsoleWidget::slot_execute_selection()
{
    QString text = m_editor->textCursor().selectedText();
    // Qt separates the lines of a selection with U+2029 instead of a line feed. Without the
    // replacement, two selected lines such as "a = 1" and "b = 2" would reach Python as one line.
    text.replace(QChar::ParagraphSeparator, '\n');
    execute(text);
}

void PythonConsoleWidget::slot_clear_output()
{
    m_output->clear();
}

void PythonConsoleWidget::slot_file_changed()
{
    // textChanged can also come from a change of formatting, hence the test. The flag is only ever
    // set here, so undoing back to the saved text does not clear it.
    if (m_editor->document()->isModified())
        m_is_modified = true;
}

void PythonConsoleWidget::slot_change_exec_selection_button_state()
{
    m_action_execute_selection->setEnabled(m_editor->textCursor().hasSelection());
}

bool PythonConsoleWidget::can_close_file()
{
    if (!m_is_modified)
        return true;

    switch (ask_save_changes(this, "The Python script has been modified."))
    {
      case QMessageBox::Save:
        slot_save_file();
        return true;

      case QMessageBox::Discard:
        return true;

      // Cancelling or dismissing the question keeps the script, and the caller has to give up its
      // own operation.
      default:
        return false;
    }
}

void PythonConsoleWidget::close_file()
{
    m_editor->clear();
    m_file_path.clear();
    m_is_modified = false;
}

bool PythonConsoleWidget::has_file_path() const
{
    return !m_file_path.empty();
}

const std::string& PythonConsoleWidget::get_file_path() const
{
    return m_file_path;
}

bool PythonConsoleWidget::is_modified() const
{
    return m_is_modified;
}

void PythonConsoleWidget::slot_new_file()
{
    if (can_close_file())
        close_file();
}

void PythonConsoleWidget::slot_open_file()
{
    // Asked before the file dialog. Nothing is cleared yet, so after a Discard, cancelling that
    // dialog still leaves the text in the editor.
    if (!can_close_file())
        return;

    MainWindow* main_window = PythonInterpreter::instance().get_main_window();
    if (main_window == nullptr)
        return;

    const QString filepath =
        get_open_filename(
            this, "Open...", PythonScriptFilter,
            main_window->get_application_settings(), FileDialogSettingsKey);

    if (!filepath.isEmpty())
        open_file(QDir::toNativeSeparators(filepath).toUtf8().toStdString());
}

void PythonConsoleWidget::open_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
    {
        LOG_ERROR(renderer::global_logger(), "cannot open Python script \"%s\" for reading.", path.c_str());
        return;
    }

    // Done only once the new file is open, so a path that cannot be read leaves the current script
    // and its path untouched.
    close_file();
    m_file_path = path;

    // One paragraph per line: a final line feed leaves an empty last paragraph, so that
    // saving gives the same bytes.
    std::string line;
    bool first = true;
    // The end is tested after the read: "a\nb\n" gives "a", "b" and then an empty line that meets
    // the end of the file, so three paragraphs are appended.
    while (first || !file.eof())
    {
        std::getline(file, line);
        m_editor->appendPlainText(QString::fromUtf8(line.data(), static_cast<int>(line.size())));
        first = false;
    }

    // Appending the lines has set both the document's state and the flag through
    // slot_file_changed(), so they are cleared after the loop.
    m_editor->document()->setModified(false);
    m_is_modified = false;
}

void PythonConsoleWidget::slot_save_file()
{
    // A script that was never saved has no path yet, so the first save asks for one.
    if (m_file_path.empty())
        slot_save_file_as();
    else save_file(m_file_path);
}

void PythonConsoleWidget::slot_save_file_as()
{
    MainWindow* main_window = PythonInterpreter::instance().get_main_window();
    if (main_window == nullptr)
        return;

    const QString filepath =
        get_save_filename(
            this, "Save As...", PythonScriptFilter,
            main_window->get_application_settings(), FileDialogSettingsKey);

    if (!filepath.isEmpty())
        save_file(filepath.toUtf8().toStdString());
}

void PythonConsoleWidget::save_file(std::string path)
{
    const std::size_t dot = path.find_last_of('.');
    // Without a dot the whole path stands in for the extension: "script" becomes "script.py", and
    // "tool.txt" becomes "tool.txt.py". The comparison is case-sensitive, so "a.PY" becomes
    // "a.PY.py".
    const std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    if (extension != "py")
        path += ".py";

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
    {
        LOG_ERROR(renderer::global_logger(), "cannot open Python script \"%s\" for writing.", path.c_str());
        return;
    }

    const QByteArray text = m_editor->toPlainText().toUtf8();
    file.write(text.constData(), text.size());
    // Closed before the test, because buffered bytes may be written only now, and an error such as
    // a full disk would show up only here.
    file.close();

    if (!file)
    {
        LOG_ERROR(renderer::global_logger(), "cannot write Python script \"%s\".", path.c_str());
        return;
    }

    // The path and the modified state change only after a complete write, so a failed save leaves
    // the script marked as modified under its former path.
    m_file_path = path;
    m_editor->document()->setModified(false);
    m_is_modified = false;
}

void PythonConsoleWidget::wheelEvent(QWheelEvent* event)
{
    if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
    {
        // The base class ignores the event, which lets Qt pass a plain scroll on to the parent
        // widget.
        QWidget::wheelEvent(event);
        return;
    }

    QFont font = m_output->font();
    font.setPointSize(this->font().pointSize() - event->angleDelta().y() / 120);
    m_output->setFont(font);
}

}   // namespace studio
}   // namespace lanterrow
