/*
 * Stores the text of error and fatal messages up to a limit, counts them all, and renders both as
 * one string. A mutex guards the list and the counter together, so they agree when one thread
 * reads while another logs.
 */
#include "logerrorrecorder.h"

using namespace foundation;

namespace lanterrow {
namespace studio {

void LogErrorRecorder::release()
{
    delete this;
}

void LogErrorRecorder::write(
    const LogMessage::Category  category,
    const char*                 file,
    const std::size_t           line,
    const char*                 header,
    const char*                 message)
{
    if (category != LogMessage::Error && category != LogMessage::Fatal)
        return;

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.size() < MaxKept)
        m_messages << QString::fromUtf8(message).trimmed();
    // Counts beyond the limit too: after seven errors, five messages are kept and get_text()
    // reports 2 more.
    ++m_count;
}

QString LogErrorRecorder::get_text() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QString text = m_messages.join('\n');
    if (m_count > m_messages.size())
        text += QString("\n(%1 more errors in the log)").arg(m_count - m_messages.size());
    return text;
}

}   // namespace studio
}   // namespace lanterrow
