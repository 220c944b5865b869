#pragma once

namespace renderer { class Entity; }
namespace renderer { class Project; }

// The projects being rendered. While a frame renders, the rendering threads read the
// project's scene, frame and display: putting entities into them, taking entities out of
// them or replacing them would free what those threads read, and the renderer keeps the
// scene and the frame it began with until the render ends. Such changes raise
// RuntimeError, whether they come from another Python thread or from a callback of the
// render (controller, tile callback, log target). Used under the interpreter lock only.
//
// A project is being rendered while a render of the library claims it, whoever started the
// render (this module, the studio that embeds it, lanterrow-render), and from the moment
// MasterRenderer.render() of this module lists it, before it lets other Python threads run,
// until it returns.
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

        const renderer::Project& get_project() const { return m_project; }

      private:
        const renderer::Project&    m_project;
    };

    // Raises RuntimeError when the entity is the scene, frame or display of a project
    // being rendered, or belongs to one of them.
    static void check_changeable(const renderer::Entity& entity);

    // Raises RuntimeError when the project is being rendered by this module: one render
    // at a time.
    static void check_not_rendering(const renderer::Project& project);
};
