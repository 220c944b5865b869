/*
 * Builds one section of widgets per material slot and turns their state into assignments on the
 * object instance. The widgets are the working state: get_slot_values() reads them all,
 * assign_materials() wraps the result in an action, and the action runs at once or later through
 * the rendering manager. In the other direction, show_assigned_material() fills the widgets from
 * the instance, when they are created and again after a refused edit. The values read at the end
 * of construction are kept, and canceling applies them like any other change. A forwarder object
 * ties each browser window to the line edit it was opened for.
 */
#include "materialassignmenteditorwindow.h"

#include "studio/mainwindow/project/entityactions.h"
#include "studio/mainwindow/project/entitybrowser.h"
#include "studio/mainwindow/project/entitybrowserwindow.h"
#include "studio/mainwindow/project/entityeditorcontext.h"
#include "studio/mainwindow/project/objectinstanceitem.h"
#include "studio/mainwindow/project/projectbuilder.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/miscellaneous.h"
#include "studio/utility/mousewheelfocuseventfilter.h"

#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"

#include "foundation/utility/dictionary.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariant>

#include <set>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    typedef MaterialAssignmentEditorWindow::SlotValue SlotValue;

    // Acts on the instance that the item shows when it runs, if the item still exists:
    // an edit of the instance replaces it, a deletion destroys the item.
    class AssignMaterialsAction
      : public RenderingManager::IScheduledAction
    {
      public:
        AssignMaterialsAction(
            ObjectInstanceItem*             object_instance_item,
            EntityEditorContext&            editor_context,
            const std::vector<SlotValue>&   values)
          : m_object_instance_item(object_instance_item)
          , m_editor_context(editor_context)
          , m_values(values)
        {
        }

        // The instance is fetched from the item now, not when the action was made, because it may
        // have been replaced while the action waited.
        void operator()(Project&) override
        {
            if (!m_object_instance_item)
                return;

            ObjectInstance& object_instance = *m_object_instance_item->get_entity();
            // These are copies, taken before the loop changes the instance, so that the comparison
            // at the end has the earlier state to compare with.
            const StringDictionary front_mappings = object_instance.get_front_material_mappings();
            const StringDictionary back_mappings = object_instance.get_back_material_mappings();

            for (const SlotValue& value : m_values)
            {
                // An empty name means no material, so the mapping of that slot and side is removed
                // instead of being set to an empty string.
                if (!value.m_material_name.empty())
                    object_instance.assign_material(value.m_slot_name.c_str(), value.m_side, value.m_material_name.c_str());
                else object_instance.unassign_material(value.m_slot_name.c_str(), value.m_side);
            }

            m_object_instance_item->update_style();

            // The project is marked as modified only when a mapping really changed. Applying the
            // values the instance already holds, for instance with OK after Return, leaves the
            // mark alone.
            if (!(front_mappings == object_instance.get_front_material_mappings()) ||
                !(back_mappings == object_instance.get_back_material_mappings()))
                m_editor_context.m_project_builder.slot_notify_project_modification();
        }

      private:
        // Becomes null by itself when the item is destroyed, which is what the test at the start
        // of the call relies on.
        QPointer<ObjectInstanceItem>    m_object_instance_item;
        EntityEditorContext&            m_editor_context;
        // A copy of the values, so the action needs nothing from the window, which may be closed
        // before it runs.
        const std::vector<SlotValue>    m_values;
    };

    const StringDictionary& get_mappings(const ObjectInstance& instance, const ObjectInstance::Side side)
    {
        return
            side == ObjectInstance::FrontSide
                ? instance.get_front_material_mappings()
                : instance.get_back_material_mappings();
    }
}

MaterialAssignmentEditorWindow::MaterialAssignmentEditorWindow(
    ObjectInstanceItem&     object_instance_item,
    EntityEditorContext&    editor_context,
    QWidget*                parent)
  : WindowBase(parent, "material_assignment_editor_window")
  , m_object_instance_item(object_instance_item)
  , m_object(object_instance_item.get_entity()->find_object())
  , m_editor_context(editor_context)
{
    setWindowTitle("Assign Materials");
    // Closing also destroys the window, so a successful OK or Cancel ends its life.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool);
    setWindowModality(Qt::NonModal);
    resize(600, 400);

    QGridLayout* grid_layout = new QGridLayout(this);
    grid_layout->setObjectName("gridLayout");

    m_scroll_area = new QScrollArea(this);
    m_scroll_area->setObjectName("scrollarea");
    m_scroll_area->setWidgetResizable(true);
    m_scroll_area->setProperty("hasFrame", true);
    QWidget* contents = new QWidget();
    contents->setObjectName("scrollarea_contents");
    m_scroll_area->setWidget(contents);
    grid_layout->addWidget(m_scroll_area, 0, 0);

    m_button_box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_button_box->setObjectName("buttonbox");
    grid_layout->addWidget(m_button_box, 1, 0);

    create_widgets();
    // Must follow create_widgets(), since the values are read from the widgets. slot_cancel()
    // applies this snapshot.
    m_initial_slot_values = get_slot_values();

    connect(m_button_box, SIGNAL(accepted()), SLOT(slot_accept()));
    connect(m_button_box, SIGNAL(rejected()), SLOT(slot_cancel()));
    // Escape has to go through slot_cancel() because changes are applied while the window is open;
    // merely closing it would keep them.
    connect(create_window_local_shortcut(this, QKeySequence(Qt::Key_Escape)), SIGNAL(activated()), SLOT(slot_cancel()));

    // Nothing is left to edit once the item goes.
    connect(&m_object_instance_item, SIGNAL(destroyed()), SLOT(close()));

    connect(&m_object_instance_item, &ItemBase::signal_edit_refused, this, &MaterialAssignmentEditorWindow::slot_show_assigned_materials);

    load_settings();
}

const ObjectInstance& MaterialAssignmentEditorWindow::object_instance() const
{
    return *m_object_instance_item.get_entity();
}

void MaterialAssignmentEditorWindow::create_widgets()
{
    QVBoxLayout* layout = new QVBoxLayout(m_scroll_area->widget());
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(20);

    // Without the object no slot is registered in m_slot_infos. The list of values is then empty,
    // OK and Cancel assign nothing, and show_assigned_material(), which needs the object, is not
    // reached.
    if (m_object == nullptr)
    {
        QHBoxLayout* row_layout = new QHBoxLayout();
        row_layout->addWidget(
            new QLabel(QString("Object \"%1\" not found.").arg(QString::fromUtf8(object_instance().get_object_name()))));
        append_row(layout, row_layout);
        return;
    }

    // Slots declared by the object take precedence: mappings of the instance under other names get
    // no section.
    if (m_object->get_material_slot_count() > 0)
    {
        for (std::size_t i = 0; i < m_object->get_material_slot_count(); ++i)
            create_widgets_for_slot(layout, m_object->get_material_slot(i));
        return;
    }

    // With no declared slots, the names come from the mappings of both sides, and the set lists
    // each name once. Front mappings for "a" and back mappings for "a" and "b" give two sections,
    // "a" and "b".
    std::set<std::string> slot_names;
    for (const auto& mapping : object_instance().get_front_material_mappings())
        slot_names.insert(mapping.key());
    for (const auto& mapping : object_instance().get_back_material_mappings())
        slot_names.insert(mapping.key());

    // An instance with no mappings still gets one section, so that a first material can be
    // assigned.
    if (slot_names.empty())
        slot_names.insert(ObjectInstanceItem::DefaultSlotName);

    for (const std::string& slot_name : slot_names)
        create_widgets_for_slot(layout, slot_name);
}

void MaterialAssignmentEditorWindow::append_row(QVBoxLayout* layout, QLayout* row_layout)
{
    QFrame* frame = new QFrame();
    frame->setProperty("hasFrame", true);
    // The widgets of the row were created without a parent; setting the layout on the frame makes
    // the frame their parent, and adding the frame to the outer layout ties it to the scroll
    // area's contents.
    frame->setLayout(row_layout);
    layout->addWidget(frame);
}

void MaterialAssignmentEditorWindow::create_widgets_for_slot(QVBoxLayout* layout, const std::string& slot_name)
{
    QGridLayout* grid = new QGridLayout();
    grid->setSpacing(10);

    grid->addWidget(new QLabel("Slot:"), 0, 0, Qt::AlignRight);
    grid->addWidget(new QLabel(QString("<b>%1</b>").arg(QString::fromStdString(slot_name))), 0, 1);

    create_widgets_for_side(grid, 1, slot_name, ObjectInstance::FrontSide);
    create_widgets_for_side(grid, 2, slot_name, ObjectInstance::BackSide);

    append_row(layout, grid);
}

void MaterialAssignmentEditorWindow::create_widgets_for_side(
    QGridLayout*                grid,
    const int                   row,
    const std::string&          slot_name,
    const ObjectInstance::Side  side)
{
    grid->addWidget(new QLabel(side == ObjectInstance::FrontSide ? "Front:" : "Back:"), row, 0, Qt::AlignRight);

    QHBoxLayout* side_layout = new QHBoxLayout();
    side_layout->setSpacing(6);
    grid->addLayout(side_layout, row, 1);

    // Stays null for the front side, and the other methods take that null to mean that the line
    // edit alone decides the material.
    QComboBox* combo_box = nullptr;
    // Groups the line edit and its button so that the back side's mode can enable or disable both
    // with one call.
    QWidget* container = new QWidget();
    QHBoxLayout* container_layout = new QHBoxLayout(container);
    container_layout->setContentsMargins(0, 0, 0, 0);

    QLineEdit* line_edit = new QLineEdit();
    QPushButton* browse_button = new QPushButton("Browse");
    browse_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    container_layout->addWidget(line_edit);
    container_layout->addWidget(browse_button);

    if (side == ObjectInstance::BackSide)
    {
        combo_box = new QComboBox();
        // The second argument is the mode that the code works with: show_assigned_material() looks
        // it up and get_slot_value() compares it, so these strings must match the ones used there.
        // The first argument is only the label.
        combo_box->addItem("Same As Front", "same");
        combo_box->addItem("None", "none");
        combo_box->addItem("Enabled", "enabled");
        combo_box->setCurrentIndex(-1);
        new MouseWheelFocusEventFilter(combo_box);
        m_back_material_editors[combo_box] = container;
        side_layout->addWidget(combo_box);

        // Connected after the items are added and the index is reset, so filling the combo box
        // does not apply anything.
        connect(combo_box, SIGNAL(currentIndexChanged(int)), SLOT(slot_change_back_material_mode(int)));
    }

    side_layout->addWidget(container);

    // Typing alone applies nothing. The text takes effect on Return, on OK, or with the next
    // change elsewhere in the window, since each of these reads all the widgets.
    connect(line_edit, SIGNAL(returnPressed()), SLOT(slot_apply()));
    connect(browse_button, SIGNAL(clicked()), SLOT(slot_open_entity_browser()));

    // The browse button is the key because it is the sender that slot_open_entity_browser() has to
    // trace back to a slot and side. The map is ordered by pointer, so iterating over it does not
    // follow the order of the sections on screen.
    m_slot_infos[browse_button] = SlotInfo{ slot_name, side, combo_box, line_edit };
    show_assigned_material(m_slot_infos[browse_button]);
}

void MaterialAssignmentEditorWindow::show_assigned_material(const SlotInfo& info)
{
    const char* slot = info.m_slot_name.c_str();
    const StringDictionary& front_mappings = object_instance().get_front_material_mappings();
    const StringDictionary& back_mappings = object_instance().get_back_material_mappings();

    if (info.m_combo_box != nullptr)
    {
        // The mode is derived by comparing the two sides. With "red" on the front, a back side of
        // "red" gives "same", "blue" gives "enabled" and no back mapping gives "none". A back
        // mapping without a front one is "enabled".
        const char* mode =
            !back_mappings.exist(slot) ? "none" :
            front_mappings.exist(slot) && std::string(front_mappings.get(slot)) == back_mappings.get(slot) ? "same" :
            "enabled";

        // Shown, not applied.
        const QSignalBlocker blocker(info.m_combo_box);
        info.m_combo_box->setCurrentIndex(info.m_combo_box->findData(mode));
        // The blocked signal would have reached slot_change_back_material_mode(), which normally
        // does this, so the editor's state is set here by hand.
        m_back_material_editors[info.m_combo_box]->setEnabled(std::string(mode) == "enabled");
    }

    // Without declared slots, the first mapping of the side is the material in use.
    const StringDictionary& mappings = get_mappings(object_instance(), info.m_side);
    QString material;
    if (m_object->get_material_slot_count() > 0)
    {
        if (mappings.exist(slot))
            material = QString::fromUtf8(mappings.get(slot));
    }
    else if (!mappings.empty())
        material = QString::fromUtf8(mappings.begin().value());

    // Setting the text from code does not emit returnPressed(), so refreshing the window does not
    // apply an edit.
    info.m_line_edit->setText(material);
}

void MaterialAssignmentEditorWindow::slot_show_assigned_materials()
{
    for (const auto& entry : m_slot_infos)
        show_assigned_material(entry.second);
}

// Reads the widgets, not the instance. In mode "none", or with no mode selected, the name stays
// empty and the slot is unassigned.
MaterialAssignmentEditorWindow::SlotValue MaterialAssignmentEditorWindow::get_slot_value(const SlotInfo& info) const
{
    SlotValue value{ info.m_slot_name, info.m_side, std::string() };

    const std::string mode =
        info.m_combo_box != nullptr ? info.m_combo_box->currentData().toString().toStdString() : "enabled";

    if (mode == "enabled")
        value.m_material_name = info.m_line_edit->text().toUtf8().constData();
    else if (mode == "same")
    {
        // "Same" takes the text now in the front line edit of the same slot, applied or not. If
        // that edit reads "red", the back side gets "red" as an ordinary mapping of its own; the
        // link to the front is not stored.
        for (const auto& entry : m_slot_infos)
        {
            const SlotInfo& other = entry.second;
            if (other.m_slot_name == info.m_slot_name && other.m_side == ObjectInstance::FrontSide)
                value.m_material_name = other.m_line_edit->text().toUtf8().constData();
        }
    }

    return value;
}

std::vector<MaterialAssignmentEditorWindow::SlotValue> MaterialAssignmentEditorWindow::get_slot_values() const
{
    std::vector<SlotValue> values;

    for (const auto& entry : m_slot_infos)
        values.push_back(get_slot_value(entry.second));

    return values;
}

bool MaterialAssignmentEditorWindow::assign_materials(const std::vector<SlotValue>& values)
{
    return
        run_or_schedule_edit(
            m_editor_context,
            &m_object_instance_item,
            std::unique_ptr<RenderingManager::IScheduledAction>(
                new AssignMaterialsAction(&m_object_instance_item, m_editor_context, values)));
}

void MaterialAssignmentEditorWindow::slot_apply()
{
    assign_materials(get_slot_values());
}

// The editor is enabled or disabled before the change is applied. The sender identifies the combo
// box, so a call that does not come from a registered one is ignored.
void MaterialAssignmentEditorWindow::slot_change_back_material_mode(int index)
{
    QComboBox* combo_box = qobject_cast<QComboBox*>(sender());
    const auto editor = m_back_material_editors.find(combo_box);
    if (editor == m_back_material_editors.end())
        return;

    editor->second->setEnabled(combo_box->itemData(index).toString() == "enabled");
    slot_apply();
}

void MaterialAssignmentEditorWindow::slot_open_entity_browser()
{
    const auto entry = m_slot_infos.find(qobject_cast<QPushButton*>(sender()));
    if (entry == m_slot_infos.end())
        return;

    const SlotInfo& info = entry->second;

    EntityBrowserWindow* browser_window =
        new EntityBrowserWindow(
            this,
            info.m_slot_name + (info.m_side == ObjectInstance::FrontSide ? " (Front)" : " (Back)"));

    const Assembly& assembly = m_object_instance_item.get_assembly();
    browser_window->add_items_page("material", "Materials", EntityBrowser<Assembly>(assembly).get_entities("material"));

    // The browser's signal carries only the page and the entity name. The forwarder adds the line
    // edit, and as a child of the browser window it is destroyed along with it.
    LineEditForwardAcceptedSignal* forwarder = new LineEditForwardAcceptedSignal(browser_window, info.m_line_edit);
    connect(
        browser_window, SIGNAL(signal_accepted(QString, QString)),
        forwarder, SLOT(slot_accept(QString, QString)));
    connect(
        forwarder, SIGNAL(signal_accepted(QLineEdit*, QString, QString)),
        SLOT(slot_entity_browser_accept(QLineEdit*, QString, QString)));

    browser_window->showNormal();
    browser_window->activateWindow();
}

void MaterialAssignmentEditorWindow::slot_entity_browser_accept(QLineEdit* line_edit, QString, QString entity_name)
{
    // The text must be set first, because get_slot_values() takes the material from the line edit.
    line_edit->setText(entity_name);
    assign_materials(get_slot_values());

    // The sender is the forwarder, whose parent is the browser window to close. It closes whether
    // or not the assignment was refused; a direct call has no sender and closes nothing.
    if (sender() != nullptr)
    {
        if (QWidget* browser_window = qobject_cast<QWidget*>(sender()->parent()))
            browser_window->close();
    }
}

void MaterialAssignmentEditorWindow::slot_accept()
{
    if (assign_materials(get_slot_values()))
        close();
}

// Earlier changes are already on the instance, so canceling is itself an edit. If the window
// opened with "red" and "blue" was picked since, this assigns "red" again, and the window closes
// only if that edit is not refused.
void MaterialAssignmentEditorWindow::slot_cancel()
{
    if (assign_materials(m_initial_slot_values))
        close();
}

LineEditForwardAcceptedSignal::LineEditForwardAcceptedSignal(QObject* parent, QLineEdit* line_edit)
  : QObject(parent)
  , m_line_edit(line_edit)
{
}

void LineEditForwardAcceptedSignal::slot_accept(QString page_name, QString entity_name)
{
    emit signal_accepted(m_line_edit, page_name, entity_name);
}

}   // namespace studio
}   // namespace lanterrow
