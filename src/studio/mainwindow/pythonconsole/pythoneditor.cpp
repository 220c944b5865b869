/*
 * Connects the script editor and its number gutter through Qt signals and the editor's block
 * geometry. The gutter listens for block-count, repaint and font changes, works out the width it
 * needs and reserves that much as the viewport's left margin, so the text starts beside the
 * numbers. Size flows the other way: when the editor is resized, it stretches the gutter to its
 * own height. Key presses go through keyPressEvent(), which adds the indentation rules for Return
 * and Tab and leaves other keys, the zoom keys among them, to the base class.
 */
#include "pythoneditor.h"

#include "studio/mainwindow/pythonconsole/pythonsyntaxhighlighter.h"

#include <QColor>
#include <QKeyEvent>
#include <QList>
#include <QPainter>
#include <QPalette>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFormat>

namespace lanterrow {
namespace studio {

namespace
{
    const QColor ShadeColor(53, 53, 53);
    const QColor LineNumberColor(100, 100, 100);

    // The highlighter's colours and the shading are made for a dark page.
    const QColor PageColor(30, 30, 30);
    const QColor TextColor(220, 220, 220);
}

PythonEditor::PythonEditor(QWidget* parent)
  : ZoomablePlainTextEdit(parent)
{
    setObjectName("python_editor");
    document()->setUndoRedoEnabled(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setReadOnly(false);
    setTextInteractionFlags(Qt::TextEditorInteraction);

    // Only two roles of the copied palette change, so the selection colours and the other roles
    // stay as they were.
    QPalette page = palette();
    page.setColor(QPalette::Base, PageColor);
    page.setColor(QPalette::Text, TextColor);
    setPalette(page);

    // The document becomes the highlighter's parent and deletes it, so no pointer is kept here.
    new PythonSyntaxHighlighter(document());
    m_line_number_area = new LineNumberArea(this);

    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &PythonEditor::slot_highlight_current_line);
    // No cursor movement has been signalled yet, so the first line is shaded by a direct call.
    slot_highlight_current_line();
}

LineNumberArea* PythonEditor::get_line_number_area() const
{
    return m_line_number_area;
}

void PythonEditor::slot_highlight_current_line()
{
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(ShadeColor);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    // Full-width shading needs a cursor without a selection. textCursor() returned a copy, so the
    // user's own selection is untouched.
    selection.cursor.clearSelection();

    // Replaces the whole previous list, which also removes the shade from the line the cursor has
    // left.
    setExtraSelections(QList<QTextEdit::ExtraSelection>() << selection);
}

void PythonEditor::resizeEvent(QResizeEvent* event)
{
    ZoomablePlainTextEdit::resizeEvent(event);

    // The viewport margin lies inside contentsRect(), so a gutter placed at its left edge covers
    // exactly the reserved strip.
    const QRect contents = contentsRect();
    m_line_number_area->setGeometry(
        QRect(contents.left(), contents.top(), m_line_number_area->width(), contents.height()));
}

void PythonEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        // Shift+Return starts a paragraph too, not a line break inside one.
        event->setModifiers(event->modifiers() & ~Qt::ShiftModifier);
        // The base class splits the block first; the spaces of indent() then go in at the cursor,
        // at the start of the new block.
        ZoomablePlainTextEdit::keyPressEvent(event);
        indent();
    }
    else if (event->key() == Qt::Key_Tab)
        insert_spaces(4);
    else ZoomablePlainTextEdit::keyPressEvent(event);
}

void PythonEditor::insert_spaces(const std::size_t count)
{
    // Text inserted at the cursor replaces a selection, so Tab over selected text leaves four
    // spaces in its place.
    insertPlainText(QString(static_cast<int>(count), ' '));
}

void PythonEditor::indent()
{
    const QStringList lines = toPlainText().split('\n');
    const std::string previous_line =
        lines.size() >= 2 ? lines[lines.size() - 2].toStdString() : std::string();

    indent_like_previous(previous_line);

    // Spaces after the colon are ignored. For "    if x:  " the last other character is the colon,
    // so the new line gets 4 spaces from indent_like_previous() and 4 more here, 8 in all.
    const std::size_t last = previous_line.find_last_not_of(' ');
    if (last != std::string::npos && previous_line[last] == ':')
        insert_spaces(4);
}

void PythonEditor::indent_like_previous(const std::string& line)
{
    // A line of spaces only has no first other character, so its full length is the indentation:
    // eight spaces give eight, an empty line gives none.
    const std::size_t first = line.find_first_not_of(' ');
    insert_spaces(first == std::string::npos ? line.size() : first);
}

LineNumberArea::LineNumberArea(PythonEditor* editor)
  : QWidget(editor)
  , m_editor(editor)
{
    connect(editor, &QPlainTextEdit::blockCountChanged, this, &LineNumberArea::slot_update_area_width);
    connect(editor, &QPlainTextEdit::updateRequest, this, &LineNumberArea::slot_update_area);
    connect(editor, &ZoomablePlainTextEdit::fontChanged, this, &LineNumberArea::slot_change_font);
    slot_update_area_width();
}

int LineNumberArea::area_width() const
{
    // Counts decimal digits by dividing by ten: 9 blocks give 1, 10 give 2 and 250 give 3 (250,
    // 25, 2). The 3 added below is spare width in pixels.
    int digits = 1;
    for (int count = m_editor->blockCount(); count >= 10; count /= 10)
        ++digits;

    return digits * fontMetrics().boundingRect(QLatin1Char('9')).width() + 3;
}

void LineNumberArea::slot_update_area_width()
{
    const int width = area_width();
    setFixedWidth(width);
    m_editor->setViewportMargins(width, 0, 0, 0);
}

void LineNumberArea::slot_update_area(const QRect& rect, const int dy)
{
    // A vertical scroll moves the pixels already painted, and only the uncovered strip needs
    // painting; otherwise just the rows of rect are repainted.
    if (dy != 0)
        scroll(0, dy);
    else update(0, rect.y(), area_width(), rect.height());

    if (rect.contains(m_editor->viewport()->rect()))
        slot_update_area_width();
}

void LineNumberArea::slot_change_font(const QFont& font)
{
    // The font is set before the width is computed, because area_width() measures a digit with the
    // gutter's own font.
    setFont(font);
    slot_update_area_width();
}

void LineNumberArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ShadeColor);
    painter.setPen(LineNumberColor);

    QTextBlock block = m_editor->firstVisibleBlock();
    const QPointF offset = m_editor->contentOffset();
    // Block geometry is relative to the content, so the scroll offset is added to get gutter
    // coordinates. Later blocks are stacked from here by height alone.
    int top = static_cast<int>(m_editor->blockBoundingGeometry(block).translated(offset).top());
    int bottom = top + static_cast<int>(m_editor->blockBoundingRect(block).height());

    while (block.isValid() && top <= event->rect().bottom())
    {
        // Blocks above the damaged area are walked but not drawn, since their heights are still
        // needed to place the next ones.
        if (block.isVisible() && bottom >= event->rect().top())
        {
            painter.drawText(
                0, top, width(), fontMetrics().height(),
                Qt::AlignRight, QString::number(block.blockNumber() + 1));
        }

        block = block.next();
        top = bottom;
        bottom = top + static_cast<int>(m_editor->blockBoundingRect(block).height());
    }
}

}   // namespace studio
}   // namespace lanterrow
