/*
 * Turns mouse clicks on the rendered image into a selection in the project explorer. An event
 * filter catches the press, and pick() queries the scene at that point, logs the details, emits
 * the result and selects the entity of the kind chosen in the combo box. A right click then also
 * opens the context menu of the selected item. Picking is refused while the scene has no usable
 * ray tracing data. One enabled flag governs both the clicks and the Delete shortcut.
 */
#include "scenepickinghandler.h"

#include "studio/mainwindow/project/itembase.h"
#include "studio/mainwindow/project/projectexplorer.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/utility/mousecoordinatestracker.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/project/project.h"

#include "foundation/math/vector.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QShortcut>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Each pair is the label shown and the key stored as item data. The keys must match the
    // strings tested in picked_entity: a key without a branch there yields no entity, and a click
    // would just clear the selection.
    const char* const PickingModes[][2] =
    {
        { "Assembly", "assembly" },
        { "Assembly Instance", "assembly_instance" },
        { "Object", "object" },
        { "Object Instance", "object_instance" },
        { "Material", "material" },
        { "Surface Shader", "surface_shader" },
        { "BSDF", "bsdf" },
        { "BSSRDF", "bssrdf" },
        { "EDF", "edf" }
    };

    // Zero-based index into PickingModes, so 3 is "Object Instance". Reordering the table changes
    // the default.
    const int DefaultPickingMode = 3;

    const char* primitive_type_name(const ShadingPoint::PrimitiveType type)
    {
        switch (type)
        {
          case ShadingPoint::PrimitiveNone: return "none";
          case ShadingPoint::PrimitiveTriangle: return "triangle";
          case ShadingPoint::PrimitiveCurve1:
          case ShadingPoint::PrimitiveCurve3: return "curve";
          default: return "unknown";
        }
    }

    // The side is a set of flags, so both can be set at once and the combination needs its own
    // case.
    const char* side_name(const int side)
    {
        switch (side)
        {
          case ObjectInstance::FrontSide: return "front";
          case ObjectInstance::BackSide: return "back";
          case ObjectInstance::FrontSide | ObjectInstance::BackSide: return "front+back";
          default: return "unknown";
        }
    }

    // Negative zero prints as 0.
    template <typename T>
    T unsigned_zero(const T value)
    {
        // Negative zero compares equal to zero, so the test catches it and returns the positive
        // one.
        return value == T(0) ? T(0) : value;
    }

    // The dimension is deduced, so the same function prints 2D texture coordinates and 3D points.
    // Spaces go between components only: (0.5, -0, 1) gives "0.5 0 1".
    template <typename T, std::size_t N>
    std::string print_vector(const Vector<T, N>& v)
    {
        std::stringstream sstr;
        for (std::size_t i = 0; i < N; ++i)
        {
            if (i > 0)
                sstr << ' ';
            sstr << unsigned_zero(v[i]);
        }
        return sstr.str();
    }

    // Accepts null and prints "n/a", since a picking result need not have an entity of every kind.
    // The label carries its own padding, which keeps the values aligned.
    std::string print_entity(const char* label, const Entity* entity)
    {
        return
            entity != nullptr
                ? format("{0}\"{1}\" (#{2})", label, entity->get_path().c_str(), entity->get_uid())
                : format("{0}n/a", label);
    }

    std::string picking_details(
        const Vector2i&                     pix,
        const Vector2d&                     ndc,
        const ScenePicker::PickingResult&   result)
    {
        std::stringstream sstr;
        sstr << "picking details:\n";
        sstr << "  pixel coordinates             " << pix.x << ' ' << pix.y << '\n';
        sstr << "  ndc coordinates               " << ndc.x << ' ' << ndc.y << '\n';
        sstr << "  primitive type                " << primitive_type_name(result.m_primitive_type) << '\n';
        sstr << "  distance                      " << result.m_distance << '\n';
        sstr << "  barycentric coordinates       " << print_vector(result.m_bary) << '\n';
        sstr << "  uv coordinates                " << print_vector(result.m_uv) << '\n';
        sstr << "  duvdx                         " << print_vector(result.m_duvdx) << '\n';
        sstr << "  duvdy                         " << print_vector(result.m_duvdy) << '\n';
        sstr << "  point                         " << print_vector(result.m_point) << '\n';
        sstr << "  dpdu                          " << print_vector(result.m_dpdu) << '\n';
        sstr << "  dpdv                          " << print_vector(result.m_dpdv) << '\n';
        sstr << "  dndu                          " << print_vector(result.m_dndu) << '\n';
        sstr << "  dndv                          " << print_vector(result.m_dndv) << '\n';
        sstr << "  dpdx                          " << print_vector(result.m_dpdx) << '\n';
        sstr << "  dpdy                          " << print_vector(result.m_dpdy) << '\n';
        sstr << "  geometric normal              " << print_vector(result.m_geometric_normal) << '\n';
        sstr << "  shading normal                " << print_vector(result.m_shading_normal) << '\n';
        sstr << "  side                          " << side_name(result.m_side) << '\n';
        sstr << print_entity("  camera                        ", result.m_camera) << '\n';
        sstr << print_entity("  assembly instance             ", result.m_assembly_instance) << '\n';
        sstr << print_entity("  assembly                      ", result.m_assembly) << '\n';
        sstr << print_entity("  object instance               ", result.m_object_instance) << '\n';
        sstr << print_entity("  object                        ", result.m_object) << '\n';
        sstr << print_entity("  material                      ", result.m_material) << '\n';
        sstr << print_entity("  surface shader                ", result.m_surface_shader) << '\n';
        sstr << print_entity("  bsdf                          ", result.m_bsdf) << '\n';
        sstr << print_entity("  bssrdf                        ", result.m_bssrdf) << '\n';
        sstr << print_entity("  edf                           ", result.m_edf);
        return sstr.str();
    }

    // Returns one of the result's own pointers, which may be null. An unknown or empty mode also
    // gives null, which pick() treats as nothing selected.
    const Entity* picked_entity(const ScenePicker::PickingResult& result, const std::string& mode)
    {
        if (mode == "assembly") return result.m_assembly;
        if (mode == "assembly_instance") return result.m_assembly_instance;
        if (mode == "object") return result.m_object;
        if (mode == "object_instance") return result.m_object_instance;
        if (mode == "material") return result.m_material;
        if (mode == "surface_shader") return result.m_surface_shader;
        if (mode == "bsdf") return result.m_bsdf;
        if (mode == "bssrdf") return result.m_bssrdf;
        if (mode == "edf") return result.m_edf;
        return nullptr;
    }
}

ScenePickingHandler::ScenePickingHandler(
    QWidget*                        widget,
    QComboBox*                      picking_mode_combo,
    const MouseCoordinatesTracker&  mouse_tracker,
    ProjectExplorer&                project_explorer,
    const Project&                  project,
    const RenderingManager&         rendering_manager)
  : m_widget(widget)
  , m_picking_mode_combo(picking_mode_combo)
  , m_mouse_tracker(mouse_tracker)
  , m_project_explorer(project_explorer)
  , m_project(project)
  , m_rendering_manager(rendering_manager)
  , m_enabled(true)
{
    // Makes the result type known to Qt's meta-object system, which queued connections need to
    // carry signal_entity_picked's argument. It has to happen before such a signal is emitted.
    qRegisterMetaType<ScenePicker::PickingResult>();

    m_widget->installEventFilter(this);

    // The widget takes the focus at every pick, so the tree's Delete does not reach it.
    m_delete_shortcut.reset(new QShortcut(QKeySequence(Qt::Key_Delete), m_widget, nullptr, nullptr, Qt::WidgetShortcut));
    // Passing this as the context drops the connection when the handler is destroyed, so the
    // lambda can't run on a dead object.
    connect(m_delete_shortcut.get(), &QShortcut::activated, this, [this]()
    {
        // Checked when the key is pressed, because set_enabled changes only the flag and leaves
        // the shortcut in place.
        if (m_enabled)
            m_project_explorer.slot_delete_items();
    });

    // Clearing first avoids duplicate entries when a handler is built over a combo box that is
    // already filled. The user's earlier choice goes back to the default.
    m_picking_mode_combo->clear();
    for (const auto& mode : PickingModes)
        m_picking_mode_combo->addItem(mode[0], mode[1]);
    m_picking_mode_combo->setCurrentIndex(DefaultPickingMode);
}

ScenePickingHandler::~ScenePickingHandler()
{
    // Uses m_widget, so the handler must be destroyed before the widget.
    m_widget->removeEventFilter(this);
}

void ScenePickingHandler::set_enabled(const bool enabled)
{
    // The event filter stays installed; while disabled, it lets mouse presses through to the
    // widget and to other filters.
    m_enabled = enabled;
}

bool ScenePickingHandler::eventFilter(QObject* object, QEvent* event)
{
    if (m_enabled && event->type() == QEvent::MouseButtonPress)
    {
        const QMouseEvent* mouse_event = static_cast<const QMouseEvent*>(event);

        // Presses with Shift, Ctrl or Alt fall through to the base class, which doesn't consume
        // them, so other handlers can give them a meaning of their own.
        if (!(mouse_event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        {
            if (mouse_event->button() == Qt::LeftButton)
            {
                pick(mouse_event->localPos().toPoint());
                // Consumes the press: neither the widget nor the filters installed before this one
                // receive it.
                return true;
            }

            if (mouse_event->button() == Qt::RightButton)
            {
                // A right click selects just as a left click does, so the menu belongs to the item
                // now selected.
                const ItemBase* item = pick(mouse_event->localPos().toPoint());
                if (item != nullptr)
                {
                    // The caller owns the menu, and a null one means there is nothing to show.
                    // exec() returns only once the menu is closed, so it can be freed right after.
                    // It takes screen coordinates, unlike pick(), which takes widget coordinates.
                    const std::unique_ptr<QMenu> menu(item->get_single_item_context_menu());
                    if (menu)
                        menu->exec(mouse_event->globalPos());
                }
                // Consumed even if nothing was picked or no menu appeared, in line with the left
                // button.
                return true;
            }
        }
    }

    return QObject::eventFilter(object, event);
}

// Returns the item selected in the project explorer, or null when picking is refused or the result
// has no entity of the chosen kind. The two refusals come before any side effect but the log
// message: selection and focus stay as they were and no signal is emitted.
ItemBase* ScenePickingHandler::pick(const QPoint& point)
{
    if (!ScenePicker::can_pick(m_project))
    {
        LOG_INFO(
            global_logger(),
            "the scene must be rendering or must have been rendered at least once for picking to be available.");
        return nullptr;
    }

    // The render thread rebuilds the scene's ray tracing data until its frame begins.
    if (m_rendering_manager.is_preparing_scene())
    {
        LOG_INFO(global_logger(), "picking is not available while the render prepares the scene; try again once it renders.");
        return nullptr;
    }

    // The pixel position is only logged; the normalized position is what the picker uses.
    const Vector2i pix = m_mouse_tracker.widget_to_pixel(point);
    const Vector2d ndc = m_mouse_tracker.widget_to_ndc(point);

    const ScenePicker picker(m_project);
    const ScenePicker::PickingResult result = picker.pick(ndc);

    // The text goes through "%s" because entity names in it may contain percent signs, which would
    // otherwise be read as format directives.
    LOG_INFO(global_logger(), "%s", picking_details(pix, ndc, result).c_str());

    // Emitted even when nothing was hit, and before the selection changes, so a directly connected
    // receiver still sees the old selection.
    emit signal_entity_picked(result);

    // Reads the key, not the label: with "Object Instance" showing, the mode is "object_instance".
    const std::string mode = m_picking_mode_combo->currentData().toString().toStdString();
    const Entity* entity = picked_entity(result, mode);

    ItemBase* item = nullptr;
    // Entities are matched to tree items by unique id. With none, the selection is cleared so that
    // it doesn't keep showing an earlier pick, for example in Material mode on an object without a
    // material.
    if (entity != nullptr)
        item = m_project_explorer.select_entity(entity->get_uid());
    else m_project_explorer.clear_selection();

    // Comes after the selection, which may involve the tree. The Delete shortcut has the context
    // Qt::WidgetShortcut and fires only while m_widget itself has the focus.
    m_widget->setFocus(Qt::OtherFocusReason);

    return item;
}

}   // namespace studio
}   // namespace lanterrow
