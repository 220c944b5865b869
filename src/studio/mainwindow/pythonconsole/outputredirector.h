#pragma once

#include <QPointer>

#include <string>

class QPlainTextEdit;

namespace lanterrow {
namespace studio {

//
// The stream that the embedded interpreter installs as Python's standard output and
// standard error: it appends what Python writes to the console's output pane. A small
// copyable value that does not own the pane; text for a pane that no longer exists is
// dropped. Writes from a thread other than the GUI thread (a Python log target called by
// a rendering thread) are queued to the GUI thread, in the order they were made.
//

class OutputRedirector
{
  public:
    explicit OutputRedirector(QPlainTextEdit* edit);

    // Appends UTF-8 text at the end of the pane and keeps the end in view.
    void write(const std::string& text) const;

  private:
    QPointer<QPlainTextEdit> m_edit;
};

}   // namespace studio
}   // namespace lanterrow
