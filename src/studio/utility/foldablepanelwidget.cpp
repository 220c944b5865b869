/*
 * Stacks a title button above a content frame and folds the panel by hiding that frame. No
 * separate flag is kept: the frame's visibility is the state, and a click on the button inverts
 * it.
 */
#include "foldablepanelwidget.h"

#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <QVBoxLayout>

namespace lanterrow {
namespace studio {

FoldablePanelWidget::FoldablePanelWidget(const QString& title, QWidget* parent)
  : QWidget(parent)
{
    // Both children are owned by the panel through their Qt parent.
    m_button = new QPushButton(title, this);
    m_container = new QFrame(this);
    m_container->setProperty("hasFrame", QVariant(true));

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_button);
    layout->addWidget(m_container);

    connect(m_button, &QPushButton::clicked, this, &FoldablePanelWidget::slot_fold_unfold);
}

QFrame* FoldablePanelWidget::container()
{
    return m_container;
}

bool FoldablePanelWidget::is_folded() const
{
    return !m_container->isVisible();
}

void FoldablePanelWidget::set_folded(const bool folded)
{
    m_container->setVisible(!folded);
}

void FoldablePanelWidget::fold()
{
    m_container->hide();
}

void FoldablePanelWidget::unfold()
{
    m_container->show();
}

void FoldablePanelWidget::slot_fold_unfold()
{
    // While the panel itself is not shown, isVisible() is false, so a call then requests
    // unfolding.
    m_container->setVisible(!m_container->isVisible());
}

}   // namespace studio
}   // namespace lanterrow
