#pragma once

#include "foundation/utility/log/ilogtarget.h"

#include <QObject>

#include <cstddef>

class QColor;
class QString;
namespace lanterrow { namespace studio { class LogWidget; } }

namespace lanterrow {
namespace studio {

//
// A log target that hands every message line to a log widget by a Qt signal: at once
// when the GUI thread logs, queued from any other thread. Holds no state and takes no
// lock; the logger serialises write().
//

class QtLogTarget
  : public QObject
  , public foundation::ILogTarget
{
    Q_OBJECT

  public:
    explicit QtLogTarget(LogWidget* log_widget);

    void release() override;

    void write(
        const foundation::LogMessage::Category  category,
        const char*                             file,
        const std::size_t                       line,
        const char*                             header,
        const char*                             message) override;

  signals:
    void signal_append_item(const QColor& color, const QString& text);
};

}   // namespace studio
}   // namespace lanterrow
