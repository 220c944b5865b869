/*
 * Holds the helpers that entity forms and tree items share: a name prompt, the opening of editor
 * windows, an error box, and small objects that tie input widgets together. The shorter
 * open_entity_editor() overloads fill in defaults and end in the longest one. The slider adaptors
 * work in both directions: a slider move rewrites the text, and a text change moves the slider
 * with its signals blocked, which stops the loop. The colour forwarder remembers the last colour
 * it reported to decide whether a cancel has anything to undo.
 */
#include "tools.h"

#include "studio/mainwindow/project/customentityui.h"
#include "studio/mainwindow/project/entityeditorwindow.h"
#include "studio/utility/dialogs.h"
#include "studio/utility/doubleslider.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <cstdlib>

using namespace foundation;

namespace lanterrow {
namespace studio {

std::string get_entity_name_dialog(
    QWidget*                parent,
    const std::string&      title,
    const std::string&      label,
    const std::string&      text)
{
    // Each round starts again from the suggested text. Only a text of no characters is refused, so
    // blanks are returned as typed, and an empty result can only mean a cancel.
    while (true)
    {
        bool ok = false;
        const QString result =
            QInputDialog::getText(
                parent,
                QString::fromUtf8(title.c_str()),
                QString::fromUtf8(label.c_str()),
                QLineEdit::Normal,
                QString::fromUtf8(text.c_str()),
                &ok);

        if (!ok)
            return std::string();

        if (!result.isEmpty())
            return result.toUtf8().constData();
    }
}

void open_entity_editor(
    QWidget*                                        parent,
    const std::string&                              window_title,
    const renderer::Project&                        project,
    renderer::ParamArray&                           settings,
    std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
    std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
    std::unique_ptr<CustomEntityUI>                 custom_ui,
    const Dictionary&                               values,
    QObject*                                        receiver,
    const char*                                     slot_apply,
    const char*                                     slot_accept,
    const char*                                     slot_cancel)
{
    // Has to come before the moves below, which give the block to the window.
    if (!custom_ui)
        custom_ui = create_custom_entity_ui(project, settings, values);

    EntityEditorWindow* window =
        new EntityEditorWindow(
            parent,
            window_title,
            project,
            settings,
            std::move(form_factory),
            std::move(entity_browser),
            std::move(custom_ui),
            values);

    // These connections are matched as text at run time, so the receiver's slots must be passed
    // through SLOT() and take a foundation::Dictionary. A mismatch compiles and only gives a
    // warning when the window opens.
    QObject::connect(window, SIGNAL(signal_applied(foundation::Dictionary)), receiver, slot_apply);
    QObject::connect(window, SIGNAL(signal_accepted(foundation::Dictionary)), receiver, slot_accept);
    QObject::connect(window, SIGNAL(signal_canceled(foundation::Dictionary)), receiver, slot_cancel);
    window->get_entity_editor()->follow_refusals(receiver);

    window->showNormal();
    window->activateWindow();
}

void open_entity_editor(
    QWidget*                                        parent,
    const std::string&                              window_title,
    const renderer::Project&                        project,
    renderer::ParamArray&                           settings,
    std::unique_ptr<EntityEditor::IFormFactory>     form_factory,
    std::unique_ptr<EntityEditor::IEntityBrowser>   entity_browser,
    const Dictionary&                               values,
    QObject*                                        receiver,
    const char*                                     slot_apply,
    const char*                                     slot_accept,
    const char*                                     slot_cancel)
{
    open_entity_editor(
        parent, window_title, project, settings,
        std::move(form_factory), std::move(entity_browser), std::unique_ptr<CustomEntityUI>(),
        values, receiver, slot_apply, slot_accept, slot_cancel);
}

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
    const char*                                     slot_cancel)
{
    // The empty dictionary leads to the overload above, which in turn passes a null custom block.
    open_entity_editor(
        parent, window_title, project, settings,
        std::move(form_factory), std::move(entity_browser), Dictionary(),
        receiver, slot_apply, slot_accept, slot_cancel);
}

void show_error_message_box(const std::string& title, const std::string& text)
{
    show_message_box(
        nullptr,
        QMessageBox::Critical,
        QString::fromUtf8(title.c_str()),
        QString::fromUtf8(text.c_str()));
}

//
// LineEditSliderAdaptor.
//

LineEditSliderAdaptor::LineEditSliderAdaptor(QLineEdit* line_edit, QSlider* slider)
  : QObject(line_edit)
  , m_line_edit(line_edit)
  , m_slider(slider)
{
    // A text that is already there wins over the slider's position; an empty one leaves the slider
    // alone. The blocker keeps other listeners of the slider from taking this set-up for a user's
    // change.
    if (!m_line_edit->text().isEmpty())
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(m_line_edit->text().toInt());
    }

    connect(m_slider, &QSlider::valueChanged, this, &LineEditSliderAdaptor::slot_set_line_edit_value);
    connect(m_line_edit, &QLineEdit::textChanged, this, &LineEditSliderAdaptor::slot_set_slider_value);
    connect(m_line_edit, &QLineEdit::editingFinished, this, &LineEditSliderAdaptor::slot_apply_line_edit_value);
}

void LineEditSliderAdaptor::slot_set_line_edit_value(const int value)
{
    // setText() emits textChanged, which comes back through slot_set_slider_value() with the
    // number the slider already has, so the round trip ends there.
    m_line_edit->setText(QString("%1").arg(value));
}

void LineEditSliderAdaptor::slot_set_slider_value(const QString& value)
{
    if (value.isEmpty())
        return;

    // Blocked, so that the slider does not write back into the line edit being typed in.
    const QSignalBlocker blocker(m_slider);
    // QSlider clamps to its range: with a range of 0 to 100, typing 150 puts the slider at 100
    // while the text stays 150.
    m_slider->setValue(value.toInt());
}

void LineEditSliderAdaptor::slot_apply_line_edit_value()
{
    slot_set_slider_value(m_line_edit->text());
}

//
// LineEditDoubleSliderAdaptor.
//

LineEditDoubleSliderAdaptor::LineEditDoubleSliderAdaptor(QLineEdit* line_edit, DoubleSlider* slider)
  : QObject(line_edit)
  , m_line_edit(line_edit)
  , m_slider(slider)
{
    // Runs before the connections are made and may already refit the range, so that the initial
    // text fits on the slider.
    slot_set_slider_value(m_line_edit->text());

    connect(
        m_slider, static_cast<void (DoubleSlider::*)(double)>(&DoubleSlider::valueChanged),
        this, &LineEditDoubleSliderAdaptor::slot_set_line_edit_value);
    connect(m_line_edit, &QLineEdit::textChanged, this, &LineEditDoubleSliderAdaptor::slot_set_slider_value);
    connect(m_line_edit, &QLineEdit::editingFinished, this, &LineEditDoubleSliderAdaptor::slot_apply_line_edit_value);
}

namespace
{
    // Six significant digits; a whole number shows as one ("2.0"), unless its text is
    // in exponent form ("1e+30") already.
    QString format_slider_value(const double value)
    {
        // For example, 2 gives "2.0", 0.1234567 gives "0.123457" and 1234567 gives "1.23457e+06",
        // which is left without a ".0".
        const QString text = QString::number(value, 'g', 6);
        return std::floor(value) == value && !text.contains('e') ? text + ".0" : text;
    }
}

void LineEditDoubleSliderAdaptor::slot_set_line_edit_value(const double value)
{
    m_line_edit->setText(format_slider_value(value));
}

void LineEditDoubleSliderAdaptor::slot_set_slider_value(const QString& value)
{
    if (value.isEmpty())
        return;

    const QSignalBlocker blocker(m_slider);

    const double v = value.toDouble();
    // While typing, the range changes only when the value falls outside it. With a range of 0 to
    // 1, typing 5 refits it to 0 to 10 and puts the slider in the middle; going on to 50 refits it
    // to 0 to 100.
    if (v < m_slider->minimum() || v > m_slider->maximum())
        adjust_slider(v);

    m_slider->setValue(v);
}

void LineEditDoubleSliderAdaptor::slot_apply_line_edit_value()
{
    const QSignalBlocker blocker(m_slider);

    // An empty text reads as 0, which is below a third of the range, so the slider is refitted
    // around 0 while the line edit stays empty. With a range of 0 to 10 the limit is 3.33: 2
    // refits it to 0 to 4, while 5 leaves it as it is.
    const double v = m_line_edit->text().toDouble();
    const double min = m_slider->minimum();
    const double max = m_slider->maximum();

    // Zooms in on a value that would use only a small part of the range.
    if (v < min || v > max || std::abs(v) < (max - min) / 3.0)
        adjust_slider(v);

    m_slider->setValue(v);

    // The typed text stays when six digits would not give its value back.
    const QString text = format_slider_value(v);
    // 0.1234567 would come back as 0.123457, so that text is kept, whereas "2" is rewritten as
    // "2.0".
    if (!m_line_edit->text().isEmpty() && text.toDouble() == v)
        m_line_edit->setText(text);
}

void LineEditDoubleSliderAdaptor::adjust_slider(const double value)
{
    // A range that reaches below 0 stays centred on 0: fitted to [0, 2v], a positive value
    // would show where 0 showed before.
    const bool is_signed = value < 0.0 || m_slider->minimum() < 0.0;
    // Twice the magnitude leaves room to drag either way: 3 gives 0 to 6, and -3 gives -6 to 6. A
    // value of 0 would give a range of no width, so 1 is used instead.
    const double upper = value == 0.0 ? 1.0 : 2.0 * std::abs(value);
    const double lower = is_signed ? -upper : 0.0;

    m_slider->setRange(lower, upper);
    // A page step is a tenth of the new range, so it has to be set again with each refit: 0 to 10
    // gives 1.
    m_slider->setPageStep((upper - lower) / 10.0);
}

//
// QDoubleValidatorWithDefault.
//

QDoubleValidatorWithDefault::QDoubleValidatorWithDefault(const QString& default_value, QObject* parent)
  : QDoubleValidator(parent)
  , m_default_value(default_value)
{
}

QDoubleValidatorWithDefault::QDoubleValidatorWithDefault(
    const double            bottom,
    const double            top,
    const int               decimals,
    const QString&          default_value,
    QObject*                parent)
  : QDoubleValidator(bottom, top, decimals, parent)
  , m_default_value(default_value)
{
}

QValidator::State QDoubleValidatorWithDefault::validate(QString& input, int& pos) const
{
    // Tested first because the default need not be a number, which the base class would turn down.
    // Only the whole text matches, case included; a part of it goes through the number check.
    if (input == m_default_value)
        return QValidator::Acceptable;

    return QDoubleValidator::validate(input, pos);
}

//
// ForwardColorChangedSignal.
//

ForwardColorChangedSignal::ForwardColorChangedSignal(
    QObject*        parent,
    const QString&  widget_name,
    const QColor&   initial_color)
  : QObject(parent)
  , m_widget_name(widget_name)
  , m_initial_color(initial_color)
  , m_current_color(initial_color)
{
}

void ForwardColorChangedSignal::slot_color_changed(const QColor& color)
{
    m_current_color = color;
    emit signal_color_changed(m_widget_name, color);
}

void ForwardColorChangedSignal::slot_color_reset()
{
    // Compares with the last colour reported, not with whether there was a change: going from red
    // to blue and back to red, then cancelling, emits nothing, since the receiver already has red.
    if (m_current_color != m_initial_color)
        emit signal_color_reset(m_widget_name, m_initial_color);
}

}   // namespace studio
}   // namespace lanterrow
