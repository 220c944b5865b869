/*
 * Builds a form of input rows from the definitions a form factory supplies, and keeps it in step
 * with the entity being edited. Each row pairs widgets with a proxy stored under the input's name;
 * a change in a proxy ends in slot_apply or slot_rebuild_form, and both send the complete set of
 * values through signal_applied. Rebuilding discards all rows and proxies, so pickers and browsers
 * find their input again by name instead of holding a proxy. When the followed item refuses an
 * edit, the form is rebuilt from that item's own values.
 */
#include "entityeditor.h"

#include "studio/mainwindow/project/customentityui.h"
#include "studio/mainwindow/project/entitybrowserwindow.h"
#include "studio/mainwindow/project/entityinputwidget.h"
#include "studio/mainwindow/project/ientityvalueprovider.h"
#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/tools.h"
#include "studio/utility/doubleslider.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/mousewheelfocuseventfilter.h"

#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/utility/string.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <limits>

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    // The value of a key, or the fallback when the definition lacks it.
    std::string get_string(const Dictionary& definition, const char* key, const char* fallback)
    {
        // The key is looked up first, so a definition may leave out optional entries such as
        // "label" or "use" without the typed get() running on a missing key.
        return definition.strings().exist(key) ? definition.get<std::string>(key) : std::string(fallback);
    }

    QLabel* create_label(const Dictionary& definition)
    {
        // An input described without a label is shown under its name.
        const std::string label = get_string(definition, "label", definition.strings().get("name"));
        QLabel* label_widget = new QLabel(QString::fromUtf8(label.c_str()) + ":");

        // Only "required" gets the heavier font. A definition without "use" counts as optional and
        // keeps the default weight.
        if (get_string(definition, "use", "optional") == "required")
        {
            QFont font;
            font.setWeight(75);
            label_widget->setFont(font);
        }

        return label_widget;
    }

    bool has_focus(const Dictionary& definition)
    {
        return definition.strings().exist("focus") && definition.get<bool>("focus");
    }

    void focus_line_edit(QLineEdit* line_edit)
    {
        // The text is selected as well as focused, so that typing replaces the present value at
        // once.
        line_edit->selectAll();
        line_edit->setFocus(Qt::OtherFocusReason);
    }

    // A bound of a "min" or "max" sub-dictionary, or the given default when it is soft.
    double read_bound(const Dictionary& definition, const char* key, const double soft_value)
    {
        if (!definition.dictionaries().exist(key))
            return soft_value;

        const Dictionary& bound = definition.dictionary(key);
        // Only a "hard" bound limits what may be typed. With {value 10, type "soft"} the caller
        // gets soft_value back, and the 10 serves the slider alone.
        return bound.get<std::string>("type") == "hard" ? bound.get<double>("value") : soft_value;
    }

    // Maps a component from the range 0 to 1 onto 0 to 255 in 256 equal steps: 0.5 gives 128,
    // while 1.0 gives 256 and is cut to 255. Negative input gives 0 and input above 1 gives 255.
    // An 8-bit value n divided by 255, as slot_color_changed does, comes back as n: 128 / 255 *
    // 256 is about 128.5, truncated to 128.
    int to_8_bits(const double x)
    {
        if (x < 0.0)
            return 0;
        return std::min(static_cast<int>(std::min(x, 1.0) * 256.0), 255);
    }
}

//
// Forwards an entity browser's choice with the name of the input it was opened for.
//

class ForwardAcceptedSignal
  : public QObject
{
    Q_OBJECT

  public:
    // The parent must be the browser window: it owns this object, and slot_entity_browser_accept
    // reaches the window to close through sender()->parent(). As the class is declared in a source
    // file with Q_OBJECT, its moc output is included at the end of that file.
    ForwardAcceptedSignal(QObject* parent, const QString& widget_name)
      : QObject(parent)
      , m_widget_name(widget_name)
    {
    }

  public slots:
    void slot_accept(QString page_name, QString entity_name)
    {
        emit signal_accepted(m_widget_name, page_name, entity_name);
    }

  signals:
    void signal_accepted(QString widget_name, QString page_name, QString entity_name);

  private:
    const QString m_widget_name;
};

// The parent must not be null, as its layout is replaced here. The editor takes ownership of the
// factory, the browser and the custom UI; of these only the custom UI is tested for null before
// use. The first form is built before the constructor returns, so a signal emitted during that
// build cannot reach receivers that connect afterwards.
EntityEditor::EntityEditor(
    QWidget*                            parent,
    const renderer::Project&            project,
    renderer::ParamArray&               settings,
    std::unique_ptr<IFormFactory>       form_factory,
    std::unique_ptr<IEntityBrowser>     entity_browser,
    std::unique_ptr<CustomEntityUI>     custom_ui,
    const Dictionary&                   values)
  : QObject(parent)
  , m_parent(parent)
  , m_project(project)
  , m_settings(settings)
  , m_form_factory(std::move(form_factory))
  , m_entity_browser(std::move(entity_browser))
  , m_custom_ui(std::move(custom_ui))
  , m_form_layout(nullptr)
  , m_followed_item(nullptr)
{
    // A QWidget accepts a new layout only when it has none, so the previous one is emptied and
    // deleted before the top layout is installed.
    if (QLayout* old_layout = m_parent->layout())
    {
        clear_layout(old_layout);
        delete old_layout;
    }

    m_top_layout = new QVBoxLayout(m_parent);
    m_top_layout->setContentsMargins(7, 7, 7, 7);

    // Connected once, here, because the custom UI object outlives every rebuild. Row proxies are
    // replaced on each rebuild and are connected in insert_proxy instead.
    if (m_custom_ui)
        connect(m_custom_ui.get(), &CustomEntityUI::signal_apply, this, &EntityEditor::slot_apply);

    rebuild_form(values);
}

// Spells out the release order instead of leaving it to the order in which the members are
// declared: the proxies go before the objects that supplied their definitions and entities. The
// row widgets are children of m_parent and are not deleted here.
EntityEditor::~EntityEditor()
{
    m_widget_proxies.clear();
    m_input_metadata.clear();
    m_custom_ui.reset();
    m_entity_browser.reset();
    m_form_factory.reset();
}

// Replaces the whole form. The values are still read after the old widgets and proxies have gone,
// so they must be a separate copy, such as get_values() returns. Proxy pointers obtained earlier
// are dead after this call, and references from get_input_metadata must not be kept across it,
// because the factory is handed the same list to update.
void EntityEditor::rebuild_form(const Dictionary& values)
{
    clear_layout(m_top_layout);
    m_widget_proxies.clear();

    m_form_factory->update(values, m_input_metadata);

    create_form_layout();

    // Rows are created in definition order, which also fixes the order in which proxies become
    // available. Visibility is decided from the values passed in, not from the widgets, so a
    // condition may name an input whose row comes later.
    for (const Dictionary& definition : m_input_metadata)
        create_input_widgets(definition, is_input_widget_visible(definition, values));

    if (m_custom_ui)
        m_custom_ui->create_widgets(m_top_layout, values);
}

// Includes hidden inputs, since they have proxies too. An input hidden by "visible_if" thus still
// hands its value to the factory on the next rebuild.
Dictionary EntityEditor::get_values() const
{
    Dictionary values;

    if (m_custom_ui)
        values.merge(m_custom_ui->get_values());

    values.merge(m_widget_proxies.get_values());

    return values;
}

// The collection keeps ownership. The pointer is good only until the next rebuild_form, so it
// should be fetched again by name after anything that may apply or rebuild the form.
IInputWidgetProxy* EntityEditor::get_input_widget_proxy(const std::string& name) const
{
    return m_widget_proxies.get(name);
}

void EntityEditor::follow_refusals(QObject* receiver)
{
    // The followed item is connected to this editor by these two connections alone.
    if (m_followed_item != nullptr)
        disconnect(m_followed_item, nullptr, this, nullptr);

    // A null receiver, or one that is not an ItemBase, yields null here, and the editor then
    // follows nothing.
    m_followed_item = qobject_cast<ItemBase*>(receiver);

    if (m_followed_item != nullptr)
    {
        connect(m_followed_item, &ItemBase::signal_edit_refused, this, &EntityEditor::slot_edit_refused);
        // Clears the raw pointer when the item dies, so later refusal handling and the disconnect
        // above do not use a dangling one. Passing this as context removes the connection if the
        // editor dies first.
        connect(m_followed_item, &QObject::destroyed, this, [this]() { m_followed_item = nullptr; });
    }
}

void EntityEditor::slot_edit_refused()
{
    // Emitted for every refusal, before the test below. Only the resetting of the form depends on
    // the item being able to provide its values.
    emit signal_refused();

    if (dynamic_cast<const IEntityValueProvider*>(m_followed_item) == nullptr)
        return;

    // A picker of the form runs in a loop of its own, on a row that the rebuild would
    // delete under it: the form is rebuilt once the picker has gone.
    QWidget* picker = QApplication::activeModalWidget();
    // Walks up from the active modal widget to see whether it was opened from this form. The
    // colour dialog has m_parent as its parent, so it is found on the second step. Without a modal
    // widget, or with one that belongs elsewhere, the loop ends without a match and the form is
    // rebuilt at once.
    for (const QWidget* widget = picker; widget != nullptr; widget = widget->parentWidget())
    {
        if (widget == m_parent)
        {
            // The unique connection makes several refusals during one pick lead to a single
            // rebuild when the picker is destroyed.
            connect(picker, &QObject::destroyed, this, &EntityEditor::slot_show_entity_values, Qt::UniqueConnection);
            return;
        }
    }

    slot_show_entity_values();
}

void EntityEditor::slot_show_entity_values()
{
    // The item is tested again because this may run long after the refusal, once a picker has
    // closed. By then the item may have been destroyed or replaced; a null pointer simply fails
    // the cast and the form stays as it is.
    if (const IEntityValueProvider* provider = dynamic_cast<const IEntityValueProvider*>(m_followed_item))
        rebuild_form(provider->get_values());
}

void EntityEditor::create_form_layout()
{
    m_form_layout = new QFormLayout();
    m_form_layout->setLabelAlignment(Qt::AlignRight);
    m_form_layout->setSpacing(10);
    m_form_layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_top_layout->addLayout(m_form_layout);
}

// All conditions must hold: with "visible_if" set to {mode: "a", kind: "b"}, the row shows only
// when both match. The comparison is between strings, so "1" and "1.0" differ. An input absent
// from the values is judged by the default in its own definition.
bool EntityEditor::is_input_widget_visible(const Dictionary& definition, const Dictionary& values) const
{
    if (!definition.dictionaries().exist("visible_if"))
        return true;

    for (const auto& condition : definition.dictionary("visible_if").strings())
    {
        const std::string other_name = condition.key();
        const std::string actual_value =
            values.strings().exist(other_name)
                ? values.get<std::string>(other_name.c_str())
                : get_input_metadata(other_name).get<std::string>("default");

        if (actual_value != condition.value())
            return false;
    }

    return true;
}

// Linear search by name. An unknown name gives a shared empty dictionary, so callers can test for
// optional keys without a null check. It is static because the result is returned by reference.
const Dictionary& EntityEditor::get_input_metadata(const std::string& name) const
{
    for (const Dictionary& definition : m_input_metadata)
    {
        if (definition.get<std::string>("name") == name)
            return definition;
    }

    static const Dictionary empty_dictionary;
    return empty_dictionary;
}

void EntityEditor::create_input_widgets(const Dictionary& definition, const bool visible)
{
    const std::string type = definition.get<std::string>("type");

    if (type == "text")
        create_text_input_widgets(definition, visible);
    else if (type == "numeric")
        create_numeric_input_widgets(definition, visible);
    else if (type == "integer")
        create_integer_input_widgets(definition, visible);
    else if (type == "boolean")
        create_boolean_input_widgets(definition, visible);
    else if (type == "enumeration")
        create_enumeration_input_widgets(definition, visible);
    else if (type == "color")
        create_color_input_widgets(definition, visible);
    else if (type == "colormap")
        create_colormap_input_widgets(definition, visible);
    else if (type == "entity")
        create_entity_input_widgets(definition, visible);
    else if (type == "file")
        create_file_input_widgets(definition, visible);

    // Inputs of other types have no widget: no factory of this system makes them.
}

// Puts one or two widgets in a row; second may be null. A hidden row gets no label and stays out
// of the form layout, yet its widgets exist and its proxy is still inserted by the caller, so its
// value is not lost.
void EntityEditor::place_row(const Dictionary& definition, const bool visible, QWidget* first, QWidget* second)
{
    if (!visible)
    {
        // Kept in the top layout, hidden, so that clearing the form deletes them too.
        m_top_layout->addWidget(first);
        first->hide();
        if (second != nullptr)
        {
            m_top_layout->addWidget(second);
            second->hide();
        }
        return;
    }

    if (second == nullptr)
        m_form_layout->addRow(create_label(definition), first);
    else
    {
        QHBoxLayout* layout = new QHBoxLayout();
        layout->setSpacing(6);
        layout->addWidget(first);
        layout->addWidget(second);
        m_form_layout->addRow(create_label(definition), layout);
    }
}

// Call this after the row has its initial value: signal_changed is connected only here, so what
// the proxy emits while being filled does not apply the form. An input whose value decides the
// visibility of others needs "on_change" set to "rebuild_form", because slot_apply leaves the rows
// as they are.
void EntityEditor::insert_proxy(const Dictionary& definition, std::unique_ptr<IInputWidgetProxy> proxy)
{
    const bool rebuild =
        definition.strings().exist("on_change") && definition.get<std::string>("on_change") == "rebuild_form";

    if (rebuild)
        connect(proxy.get(), &IInputWidgetProxy::signal_changed, this, &EntityEditor::slot_rebuild_form);
    else connect(proxy.get(), &IInputWidgetProxy::signal_changed, this, &EntityEditor::slot_apply);

    // The collection becomes the proxy's owner, and clearing it in rebuild_form destroys the proxy
    // together with its connection.
    m_widget_proxies.insert(definition.get<std::string>("name"), std::move(proxy));
}

void EntityEditor::create_text_input_widgets(const Dictionary& definition, const bool visible)
{
    QLineEdit* line_edit = new QLineEdit(m_parent);
    line_edit->setObjectName(QString::fromUtf8(definition.get<std::string>("name").c_str()));

    std::unique_ptr<IInputWidgetProxy> proxy(new LineEditProxy(line_edit));
    proxy->set(definition.get<std::string>("value"));

    if (has_focus(definition))
        focus_line_edit(line_edit);

    place_row(definition, visible, line_edit);
    insert_proxy(definition, std::move(proxy));
}

// The slider always spans the given bounds, but only hard ones restrict typing. With a hard
// minimum of 0 and a soft maximum of 10, the slider runs from 0 to 10 with a page step of 1, while
// 25 can still be typed and -1 cannot.
void EntityEditor::create_numeric_input_widgets(const Dictionary& definition, const bool visible)
{
    // Without bounds the slider spans 0 to 1.
    const double min_value =
        definition.dictionaries().exist("min") ? definition.dictionary("min").get<double>("value") : 0.0;
    const double max_value =
        definition.dictionaries().exist("max") ? definition.dictionary("max").get<double>("value") : 1.0;

    QLineEdit* line_edit = new QLineEdit(m_parent);
    line_edit->setObjectName(QString::fromUtf8(definition.get<std::string>("name").c_str()));
    line_edit->setMaximumWidth(60);
    line_edit->setValidator(
        new QDoubleValidator(
            read_bound(definition, "min", std::numeric_limits<double>::lowest()),
            read_bound(definition, "max", std::numeric_limits<double>::max()),
            16,
            line_edit));

    DoubleSlider* slider = new DoubleSlider(Qt::Horizontal, m_parent);
    slider->setRange(min_value, max_value);
    slider->setPageStep((max_value - min_value) / 10.0);
    new MouseWheelFocusEventFilter(slider);

    LineEditDoubleSliderAdaptor* adaptor = new LineEditDoubleSliderAdaptor(line_edit, slider);

    // Any slider move applies the form, whatever "on_change" says.
    connect(slider, static_cast<void (QSlider::*)(int)>(&QSlider::valueChanged), this, &EntityEditor::slot_apply);

    std::unique_ptr<IInputWidgetProxy> proxy(new LineEditProxy(line_edit));

    const std::string value = definition.get<std::string>("value");
    // An empty value is not parsed as a number; the field is left blank. Other values go in
    // through the adaptor, which knows both the field and the slider.
    if (!value.empty())
        adaptor->slot_set_line_edit_value(from_string<double>(value));

    if (has_focus(definition))
        focus_line_edit(line_edit);

    place_row(definition, visible, line_edit, slider);
    insert_proxy(definition, std::move(proxy));
}

void EntityEditor::create_integer_input_widgets(const Dictionary& definition, const bool visible)
{
    // Without bounds the slider spans 0 to 100.
    const int min_value =
        definition.dictionaries().exist("min") ? definition.dictionary("min").get<int>("value") : 0;
    const int max_value =
        definition.dictionaries().exist("max") ? definition.dictionary("max").get<int>("value") : 100;

    QLineEdit* line_edit = new QLineEdit(m_parent);
    line_edit->setObjectName(QString::fromUtf8(definition.get<std::string>("name").c_str()));
    line_edit->setMaximumWidth(60);
    // Unlike for numeric inputs, the bounds hold for typing too, whether or not they are marked
    // hard, and so do the defaults of 0 and 100 when the definition gives none.
    line_edit->setValidator(new QIntValidator(min_value, max_value, line_edit));

    QSlider* slider = new QSlider(Qt::Horizontal, m_parent);
    slider->setRange(min_value, max_value);
    new MouseWheelFocusEventFilter(slider);

    std::unique_ptr<IInputWidgetProxy> proxy(new LineEditProxy(line_edit));
    proxy->set(definition.get<std::string>("value"));

    new LineEditSliderAdaptor(line_edit, slider);
    connect(slider, &QSlider::valueChanged, this, &EntityEditor::slot_apply);

    if (has_focus(definition))
        focus_line_edit(line_edit);

    place_row(definition, visible, line_edit, slider);
    insert_proxy(definition, std::move(proxy));
}

void EntityEditor::create_boolean_input_widgets(const Dictionary& definition, const bool visible)
{
    QCheckBox* checkbox = new QCheckBox(m_parent);
    checkbox->setObjectName(QString::fromUtf8(definition.get<std::string>("name").c_str()));

    std::unique_ptr<IInputWidgetProxy> proxy(new CheckBoxProxy(checkbox));
    proxy->set(definition.get<std::string>("value"));

    if (has_focus(definition))
        checkbox->setFocus(Qt::OtherFocusReason);

    place_row(definition, visible, checkbox);
    insert_proxy(definition, std::move(proxy));
}

void EntityEditor::create_enumeration_input_widgets(const Dictionary& definition, const bool visible)
{
    QComboBox* combobox = new QComboBox(m_parent);
    combobox->setObjectName(QString::fromUtf8(definition.get<std::string>("name").c_str()));
    combobox->setEditable(false);
    new MouseWheelFocusEventFilter(combobox);

    // The key of each item is the text shown and its value is the data stored with the entry. The
    // list is filled before the proxy sets the current value, since a combo box that is not
    // editable can show only entries it already has.
    for (const auto& item : definition.dictionary("items").strings())
        combobox->addItem(QString::fromUtf8(item.key()), QString::fromUtf8(item.value()));

    std::unique_ptr<IInputWidgetProxy> proxy(new ComboBoxProxy(combobox));
    proxy->set(definition.get<std::string>("value"));

    if (has_focus(definition))
        combobox->setFocus(Qt::OtherFocusReason);

    place_row(definition, visible, combobox);
    insert_proxy(definition, std::move(proxy));
}

void EntityEditor::create_color_input_widgets(const Dictionary& definition, const bool visible)
{
    const std::string name = definition.get<std::string>("name");

    QLineEdit* line_edit = new QLineEdit(m_parent);
    line_edit->setObjectName(QString::fromUtf8(name.c_str()));

    QToolButton* picker_button = new QToolButton(m_parent);
    picker_button->setObjectName("color_picker");
    // The name is captured by value: the click comes long after this call, when the definition
    // passed in may have been replaced. The slot then looks up the current proxy and metadata.
    connect(picker_button, &QToolButton::clicked, this, [this, name]()
    {
        slot_open_color_picker(QString::fromUtf8(name.c_str()));
    });

    std::unique_ptr<ColorPickerProxy> proxy(new ColorPickerProxy(line_edit, picker_button));

    if (definition.strings().exist("value") && definition.strings().exist("wavelength_range_widget"))
    {
        const std::string value = definition.get<std::string>("value");
        // This input's range row is found only if its definition comes before this one, because
        // proxies are inserted in definition order during the same rebuild.
        const IInputWidgetProxy* range_proxy =
            m_widget_proxies.get(definition.get<std::string>("wavelength_range_widget"));

        if (range_proxy != nullptr)
            proxy->set(value, range_proxy->get());
        else proxy->set(value);
    }
    else proxy->set("0.0 0.0 0.0");

    if (has_focus(definition))
        focus_line_edit(line_edit);

    place_row(definition, visible, line_edit, picker_button);
    insert_proxy(definition, std::move(proxy));
}

void EntityEditor::create_colormap_input_widgets(const Dictionary& definition, const bool visible)
{
    const std::string name = definition.get<std::string>("name");
    const QString default_value =
        definition.strings().exist("default")
            ? QString::fromUtf8(definition.get<std::string>("default").c_str())
            : QString("");

    ColorMapInputWidget* widget = new ColorMapInputWidget(m_parent);
    widget->setObjectName(QString::fromUtf8(name.c_str()));
    widget->set_validator(
        new QDoubleValidatorWithDefault(
            read_bound(definition, "min", std::numeric_limits<double>::lowest()),
            read_bound(definition, "max", std::numeric_limits<double>::max()),
            16,
            default_value));
    widget->set_default_value(default_value);

    // Colour map inputs use the same browser as entity inputs, so their definitions need
    // "entity_types" as well once the bind button is clicked.
    connect(widget, &ColorMapInputWidget::signal_bind_button_clicked, this, [this, name]()
    {
        slot_open_entity_browser(QString::fromUtf8(name.c_str()));
    });

    std::unique_ptr<IInputWidgetProxy> proxy(new ColorMapInputProxy(widget));
    proxy->set(definition.get<std::string>("value"));

    if (has_focus(definition))
        widget->set_focus();

    place_row(definition, visible, widget);
    insert_proxy(definition, std::move(proxy));
}

void EntityEditor::create_entity_input_widgets(const Dictionary& definition, const bool visible)
{
    const std::string name = definition.get<std::string>("name");

    EntityInputWidget* widget = new EntityInputWidget(m_parent);
    widget->setObjectName(QString::fromUtf8(name.c_str()));

    connect(widget, &EntityInputWidget::signal_bind_button_clicked, this, [this, name]()
    {
        slot_open_entity_browser(QString::fromUtf8(name.c_str()));
    });

    std::unique_ptr<IInputWidgetProxy> proxy(new EntityInputProxy(widget));
    proxy->set(definition.get<std::string>("value"));

    if (has_focus(definition))
        widget->set_focus();

    place_row(definition, visible, widget);
    insert_proxy(definition, std::move(proxy));
}

void EntityEditor::create_file_input_widgets(const Dictionary& definition, const bool visible)
{
    const std::string name = definition.get<std::string>("name");

    QLineEdit* line_edit = new QLineEdit(m_parent);
    line_edit->setObjectName(QString::fromUtf8(name.c_str()));

    QPushButton* browse_button = new QPushButton("Browse", m_parent);
    browse_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(browse_button, &QPushButton::clicked, this, [this, name]()
    {
        slot_open_file_picker(QString::fromUtf8(name.c_str()));
    });

    std::unique_ptr<IInputWidgetProxy> proxy(new LineEditProxy(line_edit));
    proxy->set(definition.get<std::string>("value"));

    if (has_focus(definition))
        focus_line_edit(line_edit);

    place_row(definition, visible, line_edit, browse_button);
    insert_proxy(definition, std::move(proxy));
}

// Sends the values of the whole form, not just the one that changed, so a receiver needs no
// earlier state to make sense of the signal.
void EntityEditor::slot_apply()
{
    emit signal_applied(get_values());
}

void EntityEditor::slot_rebuild_form()
{
    // The values are collected twice on purpose: the first set feeds the factory, which may then
    // describe other inputs or values, and the second is read from the new rows. What is applied
    // therefore matches what the form now shows.
    rebuild_form(get_values());
    emit signal_applied(get_values());
}

void EntityEditor::slot_open_entity_browser(const QString& widget_name)
{
    const Dictionary& definition = get_input_metadata(widget_name.toStdString());

    EntityBrowserWindow* browser_window =
        new EntityBrowserWindow(m_parent, definition.get<std::string>("label"));

    // Each key is an entity type, used both as the page's name and to query the entity browser;
    // its value is the label on the tab.
    for (const auto& entity_type : definition.dictionary("entity_types").strings())
    {
        browser_window->add_items_page(
            entity_type.key(),
            entity_type.value(),
            m_entity_browser->get_entities(entity_type.key()));
    }

    // The window's signal carries a page and an entity but not the input it was opened for. The
    // forwarder adds that name, so one slot can serve every input that opens a browser.
    ForwardAcceptedSignal* forward_signal = new ForwardAcceptedSignal(browser_window, widget_name);
    connect(browser_window, &EntityBrowserWindow::signal_accepted, forward_signal, &ForwardAcceptedSignal::slot_accept);
    connect(forward_signal, &ForwardAcceptedSignal::signal_accepted, this, &EntityEditor::slot_entity_browser_accept);

    // Returns at once, unlike the exec() of the colour dialog. The choice arrives later in
    // slot_entity_browser_accept.
    browser_window->showNormal();
    browser_window->activateWindow();
}

void EntityEditor::slot_entity_browser_accept(const QString& widget_name, const QString&, const QString& entity_name)
{
    // The sender is a forwarder owned by the browser window; read it before the form
    // changes, since applying may rebuild it.
    QWidget* browser_window = sender() != nullptr ? qobject_cast<QWidget*>(sender()->parent()) : nullptr;

    // The input is looked up at the time of the choice. If a rebuild has removed it in the
    // meantime, the choice is dropped and the window still closes.
    if (IInputWidgetProxy* proxy = m_widget_proxies.get(widget_name.toStdString()))
    {
        proxy->set(entity_name.toStdString());
        // This may rebuild the form and so destroy the proxy, which is why it is not used again
        // below. The other slots that set a proxy also emit as their last use of it.
        proxy->emit_signal_changed();
    }

    if (browser_window != nullptr)
        browser_window->close();
}

// Runs a modal colour dialog with live feedback: each colour tried in it goes through
// slot_color_changed and is applied to the form straight away. Accepting therefore has nothing
// left to apply, while cancelling has to undo what was tried.
void EntityEditor::slot_open_color_picker(const QString& widget_name)
{
    const std::string name = widget_name.toStdString();
    IInputWidgetProxy* proxy = m_widget_proxies.get(name);
    if (proxy == nullptr)
        return;

    const Dictionary& definition = get_input_metadata(name);
    const IInputWidgetProxy* range_proxy =
        definition.strings().exist("wavelength_range_widget")
            ? m_widget_proxies.get(definition.get<std::string>("wavelength_range_widget"))
            : nullptr;

    // A colour given as samples over wavelengths needs its range to be converted to RGB, so the
    // range proxy's value is passed along when there is one.
    const Color3d color =
        range_proxy != nullptr
            ? ColorPickerProxy::get_color_from_string(proxy->get(), range_proxy->get())
            : ColorPickerProxy::get_color_from_string(proxy->get());

    const QColor initial_color(to_8_bits(color[0]), to_8_bits(color[1]), to_8_bits(color[2]), 255);

    QColorDialog* dialog = new QColorDialog(initial_color, m_parent);
    // The dialog is deleted when it closes, and the forwarder, its child, goes with it. Neither
    // may be used after exec() returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Pick Color");
    dialog->setOptions(QColorDialog::DontUseNativeDialog);

    ForwardColorChangedSignal* forward_signal = new ForwardColorChangedSignal(dialog, widget_name, initial_color);
    connect(dialog, &QColorDialog::currentColorChanged, forward_signal, &ForwardColorChangedSignal::slot_color_changed);
    connect(forward_signal, &ForwardColorChangedSignal::signal_color_changed, this, &EntityEditor::slot_color_changed);
    connect(dialog, &QColorDialog::rejected, forward_signal, &ForwardColorChangedSignal::slot_color_reset);

    // Cancelling puts back the colour as it was, in its own space (a spectral colour keeps
    // its samples), not the swatch's 8-bit approximation of it.
    const std::string value_before = proxy->get();
    // Both values are read before the dialog runs, because the first colour tried overwrites them.
    // The lambda holds copies, so they survive rebuilds.
    const std::string space_before = get_color_space(name);
    connect(
        forward_signal, &ForwardColorChangedSignal::signal_color_reset, this,
        [this, name, value_before, space_before]() { restore_color(name, value_before, space_before); });

    // The dialog's event loop can handle anything, including the destruction of this editor. The
    // guarded pointer turns null in that case, and the test after exec() then stops before
    // reaching any member.
    const QPointer<EntityEditor> self(this);

    dialog->exec();

    // The rows follow a colour space that the pick changed. Rebuilt only now: during the
    // dialog's loop the rebuild would delete the button whose click is being handled.
    if (self != nullptr && get_color_space(name) != space_before)
        rebuild_form(get_values());
}

// Gives an empty string when the input names no colour space widget. The comparison after a pick
// then sees the same result before and after, and no rebuild follows.
std::string EntityEditor::get_color_space(const std::string& color_widget_name) const
{
    const Dictionary& definition = get_input_metadata(color_widget_name);
    const IInputWidgetProxy* proxy =
        definition.strings().exist("color_space_widget")
            ? m_widget_proxies.get(definition.get<std::string>("color_space_widget"))
            : nullptr;
    return proxy != nullptr ? proxy->get() : std::string();
}

void EntityEditor::restore_color(const std::string& color_widget_name, const std::string& value, const std::string& space)
{
    IInputWidgetProxy* proxy = m_widget_proxies.get(color_widget_name);
    if (proxy == nullptr)
        return;

    proxy->set(value);

    // Value and space are both in place before the single signal, so receivers get the old colour
    // with its old space and no mixture of the two.
    set_color_space(color_widget_name, space);
    proxy->emit_signal_changed();
}

void EntityEditor::set_color_space(const std::string& color_widget_name, const std::string& space)
{
    const Dictionary& definition = get_input_metadata(color_widget_name);
    if (!definition.strings().exist("color_space_widget"))
        return;

    if (IInputWidgetProxy* space_proxy = m_widget_proxies.get(definition.get<std::string>("color_space_widget")))
    {
        // Without the blocker, a signal from the space proxy could apply the form or rebuild it
        // halfway through the change, destroying the colour proxy that the callers still use. The
        // callers emit once, when both parts are set.
        const QSignalBlocker blocker(space_proxy);
        space_proxy->set(space);
    }
}

void EntityEditor::slot_color_changed(const QString& widget_name, const QColor& color)
{
    const std::string name = widget_name.toStdString();
    IInputWidgetProxy* proxy = m_widget_proxies.get(name);
    if (proxy == nullptr)
        return;

    // Converts 8-bit components to the range 0 to 1: 255 gives 1.0 and 128 gives about 0.502. A
    // stored 0.5, shown as 128, would thus not come back exactly, which is why cancelling restores
    // the saved text.
    const Color3d value(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0);
    proxy->set(to_string(value));

    // The dialog picks sRGB values: the colour becomes an sRGB colour, so that the render
    // shows what the swatch shows. The new space goes with the colour in one apply.
    set_color_space(name, "srgb");
    proxy->emit_signal_changed();
}

void EntityEditor::slot_open_file_picker(const QString& widget_name)
{
    const std::string name = widget_name.toStdString();
    IInputWidgetProxy* proxy = m_widget_proxies.get(name);
    if (proxy == nullptr)
        return;

    const Dictionary& definition = get_input_metadata(name);
    // Only the "open" mode is handled; with another mode the Browse button does nothing.
    if (definition.get<std::string>("file_picker_mode") != "open")
        return;

    const std::string file_picker_type = definition.get<std::string>("file_picker_type");

    // Stays empty for types other than "image" and "project", so no filter is passed for them.
    QString filter;
    if (file_picker_type == "image")
        filter = get_oiio_image_files_filter();
    else if (file_picker_type == "project")
    {
        filter = get_project_files_filter(
            ProjectFilesFilterAllProjects | ProjectFilesFilterPlainProjects | ProjectFilesFilterPackedProjects);
    }

    const QString settings_key =
        file_picker_type == "image" ? "ui.file_dialog.oiio_textures" : "ui.file_dialog.entities";

    const QString filepath = get_open_filename(m_parent, "Open...", filter, m_settings, settings_key);

    // An empty path means that no file was chosen, and the input keeps its value without an apply.
    if (!filepath.isEmpty())
    {
        // The path is stored as the platform writes it: on Windows, "textures/wood.png" becomes
        // "textures\wood.png".
        proxy->set(QDir::toNativeSeparators(filepath).toStdString());
        proxy->emit_signal_changed();
    }
}

}   // namespace studio
}   // namespace lanterrow

#include "entityeditor.moc"
