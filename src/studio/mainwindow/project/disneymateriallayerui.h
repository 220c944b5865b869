#pragma once

#include "studio/utility/inputwidgetproxies.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <QFrame>
#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QColor;
class QFormLayout;
class QMouseEvent;
class QToolButton;
class QWidget;
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// The panel that edits one layer of a layered Disney material: a header (fold, move
// up, move down, remove) over one row per layer input. Colour-map inputs can be bound
// to a texture file or to an expression written in the expression editor. Every
// applied change raises signal_apply; moving and removing are only asked for, with the
// panel itself, and done by the material editor.
//
// A child of the form's widget; the project and the settings must outlive it. GUI
// thread only.
//

class DisneyMaterialLayerUI
  : public QFrame
{
    Q_OBJECT

  public:
    // values: one text per input name, and "layer_folded".
    DisneyMaterialLayerUI(
        QWidget*                        parent,
        const renderer::Project&        project,
        renderer::ParamArray&           settings,
        const foundation::Dictionary&   values);

    // Every input whose text is not empty, and "layer_folded".
    foundation::Dictionary get_values() const;

    // The proxy of an input, or null.
    IInputWidgetProxy* get_input_widget_proxy(const std::string& name) const;

    bool is_folded() const;

  signals:
    void signal_move_layer_up(QWidget* layer_widget);
    void signal_move_layer_down(QWidget* layer_widget);
    void signal_delete_layer(QWidget* layer_widget);
    void signal_apply();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private slots:
    void slot_fold_unfold_layer();
    void slot_move_layer_up();
    void slot_move_layer_down();
    void slot_delete_layer();
    void slot_open_color_picker(const QString& widget_name);
    void slot_color_changed(const QString& widget_name, const QColor& color);
    void slot_open_file_picker(const QString& widget_name);
    void slot_open_expression_editor(const QString& widget_name);
    void slot_expression_changed(const QString& widget_name, const QString& expression);

  private:
    const renderer::Project&        m_project;
    renderer::ParamArray&           m_settings;
    const foundation::DictionaryArray m_input_metadata;
    const QIcon                     m_fold_icon;
    const QIcon                     m_unfold_icon;
    QToolButton*                    m_fold_button;
    QWidget*                        m_spacer;
    QFormLayout*                    m_spacer_layout;
    QWidget*                        m_content_widget;
    QFormLayout*                    m_content_layout;
    InputWidgetProxyCollection      m_widget_proxies;
    bool                            m_is_folded;

    void create_layer_ui();
    void create_input_widgets(const foundation::Dictionary& values);
    std::unique_ptr<IInputWidgetProxy> create_color_input_widgets(const foundation::Dictionary& metadata);
    std::unique_ptr<IInputWidgetProxy> create_colormap_input_widgets(const foundation::Dictionary& metadata);
    std::unique_ptr<IInputWidgetProxy> create_text_input_widgets(const foundation::Dictionary& metadata);
    void fold();
    void unfold();
    QToolButton* create_texture_button(const std::string& name);
    QToolButton* create_expression_button(const std::string& name);
    void set_input(const QString& widget_name, const std::string& value);
};

// The texture lookup at ($u, $v) of a file, its path written as an expression string
// literal: any file name gives a valid expression.
std::string make_texture_expression(const QString& filepath);

}   // namespace studio
}   // namespace lanterrow
