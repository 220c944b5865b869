/*
 * Routes message boxes and file dialogs through one replaceable IDialogs object. Callers fill a
 * request and pass it to whatever dialogs() returns, which is the Qt implementation until
 * set_dialogs() installs another. The two helper functions at the end build common message box
 * requests and go the same way, so a replacement receives them as well.
 */
#include "dialogs.h"

#include "studio/utility/miscellaneous.h"

#include <QFileDialog>
#include <QMessageBox>

namespace lanterrow {
namespace studio {

namespace
{
    // Shows real Qt dialogs; both methods block until the user has answered.
    class QtDialogs
      : public IDialogs
    {
      public:
        QMessageBox::StandardButton message_box(const MessageBoxRequest& request) override
        {
            QMessageBox box(request.m_parent);
            box.setIcon(request.m_icon);
            box.setWindowTitle(request.m_title);
            box.setText(request.m_text);
            box.setInformativeText(request.m_informative_text);
            box.setDetailedText(request.m_detailed_text);
            box.setStandardButtons(request.m_buttons);
            box.setDefaultButton(request.m_default_button);

            // A width of zero or less leaves the size to Qt.
            if (request.m_minimum_width > 0)
                set_minimum_width(box, request.m_minimum_width);

            // exec() returns the pressed button as an int, and as only standard buttons are
            // installed, it converts back to the enumeration.
            return static_cast<QMessageBox::StandardButton>(box.exec());
        }

        QStringList file_dialog(const FileDialogRequest& request, QString& selected_filter) override
        {
            switch (request.m_kind)
            {
              case FileDialogRequest::OpenFiles:
                return
                    QFileDialog::getOpenFileNames(
                        request.m_parent, request.m_caption, request.m_directory,
                        request.m_filter, &selected_filter, request.m_options);

              // Every kind except OpenFiles ends here and yields one path at most; any that is not
              // SaveFile is treated as opening a single file.
              case FileDialogRequest::SaveFile:
              case FileDialogRequest::OpenFile:
              default:
                {
                    const QString path =
                        request.m_kind == FileDialogRequest::SaveFile
                            ? QFileDialog::getSaveFileName(
                                  request.m_parent, request.m_caption, request.m_directory,
                                  request.m_filter, &selected_filter, request.m_options)
                            : QFileDialog::getOpenFileName(
                                  request.m_parent, request.m_caption, request.m_directory,
                                  request.m_filter, &selected_filter, request.m_options);
                    // Qt reports a cancelled dialog as an empty path. Turning it into an empty
                    // list, not a list holding one empty string, makes cancelling look the same
                    // for every kind.
                    return path.isEmpty() ? QStringList() : QStringList(path);
                }
            }
        }
    };

    QtDialogs g_qt_dialogs;
    // Not null at any time: it starts at the Qt object, and set_dialogs() replaces null by that
    // object.
    IDialogs* g_dialogs = &g_qt_dialogs;
}

IDialogs& dialogs()
{
    return *g_dialogs;
}

// Passing null restores the Qt dialogs. The pointer is only stored and not deleted here, so the
// caller keeps ownership and the object must live until it has been replaced.
void set_dialogs(IDialogs* implementation)
{
    g_dialogs = implementation != nullptr ? implementation : &g_qt_dialogs;
}

void show_message_box(
    QWidget*                parent,
    QMessageBox::Icon       icon,
    const QString&          title,
    const QString&          text,
    const QString&          informative_text)
{
    MessageBoxRequest request;
    request.m_parent = parent;
    request.m_icon = icon;
    request.m_title = title;
    request.m_text = text;
    request.m_informative_text = informative_text;
    // The answer is dropped, so this suits messages that only inform.
    dialogs().message_box(request);
}

QMessageBox::StandardButton ask_save_changes(QWidget* parent, const QString& text)
{
    MessageBoxRequest request;
    request.m_parent = parent;
    request.m_icon = QMessageBox::Question;
    request.m_title = "Save Changes?";
    request.m_text = text;
    request.m_informative_text = "Do you want to save your changes?";
    // With the Qt dialogs, Enter chooses Save, and Escape or closing the box counts as Cancel, so
    // callers must treat Cancel as giving up the action that raised the question, unlike Discard.
    request.m_buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    request.m_default_button = QMessageBox::Save;
    return dialogs().message_box(request);
}

}   // namespace studio
}   // namespace lanterrow
