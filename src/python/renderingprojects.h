#pragma once

namespace renderer { class Entity; }
namespace renderer { class Project; }

// The projects being rendered. A render reads its project's scene, frame and display: at
// each of its cycles its preparation looks the entities up by name, reads their parameters
// and builds what the rendering threads read (the trees of the geometry, the OSL groups of
// the shader groups), and the rendering threads read meshes, curves, transforms and the
// project's search paths.
// Editing or renaming them, putting entities into them, taking entities out of them or
// replacing them would change or free what the render reads while it reads it: such changes
// raise RuntimeError until the render ends, whether they come from another Python thread or
// from a callback of the render (controller, tile callback, log target). The render
// configurations and the project's own name stay free. Used under the interpreter lock only.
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

    // The same for the entity that a view refers into (see view_anchor()); nothing for
    // null, an object of its own.
    static void check_view_changeable(const renderer::Entity* anchor);

    // Raises RuntimeError when the project is being rendered, for what a render reads of
    // the project itself: its search paths, its path, and the files a write changes.
    static void check_project_changeable(const renderer::Project& project);

    // Raises RuntimeError when the project is being rendered by this module: one render
    // at a time.
    static void check_not_rendering(const renderer::Project& project);
};
