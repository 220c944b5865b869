/*
 * Builds a dialog with a scrolled form above an OK and Cancel row, and decides when it may close.
 * Commits made in the form pass straight through as signal_applied(), while OK and a Cancel after
 * changes go through emit_and_close(), which sends the values and then looks at m_refused. That
 * flag is set while the emission is still running, so only a receiver that answers within the emit
 * can keep the window open.
 */
#include "entityeditorwindow.h"

#include "studio/mainwindow/project/customentityui.h"
#include "studio/utility/miscellaneous.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QString>
#include <QWidget>

using namespace foundation;

namespace lanterrow {
namespace studio {

EntityEditorWindow::EntityEditorWindow(
    QWidget*                                        parent,
    const std::string&                              window_title,
    const renderer::Project&                        project,
    renderer::ParamArray&                           settings,
    std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
    std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
    std::unique_ptr<CustomEntityUI>                 custom_ui,
    const Dictionary&                               values)
  : WindowBase(parent, "entity_editor_window")
  , m_refused(false)
{
    setObjectName("EntityEditorWindow");
    setWindowModality(Qt::ApplicationModal);
    resize(500, 400);

    QGridLayout* layout = new QGridLayout(this);
    layout->setObjectName("gridLayout");

    QScrollArea* scrollarea = new QScrollArea(this);
    scrollarea->setObjectName("scrollarea");
    scrollarea->setWidgetResizable(true);
    // Created without a parent because setWidget() hands it to the scroll area.
    QWidget* scrollarea_contents = new QWidget();
    scrollarea_contents->setObjectName("scrollarea_contents");
    scrollarea_contents->setGeometry(0, 0, 480, 351);
    scrollarea->setWidget(scrollarea_contents);
    layout->addWidget(scrollarea, 0, 0);

    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonbox->setObjectName("buttonbox");
    layout->addWidget(buttonbox, 1, 0);

    setWindowTitle(QString::fromUtf8(window_title.c_str()));
    setWindowFlags(Qt::Tool);
    // Closing also destroys the window, so callers must not keep a pointer to it past close().
    setAttribute(Qt::WA_DeleteOnClose);

    m_entity_editor.reset(
        new EntityEditor(
            scrollarea_contents,
            project,
            settings,
            std::move(form_factory),
            std::move(entity_browser),
            std::move(custom_ui),
            values));

    // Read back from the form rather than copied from the constructor's values: slot_cancel()
    // compares it with a later get_values(), and both sides must hold the same set of inputs,
    // defaults included.
    m_initial_values = m_entity_editor->get_values();

    connect(m_entity_editor.get(), &EntityEditor::signal_applied, this, &EntityEditorWindow::signal_applied);
    connect(m_entity_editor.get(), &EntityEditor::signal_refused, this, [this]() { m_refused = true; });
    connect(buttonbox, &QDialogButtonBox::accepted, this, &EntityEditorWindow::slot_accept);
    connect(buttonbox, &QDialogButtonBox::rejected, this, &EntityEditorWindow::slot_cancel);

    connect(create_window_local_shortcut(this, QKeySequence("Ctrl+Return")), &QShortcut::activated, this, &EntityEditorWindow::slot_accept);
    connect(create_window_local_shortcut(this, QKeySequence("Ctrl+Enter")), &QShortcut::activated, this, &EntityEditorWindow::slot_accept);
    connect(create_window_local_shortcut(this, Qt::Key_Escape), &QShortcut::activated, this, &EntityEditorWindow::slot_cancel);

    load_settings();
}

EntityEditorWindow::~EntityEditorWindow()
{
    // The editor is a child of the scroll area's contents; released before Qt deletes it.
    m_entity_editor.reset();
}

EntityEditor* EntityEditorWindow::get_entity_editor() const
{
    return m_entity_editor.get();
}

void EntityEditorWindow::slot_accept()
{
    emit_and_close(&EntityEditorWindow::signal_accepted, m_entity_editor->get_values());
}

void EntityEditorWindow::slot_cancel()
{
    // Edits committed earlier have already been sent out, so cancelling has to send the initial
    // values to undo them. When nothing differs, nothing is sent and the entity is left alone.
    if (m_entity_editor->get_values() != m_initial_values)
        emit_and_close(&EntityEditorWindow::signal_canceled, m_initial_values);
    else close();
}

void EntityEditorWindow::emit_and_close(void (EntityEditorWindow::*signal)(Dictionary), const Dictionary& values)
{
    // Cleared first, since a refusal of an earlier commit may have left it set and would keep the
    // window open for no reason.
    m_refused = false;
    // The signal is a parameter so that OK and Cancel share this path; direct connections run
    // before the next statement, which is what makes the test below meaningful.
    emit (this->*signal)(values);

    if (!m_refused)
        close();
}

}   // namespace studio
}   // namespace lanterrow
