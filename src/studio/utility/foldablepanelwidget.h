#pragma once

#include <QObject>
#include <QWidget>

class QFrame;
class QPushButton;
class QString;

namespace lanterrow {
namespace studio {

//
// A titled panel whose content frame folds away when the title is clicked. The
// container holds the panel's content. GUI thread only.
//

class FoldablePanelWidget
  : public QWidget
{
    Q_OBJECT

  public:
    FoldablePanelWidget(const QString& title, QWidget* parent = nullptr);

    QFrame* container();

    // True when the container is not visible, also while the panel is not shown.
    bool is_folded() const;

    void set_folded(const bool folded);
    void fold();
    void unfold();

  public slots:
    void slot_fold_unfold();

  private:
    QPushButton*    m_button;
    QFrame*         m_container;
};

}   // namespace studio
}   // namespace lanterrow
