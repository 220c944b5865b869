/*
 * Refuses Python edits, renders and writes of a project that is in use, by raising RuntimeError
 * before anything is changed. Each Scope puts its own address into one process-wide list and
 * removes it on destruction; the checks search that list, and several also ask the library whether
 * it claims the project. An entity is judged by its outermost live owner, compared by address with
 * the scene, frame and display of the listed projects. The list has no lock of its own, so scopes
 * and checks rely on the interpreter lock.
 */
#include "python/renderingprojects.h"

#include "python/pythoncommon.h"

#include "renderer/modeling/display/display.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entitycontainer.h"
#include "renderer/modeling/entity/entitylifetimes.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"

#include <algorithm>
#include <vector>

namespace
{
    std::vector<const RenderingProjects::Scope*>& scopes()
    {
        // Built on first use. The pointers are borrowed: a Scope removes itself before it dies.
        static std::vector<const RenderingProjects::Scope*> list;
        return list;
    }

    // The outermost owner of an entity: its scene, frame or project when it has one. An
    // entity taken out of its container keeps the parent it had, which may be gone.
    const renderer::Entity& root_of(const renderer::Entity& entity)
    {
        const renderer::Entity* root = &entity;
        // The liveness test comes before the step up, so a freed parent is never dereferenced: the
        // climb stops below it and that entity counts as the root.
        while (root->get_parent() != nullptr && renderer::is_live_entity(root->get_parent()))
            root = root->get_parent();
        return *root;
    }

    // The listing of the project, or null.
    const RenderingProjects::Scope* find_scope(const renderer::Project& project)
    {
        for (const RenderingProjects::Scope* scope : scopes())
        {
            if (&scope->get_project() == &project)
                return scope;
        }

        return nullptr;
    }

    // The project's configurations are held without a parent.
    void check_not_written_configurations(const renderer::EntityContainer* container)
    {
        for (const RenderingProjects::Scope* scope : scopes())
        {
            if (scope->get_use() == RenderingProjects::Use::Writing && container == &scope->get_project().configurations())
                RenderingProjects::raise_being_written(scope->get_project());
        }
    }
}

RenderingProjects::Scope::Scope(const renderer::Project& project, const Use use)
  : m_project(project)
  , m_use(use)
{
    scopes().push_back(this);
}

RenderingProjects::Scope::~Scope()
{
    auto& list = scopes();
    // Searched by address instead of popping the last element, since scopes of different threads
    // may end in any order. The search always succeeds: the constructor listed this object and
    // copying is deleted.
    list.erase(std::find(list.begin(), list.end(), this));
}

void RenderingProjects::check_changeable(const renderer::Entity& entity)
{
    const renderer::Entity& root = root_of(entity);
    const renderer::Project* rendering = nullptr;

    for (const Scope* scope : scopes())
    {
        const renderer::Project& project = scope->get_project();
        // A project without a scene, frame or display gives null here, which never equals the
        // address of root.
        const bool of_project = &root == project.get_scene() || &root == project.get_frame() || &root == project.get_display();

        // A write also reads the project's name and its configurations.
        if (scope->get_use() == Use::Writing && (of_project || &root == &project))
            raise_being_written(project);

        // Only remembered, not raised yet, so that a write listed later in the loop still gets its
        // own message.
        if (of_project)
            rendering = &project;
    }

    // No owner ties a configuration to its project, so the container that holds it is compared
    // instead.
    if (root.get_parent() == nullptr)
        check_not_written_configurations(root.get_container());

    // No scope matched: the render may have been started outside this module, which only the
    // library's claim shows.
    if (rendering == nullptr)
        rendering = renderer::Project::find_rendering_project(root);

    if (rendering != nullptr)
    {
        PyErr_Format(
            PyExc_RuntimeError,
            "Project \"%s\" is being rendered: its scene, frame and display change only between renders.",
            rendering->get_name());
        bpy::throw_error_already_set();
    }
}

void RenderingProjects::check_container_changeable(const renderer::EntityContainer& container)
{
    if (const renderer::Entity* owner = container.get_parent())
        check_changeable(*owner);
    else
        check_not_written_configurations(&container);
}

void RenderingProjects::check_view_changeable(const renderer::Entity* anchor)
{
    if (anchor != nullptr)
        check_changeable(*anchor);
}

void RenderingProjects::check_project_changeable(const renderer::Project& project)
{
    const Scope* scope = find_scope(project);
    // Writing is tested first because it forbids more than rendering does; a scope that passes
    // this line can only be a rendering one.
    if ((scope != nullptr && scope->get_use() == Use::Writing) || project.is_being_written())
        raise_being_written(project);

    if (scope != nullptr || project.is_rendering())
    {
        PyErr_Format(
            PyExc_RuntimeError,
            "Project \"%s\" is being rendered: its search paths, its path and its files change only between renders.",
            project.get_name());
        bpy::throw_error_already_set();
    }
}

void RenderingProjects::check_not_rendering(const renderer::Project& project)
{
    // A library write is refused even when no scope lists the project.
    if (project.is_being_written())
        raise_being_written(project);

    if (const Scope* scope = find_scope(project))
    {
        if (scope->get_use() == Use::Writing)
            raise_being_written(project);

        PyErr_Format(
            PyExc_RuntimeError,
            "Project \"%s\" is already being rendered by another lanterrow.MasterRenderer: one render at a time.",
            project.get_name());
        bpy::throw_error_already_set();
    }
}

void RenderingProjects::raise_being_written(const renderer::Project& project)
{
    PyErr_Format(
        PyExc_RuntimeError,
        "Project \"%s\" is being written: it is edited, rendered and written only between writes.",
        project.get_name());
    // Throws, so this function never returns and its callers need no return after it.
    bpy::throw_error_already_set();
}
