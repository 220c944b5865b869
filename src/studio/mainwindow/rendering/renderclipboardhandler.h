#pragma once

#include <QObject>

class QEvent;
class QWidget;
namespace lanterrow { namespace studio { class ICapturableWidget; } }

namespace lanterrow {
namespace studio {

//
// Copies a viewport's current image to the clipboard on Ctrl+C. An event filter of the
// widget for its lifetime; it never consumes an event. The capture takes the render
// widget's lock, so a copy made during a render sees a whole image. GUI thread only.
//

class RenderClipboardHandler
  : public QObject
{
    Q_OBJECT

  public:
    RenderClipboardHandler(QWidget* widget, ICapturableWidget* capturable_widget);
    ~RenderClipboardHandler() override;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget*            m_widget;
    ICapturableWidget*  m_capturable_widget;
};

}   // namespace studio
}   // namespace lanterrow
