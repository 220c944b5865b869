#pragma once

#include "studio/mainwindow/project/customentityui.h"
#include "studio/utility/inputwidgetproxies.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/dictionary.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QColor;
class QFormLayout;
class QVBoxLayout;
class QWidget;
namespace lanterrow { namespace studio { class ItemBase; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

Q_DECLARE_METATYPE(foundation::Dictionary)

namespace lanterrow {
namespace studio {

//
// The form engine behind every entity dialog and the attribute editor. A form factory
// turns the current values into widget definitions (one dictionary per input); the
// editor builds one row per definition on the parent widget, keeps one input proxy
// per input name, and emits the whole form's values whenever the user commits a
// change; a form that follows the item receiving its values shows the entity's values
// again whenever the item refuses them. The editor owns the factory, the browser and the
// custom block. GUI thread only.
//

class EntityEditor
  : public QObject
{
    Q_OBJECT

  public:
    class IFormFactory
      : public foundation::NonCopyable
    {
      public:
        typedef std::vector<foundation::Dictionary> InputMetadataCollection;

        virtual ~IFormFactory() = default;

        // Clears the definitions and appends those of the form for these values.
        virtual void update(
            const foundation::Dictionary&   values,
            InputMetadataCollection&        metadata) const = 0;
    };

    class IEntityBrowser
      : public foundation::NonCopyable
    {
      public:
        virtual ~IEntityBrowser() = default;

        // Shown text to the value written into the input; empty for an unknown type.
        virtual foundation::StringDictionary get_entities(const std::string& type) const = 0;
    };

    EntityEditor(
        QWidget*                            parent,
        const renderer::Project&            project,
        renderer::ParamArray&               settings,
        std::unique_ptr<IFormFactory>       form_factory,
        std::unique_ptr<IEntityBrowser>     entity_browser,
        std::unique_ptr<CustomEntityUI>     custom_ui,
        const foundation::Dictionary&       values);

    ~EntityEditor() override;

    void rebuild_form(const foundation::Dictionary& values);

    foundation::Dictionary get_values() const;

    // The proxy of an input of the current form, or null.
    IInputWidgetProxy* get_input_widget_proxy(const std::string& name) const;

    // When the receiver of the form's values is an item of the project tree, the form
    // follows it: whenever the item says that it refused the change that the form asked
    // for (at once, or when a render ran it), signal_refused() is emitted, and the form of
    // an entity (an item that gives its entity's values) is rebuilt from the entity's
    // values, once a picker of the form that is open (a colour dialog, the expression
    // editor) has closed; a form that creates an entity keeps what was typed. Any other
    // receiver, or null, ends the following.
    void follow_refusals(QObject* receiver);

  signals:
    void signal_applied(foundation::Dictionary values);
    void signal_refused();

  public slots:
    void slot_apply();
    void slot_rebuild_form();
    void slot_open_entity_browser(const QString& widget_name);
    void slot_entity_browser_accept(const QString& widget_name, const QString& page_name, const QString& entity_name);
    void slot_open_color_picker(const QString& widget_name);
    void slot_color_changed(const QString& widget_name, const QColor& color);
    void slot_open_file_picker(const QString& widget_name);

  private slots:
    void slot_edit_refused();
    void slot_show_entity_values();

  private:
    QWidget*                                m_parent;
    const renderer::Project&                m_project;
    renderer::ParamArray&                   m_settings;
    std::unique_ptr<IFormFactory>           m_form_factory;
    std::unique_ptr<IEntityBrowser>         m_entity_browser;
    std::unique_ptr<CustomEntityUI>         m_custom_ui;
    QVBoxLayout*                            m_top_layout;
    QFormLayout*                            m_form_layout;
    IFormFactory::InputMetadataCollection   m_input_metadata;
    InputWidgetProxyCollection              m_widget_proxies;
    ItemBase*                               m_followed_item;    // see follow_refusals(); null once destroyed

    void create_form_layout();
    bool is_input_widget_visible(const foundation::Dictionary& definition, const foundation::Dictionary& values) const;
    const foundation::Dictionary& get_input_metadata(const std::string& name) const;

    // The value of the colour-space input that a colour input names; empty for none.
    std::string get_color_space(const std::string& color_widget_name) const;

    void set_color_space(const std::string& color_widget_name, const std::string& space);

    // Puts the colour input and its colour space back to the values given.
    void restore_color(const std::string& color_widget_name, const std::string& value, const std::string& space);

    void create_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void place_row(const foundation::Dictionary& definition, const bool visible, QWidget* first, QWidget* second = nullptr);
    void create_text_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_numeric_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_integer_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_boolean_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_enumeration_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_color_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_colormap_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_entity_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void create_file_input_widgets(const foundation::Dictionary& definition, const bool visible);
    void insert_proxy(const foundation::Dictionary& definition, std::unique_ptr<IInputWidgetProxy> proxy);
};

}   // namespace studio
}   // namespace lanterrow
