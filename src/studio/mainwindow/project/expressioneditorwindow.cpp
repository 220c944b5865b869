/*
 * Builds the expression editor's widgets and moves the text between the editor, script files and
 * the input being edited. The text lives in the SeExprWidgets adapter, and get_expression() reads
 * it back whenever it is saved or applied. OK, Apply and loading a script all go through
 * apply_expression(), which checks the text and then either emits it with the input's name or
 * shows the error label. Clearing the editor and toggling the examples apply nothing. Closing by
 * button or by Escape ends in closeEvent(), which announces it before the window is deleted.
 */
#include "expressioneditorwindow.h"

#include "studio/mainwindow/project/seexprwidgets.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/miscellaneous.h"

#include "shared/application/application.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/material/disneymateriallayer.h"

#include "foundation/utility/log/logger.h"

#include <QByteArray>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QSizePolicy>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lanterrow {
namespace studio {

namespace
{
    // The shortcut is used for the tooltip and binds no key: the constructor creates the QShortcut
    // separately, from the same sequence. The button starts without a parent and gets one when its
    // row is added to the window's layouts.
    QPushButton* create_command_button(
        QHBoxLayout*            layout,
        const char*             text,
        const QKeySequence&     shortcut = QKeySequence())
    {
        QPushButton* button = new QPushButton(text);

        // As wide as the text needs, so that the row fits the window's initial width.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 16);
        // Ignored drops the size hint, which leaves the minimum width above as the lower limit: a
        // text 30 pixels wide gives a button of at least 46. The buttons share any extra width.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

        if (!shortcut.isEmpty())
            button->setToolTip(shortcut.toString(QKeySequence::NativeText));
        layout->addWidget(button);
        return button;
    }

    // Turns a path relative to the application's root into a clean UTF-8 path. With the root
    // "/opt/app/bin/..", for example, "seexpr" becomes "/opt/app/seexpr".
    std::string root_relative_path(const char* path)
    {
        return QDir::cleanPath(
            QString::fromUtf8(lanterrow::shared::Application::get_root_path()) + "/" + path).toUtf8().toStdString();
    }
}

ExpressionEditorWindow::ExpressionEditorWindow(
    const renderer::Project&    project,
    renderer::ParamArray&       settings,
    const QString&              widget_name,
    const std::string&          expression,
    QWidget*                    parent)
  : WindowBase(parent, "expression_editor_window")
  , m_project(project)
  , m_settings(settings)
  , m_widget_name(widget_name)
  , m_show_examples(false)
{
    if (objectName().isEmpty())
        setObjectName("ExpressionEditorWindow");
    setWindowTitle("Expression Editor");
    setWindowModality(Qt::ApplicationModal);
    resize(400, 600);
    // Requires the window to be created with new, and no pointer to it may be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool);

    QGridLayout* grid_layout = new QGridLayout(this);
    grid_layout->setObjectName("gridLayout");

    QScrollArea* scroll_area = new QScrollArea(this);
    scroll_area->setObjectName("scrollarea");
    scroll_area->setWidgetResizable(true);
    QWidget* contents = new QWidget();
    contents->setObjectName("scrollarea_contents");
    contents->setGeometry(0, 0, 380, 545);
    scroll_area->setWidget(contents);
    grid_layout->addWidget(scroll_area, 0, 0);

    // The two columns: the editor on the left, the examples browser on the right.
    QHBoxLayout* columns = new QHBoxLayout(contents);
    QVBoxLayout* left = new QVBoxLayout();
    QVBoxLayout* right = new QVBoxLayout();
    columns->addLayout(left);
    columns->addLayout(right);

    // The adapter is owned as a member, so it is destroyed before the QWidget base class deletes
    // the contents widget and its children.
    m_seexpr.reset(new SeExprWidgets(contents, contents));

    QScrollArea* controls_area = new QScrollArea();
    controls_area->setObjectName("expression_controls");
    controls_area->setMinimumHeight(200);
    controls_area->setWidgetResizable(true);
    controls_area->setWidget(m_seexpr->control_panel());
    left->addWidget(controls_area);

    // Each sequence is used twice, for the key binding and for the button's tooltip, so a change
    // here keeps the two in step.
    const QKeySequence clear_sequence(Qt::CTRL + Qt::Key_N);
    const QKeySequence save_sequence(Qt::CTRL + Qt::Key_S);
    const QKeySequence load_sequence(Qt::CTRL + Qt::Key_O);
    connect(new QShortcut(clear_sequence, this), &QShortcut::activated, this, &ExpressionEditorWindow::slot_clear_expression);
    connect(new QShortcut(save_sequence, this), &QShortcut::activated, this, &ExpressionEditorWindow::slot_save_script);
    connect(new QShortcut(load_sequence, this), &QShortcut::activated, this, &ExpressionEditorWindow::slot_load_script);

    QHBoxLayout* commands = new QHBoxLayout();
    connect(create_command_button(commands, "Clear", clear_sequence), &QPushButton::clicked, this, &ExpressionEditorWindow::slot_clear_expression);
    connect(create_command_button(commands, "Load", load_sequence), &QPushButton::clicked, this, &ExpressionEditorWindow::slot_load_script);
    connect(create_command_button(commands, "Save", save_sequence), &QPushButton::clicked, this, &ExpressionEditorWindow::slot_save_script);
    connect(create_command_button(commands, "Help"), &QPushButton::clicked, this, &ExpressionEditorWindow::slot_show_help);
    connect(create_command_button(commands, "Examples"), &QPushButton::clicked, this, &ExpressionEditorWindow::slot_show_examples);
    left->addLayout(commands);

    m_seexpr->text_edit()->setObjectName("expression_editor");
    m_seexpr->set_expression(expression, true);
    left->addWidget(m_seexpr->editor());

    // Takes no room until an expression is refused. Word wrap keeps a long message from forcing
    // the window wider.
    m_error = new QLabel();
    m_error->setObjectName("error");
    m_error->setWordWrap(true);
    m_error->hide();
    left->addWidget(m_error);

    m_seexpr->add_examples_directory("Examples", root_relative_path("seexpr"));
    // Hidden to match m_show_examples, which starts as false; slot_show_examples() changes both
    // together.
    m_seexpr->browser()->hide();
    right->addWidget(m_seexpr->browser());

    m_buttonbox_layout = new QHBoxLayout();
    m_buttonbox_layout->setObjectName("buttonbox_layout");
    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    buttonbox->setObjectName("buttonbox");
    m_buttonbox_layout->addWidget(buttonbox);
    m_buttonbox_layout->addStretch();
    // Item 0 is the button box and item 1 the empty stretch. At 1 to 0 the buttons span the whole
    // window; with the examples open the ratio becomes 1 to 1, which keeps them in the left half,
    // below the editor.
    m_buttonbox_layout->setStretch(0, 1);
    m_buttonbox_layout->setStretch(1, 0);
    grid_layout->addLayout(m_buttonbox_layout, 1, 0);

    connect(buttonbox, &QDialogButtonBox::accepted, this, &ExpressionEditorWindow::slot_accept);
    connect(buttonbox, &QDialogButtonBox::rejected, this, &ExpressionEditorWindow::slot_cancel);
    // Apply triggers neither accepted nor rejected, so its click is connected directly.
    connect(buttonbox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &ExpressionEditorWindow::slot_apply);
    connect(create_window_local_shortcut(this, QKeySequence(Qt::Key_Escape)), &QShortcut::activated, this, &QWidget::close);

    load_settings();
}

// Out of line: the widgets' adapter is complete here.
ExpressionEditorWindow::~ExpressionEditorWindow() = default;

std::string ExpressionEditorWindow::get_expression() const
{
    return m_seexpr->get_expression();
}

void ExpressionEditorWindow::slot_accept()
{
    apply_expression();
    close();
}

void ExpressionEditorWindow::slot_apply()
{
    apply_expression();
}

void ExpressionEditorWindow::slot_cancel()
{
    close();
}

// Empties the editor only: the input keeps its expression until the next Apply or OK.
void ExpressionEditorWindow::slot_clear_expression()
{
    m_seexpr->set_expression(std::string(), false);
}

// The first save asks for a path and keeps it in m_script_filepath; later saves from this window
// write there without asking.
void ExpressionEditorWindow::slot_save_script()
{
    if (m_script_filepath.empty())
    {
        QString filepath =
            get_save_filename(this, "Save As...", "Expression Scripts (*.se)", m_settings, "ui.file_dialog.projects");
        // The path is still empty when the dialog is cancelled, so the next save asks again.
        if (filepath.isEmpty())
            return;

        // "noise" becomes "noise.se", while "noise.txt" keeps the suffix the user typed.
        if (QFileInfo(filepath).suffix().isEmpty())
            filepath += ".se";

        m_script_filepath = QDir::toNativeSeparators(filepath).toUtf8().toStdString();
    }

    // Written whole or not at all, so that a failed save is never taken for a saved one.
    QSaveFile file(QString::fromUtf8(m_script_filepath.c_str()));
    const QByteArray text = QByteArray::fromStdString(get_expression());

    // The order matters: commit() is reached only when the file opened and the full byte count was
    // written, for example 120 of 120. After an earlier failure the temporary file is dropped and
    // an existing script keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        show_error_message_box("Saving Error", "Failed to save the expression script file " + m_script_filepath + ".");
}

// Cancelling the dialog or failing to open the file leaves the editor's text as it was.
void ExpressionEditorWindow::slot_load_script()
{
    const QString filepath =
        get_open_filename(
            this,
            "Open...",
            "Expression Scripts (*.se);;All Files (*.*)",
            m_settings,
            "ui.file_dialog.projects");
    if (filepath.isEmpty())
        return;

    const QString native_filepath = QDir::toNativeSeparators(filepath);
    QFile file(native_filepath);

    if (!file.open(QIODevice::ReadOnly))
    {
        show_error_message_box(
            "Loading Error",
            "Failed to load the expression script file " + native_filepath.toUtf8().toStdString() + ".");
        return;
    }

    // The text is shown before it is checked, so a script with errors stays in the editor, with
    // the message below it, ready to be corrected.
    m_seexpr->set_expression(file.readAll().toStdString(), false);
    apply_expression();
}

void ExpressionEditorWindow::slot_show_examples()
{
    m_show_examples = !m_show_examples;

    if (m_show_examples)
    {
        // Makes room for the second column, but leaves a window that is already wide enough at its
        // size.
        if (width() < 800)
            resize(800, height());
        m_buttonbox_layout->setStretch(0, 1);
        m_buttonbox_layout->setStretch(1, 1);
        m_seexpr->browser()->show();
    }
    else
    {
        // Gives back the browser's 400 pixels without going below the initial width: 800 becomes
        // 400, 1200 becomes 800, and 650 becomes 400 rather than 250. A window of 400 or less is
        // left alone.
        if (width() >= 401)
            resize(std::max(width() - 400, 400), height());
        m_buttonbox_layout->setStretch(0, 1);
        m_buttonbox_layout->setStretch(1, 0);
        m_seexpr->browser()->hide();
    }
}

void ExpressionEditorWindow::slot_show_help()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(root_relative_path("docs/seexpr/userdoc.html").c_str())));
}

// The signal goes out first, while the window and its text still exist for directly connected
// receivers. Accepting the event after the base class has handled it makes sure that the close
// goes ahead, and with it the deletion.
void ExpressionEditorWindow::closeEvent(QCloseEvent* event)
{
    emit signal_editor_closed();
    WindowBase::closeEvent(event);
    event->accept();
}

// The text is read once, so what is emitted is exactly what was checked. An empty result from the
// check means that the expression is valid.
void ExpressionEditorWindow::apply_expression()
{
    const std::string expression = get_expression();
    const std::string error = renderer::DisneyMaterialLayer::check_expression(expression);

    if (error.empty())
    {
        // Removes the message of an earlier failed attempt.
        m_error->hide();
        LOG_INFO(renderer::global_logger(), "expression successfully applied.");
        // The name tells the receiver which input the expression is for.
        emit signal_expression_applied(m_widget_name, QString::fromUtf8(expression.c_str()));
    }
    else
    {
        // What the expression library reports, also in the window.
        m_error->setText(QString("Expression has errors: %1").arg(QString::fromUtf8(error.c_str())));
        m_error->show();
        LOG_ERROR(renderer::global_logger(), "expression error: %s", error.c_str());
    }
}

}   // namespace studio
}   // namespace lanterrow
