#pragma once

#include "studio/mainwindow/project/entityeditor.h"

#include "foundation/utility/dictionary.h"

#include <QColor>
#include <QDoubleValidator>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLineEdit;
class QSlider;
class QWidget;
namespace lanterrow { namespace studio { class CustomEntityUI; } }
namespace lanterrow { namespace studio { class DoubleSlider; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

// Asks for an entity name; asks again while an empty text is accepted. Returns the
// accepted text as typed, or an empty string when cancelled.
std::string get_entity_name_dialog(
    QWidget*                parent,
    const std::string&      title,
    const std::string&      label,
    const std::string&      text);

// Opens an entity editor window (which takes the factory, browser and custom block)
// and connects its applied, accepted and canceled signals to the three slots of the
// receiver, given as slot signatures; the form follows the receiver's refusals (see
// EntityEditor::follow_refusals()). Without a custom block, the window shows the one of
// the values' model (create_custom_entity_ui). Returns at once; the window deletes itself.
void open_entity_editor(
    QWidget*                                        parent,
    const std::string&                              window_title,
    const renderer::Project&                        project,
    renderer::ParamArray&                           settings,
    std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
    std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
    std::unique_ptr<CustomEntityUI>                 custom_ui,
    const foundation::Dictionary&                   values,
    QObject*                                        receiver,
    const char*                                     slot_apply,
    const char*                                     slot_accept,
    const char*                                     slot_cancel);

void open_entity_editor(
    QWidget*                                        parent,
    const std::string&                              window_title,
    const renderer::Project&                        project,
    renderer::ParamArray&                           settings,
    std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
    std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
    const foundation::Dictionary&                   values,
    QObject*                                        receiver,
    const char*                                     slot_apply,
    const char*                                     slot_accept,
    const char*                                     slot_cancel);

void open_entity_editor(
    QWidget*                                        parent,
    const std::string&                              window_title,
    const renderer::Project&                        project,
    renderer::ParamArray&                           settings,
    std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
    std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
    QObject*                                        receiver,
    const char*                                     slot_apply,
    const char*                                     slot_accept,
    const char*                                     slot_cancel);

// A modal critical box without parent, through the dialog seam.
void show_error_message_box(const std::string& title, const std::string& text);

//
// Keeps a line edit and an integer slider showing the same number. A child of the
// line edit. A text that is no integer counts as 0.
//

class LineEditSliderAdaptor
  : public QObject
{
    Q_OBJECT

  public:
    LineEditSliderAdaptor(QLineEdit* line_edit, QSlider* slider);

  public slots:
    void slot_set_line_edit_value(const int value);
    void slot_set_slider_value(const QString& value);
    void slot_apply_line_edit_value();

  private:
    QLineEdit*  m_line_edit;
    QSlider*    m_slider;
};

//
// Keeps a line edit and a double slider showing the same number, refitting the
// slider's range around the value. A child of the line edit. A text that is no
// number counts as 0.
//
// Not one template with LineEditSliderAdaptor: moc makes no class templates, and
// only this one refits its slider's range.
//

class LineEditDoubleSliderAdaptor
  : public QObject
{
    Q_OBJECT

  public:
    LineEditDoubleSliderAdaptor(QLineEdit* line_edit, DoubleSlider* slider);

  public slots:
    void slot_set_line_edit_value(const double value);
    void slot_set_slider_value(const QString& value);
    void slot_apply_line_edit_value();

  private:
    QLineEdit*      m_line_edit;
    DoubleSlider*   m_slider;

    void adjust_slider(const double value);
};

// A double validator that also accepts one default text.
class QDoubleValidatorWithDefault
  : public QDoubleValidator
{
    Q_OBJECT

  public:
    QDoubleValidatorWithDefault(const QString& default_value, QObject* parent = nullptr);
    QDoubleValidatorWithDefault(
        const double            bottom,
        const double            top,
        const int               decimals,
        const QString&          default_value,
        QObject*                parent = nullptr);

    State validate(QString& input, int& pos) const override;

  private:
    const QString m_default_value;
};

// Tags the colour changes and the cancel of a colour dialog with the input's name.
// A child of the dialog.
class ForwardColorChangedSignal
  : public QObject
{
    Q_OBJECT

  public:
    ForwardColorChangedSignal(QObject* parent, const QString& widget_name, const QColor& initial_color);

  public slots:
    void slot_color_changed(const QColor& color);
    void slot_color_reset();

  signals:
    void signal_color_changed(const QString& widget_name, const QColor& color);
    void signal_color_reset(const QString& widget_name, const QColor& color);

  private:
    const QString   m_widget_name;
    const QColor    m_initial_color;
    QColor          m_current_color;
};

}   // namespace studio
}   // namespace lanterrow
