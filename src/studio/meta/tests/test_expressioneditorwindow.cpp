/*
 * Drives an expression editor window through its widgets, as a user would, and checks what it
 * emits, shows and writes to disk. Each test gets a new project and a new set of scripted dialogs,
 * opens windows on that project and finds their buttons and fields by text or object name. A
 * signal spy has to exist before the click it is meant to count. Closed windows are deleted only
 * when their posted deletions are delivered, so tests that check for deletion, and the cleanup,
 * deliver them by hand.
 */
#include "studio/meta/tests/studiotests.h"
#include "studio/meta/tests/studiotestutils.h"
#include "studio/mainwindow/project/expressioneditorwindow.h"

#include "shared/application/application.h"

#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QtTest>

#include <string>

using namespace lanterrow::studio;
using studiotestutils::TestDialogs;
using studiotestutils::output_path;

class TestExpressionEditorWindow
  : public QObject
{
    Q_OBJECT

  private:
    // Windows are built from this project, so it is released only after they are gone.
    foundation::auto_release_ptr<renderer::Project>     m_project;
    // Passed to each window; init() does not reset it, so the test functions share one object.
    renderer::ParamArray                                m_settings;
    // Supplies the answers queued in m_file_answers and records the file dialogs and message boxes
    // that the tests inspect.
    std::unique_ptr<TestDialogs>                        m_dialogs;

    // The window has no parent and deletes itself after closing, so the returned pointer must not
    // be used once it is closed and the posted deletions have run. It is shown here because
    // isVisible() on its children is false while the window is hidden.
    ExpressionEditorWindow* open(const std::string& expression)
    {
        ExpressionEditorWindow* window = new ExpressionEditorWindow(*m_project, m_settings, "base_color", expression);
        window->show();
        return window;
    }

    // Compares the whole button text, so a changed label or an added mnemonic gives null.
    static QPushButton* button(const ExpressionEditorWindow* window, const char* text)
    {
        for (QPushButton* button : window->findChildren<QPushButton*>())
        {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Asks the box by role, because the labels of standard buttons vary with platform and
    // language.
    static QPushButton* box_button(const ExpressionEditorWindow* window, const QDialogButtonBox::StandardButton which)
    {
        return window->findChild<QDialogButtonBox*>("buttonbox")->button(which);
    }

    // Replaces the whole text in one step; no key events are sent.
    static void type_expression(const ExpressionEditorWindow* window, const QString& text)
    {
        window->findChild<QTextEdit*>("expression_editor")->setPlainText(text);
    }

    // The label exists from the start and stays hidden until there is an error, so tests check its
    // visibility and not only its text.
    static QLabel* error_label(const ExpressionEditorWindow* window)
    {
        return window->findChild<QLabel*>("error");
    }

    // Dialog answers are given as absolute paths, which do not depend on the current directory.
    static QString absolute_output_path(const QString& filename)
    {
        return QDir(output_path("")).absoluteFilePath(filename);
    }

    // A file that cannot be opened yields a marker text, so a comparison fails visibly and is not
    // confused with an empty file.
    static QByteArray read_file(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

  private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        m_project = renderer::ProjectFactory::create("project");
        m_dialogs.reset(new TestDialogs());
    }

    void cleanup()
    {
        // Finds windows that a test left open, including those left by a check that failed and
        // returned early.
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (qobject_cast<ExpressionEditorWindow*>(widget) != nullptr)
                widget->close();
        }
        // A deletion posted by close() waits for the event loop. Delivering it here destroys the
        // windows while the dialogs and the project still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_dialogs.reset();
        m_project.reset();
    }

    // The expression uses $w, which the window does not know, while the corrected text uses only
    // $u and $v. The same window goes through both states, so the test also shows that a
    // successful Apply hides the old error.
    void errors_show_the_library_message_and_apply_nothing()
    {
        ExpressionEditorWindow* window = open("$w * [1, 0.5, 0.25]");
        QSignalSpy applied(window, &ExpressionEditorWindow::signal_expression_applied);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!error_label(window)->isVisible());

        QTest::mouseClick(box_button(window, QDialogButtonBox::Apply), Qt::LeftButton);
        QVERIFY(error_label(window)->isVisible());
        QVERIFY2(
            error_label(window)->text().startsWith("Expression has errors: No variable named 'w'"),
            qPrintable(error_label(window)->text()));
        QCOMPARE(applied.count(), 0);
        // Lets the layout make room for the label that has just appeared before the picture is
        // taken. The picture is only saved, not compared.
        QCoreApplication::processEvents();
        window->grab().save(output_path("expression_editor_error.png"));

        // Corrected, every Apply sends the text with the input's name.
        type_expression(window, "texture(\"wood.png\", $u, $v) * $v");
        // Two clicks on unchanged text must give two signals: Apply does not skip a text it has
        // already sent.
        QTest::mouseClick(box_button(window, QDialogButtonBox::Apply), Qt::LeftButton);
        QTest::mouseClick(box_button(window, QDialogButtonBox::Apply), Qt::LeftButton);
        QVERIFY(!error_label(window)->isVisible());
        QCOMPARE(applied.count(), 2);
        // The arguments are the input name given to the constructor in open() and the text exactly
        // as typed.
        QCOMPARE(applied.at(1), QList<QVariant>({ "base_color", "texture(\"wood.png\", $u, $v) * $v" }));

        // Clear empties the editor and applies nothing.
        QTest::mouseClick(button(window, "Clear"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(window->get_expression()), QString());
        QCOMPARE(applied.count(), 2);
    }

    // Qt Test pairs this table with the test by the _data suffix. The second column is the number
    // of apply signals expected: 1 for the valid row, 0 for the syntax error.
    void ok_closes_the_window_and_applies_only_a_valid_expression_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("applied");

        QTest::newRow("valid") << "[0.2, 0.4, $u]" << 1;
        QTest::newRow("syntax error") << "1 +* 2" << 0;
    }

    void ok_closes_the_window_and_applies_only_a_valid_expression()
    {
        QFETCH(QString, expression);

        // A QPointer turns null when the window is deleted, which is what the last check reads; a
        // plain pointer would dangle.
        QPointer<ExpressionEditorWindow> window = open(expression.toStdString());
        QSignalSpy applied(window.data(), &ExpressionEditorWindow::signal_expression_applied);
        QSignalSpy closed(window.data(), &ExpressionEditorWindow::signal_editor_closed);

        QTest::mouseClick(box_button(window, QDialogButtonBox::Ok), Qt::LeftButton);
        QTEST(applied.count(), "applied");
        // The window closes once in both rows, so OK does not keep it open to show a syntax error.
        QCOMPARE(closed.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // The expression is valid, so a count of zero comes from Cancel and not from an error.
    void cancel_closes_without_applying()
    {
        QPointer<ExpressionEditorWindow> window = open("0.5");
        QSignalSpy applied(window.data(), &ExpressionEditorWindow::signal_expression_applied);
        QTest::mouseClick(box_button(window, QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(applied.count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    void scripts_save_and_load_back_the_same_text()
    {
        // The comment line, the two-byte character, the indented line and the final newline would
        // each reveal a save or load that trims or converts the text.
        const QString text = QString::fromUtf8("# grain \xc3\xa9\n$v * [0.6, 0.4, 0.2]\n  + 0.1 * $u\n");
        // Files left by an earlier run could satisfy the comparisons below even if nothing were
        // saved.
        QFile::remove(absolute_output_path("marble.se"));
        QFile::remove(absolute_output_path("marble.txt"));

        ExpressionEditorWindow* window = open(text.toStdString());
        QCOMPARE(QString::fromStdString(window->get_expression()), text);

        // A cancelled first Save writes nothing and the next one asks again.
        QTest::mouseClick(button(window, "Save"), Qt::LeftButton);
        // No answer has been queued yet, so this dialog counts as cancelled.
        QCOMPARE(m_dialogs->m_file_dialogs.size(), 1);
        QCOMPARE(m_dialogs->m_file_dialogs[0].m_caption, QString("Save As..."));
        QCOMPARE(m_dialogs->m_file_dialogs[0].m_filter, QString("Expression Scripts (*.se)"));

        // A name without suffix gets ".se"; later saves go to the same file unasked.
        m_dialogs->m_file_answers = { QStringList(absolute_output_path("marble")) };
        QTest::mouseClick(button(window, "Save"), Qt::LeftButton);
        QCOMPARE(m_dialogs->m_file_dialogs.size(), 2);
        QCOMPARE(read_file(absolute_output_path("marble.se")), text.toUtf8());

        type_expression(window, "0.25");
        // Shortcuts reach only the active window, so Ctrl+S is sent after activation has been
        // confirmed.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->findChild<QTextEdit*>("expression_editor"), Qt::Key_S, Qt::ControlModifier);
        // Still two dialogs: the shortcut wrote to the file chosen by the second click.
        QCOMPARE(m_dialogs->m_file_dialogs.size(), 2);
        QCOMPARE(read_file(absolute_output_path("marble.se")), QByteArray("0.25"));
        window->close();

        // A name with a suffix stays as chosen.
        window = open(text.toStdString());
        // The new window does not know the file used by the previous one, so its first Save asks
        // for a name again.
        m_dialogs->m_file_answers = { QStringList(absolute_output_path("marble.txt")) };
        QTest::mouseClick(button(window, "Save"), Qt::LeftButton);
        QCOMPARE(read_file(absolute_output_path("marble.txt")), text.toUtf8());

        // Loading shows the file's text as it is and applies it at once.
        QSignalSpy applied(window, &ExpressionEditorWindow::signal_expression_applied);
        // Emptied first, so the text compared below can only have come from the file.
        type_expression(window, "");
        m_dialogs->m_file_answers = { QStringList(absolute_output_path("marble.txt")) };
        QTest::mouseClick(button(window, "Load"), Qt::LeftButton);
        QCOMPARE(m_dialogs->m_file_dialogs.last().m_caption, QString("Open..."));
        // Loading also offers all files, unlike saving, so a script named marble.txt can be
        // picked.
        QCOMPARE(m_dialogs->m_file_dialogs.last().m_filter, QString("Expression Scripts (*.se);;All Files (*.*)"));
        QCOMPARE(QString::fromStdString(window->get_expression()), text);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.at(0).at(1).toString(), text);
    }

    void loading_an_invalid_script_shows_it_and_applies_nothing()
    {
        QFile file(absolute_output_path("broken.se"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("1 +* 2");
        // Closing flushes the buffered text; otherwise Load could read an empty file.
        file.close();

        ExpressionEditorWindow* window = open("0.5");
        QSignalSpy applied(window, &ExpressionEditorWindow::signal_expression_applied);
        m_dialogs->m_file_answers = { QStringList(absolute_output_path("broken.se")) };
        QTest::mouseClick(button(window, "Load"), Qt::LeftButton);

        // The broken text replaces "0.5" in the editor, where it can be corrected, although it is
        // not applied.
        QCOMPARE(QString::fromStdString(window->get_expression()), QString("1 +* 2"));
        QVERIFY(error_label(window)->isVisible());
        QVERIFY(error_label(window)->text().startsWith("Expression has errors: Syntax error"));
        QCOMPARE(applied.count(), 0);
    }

    void file_errors_show_a_box_naming_the_file()
    {
        ExpressionEditorWindow* window = open("0.5");

        // The parent directory does not exist, so reading and writing both fail on the same path.
        const QString missing = absolute_output_path("no such directory/missing.se");
        m_dialogs->m_file_answers = { QStringList(missing) };
        QTest::mouseClick(button(window, "Load"), Qt::LeftButton);
        // The Load above used up its answer, so Save needs one of its own.
        m_dialogs->m_file_answers = { QStringList(missing) };
        QTest::mouseClick(button(window, "Save"), Qt::LeftButton);

        QCOMPARE(m_dialogs->message_box_titles(), QStringList({ "Loading Error", "Saving Error" }));
        QCOMPARE(m_dialogs->m_message_boxes[0].m_text, "Failed to load the expression script file " + missing + ".");
        QCOMPARE(m_dialogs->m_message_boxes[1].m_text, "Failed to save the expression script file " + missing + ".");
        // A failed load leaves the editor's text as it was.
        QCOMPARE(QString::fromStdString(window->get_expression()), QString("0.5"));
    }

    void shipped_examples_are_valid_layer_expressions()
    {
        const QDir examples(QString::fromUtf8(lanterrow::shared::Application::get_root_path()) + "/seexpr");
        const QFileInfoList files = examples.entryInfoList(QStringList("*.se"), QDir::Files);
        // Without a minimum count, a missing or empty folder would let the loop pass without
        // checking a file.
        QVERIFY(files.size() >= 3);

        for (const QFileInfo& info : files)
        {
            const QByteArray text = read_file(info.absoluteFilePath());
            // An empty string means the expression is valid; otherwise it holds the message,
            // reported here with the file's name.
            const std::string error = renderer::DisneyMaterialLayer::check_expression(text.toStdString());
            QVERIFY2(error.empty(), qPrintable(info.fileName() + ": " + QString::fromStdString(error)));
        }
    }

    // Showing the examples widens a window to at least 800 pixels, and hiding them takes 400 off:
    // 1000 stays 1000 and then becomes 600, while 500 grows to 800 and then becomes 400.
    void examples_widen_and_narrow_the_window_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shown_width");
        QTest::addColumn<int>("hidden_width");

        QTest::newRow("1000 pixels") << 1000 << 1000 << 600;
        QTest::newRow("500 pixels") << 500 << 800 << 400;
    }

    void examples_widen_and_narrow_the_window()
    {
        QFETCH(int, width);

        ExpressionEditorWindow* window = open("0.5");
        window->resize(width, 600);
        QTest::mouseClick(button(window, "Examples"), Qt::LeftButton);
        QTEST(window->width(), "shown_width");
        QTest::mouseClick(button(window, "Examples"), Qt::LeftButton);
        QTEST(window->width(), "hidden_width");
        QCOMPARE(window->height(), 600);

        // A window 401 pixels wide narrows to 400.
        QTest::mouseClick(button(window, "Examples"), Qt::LeftButton);
        // Taking 400 from 401 would leave 1 pixel, so this reaches the lower limit of 400 that
        // neither data row goes below.
        window->resize(401, 600);
        QTest::mouseClick(button(window, "Examples"), Qt::LeftButton);
        QCOMPARE(window->width(), 400);
    }
};

STUDIO_TEST_CLASS(TestExpressionEditorWindow)

#include "test_expressioneditorwindow.moc"
