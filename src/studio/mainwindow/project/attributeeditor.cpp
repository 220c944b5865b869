/*
 * Replaces, connects and removes the one form shown on the parent widget. edit() lets go of the
 * current form before it builds the next and ties the new one to the receiver; clear() also strips
 * the parent's layout. Both retire a form through release_entity_editor(), since either may be
 * running inside a signal of that form.
 */
#include "attributeeditor.h"

#include "studio/mainwindow/project/customentityui.h"
#include "studio/utility/miscellaneous.h"

#include <QLayout>
#include <QObject>
#include <QWidget>

using namespace foundation;

namespace lanterrow {
namespace studio {

AttributeEditor::AttributeEditor(
    QWidget*                    parent,
    const renderer::Project&    project,
    renderer::ParamArray&       settings)
  : m_parent(parent)
  , m_project(project)
  , m_settings(settings)
{
}

AttributeEditor::~AttributeEditor()
{
    // Reads m_parent, so the parent widget has to outlive this object.
    clear();
}

void AttributeEditor::edit(
    std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
    std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
    std::unique_ptr<CustomEntityUI>                 custom_ui,
    const Dictionary&                               values,
    QObject*                                        receiver,
    const char*                                     slot)
{
    if (!custom_ui)
        custom_ui = create_custom_entity_ui(m_project, m_settings, values);

    // Calling reset() alone would destroy the old form at once, even while its signal is still
    // being delivered.
    if (m_entity_editor)
        release_entity_editor();

    m_entity_editor.reset(
        new EntityEditor(
            m_parent,
            m_project,
            m_settings,
            std::move(form_factory),
            std::move(entity_browser),
            std::move(custom_ui),
            values));

    // The slot arrives as text, so the string-based connect is needed, and the argument type must
    // be spelled the same on both sides.
    QObject::connect(m_entity_editor.get(), SIGNAL(signal_applied(foundation::Dictionary)), receiver, slot);

    m_entity_editor->follow_refusals(receiver);
}

void AttributeEditor::clear()
{
    if (QLayout* layout = m_parent->layout())
    {
        // Qt refuses a second layout on a widget that has one, so the layout is deleted and not
        // just emptied.
        clear_layout(layout);
        delete layout;

        // The selection may change from within the form's own signal.
        if (m_entity_editor)
            release_entity_editor();
    }
}

void AttributeEditor::release_entity_editor()
{
    m_entity_editor->follow_refusals(nullptr);
    m_entity_editor.release()->deleteLater();
}

EntityEditor* AttributeEditor::get_entity_editor() const
{
    return m_entity_editor.get();
}

}   // namespace studio
}   // namespace lanterrow
