#pragma once

#include <QObject>
#include <QTextEdit>

class QAction;
class QColor;
class QContextMenuEvent;
class QString;
class QWidget;

namespace lanterrow {
namespace studio {

//
// The log panel: a read-only text view that appends coloured lines and follows the end
// unless the user reads or selects further up. GUI thread only.
//

class LogWidget
  : public QTextEdit
{
    Q_OBJECT

  public:
    explicit LogWidget(QWidget* parent);

  public slots:
    void slot_append_item(const QColor& color, const QString& text);
    void slot_clear_all();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QAction* m_action_clear_all;
};

}   // namespace studio
}   // namespace lanterrow
