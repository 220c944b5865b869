#pragma once

#include "studio/utility/windowbase.h"

#include "renderer/modeling/scene/objectinstance.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
namespace lanterrow { namespace studio { class ObjectInstanceItem; } }
namespace lanterrow { namespace studio { struct EntityEditorContext; } }
namespace renderer { class Object; }

namespace lanterrow {
namespace studio {

//
// Shows every material slot of an instance's object with the materials mapped on its
// front and back sides. Each side names a material, typed or picked in a browser; the
// back side is the same as the front, none, or a material of its own. Every change is
// applied at once through the rendering manager; "OK" keeps the result, "Cancel" and
// Escape apply again what the window showed when it opened. Whenever an edit of the
// instance is refused, the window shows the instance's materials again, and an OK or a
// Cancel refused at once leaves it open. A tool window that deletes itself when closed,
// which it also is when the item goes.
//

class MaterialAssignmentEditorWindow
  : public WindowBase
{
    Q_OBJECT

  public:
    struct SlotValue
    {
        std::string                     m_slot_name;
        renderer::ObjectInstance::Side  m_side;
        std::string                     m_material_name;    // empty: no material
    };

    MaterialAssignmentEditorWindow(
        ObjectInstanceItem&             object_instance_item,
        EntityEditorContext&            editor_context,
        QWidget*                        parent);

    std::vector<SlotValue> get_slot_values() const;

  private slots:
    void slot_change_back_material_mode(int index);
    void slot_open_entity_browser();
    void slot_entity_browser_accept(QLineEdit* line_edit, QString page_name, QString entity_name);
    void slot_apply();
    void slot_accept();
    void slot_cancel();
    void slot_show_assigned_materials();

  private:
    struct SlotInfo
    {
        std::string                     m_slot_name;
        renderer::ObjectInstance::Side  m_side;
        QComboBox*                      m_combo_box;        // null on the front side
        QLineEdit*                      m_line_edit;
    };

    QScrollArea*                        m_scroll_area;
    QDialogButtonBox*                   m_button_box;
    ObjectInstanceItem&                 m_object_instance_item;
    const renderer::Object*             m_object;
    EntityEditorContext&                m_editor_context;
    std::map<QPushButton*, SlotInfo>    m_slot_infos;
    std::vector<SlotValue>              m_initial_slot_values;
    std::map<QComboBox*, QWidget*>      m_back_material_editors;

    const renderer::ObjectInstance& object_instance() const;

    void create_widgets();
    void create_widgets_for_slot(QVBoxLayout* layout, const std::string& slot_name);
    void create_widgets_for_side(QGridLayout* grid, const int row, const std::string& slot_name, const renderer::ObjectInstance::Side side);
    void append_row(QVBoxLayout* layout, QLayout* row_layout);

    void show_assigned_material(const SlotInfo& info);
    SlotValue get_slot_value(const SlotInfo& info) const;
    // False when it was refused.
    bool assign_materials(const std::vector<SlotValue>& values);
};

//
// Passes a browser's answer on together with the line edit it is for. A child of the
// browser window.
//

class LineEditForwardAcceptedSignal
  : public QObject
{
    Q_OBJECT

  public:
    LineEditForwardAcceptedSignal(QObject* parent, QLineEdit* line_edit);

  signals:
    void signal_accepted(QLineEdit* line_edit, QString page_name, QString entity_name);

  public slots:
    void slot_accept(QString page_name, QString entity_name);

  private:
    QLineEdit* m_line_edit;
};

}   // namespace studio
}   // namespace lanterrow
