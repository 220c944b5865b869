#include "python/renderingprojects.h"

#include "python/pythoncommon.h"

#include "renderer/modeling/display/display.h"
#include "renderer/modeling/entity/entity.h"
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
        static std::vector<const RenderingProjects::Scope*> list;
        return list;
    }

    // The outermost owner of an entity: its scene, frame or project when it has one. An
    // entity taken out of its container keeps the parent it had, which may be gone.
    const renderer::Entity& root_of(const renderer::Entity& entity)
    {
        const renderer::Entity* root = &entity;
        while (root->get_parent() != nullptr && renderer::is_live_entity(root->get_parent()))
            root = root->get_parent();
        return *root;
    }

    // The project being rendered whose scene, frame or display the entity is, or null.
    const renderer::Project* find_rendering_project(const renderer::Entity& entity)
    {
        for (const RenderingProjects::Scope* scope : scopes())
        {
            const renderer::Project& project = scope->get_project();
            if (&entity == project.get_scene() || &entity == project.get_frame() || &entity == project.get_display())
                return &project;
        }

        return renderer::Project::find_rendering_project(entity);
    }

    bool is_rendering(const renderer::Project& project)
    {
        for (const RenderingProjects::Scope* scope : scopes())
        {
            if (&scope->get_project() == &project)
                return true;
        }

        return project.is_rendering();
    }
}

RenderingProjects::Scope::Scope(const renderer::Project& project)
  : m_project(project)
{
    scopes().push_back(this);
}

RenderingProjects::Scope::~Scope()
{
    auto& list = scopes();
    list.erase(std::find(list.begin(), list.end(), this));
}

void RenderingProjects::check_changeable(const renderer::Entity& entity)
{
    if (const renderer::Project* project = find_rendering_project(root_of(entity)))
    {
        PyErr_Format(
            PyExc_RuntimeError,
            "Project \"%s\" is being rendered: its scene, frame and display change only between renders.",
            project->get_name());
        bpy::throw_error_already_set();
    }
}

void RenderingProjects::check_view_changeable(const renderer::Entity* anchor)
{
    if (anchor != nullptr)
        check_changeable(*anchor);
}

void RenderingProjects::check_project_changeable(const renderer::Project& project)
{
    if (is_rendering(project))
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
    for (const Scope* scope : scopes())
    {
        if (&scope->get_project() == &project)
        {
            PyErr_Format(
                PyExc_RuntimeError,
                "Project \"%s\" is already being rendered by another lanterrow.MasterRenderer: one render at a time.",
                project.get_name());
            bpy::throw_error_already_set();
        }
    }
}
