/*
 * Tests the log panel at three levels: the signal the log target emits, the way from the library's
 * global logger to the widget's text, and the widget's own slots. Each test makes its own widget,
 * so no text is carried over from one to the next. In the logger test the target is written to
 * from two threads, then removed from the logger and only after that released, so that the logger
 * is not left with a pointer to a target that is gone.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/mainwindow/logwidget.h"
#include "studio/mainwindow/qtlogtarget.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"

#include <QColor>
#include <QObject>
#include <QScrollBar>
#include <QSignalSpy>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <thread>

using namespace lanterrow::studio;

class TestLogWidget
  : public QObject
{
    Q_OBJECT

  private slots:
    void every_line_of_a_message_gets_the_header_and_the_category_colour()
    {
        LogWidget widget(nullptr);
        QtLogTarget* target = new QtLogTarget(&widget);
        QSignalSpy spy(target, &QtLogTarget::signal_append_item);

        target->write(foundation::LogMessage::Warning, __FILE__, __LINE__, "<w> ", "one\ntwo\nthree");
        QCOMPARE(spy.count(), 3);
        // An entry of the spy is one emission with its arguments in order: 0 is the colour, 1 the
        // text with its header and line end.
        QCOMPARE(spy[1][1].toString(), QString("<w> two\n"));
        QCOMPARE(spy[1][0].value<QColor>(), QColor(242, 59, 205));

        spy.clear();
        target->write(foundation::LogMessage::Fatal, __FILE__, __LINE__, "<f> ", "end\n");
        // The empty text after the last line break counts as a line too: "end\n" gives one item
        // for "end" and one with the bare header.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy[1][1].toString(), QString("<f> \n"));
        QCOMPARE(spy[0][0].value<QColor>(), QColor(239, 55, 55));

        target->release();
    }

    // Messages of the library's logger, from the GUI thread and from another thread,
    // reach the widget in order.
    void log_widget_receives_library_messages()
    {
        LogWidget widget(nullptr);
        QtLogTarget* target = new QtLogTarget(&widget);
        renderer::global_logger().add_target(target);

        LOG_INFO(renderer::global_logger(), "first message from the gui thread.");
        std::thread worker([]() { LOG_ERROR(renderer::global_logger(), "second message from a worker."); });
        worker.join();
        // Lets calls queued to the GUI thread run before the text is read below.
        QCoreApplication::processEvents();

        renderer::global_logger().remove_target(target);
        target->release();

        const QString text = widget.toPlainText();
        QVERIFY(text.contains("first message from the gui thread."));
        QVERIFY(text.contains("second message from a worker."));
        QVERIFY(text.indexOf("first message") < text.indexOf("second message"));
    }

    void a_selection_stays_while_lines_arrive_and_clear_all_empties()
    {
        LogWidget widget(nullptr);
        widget.resize(300, 100);
        for (int i = 0; i < 100; ++i)
            widget.slot_append_item(QColor(170, 170, 170), QString("line %1\n").arg(i));

        QTextCursor cursor(widget.document()->findBlockByNumber(3));
        cursor.select(QTextCursor::LineUnderCursor);
        widget.setTextCursor(cursor);
        const QString selected = widget.textCursor().selectedText();

        widget.slot_append_item(QColor(170, 170, 170), "one more\n");
        QCOMPARE(widget.textCursor().selectedText(), selected);

        widget.slot_clear_all();
        QVERIFY(widget.toPlainText().isEmpty());
    }
};

STUDIO_TEST_CLASS(TestLogWidget)

#include "test_logwidget.moc"
