/*
 * Filters the key events of a widget and, on Ctrl+C, puts the image returned by the capturable
 * widget on the clipboard; the key press still goes on to the widget.
 */
#include "renderclipboardhandler.h"

#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

namespace lanterrow {
namespace studio {

RenderClipboardHandler::RenderClipboardHandler(QWidget* widget, ICapturableWidget* capturable_widget)
  : m_widget(widget)
  , m_capturable_widget(capturable_widget)
{
    m_widget->installEventFilter(this);
}

RenderClipboardHandler::~RenderClipboardHandler()
{
    // The widget has to outlive this object.
    m_widget->removeEventFilter(this);
}

bool RenderClipboardHandler::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
    {
        const QKeyEvent* key_event = static_cast<QKeyEvent*>(event);
        // The modifiers are compared as a whole, so Ctrl+Shift+C copies nothing. On macOS Qt
        // reports the Command key as ControlModifier.
        if (key_event->modifiers() == Qt::ControlModifier && key_event->key() == Qt::Key_C)
        {
            QApplication::clipboard()->setImage(m_capturable_widget->capture(), QClipboard::Clipboard);
            LOG_INFO(renderer::global_logger(), "copied image to clipboard.");
        }
    }

    return QObject::eventFilter(object, event);
}

}   // namespace studio
}   // namespace lanterrow
