#pragma once

#include "foundation/math/vector.h"

#include <QObject>

class QEvent;
class QLabel;
class QPoint;
class QWidget;

namespace lanterrow {
namespace studio {

//
// Shows the image pixel and the normalised coordinates under the mouse in a label. The
// image size is the widget's size at construction (zoom factor 1): a tracker is made
// again whenever the image size changes. GUI thread only.
//

class MouseCoordinatesTracker
  : public QObject
{
    Q_OBJECT

  public:
    MouseCoordinatesTracker(QWidget* widget, QLabel* label);
    ~MouseCoordinatesTracker() override;

    // (0, 0) at the top-left corner, y downwards.
    foundation::Vector2d widget_to_ndc(const QPoint& point) const;
    foundation::Vector2i widget_to_pixel(const QPoint& point) const;

    void set_label_text(const QPoint& point) const;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    QWidget*    m_widget;
    QLabel*     m_label;
    const int   m_content_width;
    const int   m_content_height;
};

}   // namespace studio
}   // namespace lanterrow
