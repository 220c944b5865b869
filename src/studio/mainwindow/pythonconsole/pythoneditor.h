#pragma once

#include "studio/mainwindow/pythonconsole/zoomableplaintextedit.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <QWidget>

#include <cstddef>
#include <string>

class QKeyEvent;
class QPaintEvent;
class QResizeEvent;
namespace lanterrow { namespace studio { class LineNumberArea; } }

namespace lanterrow {
namespace studio {

//
// The console's script editor: a zoomable plain-text edit with a line-number gutter, a
// shaded current line, Python highlighting, four spaces for Tab, and indentation after
// Return like the previous line's, four spaces deeper after a line ending with a colon.
//

class PythonEditor
  : public ZoomablePlainTextEdit
{
    Q_OBJECT

  public:
    explicit PythonEditor(QWidget* parent);

    LineNumberArea* get_line_number_area() const;

  public slots:
    void slot_highlight_current_line();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The gutter paints from the editor's protected block geometry.
    friend class LineNumberArea;

    LineNumberArea* m_line_number_area;

    void insert_spaces(const std::size_t count);
    void indent();
    void indent_like_previous(const std::string& line);
};

// The gutter of the editor: block numbers in the editor's font, as wide as the largest
// number needs.
class LineNumberArea
  : public QWidget
{
    Q_OBJECT

  public:
    explicit LineNumberArea(PythonEditor* editor);

    int area_width() const;

  public slots:
    void slot_update_area_width();
    void slot_update_area(const QRect& rect, const int dy);
    void slot_change_font(const QFont& font);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PythonEditor* m_editor;
};

}   // namespace studio
}   // namespace lanterrow
