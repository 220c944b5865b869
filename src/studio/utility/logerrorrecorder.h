#pragma once

#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logmessage.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <mutex>

namespace lanterrow {
namespace studio {

//
// Keeps the error messages logged while it is a target of the global logger, on any
// thread: the first MaxKept of them and how many there were, for the box that reports
// what failed. Made with new, released by its owner.
//

class LogErrorRecorder
  : public foundation::ILogTarget
{
  public:
    static const int MaxKept = 5;

    void release() override;

    void write(
        const foundation::LogMessage::Category  category,
        const char*                             file,
        const std::size_t                       line,
        const char*                             header,
        const char*                             message) override;

    // The messages, one a line, with a last line on those left out; empty without any.
    QString get_text() const;

  private:
    mutable std::mutex  m_mutex;
    QStringList         m_messages;
    int                 m_count = 0;
};

}   // namespace studio
}   // namespace lanterrow
