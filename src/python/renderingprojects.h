#pragma once

namespace renderer { class Entity; }
namespace renderer { class Project; }

// The projects that MasterRenderer.render() is rendering. While a frame renders, the
// rendering threads read the project's scene, frame and display: putting entities into
// them, taking entities out of them or replacing them would free what those threads
// read, and the renderer keeps the scene and the frame it began with until the render
// ends. Such changes raise RuntimeError, whether they come from another Python thread or
// from a callback of the render (controller, tile callback, log target). Used under the
// interpreter lock only.
class RenderingProjects
{
  public:
    // Lists a project for its lifetime.
    class Scope
    {
      public:
        explicit Scope(const renderer::Project& project);
        ~Scope();

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        friend class RenderingProjects;

        const renderer::Project&    m_project;
    };

    // Raises RuntimeError when the entity is the scene, frame or display of a project
    // being rendered, or belongs to one of them.
    static void check_changeable(const renderer::Entity& entity);

    // Raises RuntimeError when the project is being rendered: one render at a time.
    static void check_not_rendering(const renderer::Project& project);
};
