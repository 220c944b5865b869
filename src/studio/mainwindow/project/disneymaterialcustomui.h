#pragma once

#include "studio/mainwindow/project/customentityui.h"

#include "foundation/utility/dictionary.h"

#include <QObject>

#include <cstddef>
#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QWidget;
namespace lanterrow { namespace studio { class DisneyMaterialLayerUI; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// The block of a layered Disney material's form: one layer panel per child dictionary
// of the material's values, in layer order, and "Add New Layer". Layer positions live
// in the panel order only; get_values() numbers the layers from 0 in that order.
//
// The layer panels belong to the form's widget; the block belongs to the entity
// editor it is handed to. The project and the settings must outlive it. GUI thread only.
//

class DisneyMaterialCustomUI
  : public CustomEntityUI
{
    Q_OBJECT

  public:
    DisneyMaterialCustomUI(const renderer::Project& project, renderer::ParamArray& settings);

    void create_widgets(QVBoxLayout* layout, const foundation::Dictionary& values) override;

    // One child dictionary per layer, keyed by its name; a later layer of the same
    // name replaces an earlier one.
    foundation::Dictionary get_values() const override;

    // The layer panels in layer order.
    const std::vector<DisneyMaterialLayerUI*>& get_layers() const;

  private slots:
    void slot_add_layer();
    void slot_move_layer_up(QWidget* layer_widget);
    void slot_move_layer_down(QWidget* layer_widget);
    void slot_delete_layer(QWidget* layer_widget);

  private:
    const renderer::Project&            m_project;
    renderer::ParamArray&               m_settings;
    QWidget*                            m_parent;
    QVBoxLayout*                        m_layout;
    std::vector<DisneyMaterialLayerUI*> m_layers;
    QPushButton*                        m_add_layer_button;

    void append_new_layer(const foundation::Dictionary& values);
    foundation::Dictionary make_new_layer_values() const;
    std::size_t find_layer_index_by_widget(const QWidget* layer_widget) const;
    std::vector<std::string> collect_layer_names() const;
    void move_layer(const std::size_t from, const std::size_t to);
};

}   // namespace studio
}   // namespace lanterrow
