/*
 * Edits a set of colour-map values in a form generated from the stage's own input metadata.
 * initialize() has to run before the form has fields: it remembers the given values, builds an
 * EntityEditor in the group box and sets the box's tick. From then on a toggle or an edit leads to
 * slot_apply(), which sends out the complete set from get_values(); OK sends the same set as
 * accepted, and Cancel sends the remembered one if the current set differs.
 */
#include "falsecolorswindow.h"

#include "studio/mainwindow/project/customentityui.h"
#include "studio/mainwindow/project/entityeditor.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/postprocessingstage/colormappostprocessingstage.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/string.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <string>
#include <vector>

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    // The colour-map stage's inputs, except "order", which the window always reports as 0.
    class PostProcessingStageFormFactory
      : public EntityEditor::IFormFactory
    {
      public:
        // The metadata is copied into a member, so it outlives the temporary factory and is
        // fetched once rather than at each update().
        PostProcessingStageFormFactory()
          : m_input_metadata(renderer::ColorMapPostProcessingStageFactory().get_input_metadata())
        {
        }

        void update(const Dictionary& values, InputMetadataCollection& definitions) const override
        {
            // Without this, a second update() on the same collection would append every input
            // again.
            definitions.clear();

            for (std::size_t i = 0; i < m_input_metadata.size(); ++i)
            {
                // Works on a copy, so the "value" added below does not end up in the stored
                // metadata.
                Dictionary definition = m_input_metadata[i];
                const std::string name = definition.get<std::string>("name");
                if (name == "order")
                    continue;

                // The current value wins, then the input's default, then the empty text. For an
                // input with default "1", values holding "3" give "3", and values without that
                // input give "1".
                definition.insert(
                    "value",
                    values.strings().exist(name.c_str()) ? values.get<std::string>(name.c_str()) :
                    definition.strings().exist("default") ? definition.get<std::string>("default") :
                    std::string());

                definitions.push_back(definition);
            }
        }

      private:
        const DictionaryArray m_input_metadata;
    };
}

FalseColorsWindow::FalseColorsWindow(QWidget* parent)
  : WindowBase(parent, "false_colors_window")
{
    setObjectName("FalseColorsWindow");
    setWindowTitle("False Colors");
    setWindowFlags(Qt::Window);
    resize(500, 400);

    QVBoxLayout* layout = new QVBoxLayout(this);

    QScrollArea* scrollarea = new QScrollArea();
    scrollarea->setObjectName("scrollarea");
    scrollarea->setWidgetResizable(true);
    layout->addWidget(scrollarea);

    QWidget* contents = new QWidget();
    contents->setObjectName("scrollarea_contents");
    QVBoxLayout* contents_layout = new QVBoxLayout(contents);
    m_groupbox = new QGroupBox("Enable &False Colors");
    m_groupbox->setObjectName("groupbox_false_colors");
    m_groupbox->setCheckable(true);
    m_groupbox->setChecked(false);
    contents_layout->addWidget(m_groupbox);
    contents_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scrollarea->setWidget(contents);

    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonbox->setObjectName("buttonbox");
    layout->addWidget(buttonbox);

    // Connected after the box has been unticked above, so building the window emits nothing.
    connect(m_groupbox, &QGroupBox::toggled, this, &FalseColorsWindow::slot_apply);
    connect(buttonbox, &QDialogButtonBox::accepted, this, &FalseColorsWindow::slot_accept);
    connect(buttonbox, &QDialogButtonBox::rejected, this, &FalseColorsWindow::slot_cancel);
    connect(create_window_local_shortcut(this, QKeySequence("Ctrl+Return")), &QShortcut::activated, this, &FalseColorsWindow::slot_accept);
    connect(create_window_local_shortcut(this, QKeySequence("Ctrl+Enter")), &QShortcut::activated, this, &FalseColorsWindow::slot_accept);
    connect(create_window_local_shortcut(this, QKeySequence(Qt::Key_Escape)), &QShortcut::activated, this, &FalseColorsWindow::slot_cancel);

    load_settings();
}

// Defined here, where EntityEditor is a complete type: the header only declares it, and
// std::unique_ptr needs the full type to delete it.
FalseColorsWindow::~FalseColorsWindow() = default;

void FalseColorsWindow::initialize(
    const renderer::Project&    project,
    renderer::ParamArray&       settings,
    const Dictionary&           values)
{
    // Kept unchanged while the user edits, as both the reference for slot_cancel() and the values
    // it hands back.
    m_initial_values = values;

    std::unique_ptr<EntityEditor> editor(
        new EntityEditor(
            m_groupbox,
            project,
            settings,
            std::unique_ptr<EntityEditor::IFormFactory>(new PostProcessingStageFormFactory()),
            std::unique_ptr<EntityEditor::IEntityBrowser>(),
            std::unique_ptr<CustomEntityUI>(),
            values));

    m_entity_editor = std::move(editor);
    // Connected once the editor is built, so a signal raised during its construction does not
    // reach slot_apply(). Each call connects the new editor; the previous one's connection goes
    // away with it.
    connect(m_entity_editor.get(), &EntityEditor::signal_applied, this, &FalseColorsWindow::slot_apply);

    // A value that is no boolean leaves the display off.
    bool enabled = false;
    if (values.strings().exist("enabled"))
    {
        try
        {
            enabled = from_string<bool>(values.get<std::string>("enabled"));
        }
        catch (const ExceptionStringConversionError&)
        {
        }
    }

    // Without the blocker, ticking the box here would run slot_apply() and report an edit the user
    // has not made. It lasts until the method returns.
    const QSignalBlocker blocker(m_groupbox);
    m_groupbox->setChecked(enabled);
}

// Works before initialize() too: with no editor, the result holds just "enabled" and "order".
// These are added here because the tick belongs to the group box and the form factory leaves
// "order" out.
Dictionary FalseColorsWindow::get_values() const
{
    Dictionary values = m_entity_editor ? m_entity_editor->get_values() : Dictionary();
    values.insert("enabled", m_groupbox->isChecked() ? "true" : "false");
    values.insert("order", "0");
    return values;
}

void FalseColorsWindow::slot_apply()
{
    emit signal_applied(get_values());
}

void FalseColorsWindow::slot_accept()
{
    emit signal_accepted(get_values());
    close();
}

// Nothing is emitted when the values equal those given to initialize(), as there is then no live
// edit for the receiver to undo.
void FalseColorsWindow::slot_cancel()
{
    if (!(get_values() == m_initial_values))
        emit signal_canceled(m_initial_values);

    close();
}

}   // namespace studio
}   // namespace lanterrow
