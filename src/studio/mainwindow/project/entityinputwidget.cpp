/*
 * Implements two stacked inputs that switch between an editable page (index 0) and a bound page
 * (index 1), and the proxies that give the form string access to them. The line edit holds the
 * value on both pages, so reading never depends on the page shown; set_value() is the one place
 * that picks the page. User actions end in signal_changed(), which the proxies forward to the
 * form. Within one click or key press, the value has to be updated before that signal goes out,
 * and the order of the connections ensures it.
 */
#include "entityinputwidget.h"

#include "studio/mainwindow/project/tools.h"
#include "studio/utility/doubleslider.h"
#include "studio/utility/mousewheelfocuseventfilter.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/string.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    // The fixed size policy leaves the remaining width of the row to the widget beside the button.
    QPushButton* make_fixed_button(const char* text, const char* object_name, QWidget* parent)
    {
        QPushButton* button = new QPushButton(text, parent);
        button->setObjectName(object_name);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return button;
    }

    // The widgets may come without a parent: adding them to the page's layout makes the page their
    // parent, and addWidget() on the stack then takes the page.
    QWidget* make_page(QWidget* first, QWidget* second, QWidget* third = nullptr)
    {
        QWidget* page = new QWidget();
        QHBoxLayout* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(first);
        layout->addWidget(second);
        if (third != nullptr)
            layout->addWidget(third);
        return page;
    }
}

//
// EntityInputWidget.
//

EntityInputWidget::EntityInputWidget(QWidget* parent)
  : QStackedWidget(parent)
{
    m_line_edit = new QLineEdit();
    QPushButton* bind_button = make_fixed_button("Bind", "bind_entity_button", nullptr);
    addWidget(make_page(m_line_edit, bind_button));

    m_bound_entity_button = new QPushButton();
    QPushButton* unbind_button = make_fixed_button("Unbind", "unbind_entity_button", nullptr);
    addWidget(make_page(m_bound_entity_button, unbind_button));

    setCurrentIndex(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The page switches before signal_changed() reaches the form.
    connect(m_line_edit, &QLineEdit::returnPressed, this, &EntityInputWidget::slot_set_value);
    // Qt calls slots in the order of connection, so this has to stay after slot_set_value().
    connect(m_line_edit, &QLineEdit::returnPressed, this, &EntityInputWidget::signal_changed);
    connect(bind_button, &QPushButton::clicked, this, &EntityInputWidget::signal_bind_button_clicked);
    // Same rule here: the value is emptied first, so the form reads an empty value when
    // signal_changed() arrives.
    connect(unbind_button, &QPushButton::clicked, this, &EntityInputWidget::slot_unbind);
    connect(unbind_button, &QPushButton::clicked, this, &EntityInputWidget::signal_changed);
}

// Valid on the bound page too, because set_value() writes the name to the hidden line edit as
// well.
QString EntityInputWidget::get_value() const
{
    return m_line_edit->text();
}

void EntityInputWidget::set_focus()
{
    if (currentIndex() == 1)
        m_bound_entity_button->setFocus(Qt::OtherFocusReason);
    else
    {
        m_line_edit->selectAll();
        m_line_edit->setFocus(Qt::OtherFocusReason);
    }
}

// Setting text does not emit returnPressed(), so filling the input from code does not report a
// user change. "wood" shows the bound page, an empty value the editable one.
void EntityInputWidget::set_value(const QString& value)
{
    m_line_edit->setText(value);
    m_bound_entity_button->setText(value);
    setCurrentIndex(value.isEmpty() ? 0 : 1);
}

void EntityInputWidget::slot_set_value()
{
    set_value(m_line_edit->text());
}

void EntityInputWidget::slot_unbind()
{
    set_value(QString());
}

//
// ColorMapInputWidget.
//

ColorMapInputWidget::ColorMapInputWidget(QWidget* parent)
  : QStackedWidget(parent)
{
    m_line_edit = new QLineEdit();
    m_line_edit->setMaximumWidth(120);
    m_slider = new DoubleSlider(Qt::Horizontal);
    m_slider->setRange(0.0, 1.0);
    m_slider->setPageStep(0.1);
    new MouseWheelFocusEventFilter(m_slider);
    QPushButton* bind_button = make_fixed_button("Bind", "bind_entity_button", nullptr);
    addWidget(make_page(m_line_edit, m_slider, bind_button));

    m_bound_entity_button = new QPushButton();
    QPushButton* unbind_button = make_fixed_button("Unbind", "unbind_entity_button", nullptr);
    addWidget(make_page(m_bound_entity_button, unbind_button));

    // Made before the connections below: get_value() reads the line edit, so any text the adaptor
    // writes there on a slider move has to be in place before signal_changed() is emitted.
    m_adaptor = new LineEditDoubleSliderAdaptor(m_line_edit, m_slider);

    setCurrentIndex(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(m_line_edit, &QLineEdit::returnPressed, this, &ColorMapInputWidget::signal_changed);
    // A slider move is reported on every step, whereas typed text waits for Enter. The cast
    // selects the int signal of the base slider class.
    connect(
        m_slider, static_cast<void (QSlider::*)(int)>(&QSlider::valueChanged),
        this, &ColorMapInputWidget::signal_changed);
    connect(bind_button, &QPushButton::clicked, this, &ColorMapInputWidget::signal_bind_button_clicked);
    connect(unbind_button, &QPushButton::clicked, this, &ColorMapInputWidget::slot_unbind);
    connect(unbind_button, &QPushButton::clicked, this, &ColorMapInputWidget::signal_changed);
}

void ColorMapInputWidget::set_validator(QValidator* validator)
{
    // QLineEdit does not take ownership of its validator, so the parent is set here to have it
    // deleted with the line edit. The pointer must not be null.
    validator->setParent(m_line_edit);
    m_line_edit->setValidator(validator);
}

void ColorMapInputWidget::set_default_value(const QString& default_value)
{
    m_default_value = default_value;
}

QString ColorMapInputWidget::get_value() const
{
    return m_line_edit->text();
}

void ColorMapInputWidget::set_focus()
{
    if (currentIndex() == 1)
        m_bound_entity_button->setFocus(Qt::OtherFocusReason);
    else
    {
        m_line_edit->selectAll();
        m_line_edit->setFocus(Qt::OtherFocusReason);
    }
}

// The attempt to read a number decides the page: "0.5" converts and goes through the adaptor to
// the editable page, while "wood" throws and is shown as a bound name. The validator does not
// stand in the way, since it limits typing and not setText().
void ColorMapInputWidget::set_value(const QString& value)
{
    try
    {
        const double number = from_string<double>(value.toStdString());
        m_adaptor->slot_set_line_edit_value(number);
        setCurrentIndex(0);
    }
    catch (const ExceptionStringConversionError&)
    {
        m_line_edit->setText(value);
        m_bound_entity_button->setText(value);
        setCurrentIndex(value.isEmpty() ? 0 : 1);
    }
}

void ColorMapInputWidget::slot_set_value()
{
    set_value(m_line_edit->text());
}

// A numeric default such as "0.5" brings back the editable page with that number; a default that
// is itself a name shows the bound page again.
void ColorMapInputWidget::slot_unbind()
{
    set_value(m_default_value);
}

//
// Proxies.
//

EntityInputProxy::EntityInputProxy(EntityInputWidget* widget)
  : m_widget(widget)
{
    // Forwards to the signal of the base class, which lets the form listen to any kind of input
    // alike.
    connect(m_widget, &EntityInputWidget::signal_changed, this, &IInputWidgetProxy::signal_changed);
}

void EntityInputProxy::set(const std::string& value)
{
    m_widget->set_value(QString::fromUtf8(value.c_str()));
}

std::string EntityInputProxy::get() const
{
    return m_widget->get_value().toStdString();
}

ColorMapInputProxy::ColorMapInputProxy(ColorMapInputWidget* widget)
  : m_widget(widget)
{
    connect(m_widget, &ColorMapInputWidget::signal_changed, this, &IInputWidgetProxy::signal_changed);
}

void ColorMapInputProxy::set(const std::string& value)
{
    m_widget->set_value(QString::fromUtf8(value.c_str()));
}

std::string ColorMapInputProxy::get() const
{
    return m_widget->get_value().toStdString();
}

}   // namespace studio
}   // namespace lanterrow
