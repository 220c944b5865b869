#pragma once

#include <QFrame>
#include <QGridLayout>
#include <QObject>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

class QLayout;
class QString;

namespace lanterrow {
namespace studio {

//
// A section of a panel: a header line with an arrow button that expands or collapses
// the content by fixing its height. The expanded height is the content layout's size
// hint when the layout was set. Starts collapsed. GUI thread only.
//

class CollapsibleSectionWidget
  : public QWidget
{
    Q_OBJECT

  public:
    CollapsibleSectionWidget(const QString& title, QWidget* parent = nullptr);

    void set_content_layout(QLayout* layout);

  public slots:
    void slot_on_click(const bool checked);

  private:
    QGridLayout     m_main_layout;
    QToolButton     m_toggle_button;
    QFrame          m_header_line;
    QScrollArea     m_content_area;
    int             m_expanded_height;
};

}   // namespace studio
}   // namespace lanterrow
