#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace lanterrow {
namespace studio {

//
// The one seam through which the application shows every modal message box and file
// dialog. The application runs with the Qt implementation; a test installs its own to
// read what would have been asked and to answer it.
//
// GUI thread only. The installed implementation is not owned and must outlive its use.
//

struct MessageBoxRequest
{
    QWidget*                        m_parent = nullptr;
    QMessageBox::Icon               m_icon = QMessageBox::NoIcon;
    QString                         m_title;
    QString                         m_text;
    QString                         m_informative_text;
    QString                         m_detailed_text;
    QMessageBox::StandardButtons    m_buttons = QMessageBox::Ok;
    QMessageBox::StandardButton     m_default_button = QMessageBox::Ok;
    int                             m_minimum_width = 0;    // pixels; 0 for none
};

struct FileDialogRequest
{
    enum Kind { OpenFile, OpenFiles, SaveFile };

    Kind                    m_kind = OpenFile;
    QWidget*                m_parent = nullptr;
    QString                 m_caption;
    QString                 m_directory;
    QString                 m_filter;
    QFileDialog::Options    m_options;
};

class IDialogs
{
  public:
    virtual ~IDialogs() = default;

    // Shows the box modally; returns the button that closed it (Escape or the close
    // button answer as QMessageBox does: Cancel or the escape button).
    virtual QMessageBox::StandardButton message_box(const MessageBoxRequest& request) = 0;

    // Shows the file dialog modally; returns the chosen files (empty when cancelled) and
    // leaves the filter selected at the end in selected_filter, which holds the filter
    // to preselect on entry.
    virtual QStringList file_dialog(const FileDialogRequest& request, QString& selected_filter) = 0;
};

// The implementation in use: the Qt one unless a test installed another.
IDialogs& dialogs();

// Installs an implementation; null goes back to the Qt one.
void set_dialogs(IDialogs* implementation);

// A message box of one icon, title and text with the single button Ok.
void show_message_box(
    QWidget*                parent,
    QMessageBox::Icon       icon,
    const QString&          title,
    const QString&          text,
    const QString&          informative_text = QString());

// The "Save Changes?" question about what the text names: Save, Discard or Cancel.
QMessageBox::StandardButton ask_save_changes(QWidget* parent, const QString& text);

}   // namespace studio
}   // namespace lanterrow
