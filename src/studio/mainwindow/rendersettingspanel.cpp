/*
 * Gives every input widget of a settings panel a text form under a string key, so that loading,
 * saving and comparing all work on strings. The create functions go through register_widget, which
 * fills the proxy map that the other methods read. The order matters: a widget is created first,
 * then linked to a parameter path, and only then can the linked values be loaded or saved. Loading
 * reads inherited parameters and falls back to defaults, while saving writes each link's current
 * text. The free functions at the end help with layout and field widths.
 */
#include "rendersettingspanel.h"

#include "studio/utility/mousewheelfocuseventfilter.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/configuration.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>

#include <cassert>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    const int WidthMargin = 28;
    const int MinWidth = 40;
}

RenderSettingsPanel::RenderSettingsPanel(const QString& title, QWidget* parent)
  : FoldablePanelWidget(title, parent)
  , m_params_metadata(Configuration::get_metadata())
{
}

std::map<std::string, std::string> RenderSettingsPanel::get_widget_values() const
{
    std::map<std::string, std::string> values;

    // Walks the proxies rather than the direct links, so widgets that a panel loads and saves by
    // itself are included too.
    for (const auto& entry : m_proxies)
        values[entry.first] = entry.second->get();

    return values;
}

// The template is defined in this source file, so panels elsewhere reach it through the create
// functions, which instantiate it here.
template <typename Widget, typename Proxy>
Widget* RenderSettingsPanel::register_widget(const std::string& widget_key, Widget* widget)
{
    // Keys are unique within a panel: a second registration would destroy the first widget's
    // proxy, and that widget would no longer be loaded or saved.
    assert(m_proxies.find(widget_key) == m_proxies.end());
    m_proxies[widget_key].reset(new Proxy(widget));
    widget->setObjectName(QString::fromStdString(widget_key));
    return widget;
}

QComboBox* RenderSettingsPanel::create_combobox(const std::string& widget_key)
{
    QComboBox* combobox = register_widget<QComboBox, ComboBoxProxy>(widget_key, new QComboBox());
    new MouseWheelFocusEventFilter(combobox);
    // Kept besides the proxy because set_widget must search and extend the entries of a combo box,
    // which takes the widget itself.
    m_comboboxes[widget_key] = combobox;
    return combobox;
}

QSpinBox* RenderSettingsPanel::create_integer_input(
    const std::string&  widget_key,
    const int           min,
    const int           max,
    const int           step)
{
    QSpinBox* spinbox = register_widget<QSpinBox, SpinBoxProxy>(widget_key, new QSpinBox());
    new MouseWheelFocusEventFilter(spinbox);
    spinbox->setRange(min, max);
    spinbox->setSingleStep(step);
    // The width is measured from max alone, so a min with more characters, such as a long negative
    // number, does not widen the field.
    set_widget_width_for_value(spinbox, max, WidthMargin, MinWidth);
    return spinbox;
}

QSpinBox* RenderSettingsPanel::create_integer_input(
    const std::string&  widget_key,
    const int           min,
    const int           max,
    const int           step,
    const QString&      unit)
{
    QSpinBox* spinbox = create_integer_input(widget_key, min, max, step);
    spinbox->setSuffix(" " + unit);
    // Replaces the width set by the overload above, which did not count the suffix: a max of 100
    // with the unit "px" is measured as "100 px".
    set_widget_width_for_text(spinbox, QString::number(max) + " " + unit, WidthMargin, MinWidth);
    return spinbox;
}

QDoubleSpinBox* RenderSettingsPanel::create_double_input(
    const std::string&  widget_key,
    const double        min,
    const double        max,
    const int           decimals,
    const double        step)
{
    QDoubleSpinBox* spinbox = register_widget<QDoubleSpinBox, DoubleSpinBoxProxy>(widget_key, new QDoubleSpinBox());
    new MouseWheelFocusEventFilter(spinbox);
    spinbox->setRange(min, max);
    spinbox->setDecimals(decimals);
    spinbox->setSingleStep(step);
    set_widget_width_for_value(spinbox, static_cast<int>(max), WidthMargin, MinWidth);
    return spinbox;
}

QDoubleSpinBox* RenderSettingsPanel::create_double_input(
    const std::string&  widget_key,
    const double        min,
    const double        max,
    const int           decimals,
    const double        step,
    const QString&      unit)
{
    QDoubleSpinBox* spinbox = create_double_input(widget_key, min, max, decimals, step);
    spinbox->setSuffix(" " + unit);
    // Measures max with all its decimals: 100 with two decimals and the unit "s" is measured as
    // "100.00 s".
    set_widget_width_for_text(spinbox, QString::number(max, 'f', decimals) + " " + unit, WidthMargin, MinWidth);
    return spinbox;
}

QCheckBox* RenderSettingsPanel::create_checkbox(const std::string& widget_key, const QString& label)
{
    return register_widget<QCheckBox, CheckBoxProxy>(widget_key, new QCheckBox(label));
}

QLineEdit* RenderSettingsPanel::create_line_edit(const std::string& widget_key)
{
    return register_widget<QLineEdit, LineEditProxy>(widget_key, new QLineEdit());
}

QGroupBox* RenderSettingsPanel::create_checkable_groupbox(const std::string& widget_key, const QString& title)
{
    QGroupBox* groupbox = register_widget<QGroupBox, GroupBoxProxy>(widget_key, new QGroupBox(title));
    // A group box has a check state only once it is checkable; Qt then disables its children while
    // it is unchecked.
    groupbox->setCheckable(true);
    return groupbox;
}

QRadioButton* RenderSettingsPanel::create_radio_button(const std::string& widget_key, const QString& label)
{
    return register_widget<QRadioButton, RadioButtonProxy>(widget_key, new QRadioButton(label));
}

// Only records the link. The widget keeps its present value until load_directly_linked_values
// runs, so links must be made before that call.
void RenderSettingsPanel::create_direct_link(
    const std::string&  widget_key,
    const std::string&  param_path,
    const std::string&  default_value)
{
    assert(m_proxies.find(widget_key) != m_proxies.end());
    m_direct_links.push_back(DirectLink{ widget_key, param_path, default_value });
}

void RenderSettingsPanel::load_directly_linked_values(const Configuration& config)
{
    // Inherited parameters are used so that a value set only in a base configuration is shown as
    // well.
    const ParamArray params = config.get_inherited_parameters();

    for (const DirectLink& link : m_direct_links)
    {
        // A value present in the parameters wins, then the metadata default, then the default
        // given with the link. For a path "a.b" that is not set, the metadata is asked for
        // "a.b.default".
        const std::string default_value = get_metadata(link.m_param_path + ".default", link.m_default_value);
        const std::string value =
            params.exist_path(link.m_param_path.c_str())
                ? std::string(params.get_path(link.m_param_path.c_str()))
                : default_value;

        set_widget(link.m_widget_key, value);
    }
}

// Writes every link, changed or not, so a value that was only inherited or a default becomes an
// entry of the configuration's own after a save.
void RenderSettingsPanel::save_directly_linked_values(Configuration& config) const
{
    for (const DirectLink& link : m_direct_links)
        config.get_parameters().insert_path(link.m_param_path.c_str(), get_widget(link.m_widget_key));
}

void RenderSettingsPanel::set_widget(const std::string& widget_key, const std::string& value)
{
    const auto proxy = m_proxies.find(widget_key);
    assert(proxy != m_proxies.end());

    const auto combobox = m_comboboxes.find(widget_key);
    if (combobox != m_comboboxes.end())
    {
        // An empty engine or ordering name would make rendering fail: a value that no
        // entry offers is kept as an entry of its own.
        QComboBox* box = combobox->second;
        const QString data = QString::fromUtf8(value.c_str());
        // Must come before the proxy sets the value, so that the entry exists when it is selected.
        // An empty value gets no entry.
        if (!value.empty() && box->findData(data) == -1)
            box->addItem(data, data);
    }

    // The exception is caught for each widget, so one unreadable text does not stop the remaining
    // links from loading. The value the field keeps is what a later save writes.
    try
    {
        proxy->second->set(value);
    }
    catch (const ExceptionStringConversionError&)
    {
        LOG_WARNING(
            global_logger(),
            "rendering settings: value \"%s\" cannot be shown in the field \"%s\"; the field keeps \"%s\".",
            value.c_str(),
            widget_key.c_str(),
            proxy->second->get().c_str());
    }
}

std::string RenderSettingsPanel::get_widget(const std::string& widget_key) const
{
    // The key must have been registered; the assert is the only check before the iterator is used.
    const auto proxy = m_proxies.find(widget_key);
    assert(proxy != m_proxies.end());
    return proxy->second->get();
}

bool RenderSettingsPanel::get_widget_bool(const std::string& widget_key) const
{
    // Only the exact text "true" counts; "True" or "1" give false.
    return get_widget(widget_key) == "true";
}

QString RenderSettingsPanel::get_help(const std::string& param_path) const
{
    return QString::fromLatin1(get_metadata(param_path + ".help", std::string()).c_str());
}

std::string RenderSettingsPanel::get_metadata(const std::string& path, const std::string& fallback) const
{
    // The fallback covers a missing path only: an entry that exists but is empty is returned
    // empty.
    return m_params_metadata.exist_path(path.c_str()) ? m_params_metadata.get_path(path.c_str()) : fallback;
}

QWidget* create_horizontal_group(QWidget* widget1, QWidget* widget2, QWidget* widget3, QWidget* widget4)
{
    QWidget* group = new QWidget();

    QHBoxLayout* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Holds the group at its size hint, so it does not stretch with the surrounding layout.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QWidget* widget : { widget1, widget2, widget3, widget4 })
    {
        // Null stands for an unused position and is skipped. Adding a widget makes the group its
        // parent, so the group deletes it.
        if (widget != nullptr)
            layout->addWidget(widget);
    }

    return group;
}

void set_widget_width_for_text(QWidget* widget, const QString& text, const int margin, const int min_width)
{
    // Measured with the font the widget has now; a later font change does not adjust the width.
    const int text_width = widget->fontMetrics().boundingRect(text).width();
    // With a margin of 28 and a minimum of 40, a text 30 pixels wide gives 58, while one 7 pixels
    // wide gives 35 and is raised to 40.
    const int width = std::max(text_width + margin, min_width);
    widget->setMinimumWidth(width);
    widget->setMaximumWidth(width);
}

void set_widget_width_for_value(QWidget* widget, const int value, const int margin, const int min_width)
{
    set_widget_width_for_text(widget, QString::number(value), margin, min_width);
}

}   // namespace studio
}   // namespace lanterrow
