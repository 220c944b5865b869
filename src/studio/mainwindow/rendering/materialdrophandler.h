#pragma once

#include "foundation/math/vector.h"

#include <QObject>
#include <QString>

#include <string>

namespace lanterrow { namespace studio { class RenderingManager; } }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// Puts a material dropped on the render view on the object instance under the drop
// point: a popup asks for the front side, the back side or both, and the material
// replaces every mapping of the chosen sides, as an edit run through the rendering
// manager. A text that names no material the instance can use assigns nothing. Needs
// the scene prepared by a render. GUI thread only.
//

class MaterialDropHandler
  : public QObject
{
    Q_OBJECT

  public:
    MaterialDropHandler(renderer::Project& project, RenderingManager& rendering_manager);

  signals:
    // A material was put on an instance, or scheduled to be.
    void signal_project_modified();

  public slots:
    void slot_material_dropped(const foundation::Vector2d& drop_pos, const QString& material_name);

  private slots:
    void slot_apply_to_front();
    void slot_apply_to_back();
    void slot_apply_to_both();

  private:
    renderer::Project&          m_project;
    RenderingManager&           m_rendering_manager;
    foundation::Vector2d        m_drop_pos;
    std::string                 m_material_name;

    void assign_material(const int sides);
};

}   // namespace studio
}   // namespace lanterrow
