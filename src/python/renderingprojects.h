#pragma once

#include "python/gillocks.h"

#include "renderer/modeling/project/project.h"

namespace renderer { class EntityContainer; }

// The projects being rendered or written. A render reads its project's scene, frame and
// display: at each of its cycles its preparation looks the entities up by name, reads their
// parameters and builds what the rendering threads read (the trees of the geometry, the OSL
// groups of the shader groups), and the rendering threads read meshes, curves, transforms
// and the project's search paths.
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
//
// A write reads all of its project and rebases the project's asset paths and search paths
// as it goes: while ProjectFileWriter.write() of this module writes a project, from when it
// lists it, before it lets other Python threads run, until it returns, the project is not
// changed at all (its name and configurations too), rendered or written again: RuntimeError.
// Nor is it written or rendered while a write of the library claims it, whoever writes it
// (the studio saving it).
class RenderingProjects
{
  public:
    enum class Use { Rendering, Writing };

    // Lists a project, being rendered or written, for its lifetime.
    class Scope
    {
      public:
        Scope(const renderer::Project& project, const Use use);
        ~Scope();

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        const renderer::Project& get_project() const { return m_project; }
        Use get_use() const { return m_use; }

      private:
        const renderer::Project&    m_project;
        const Use                   m_use;
    };

    // Raises RuntimeError when the entity is the scene, frame or display of a project
    // being rendered or written, or belongs to one of them, or is a project being written
    // or one of its configurations or belongs to them.
    static void check_changeable(const renderer::Entity& entity);

    // The same for an entity put into or taken out of the container; also for the
    // configurations of a project being written, which have no parent.
    static void check_container_changeable(const renderer::EntityContainer& container);

    // The same for the entity that a view refers into (see view_anchor()); nothing for
    // null, an object of its own.
    static void check_view_changeable(const renderer::Entity* anchor);

    // Raises RuntimeError when the project is being rendered or written, for what a render
    // reads of the project itself: its search paths, its path, and the files a write changes.
    static void check_project_changeable(const renderer::Project& project);

    // Raises RuntimeError when the project is being rendered by this module (one render at
    // a time) or written.
    static void check_not_rendering(const renderer::Project& project);

    // Raises RuntimeError saying that the project is being written.
    static void raise_being_written(const renderer::Project& project);
};

// Runs work with the interpreter lock released, holding the project that the entity belongs
// to as a write does (renderer::ProjectHold) until it returns, before this thread waits for
// the lock again: a host that frees or edits the project on its own thread (the studio
// closing it or quitting) waits for the work first. Every call that reads or edits an
// entity without the lock goes through it. work must not touch Python objects.
template <typename Work>
decltype(auto) without_gil_holding(const renderer::Entity& entity, Work&& work)
{
    return without_gil(
        [&]() -> decltype(auto)
        {
            const renderer::ProjectHold hold(entity);
            return work();
        });
}
