/*
 * Gathers references to the project and to the services that tree items work with, so that an item
 * takes one argument for them all; forward declarations are enough because nothing here is
 * dereferenced.
 */
#pragma once

namespace lanterrow { namespace studio { class ItemRegistry; } }
namespace lanterrow { namespace studio { class ProjectBuilder; } }
namespace lanterrow { namespace studio { class ProjectExplorer; } }
namespace lanterrow { namespace studio { class ProjectManager; } }
namespace lanterrow { namespace studio { class RenderingManager; } }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

// What every project-tree item reaches; filled and outlived by the project explorer.
struct EntityEditorContext
{
    // References are bound when the struct is created and cannot be rebound, so each of these
    // objects has to exist before the context does.
    renderer::Project&      m_project;
    ProjectManager&         m_project_manager;
    ProjectExplorer&        m_project_explorer;
    ProjectBuilder&         m_project_builder;
    ItemRegistry&           m_item_registry;
    RenderingManager&       m_rendering_manager;
    renderer::ParamArray&   m_settings;
};

}   // namespace studio
}   // namespace lanterrow
