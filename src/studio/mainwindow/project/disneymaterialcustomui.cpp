/*
 * Keeps a list of layer panels in step with a Qt layout and converts it from and to dictionaries.
 * create_widgets() sorts the stored layers by number and builds a panel for each; get_values()
 * reads the panels back and numbers them by position. The slots change the list and the layout
 * together, then raise signal_apply(), so a listener that calls get_values() sees the finished
 * change. create_widgets() has to run before a slot can add a panel, since it supplies the layout
 * and the parent widget.
 */
#include "disneymaterialcustomui.h"

#include "studio/mainwindow/project/disneymateriallayerui.h"

#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/utility/string.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

using namespace foundation;

namespace lanterrow {
namespace studio {

namespace
{
    // A layer without a number, or with one that is no integer, counts as layer 0.
    int get_layer_number(const Dictionary& values)
    {
        if (!values.strings().exist("layer_number"))
            return 0;

        try
        {
            return from_string<int>(values.strings().get("layer_number"));
        }
        catch (const ExceptionStringConversionError&)
        {
            return 0;
        }
    }

    // Strictly less-than, as std::stable_sort() requires; layers of equal numbers compare as
    // equivalent.
    struct LayerDefinitionOrderPredicate
    {
        bool operator()(const Dictionary& lhs, const Dictionary& rhs) const
        {
            return get_layer_number(lhs) < get_layer_number(rhs);
        }
    };
}

DisneyMaterialCustomUI::DisneyMaterialCustomUI(const renderer::Project& project, renderer::ParamArray& settings)
  : m_project(project)
  , m_settings(settings)
  , m_parent(nullptr)
  , m_layout(nullptr)
  , m_add_layer_button(nullptr)
{
}

void DisneyMaterialCustomUI::create_widgets(QVBoxLayout* layout, const Dictionary& values)
{
    // The panels of an earlier call went with the layout the form has just emptied.
    m_layout = layout;
    // Panels and button become children of this widget, and Qt deletes them with it.
    m_parent = layout->parentWidget();
    m_layers.clear();

    m_add_layer_button = new QPushButton("Add New Layer", m_parent);
    m_add_layer_button->setObjectName("add_new_layer");
    m_layout->addWidget(m_add_layer_button);
    connect(m_add_layer_button, &QPushButton::clicked, this, &DisneyMaterialCustomUI::slot_add_layer);
    // Button and stretch are added before the panels because append_new_layer() inserts at count()
    // - 2. If they are the only two items, the first panel goes to index 0 and the second to index
    // 1.
    m_layout->addStretch(1);

    std::vector<Dictionary> layers;
    for (const auto& child : values.dictionaries())
        layers.push_back(child.value());

    // Stable, so that layers of equal numbers keep the order of their names.
    std::stable_sort(layers.begin(), layers.end(), LayerDefinitionOrderPredicate());

    // A material without layers gets one default layer, so the form never starts without a panel.
    if (layers.empty())
        append_new_layer(make_new_layer_values());
    else
    {
        for (const Dictionary& layer : layers)
            append_new_layer(layer);
    }
}

Dictionary DisneyMaterialCustomUI::get_values() const
{
    Dictionary values;
    // Collected for all panels up front, so that a name made for an early layer cannot collide
    // with that of a later one.
    std::vector<std::string> names = collect_layer_names();

    for (std::size_t i = 0; i < m_layers.size(); ++i)
    {
        Dictionary layer_values = m_layers[i]->get_values();

        // A layer whose name was emptied is kept under a new name rather than lost.
        if (!layer_values.strings().exist("layer_name"))
        {
            // The new name joins the list at once; a second layer with an emptied name then gets a
            // different one.
            names.push_back(renderer::make_unique_name("layer", names));
            layer_values.strings().insert("layer_name", names.back());
        }

        // Replaces the stored number by the panel position. Layers loaded with the numbers 5, 2
        // and 2 are shown as 2, 2, 5 and come back as 0, 1 and 2.
        layer_values.strings().insert("layer_number", to_string(i));
        const std::string layer_name = layer_values.strings().get("layer_name");
        values.dictionaries().insert(layer_name, layer_values);
    }

    return values;
}

const std::vector<DisneyMaterialLayerUI*>& DisneyMaterialCustomUI::get_layers() const
{
    return m_layers;
}

void DisneyMaterialCustomUI::slot_add_layer()
{
    // Appended before the signal, so that the new layer is already part of get_values() when
    // listeners react.
    append_new_layer(make_new_layer_values());
    emit signal_apply();
}

void DisneyMaterialCustomUI::slot_move_layer_up(QWidget* layer_widget)
{
    const std::size_t index = find_layer_index_by_widget(layer_widget);

    // The first panel stays where it is; the test also keeps index - 1 from wrapping around at 0.
    if (index != std::numeric_limits<std::size_t>::max() && index > 0)
        move_layer(index, index - 1);

    emit signal_apply();
}

void DisneyMaterialCustomUI::slot_move_layer_down(QWidget* layer_widget)
{
    const std::size_t index = find_layer_index_by_widget(layer_widget);

    // The not-found value must be tested first: adding 1 to it wraps to 0, which would pass the
    // size test.
    if (index != std::numeric_limits<std::size_t>::max() && index + 1 < m_layers.size())
        move_layer(index, index + 1);

    emit signal_apply();
}

void DisneyMaterialCustomUI::slot_delete_layer(QWidget* layer_widget)
{
    const std::size_t index = find_layer_index_by_widget(layer_widget);

    if (index != std::numeric_limits<std::size_t>::max())
    {
        // Dropped from the list right away, so get_values() omits the layer although its widget
        // lives until control returns to the event loop.
        m_layers.erase(m_layers.begin() + index);
        m_layout->removeWidget(layer_widget);

        // Later: the request comes from the panel's own button.
        layer_widget->deleteLater();
    }

    emit signal_apply();
}

void DisneyMaterialCustomUI::append_new_layer(const Dictionary& values)
{
    DisneyMaterialLayerUI* layer = new DisneyMaterialLayerUI(m_parent, m_project, m_settings, values);

    connect(layer, &DisneyMaterialLayerUI::signal_move_layer_up, this, &DisneyMaterialCustomUI::slot_move_layer_up);
    connect(layer, &DisneyMaterialLayerUI::signal_move_layer_down, this, &DisneyMaterialCustomUI::slot_move_layer_down);
    connect(layer, &DisneyMaterialLayerUI::signal_delete_layer, this, &DisneyMaterialCustomUI::slot_delete_layer);
    // Connects signal to signal: an edit inside a panel is passed on as a change of the whole
    // block.
    connect(layer, &DisneyMaterialLayerUI::signal_apply, this, &DisneyMaterialCustomUI::signal_apply);

    m_layers.push_back(layer);

    // Before the "Add New Layer" button and the final stretch.
    m_layout->insertWidget(m_layout->count() - 2, layer);
}

Dictionary DisneyMaterialCustomUI::make_new_layer_values() const
{
    Dictionary values = renderer::DisneyMaterialLayer::get_default_values();
    // Overrides the name among the default values, so that repeated additions do not share one
    // dictionary key.
    values.strings().insert("layer_name", renderer::make_unique_name("layer", collect_layer_names()));
    return values;
}

std::size_t DisneyMaterialCustomUI::find_layer_index_by_widget(const QWidget* layer_widget) const
{
    for (std::size_t i = 0; i < m_layers.size(); ++i)
    {
        if (m_layers[i] == layer_widget)
            return i;
    }

    return std::numeric_limits<std::size_t>::max();
}

std::vector<std::string> DisneyMaterialCustomUI::collect_layer_names() const
{
    std::vector<std::string> names;

    for (const DisneyMaterialLayerUI* layer : m_layers)
    {
        // Reads the current text of the widgets, not the values the panels were built from, so
        // renamed layers count under their new names.
        const IInputWidgetProxy* proxy = layer->get_input_widget_proxy("layer_name");
        if (proxy != nullptr)
            names.push_back(proxy->get());
    }

    return names;
}

// The two indices must be valid and adjacent: the list swaps two entries while the layout shifts
// the widget by one place.
void DisneyMaterialCustomUI::move_layer(const std::size_t from, const std::size_t to)
{
    QWidget* layer_widget = m_layers[from];
    std::swap(m_layers[from], m_layers[to]);

    const int layout_index = m_layout->indexOf(layer_widget);
    m_layout->removeWidget(layer_widget);
    // Removing the widget moves its successors down by one. Going down from layout index 3, the
    // neighbour slides from 4 to 3 and the widget is inserted at 4; going up from 3, it is
    // inserted at 2.
    m_layout->insertWidget(to > from ? layout_index + 1 : layout_index - 1, layer_widget);
}

}   // namespace studio
}   // namespace lanterrow
