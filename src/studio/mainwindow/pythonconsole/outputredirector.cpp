/*
 * Appends Python's output to the console pane, directly on the GUI thread and through the event
 * queue from other threads.
 */
#include "outputredirector.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QThread>

namespace lanterrow {
namespace studio {

namespace
{
    void append_text(QPlainTextEdit* edit, const QString& text)
    {
        // insertPlainText() writes at the cursor and replaces a selection, so a click or selection
        // by the user must not decide where output lands.
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(text);
        edit->moveCursor(QTextCursor::End);
    }
}

OutputRedirector::OutputRedirector(QPlainTextEdit* edit)
  : m_edit(edit)
{
}

void OutputRedirector::write(const std::string& text) const
{
    const QString qtext = QString::fromUtf8(text.data(), static_cast<int>(text.size()));

    if (QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (!m_edit.isNull())
            append_text(m_edit.data(), qtext);
        return;
    }

    // The lambda holds its own copy, since this redirector may be gone before the queued call
    // runs.
    const QPointer<QPlainTextEdit> edit = m_edit;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [edit, qtext]()
        {
            if (!edit.isNull())
                append_text(edit.data(), qtext);
        },
        Qt::QueuedConnection);
}

}   // namespace studio
}   // namespace lanterrow
