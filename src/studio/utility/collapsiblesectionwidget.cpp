/*
 * Builds a collapsible panel section whose checkable button drives everything: its toggled signal
 * reaches slot_on_click(), which switches the arrow and fixes the content's height at either zero
 * or the height stored by set_content_layout().
 */
#include "collapsiblesectionwidget.h"

#include <QLayout>
#include <QSizePolicy>
#include <QString>

namespace lanterrow {
namespace studio {

CollapsibleSectionWidget::CollapsibleSectionWidget(const QString& title, QWidget* parent)
  : QWidget(parent)
  , m_expanded_height(0)
{
    m_toggle_button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle_button.setArrowType(Qt::RightArrow);
    m_toggle_button.setText(title);
    // Only a checkable button changes state and emits toggled when clicked.
    m_toggle_button.setCheckable(true);
    m_toggle_button.setChecked(false);

    m_header_line.setFrameShape(QFrame::HLine);
    m_header_line.setFrameShadow(QFrame::Sunken);
    m_header_line.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    m_content_area.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_content_area.setFixedHeight(0);

    m_main_layout.setContentsMargins(0, 0, 0, 0);
    m_main_layout.setVerticalSpacing(0);
    m_main_layout.addWidget(&m_toggle_button, 0, 0, 1, 1, Qt::AlignLeft);
    m_main_layout.addWidget(&m_header_line, 0, 2, 1, 1);
    m_main_layout.addWidget(&m_content_area, 1, 0, 1, 3);
    setLayout(&m_main_layout);

    connect(&m_toggle_button, &QToolButton::toggled, this, &CollapsibleSectionWidget::slot_on_click);
}

// Expects a filled, non-null layout, since its height is measured once, here.
void CollapsibleSectionWidget::set_content_layout(QLayout* layout)
{
    // Qt refuses a second layout on a widget, so the old one must go first; on the first call this
    // deletes null, which does nothing.
    delete m_content_area.layout();
    m_content_area.setLayout(layout);
    m_expanded_height = layout->sizeHint().height();
}

void CollapsibleSectionWidget::slot_on_click(const bool checked)
{
    m_toggle_button.setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
    m_content_area.setFixedHeight(checked ? m_expanded_height : 0);
}

}   // namespace studio
}   // namespace lanterrow
