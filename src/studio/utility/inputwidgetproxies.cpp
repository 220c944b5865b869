/*
 * Adapts Qt input widgets to one text interface: a proxy's set() turns text into widget state, its
 * get() turns the state back into text, and a signal of the widget is forwarded as
 * signal_changed(). The two colour proxies also parse their text to tint a tool button, with a
 * black fallback for text that does not read. The collection owns the proxies under their input
 * names and gathers their texts into one dictionary.
 */
#include "inputwidgetproxies.h"

#include "renderer/modeling/color/wavelengths.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/utility/string.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <vector>

using namespace foundation;

namespace lanterrow {
namespace studio {

//
// IInputWidgetProxy.
//

void IInputWidgetProxy::emit_signal_changed()
{
    emit signal_changed();
}

// Goes through the virtual set(), so a signal that carries a QString can drive a proxy;
// ColorPickerProxy connects its line edit this way.
void IInputWidgetProxy::slot_set(const QString& value)
{
    set(value.toStdString());
}

//
// LineEditProxy.
//

LineEditProxy::LineEditProxy(QLineEdit* line_edit)
  : m_line_edit(line_edit)
{
    // Enter commits the text. Neither typing nor setText() emits returnPressed, so set() raises no
    // change signal here.
    connect(m_line_edit, &QLineEdit::returnPressed, this, &IInputWidgetProxy::signal_changed);
}

void LineEditProxy::set(const std::string& value)
{
    m_line_edit->setText(QString::fromUtf8(value.c_str()));
}

std::string LineEditProxy::get() const
{
    return m_line_edit->text().toStdString();
}

//
// SpinBoxProxy.
//

SpinBoxProxy::SpinBoxProxy(QSpinBox* spinbox)
  : m_spinbox(spinbox)
{
    // The cast selects the int overload of valueChanged. That signal also fires when set() alters
    // the number, so a programmatic change is reported like an edit.
    connect(
        m_spinbox, static_cast<void (QSpinBox::*)(int)>(&QSpinBox::valueChanged),
        this, &IInputWidgetProxy::signal_changed);
}

void SpinBoxProxy::set(const std::string& value)
{
    // The spin box clamps to its range, so get() may return another number than the one set.
    m_spinbox->setValue(from_string<int>(value));
}

std::string SpinBoxProxy::get() const
{
    return std::to_string(m_spinbox->value());
}

//
// DoubleSpinBoxProxy.
//

DoubleSpinBoxProxy::DoubleSpinBoxProxy(QDoubleSpinBox* spinbox)
  : m_spinbox(spinbox)
{
    connect(
        m_spinbox, static_cast<void (QDoubleSpinBox::*)(double)>(&QDoubleSpinBox::valueChanged),
        this, &IInputWidgetProxy::signal_changed);
}

void DoubleSpinBoxProxy::set(const std::string& value)
{
    m_spinbox->setValue(from_string<double>(value));
}

std::string DoubleSpinBoxProxy::get() const
{
    // std::to_string() writes six decimals: 0.5 reads back as "0.500000", and anything finer than
    // a millionth is lost.
    return std::to_string(m_spinbox->value());
}

//
// CheckBoxProxy, GroupBoxProxy, RadioButtonProxy.
//

CheckBoxProxy::CheckBoxProxy(QCheckBox* checkbox)
  : m_checkbox(checkbox)
{
    // Fires for set() too whenever the check state really changes.
    connect(m_checkbox, &QCheckBox::stateChanged, this, &IInputWidgetProxy::signal_changed);
}

void CheckBoxProxy::set(const std::string& value)
{
    m_checkbox->setChecked(from_string<bool>(value));
}

std::string CheckBoxProxy::get() const
{
    return m_checkbox->isChecked() ? "true" : "false";
}

GroupBoxProxy::GroupBoxProxy(QGroupBox* groupbox)
  : m_groupbox(groupbox)
{
    // Unlike the check box's stateChanged, clicked is not emitted by setChecked(), so set() raises
    // no change signal.
    connect(m_groupbox, &QGroupBox::clicked, this, &IInputWidgetProxy::signal_changed);
}

void GroupBoxProxy::set(const std::string& value)
{
    m_groupbox->setChecked(from_string<bool>(value));
}

std::string GroupBoxProxy::get() const
{
    return m_groupbox->isChecked() ? "true" : "false";
}

RadioButtonProxy::RadioButtonProxy(QRadioButton* radio_button)
  : m_radio_button(radio_button)
{
    // In an exclusive group, choosing one button also unchecks another, and the proxies of both
    // then signal a change.
    connect(m_radio_button, &QRadioButton::toggled, this, &IInputWidgetProxy::signal_changed);
}

void RadioButtonProxy::set(const std::string& value)
{
    m_radio_button->setChecked(from_string<bool>(value));
}

std::string RadioButtonProxy::get() const
{
    return m_radio_button->isChecked() ? "true" : "false";
}

//
// ComboBoxProxy.
//

ComboBoxProxy::ComboBoxProxy(QComboBox* combobox)
  : m_combobox(combobox)
{
    connect(
        m_combobox, static_cast<void (QComboBox::*)(int)>(&QComboBox::currentIndexChanged),
        this, &IInputWidgetProxy::signal_changed);
}

void ComboBoxProxy::set(const std::string& value)
{
    // findData() returns -1 for an unknown value, and index -1 clears the selection.
    m_combobox->setCurrentIndex(m_combobox->findData(QString::fromUtf8(value.c_str())));
}

std::string ComboBoxProxy::get() const
{
    // Without a current item the index is -1 and the data is null, which reads as empty text;
    // get_values() then leaves the input out.
    const QVariant data = m_combobox->itemData(m_combobox->currentIndex());
    return data.isNull() ? std::string() : data.toString().toStdString();
}

//
// Colours.
//

namespace
{
    // Throws ExceptionStringConversionError on a piece that is no number.
    std::vector<float> read_floats(const std::string& text)
    {
        std::vector<std::string> pieces;
        tokenize(text, Blanks, pieces);

        std::vector<float> values;
        values.reserve(pieces.size());
        for (const std::string& piece : pieces)
            values.push_back(from_string<float>(piece));

        return values;
    }

    // The number of values decides their meaning: none is black, one is grey, three are RGB, and
    // two or more than three are spectral samples spread from low to high.
    Color3d do_get_color_from_string(const std::string& value, const float low, const float high)
    {
        try
        {
            const std::vector<float> values = read_floats(value);

            if (values.empty())
                return Color3d(0.0);

            if (values.size() == 3)
                return Color3d(values[0], values[1], values[2]);

            if (values.size() == 1)
                return Color3d(values[0]);

            // Written as a negation so that a NaN bound is rejected along with an empty or
            // reversed range.
            if (!(high > low))
                return Color3d(0.0);

            RegularSpectrum31f spectrum;
            renderer::spectral_values_to_spectrum(low, high, values.size(), values.data(), spectrum);

            float ciexyz[3];
            spectrum_to_ciexyz_standard(&spectrum[0], ciexyz);

            Color3f rgb = ciexyz_to_linear_rgb(Color3f(ciexyz[0], ciexyz[1], ciexyz[2]));
            // Spectral colours outside the RGB gamut have negative components, which are raised to
            // 0 before the sRGB curve. Nothing is capped at 1 here; to_color_component() does that
            // for display.
            for (std::size_t i = 0; i < 3; ++i)
                rgb[i] = linear_rgb_to_srgb(std::max(rgb[i], 0.0f));

            return Color3d(rgb[0], rgb[1], rgb[2]);
        }
        catch (const ExceptionStringConversionError&)
        {
            return Color3d(0.0);
        }
    }

    // Splits [0, 1] into 256 equal steps: 0.5 gives 128, while 1.0 gives 256 and is capped to 255.
    // Limiting x before the cast keeps a huge value from overflowing the int.
    int to_color_component(const double x)
    {
        if (x < 0.0)
            return 0;

        return std::min(static_cast<int>(std::min(x, 1.0) * 256.0), 255);
    }

    void set_tool_button_color(QToolButton* button, const Color3d& color)
    {
        button->setStyleSheet(
            QString("background-color: rgb(%1, %2, %3)")
                .arg(to_color_component(color[0]))
                .arg(to_color_component(color[1]))
                .arg(to_color_component(color[2])));
    }
}

ColorPickerProxy::ColorPickerProxy(QLineEdit* line_edit, QToolButton* picker_button)
  : m_line_edit(line_edit)
  , m_picker_button(picker_button)
{
    connect(m_line_edit, &QLineEdit::returnPressed, this, &IInputWidgetProxy::signal_changed);
    // Retints the button as the text changes. The set() reached through slot_set() puts the same
    // text back, for which QLineEdit emits no further textChanged, so the recursion ends there.
    connect(m_line_edit, &QLineEdit::textChanged, this, &IInputWidgetProxy::slot_set);
}

void ColorPickerProxy::set(const std::string& value)
{
    m_line_edit->setText(QString::fromUtf8(value.c_str()));
    set_tool_button_color(m_picker_button, get_color_from_string(value));
}

void ColorPickerProxy::set(const std::string& value, const std::string& wavelength_range)
{
    m_line_edit->setText(QString::fromUtf8(value.c_str()));
    // Must follow setText(): a changed text has already run the one-argument set() through
    // slot_set() and tinted the button for the default range.
    set_tool_button_color(m_picker_button, get_color_from_string(value, wavelength_range));
}

std::string ColorPickerProxy::get() const
{
    return m_line_edit->text().toStdString();
}

Color3d ColorPickerProxy::get_color_from_string(const std::string& value)
{
    return do_get_color_from_string(value, 400.0f, 700.0f);
}

Color3d ColorPickerProxy::get_color_from_string(const std::string& value, const std::string& wavelength_range)
{
    try
    {
        // The range is read before the value, so an unreadable range gives black even for a plain
        // RGB text.
        const std::vector<float> range = read_floats(wavelength_range);

        // A range of fewer than two numbers gives black, as an empty range does.
        if (range.size() < 2)
            return Color3d(0.0);

        return do_get_color_from_string(value, range[0], range[1]);
    }
    catch (const ExceptionStringConversionError&)
    {
        return Color3d(0.0);
    }
}

ColorExpressionProxy::ColorExpressionProxy(QLineEdit* line_edit, QToolButton* picker_button)
  : m_line_edit(line_edit)
  , m_picker_button(picker_button)
{
    connect(m_line_edit, &QLineEdit::returnPressed, this, &IInputWidgetProxy::signal_changed);
}

void ColorExpressionProxy::set(const std::string& value)
{
    m_line_edit->setText(QString::fromUtf8(value.c_str()));

    const QColor color = expression_to_qcolor(value);
    // The rgb() style carries no alpha, so the transparent black of an unreadable expression shows
    // as opaque black.
    m_picker_button->setStyleSheet(
        QString("background-color: rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()));
}

std::string ColorExpressionProxy::get() const
{
    return m_line_edit->text().toStdString();
}

QColor ColorExpressionProxy::expression_to_qcolor(const std::string& text)
{
    std::vector<std::string> pieces;
    // Commas, brackets and blanks all separate, so "[1, 0.5, 0]" gives three pieces and the colour
    // 255, 128, 0. Pieces after the third are ignored.
    tokenize(text, ",[] ", pieces);

    if (pieces.size() < 3)
        return QColor(0, 0, 0, 0);

    try
    {
        return QColor(
            to_color_component(from_string<float>(pieces[0])),
            to_color_component(from_string<float>(pieces[1])),
            to_color_component(from_string<float>(pieces[2])),
            255);
    }
    catch (const ExceptionStringConversionError&)
    {
        return QColor(0, 0, 0, 0);
    }
}

std::string ColorExpressionProxy::qcolor_to_expression(const QColor& color)
{
    // Six significant digits are enough for a round trip through expression_to_qcolor(): 128 is
    // written as 0.501961, and 0.501961 * 256 is 128.5, truncated to 128.
    return QString("[%1, %2, %3]")
        .arg(static_cast<double>(color.red() / 255.0f))
        .arg(static_cast<double>(color.green() / 255.0f))
        .arg(static_cast<double>(color.blue() / 255.0f))
        .toStdString();
}

//
// InputWidgetProxyCollection.
//

InputWidgetProxyCollection::~InputWidgetProxyCollection()
{
    clear();
}

void InputWidgetProxyCollection::clear()
{
    // Destroys the proxies but not their widgets. Pointers obtained from get() dangle afterwards,
    // while Qt drops the signal connections by itself.
    m_proxies.clear();
}

void InputWidgetProxyCollection::insert(const std::string& name, std::unique_ptr<IInputWidgetProxy> proxy)
{
    // A proxy already stored under the name is destroyed here, and pointers to it become invalid.
    m_proxies[name] = std::move(proxy);
}

IInputWidgetProxy* InputWidgetProxyCollection::get(const std::string& name) const
{
    const auto i = m_proxies.find(name);
    return i == m_proxies.end() ? nullptr : i->second.get();
}

Dictionary InputWidgetProxyCollection::get_values() const
{
    Dictionary values;

    for (const auto& entry : m_proxies)
    {
        const std::string value = entry.second->get();
        if (!value.empty())
            values.strings().insert(entry.first.c_str(), value.c_str());
    }

    return values;
}

}   // namespace studio
}   // namespace lanterrow
