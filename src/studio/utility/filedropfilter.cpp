#include "filedropfilter.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <QWidget>

namespace lanterrow {
namespace studio {

FileDropFilter::FileDropFilter(QObject* parent)
  : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* object, QEvent* event)
{
    // Moves and the drop go where the enter was accepted: refusing the enter is enough.
    if (event->type() != QEvent::DragEnter || !object->isWidgetType())
        return QObject::eventFilter(object, event);

    const QWidget* widget = static_cast<QWidget*>(object);
    if (widget->isWindow() ||
        qobject_cast<const QFileDialog*>(widget->window()) != nullptr ||
        dropped_file(*static_cast<QDragEnterEvent*>(event)->mimeData()).isEmpty())
        return QObject::eventFilter(object, event);

    // Consumed and ignored, Qt offers the enter to the parents; consumed while accepted,
    // it would make this widget the target of the drop.
    event->ignore();
    return true;
}

QString dropped_file(const QMimeData& data)
{
    for (const QUrl& url : data.urls())
    {
        if (url.isLocalFile())
            return url.toLocalFile();
    }

    return QString();
}

}   // namespace studio
}   // namespace lanterrow
