#pragma once

#include "studio/utility/foldablepanelwidget.h"
#include "studio/utility/inputwidgetproxies.h"

#include "renderer/utility/paramarray.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;
namespace renderer { class Configuration; }

namespace lanterrow {
namespace studio {

//
// The base of the panels of the rendering settings window. A panel creates its input
// widgets through the create_* functions, which register each widget under a widget key
// with a text proxy, binds widgets one-to-one to configuration parameter paths with
// direct links, loads them in its constructor and writes them back in save_config().
// Values are read from a configuration's effective parameters and written into its own.
//
// A panel owns its proxies; the widgets belong to its widget tree once laid out.
// GUI thread only.
//

class RenderSettingsPanel
  : public FoldablePanelWidget
{
  public:
    RenderSettingsPanel(const QString& title, QWidget* parent = nullptr);

    // Writes the panel's values into the configuration's own parameters.
    virtual void save_config(renderer::Configuration& config) const = 0;

    // Every registered widget's text by widget key.
    std::map<std::string, std::string> get_widget_values() const;

  protected:
    struct DirectLink
    {
        std::string m_widget_key;
        std::string m_param_path;
        std::string m_default_value;
    };

    template <typename Widget, typename Proxy>
    Widget* register_widget(const std::string& widget_key, Widget* widget);

    QComboBox* create_combobox(const std::string& widget_key);
    QSpinBox* create_integer_input(const std::string& widget_key, const int min, const int max, const int step);
    QSpinBox* create_integer_input(const std::string& widget_key, const int min, const int max, const int step, const QString& unit);
    QDoubleSpinBox* create_double_input(const std::string& widget_key, const double min, const double max, const int decimals, const double step);
    QDoubleSpinBox* create_double_input(const std::string& widget_key, const double min, const double max, const int decimals, const double step, const QString& unit);
    QCheckBox* create_checkbox(const std::string& widget_key, const QString& label);
    QLineEdit* create_line_edit(const std::string& widget_key);
    QGroupBox* create_checkable_groupbox(const std::string& widget_key, const QString& title);
    QRadioButton* create_radio_button(const std::string& widget_key, const QString& label);

    void create_direct_link(const std::string& widget_key, const std::string& param_path, const std::string& default_value = std::string());
    void load_directly_linked_values(const renderer::Configuration& config);
    void save_directly_linked_values(renderer::Configuration& config) const;

    // Puts a text into a registered widget. A text the widget cannot take is logged and
    // leaves the widget as it is; a combo box given a value no item carries gets an item
    // of its own for it, so that the value is shown and saved back unchanged.
    void set_widget(const std::string& widget_key, const std::string& value);
    std::string get_widget(const std::string& widget_key) const;
    bool get_widget_bool(const std::string& widget_key) const;

    // The help text of a parameter path from the metadata; empty when there is none.
    QString get_help(const std::string& param_path) const;

    // The text at a path of the metadata, or the fallback.
    std::string get_metadata(const std::string& path, const std::string& fallback) const;

  private:
    const renderer::ParamArray                  m_params_metadata;
    std::map<std::string, std::unique_ptr<IInputWidgetProxy>> m_proxies;
    std::map<std::string, QComboBox*>           m_comboboxes;
    std::vector<DirectLink>                     m_direct_links;
};

// A parentless widget with the given widgets side by side (margins 0, spacing 10, fixed size).
QWidget* create_horizontal_group(
    QWidget*            widget1,
    QWidget*            widget2 = nullptr,
    QWidget*            widget3 = nullptr,
    QWidget*            widget4 = nullptr);

// Fixes a widget's width to the width of a text or of an integer's decimal text plus
// margin, at least min_width pixels.
void set_widget_width_for_text(QWidget* widget, const QString& text, const int margin, const int min_width);
void set_widget_width_for_value(QWidget* widget, const int value, const int margin, const int min_width);

}   // namespace studio
}   // namespace lanterrow
