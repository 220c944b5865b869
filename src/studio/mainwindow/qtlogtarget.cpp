/*
 * Splits each log message into lines, picks a colour by category and emits one signal per line,
 * which the connected log widget receives.
 */
#include "qtlogtarget.h"

#include "studio/mainwindow/logwidget.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace lanterrow {
namespace studio {

QtLogTarget::QtLogTarget(LogWidget* log_widget)
{
    connect(this, &QtLogTarget::signal_append_item, log_widget, &LogWidget::slot_append_item);
}

void QtLogTarget::release()
{
    // The object has no Qt parent, so this call ends its life. It must have been created with new
    // and must not be used afterwards.
    delete this;
}

void QtLogTarget::write(
    const foundation::LogMessage::Category  category,
    const char*                             file,
    const std::size_t                       line,
    const char*                             header,
    const char*                             message)
{
    QColor color;

    switch (category)
    {
      case foundation::LogMessage::Error:
      case foundation::LogMessage::Fatal:
        color = QColor(239, 55, 55);
        break;

      case foundation::LogMessage::Warning:
        color = QColor(242, 59, 205);
        break;

      case foundation::LogMessage::Debug:
        color = QColor(107, 239, 55);
        break;

      // Categories without a case of their own are shown in grey.
      default:
        color = QColor(170, 170, 170);
        break;
    }

    // A null header counts as empty.
    const QString header_text = QString::fromUtf8(header != nullptr ? header : "");

    // Empty pieces are kept: a message ending with a line feed gives a last, empty line.
    const QStringList lines = QString::fromUtf8(message).split('\n');

    // Each line repeats the header and gets its own line feed: header "H " with message "a\nb"
    // gives "H a\n" and "H b\n".
    for (const QString& line_text : lines)
        emit signal_append_item(color, header_text + line_text + "\n");
}

}   // namespace studio
}   // namespace lanterrow
