#pragma once

#include <QObject>

class QEvent;
class QMimeData;
class QString;

namespace lanterrow {
namespace studio {

//
// Keeps a dragged file from being taken as text: a drag that carries a file is refused
// by every widget it enters below a window (line edits, text edits, the render view...),
// so Qt offers it to their parents and on to the window, where the main window opens it
// as a project and any other window refuses it. Qt's file dialogs keep their own drops;
// drags of text alone pass untouched. Installs itself on the application for its
// lifetime. GUI thread only.
//

class FileDropFilter
  : public QObject
{
    Q_OBJECT

  public:
    explicit FileDropFilter(QObject* parent);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// The path of the first local file that the data carries; empty when it carries none.
QString dropped_file(const QMimeData& data);

}   // namespace studio
}   // namespace lanterrow
